#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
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
        // Any Unicode white space trims the query and separates its words: ideographic space, no-break
        // space, em space.
        {"wi\xE3\x80\x80" "fi", {{"network.wifi", 285}}},
        {"\xC2\xA0WIFI\xE2\x80\x83",
         {{"network.wifi", 245}, {"link.mobile_hotspot", 40}, {"panel.Network", 20}, {"privacy.location", 20}}},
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

namespace {

// The ranking written out plainly from its rules, with every form of every text built up front;
// the search must agree with it on any query.
std::string plain_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::vector<std::pair<std::string, int>> plain_ranking(const std::vector<SettingEntry>& entries,
                                                       const std::string& query) {
    // Queries here use only ASCII white space.
    const std::string q = plain_lower(query);
    std::vector<std::string> words;
    std::string current;
    for (char c : q + " ") {
        if (c == ' ' || c == '\t') {
            if (!current.empty()) words.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    struct Hit {
        std::string id, title;
        int score;
    };
    std::vector<Hit> hits;
    if (words.empty()) return {};
    const std::string nq = normalize_search_text(q);
    for (const SettingEntry& e : entries) {
        const std::string t = plain_lower(e.title), nt = normalize_search_text(e.title);
        const std::string d = plain_lower(e.description), nd = normalize_search_text(e.description);
        std::vector<std::string> k, nk;
        std::string j;
        for (const std::string& kw : e.keywords) {
            k.push_back(plain_lower(kw));
            nk.push_back(normalize_search_text(kw));
            if (k.size() > 1) j += ' ';
            j += k.back();
        }
        const auto has = [](const std::string& h, const std::string& n) { return h.find(n) != std::string::npos; };
        const auto any = [&](const std::vector<std::string>& v, auto pred) {
            return std::any_of(v.begin(), v.end(), pred);
        };
        int score = 0;
        if (!nq.empty()) {
            if (nt == nq) score = 180;
            else if (any(nk, [&](const std::string& x) { return x == nq; })) score = 150;
            else if (nt.starts_with(nq)) score = 120;
        }
        bool ok = true;
        for (const std::string& w : words) {
            const std::string nw = normalize_search_text(w);
            const bool n = !nw.empty();
            int s = 0;
            if (w == t || (n && nw == nt)) s = 110;
            else if (any(k, [&](const std::string& x) { return x == w; }) ||
                     (n && any(nk, [&](const std::string& x) { return x == nw; })))
                s = 95;
            else if (t.starts_with(w) || (n && nt.starts_with(nw))) s = 80;
            else if (has(t, w) || (n && has(nt, nw))) s = 55;
            else if (has(j, w) || (n && any(nk, [&](const std::string& x) { return has(x, nw); }))) s = 40;
            else if (has(d, w) || (n && has(nd, nw))) s = 20;
            else if (is_subsequence(w, t) || is_subsequence(w, j)) s = 10;
            if (s == 0) {
                ok = false;
                break;
            }
            score += s;
        }
        if (ok) hits.push_back({e.id, e.title, score});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        return a.score != b.score ? a.score > b.score : a.title < b.title;
    });
    std::vector<std::pair<std::string, int>> out;
    for (const Hit& h : hits) out.emplace_back(h.id, h.score);
    return out;
}

// The catalogue with a few entries of texts it lacks, and queries made from every entry's texts.
struct QueryTable {
    std::vector<SettingEntry> entries;
    std::vector<std::string> queries;
};

QueryTable many_queries() {
    std::vector<SettingEntry> entries = the_catalog();
    // Texts with non-ASCII letters and punctuation the catalogue lacks.
    entries.push_back(new_setting_entry("x.1", "Caf\xC3\xA9 & Cr\xC3\xA8me", "Na\xC3\xAFve r\xC3\xA9sum\xC3\xA9 (C++)",
                                        Section::Overview, std::nullopt, {"\xC3\xA9t\xC3\xA9", "c++", "a-b"}, false));
    // Empty and punctuation-only keywords between real ones.
    entries.push_back(new_setting_entry("x.2", "Empty keywords", "", Section::Overview, std::nullopt,
                                        {"", "ab", "", "--", "b.c", ""}, false));
    std::vector<std::string> queries = {"&", "c++", "++", "-", "\xC3\xA9", "caf\xC3\xA9", "CR\xC3\xA8ME", "r\xC3\xA9s",
                                        "a-b", "ab", "wi-fi", "WI FI", "1.1.1.1", "tpm 2.0", "'", "e", "x", "zz"};
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::size_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return bound == 0 ? 0 : static_cast<std::size_t>(seed >> 8) % bound;
    };
    for (const SettingEntry& e : entries) {
        queries.push_back(e.title);
        for (const std::string& k : e.keywords) queries.push_back(k);
        // A random slice of the title or the description, then a few of its letters in order.
        const std::string& text = next(2) ? e.title : e.description;
        const std::size_t from = next(text.size());
        const std::string slice = text.substr(from, 1 + next(8));
        queries.push_back(slice);
        std::string letters;
        for (char c : slice) {
            if (next(2) && c != ' ') letters += c;
        }
        if (letters.empty()) continue;
        queries.push_back(letters);
        const std::size_t at = next(e.description.size());
        queries.push_back(letters + " " + e.description.substr(at, 2 + next(3)));
    }
    return {entries, queries};
}

}  // namespace

TEST(SettingsSearch, AgreesWithThePlainRulesOnManyQueries) {
    const auto [entries, queries] = many_queries();
    for (const std::string& q : queries) {
        std::vector<std::pair<std::string, int>> got;
        for (const SearchHit& hit : search_settings(entries, q)) got.emplace_back(hit.entry.id, hit.score);
        EXPECT_EQ(got, plain_ranking(entries, q)) << "query: " << q;
    }
}

TEST(SettingsSearch, FindsALetterAtEveryPositionOfTextsOfEveryLength) {
    // A single "Y" (or "y") among "x"s, in the title, a keyword or the description, at each position
    // of texts from 1 to 40 bytes: the matchers look at text in blocks and must see every byte.
    for (std::size_t length = 1; length <= 40; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            std::string text(length, 'x');
            text[at] = at % 2 ? 'Y' : 'y';
            const std::vector<SettingEntry> entries = {
                new_setting_entry("t", text, "", Section::Overview, std::nullopt, {}, false),
                new_setting_entry("k", "title", "", Section::Overview, std::nullopt, {"a", text}, false),
                new_setting_entry("d", "title", text, Section::Overview, std::nullopt, {}, false),
            };
            for (std::string query : {"y", "xy", "yx", "y-x"}) {
                std::vector<std::pair<std::string, int>> got;
                for (const SearchHit& hit : search_settings(entries, query)) got.emplace_back(hit.entry.id, hit.score);
                EXPECT_EQ(got, plain_ranking(entries, query)) << text << " / " << query;
            }
        }
    }
}

TEST(SettingsSearch, FoldedIndexRanksAsTheSearch) {
    // The index folds its texts once; on every query it must give the search's results, in its
    // order, with its scores, also where equal titles and scores fall back to catalogue order.
    auto [entries, queries] = many_queries();
    entries.push_back(new_setting_entry("y.1", "Alpha", "", Section::Overview, std::nullopt, {"kw"}, false));
    entries.push_back(new_setting_entry("y.2", "Al", "", Section::Overview, std::nullopt, {"kw", "k w"}, false));
    entries.push_back(new_setting_entry("y.3", "Alpha", "", Section::Overview, std::nullopt, {"kw"}, false));
    entries.push_back(new_setting_entry("y.4", "", "", Section::Overview, std::nullopt, {}, false));
    for (const char* extra : {"kw", "KW", "k w", "al", "alpha", "a", ""}) queries.emplace_back(extra);
    const SettingsSearchIndex index(entries);
    for (const std::string& q : queries) {
        Ranked expected, got;
        for (const SearchHit& hit : search_settings(entries, q)) expected.emplace_back(hit.entry.id, hit.score);
        for (const RankedEntry& r : rank_settings(index, q)) got.emplace_back(index[r.index].id, r.score);
        EXPECT_EQ(got, expected) << "query: " << q;
        // A limit keeps the first results.
        Ranked first;
        for (const RankedEntry& r : rank_settings(index, q, 3)) first.emplace_back(index[r.index].id, r.score);
        EXPECT_EQ(first, Ranked(expected.begin(), expected.begin() + std::min<std::size_t>(3, expected.size())));
    }
    // A copy keeps answering, and an empty index finds nothing.
    const SettingsSearchIndex copy = index;
    EXPECT_EQ(rank_settings(copy, "wifi").size(), rank_settings(index, "wifi").size());
    EXPECT_TRUE(rank_settings(SettingsSearchIndex{}, "wifi").empty());
}

TEST(SettingsSearch, FoldedIndexFindsAWordAtEveryPositionOfTextsOfEveryLength) {
    // "Yz" among "x"s in the title, a keyword or the description, at each position of texts from 1
    // to 40 bytes: the index looks at many positions at once and must see every one, up to the end.
    for (std::size_t length = 2; length <= 40; ++length) {
        for (std::size_t at = 0; at + 1 < length; ++at) {
            std::string text(length, 'x');
            text[at] = 'Y';
            text[at + 1] = 'z';
            const std::vector<SettingEntry> entries = {
                new_setting_entry("t", text, "", Section::Overview, std::nullopt, {}, false),
                new_setting_entry("k", "title", "", Section::Overview, std::nullopt, {"a", text}, false),
                new_setting_entry("d", "title", text, Section::Overview, std::nullopt, {}, false),
            };
            const SettingsSearchIndex index(entries);
            for (std::string query : {"y", "yz", "xyz", "yzx", "y-z", "xy z", "zy"}) {
                Ranked expected, got;
                for (const SearchHit& hit : search_settings(entries, query)) expected.emplace_back(hit.entry.id, hit.score);
                for (const RankedEntry& r : rank_settings(index, query)) got.emplace_back(index[r.index].id, r.score);
                EXPECT_EQ(got, expected) << text << " / " << query;
            }
        }
    }
}
