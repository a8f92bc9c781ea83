#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core_model/settings_catalog.h"
#include "core_model/settings_search.h"

using namespace core_model;

namespace {

using Ranked = std::vector<std::pair<std::string, int>>;

const std::vector<SettingEntry>& the_catalog() {
    static const std::vector<SettingEntry> catalog = build_settings_catalog();
    return catalog;
}

Ranked ranked(std::string_view query, std::size_t limit = 1000) {
    Ranked out;
    for (const SearchHit& hit : search_settings(the_catalog(), query)) {
        if (out.size() == limit) break;
        out.emplace_back(hit.entry.id, hit.score);
    }
    return out;
}

}  // namespace

TEST(SettingsSearch, RanksByTierTable) {
    struct Case {
        std::string_view query;
        Ranked leading;  // the first hits, in order
    };
    const Case cases[] = {
        {"Sound", {{"panel.Audio", 290}, {"audio.devices", 245}}},
        {"wifi",
         {{"network.wifi", 245}, {"link.mobile_hotspot", 40}, {"panel.Network", 20}, {"privacy.location", 20}}},
        {"WIFI",
         {{"network.wifi", 245}, {"link.mobile_hotspot", 40}, {"panel.Network", 20}, {"privacy.location", 20}}},
        // Two words: whole query "wifi" is a keyword (150), "wi" starts the title (80), "fi" is inside it (55).
        {"wi fi", {{"network.wifi", 285}}},
        // "undo" inside "soundoutput..." across a word boundary of the normalised title.
        {"undo", {{"history.undo", 245}, {"panel.History", 200}, {"audio.devices", 55}}},
        // Equal scores fall back to the title's bytes.
        {"tpm", {{"link.core_isolation", 245}, {"link.tpm", 245}}},
        {"privacy",
         {{"panel.Privacy", 290},
          {"privacy.consent", 245},  // "Privacy & ..." before "Privacy: ..."
          {"privacy.activity", 245},
          {"privacy.appDiagnostics", 245},
          {"privacy.broadFileSystemAccess", 245},
          {"privacy.webcam", 245},
          {"privacy.location", 245},
          {"privacy.microphone", 245},
          {"privacy.graphicsCaptureProgrammatic", 245},
          {"privacy.systemAIModels", 245}}},
        // Abbreviation tier: letters in order within the title or the joined keywords.
        {"dvmgr",
         {{"behavior.developer", 10}, {"link.devmgmt", 10}, {"devices.manager", 10}, {"services.scm", 10}}},
        // Punctuation: the whole query normalises to the keyword "1111" (150) and the word is a keyword (95).
        {"1.1.1.1", {{"network.adapters", 245}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ranked(c.query, c.leading.size()), c.leading) << c.query;
    }
}

TEST(SettingsSearch, HyphenatedQueryKeepsItsRawFormForAbbreviations) {
    const Ranked plain = ranked("wifi");
    const Ranked hyphen = ranked("Wi-Fi");
    ASSERT_GE(hyphen.size(), 4u);
    EXPECT_EQ(Ranked(hyphen.begin(), hyphen.begin() + 4), Ranked(plain.begin(), plain.begin() + 4));
    EXPECT_LT(hyphen.size(), plain.size());
    for (std::size_t i = 4; i < plain.size(); ++i) EXPECT_EQ(plain[i].second, 10) << plain[i].first;
}

TEST(SettingsSearch, NoResults) {
    for (std::string_view query : {"", "   ", "\t\xE2\x80\x83", "sound qqqq", "\xC3\xA9", "history.undo", "network.wifi"}) {
        EXPECT_TRUE(search_settings(the_catalog(), query).empty()) << query;
    }
}

TEST(SettingsSearch, PunctuationOnlyQueryUsesRawTiers) {
    const std::vector<SearchHit> hits = search_settings(the_catalog(), "&");
    ASSERT_FALSE(hits.empty());
    std::size_t with_ampersand = 0;
    for (const SettingEntry& e : the_catalog()) with_ampersand += e.title.find('&') != std::string::npos;
    std::size_t at_55 = 0;
    for (const SearchHit& hit : hits) {
        if (hit.entry.title.find('&') != std::string::npos) {
            EXPECT_EQ(hit.score, 55) << hit.entry.id;
            ++at_55;
        } else {
            EXPECT_LT(hit.score, 55) << hit.entry.id;
        }
    }
    EXPECT_EQ(at_55, with_ampersand);
}

TEST(SettingsSearch, OrderIsScoreThenTitleBytesThenCatalogueOrder) {
    std::vector<SettingEntry> entries = {
        new_setting_entry("a", "Zeta", "", Section::Overview, std::nullopt, {"kw"}, false),
        new_setting_entry("b", "Alpha", "", Section::Overview, std::nullopt, {"kw"}, false),
        new_setting_entry("c", "Alpha", "", Section::Overview, std::nullopt, {"kw"}, false),
        new_setting_entry("d", "Al", "", Section::Overview, std::nullopt, {"kw"}, false),
        new_setting_entry("e", "kw", "", Section::Overview, std::nullopt, {}, false),
        new_setting_entry("f", "\xC3\x84pfel", "", Section::Overview, std::nullopt, {"kw"}, false),
        new_setting_entry("g", "other", "", Section::Overview, std::nullopt, {"k w"}, false),
    };
    std::vector<std::string> ids;
    std::vector<int> scores;
    for (const SearchHit& hit : search_settings(entries, "KW")) {
        ids.push_back(hit.entry.id);
        scores.push_back(hit.score);
    }
    // "e": 180 + 110. "a".."f": keyword 150 + 95. "g": normalised keyword "kw" 150 + 95.
    EXPECT_THAT(ids, ::testing::ElementsAre("e", "d", "b", "c", "a", "g", "f"));
    EXPECT_THAT(scores, ::testing::ElementsAre(290, 245, 245, 245, 245, 245, 245));
}

TEST(SearchText, NormaliseAndSubsequence) {
    EXPECT_EQ(normalize_search_text("Wi-Fi"), "wifi");
    EXPECT_EQ(normalize_search_text("1.1.1.1"), "1111");
    EXPECT_EQ(normalize_search_text("Sticky/Filter/Toggle"), "stickyfiltertoggle");
    EXPECT_EQ(normalize_search_text("Caf\xC3\xA9 &"), "caf");
    EXPECT_TRUE(is_subsequence("", "abc"));
    EXPECT_TRUE(is_subsequence("dvmgr", "device manager"));
    EXPECT_FALSE(is_subsequence("mgrd", "device manager"));
    // Whole characters: the bytes of "é" (C3 A9) appear in order across "Ã" (C3 83) and "©" (C2 A9).
    EXPECT_FALSE(is_subsequence("\xC3\xA9", "\xC3\x83\xC2\xA9"));
    EXPECT_TRUE(is_subsequence("c\xC3\xA9", "caf\xC3\xA9"));
}
