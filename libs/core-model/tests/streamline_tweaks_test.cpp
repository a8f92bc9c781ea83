/*
 * Tests the fixed tweak catalogue: its display order, the name and key of each StreamlineTweakId,
 * each row's flags, settings link and action text, the removable-app list, and the setting table
 * that each action text must name. Several checks rely on the enum's numbering. Values 0 to 7 are
 * per-user registry tweaks, 8 to 10 are machine-wide registry tweaks, and 11 onward use the arrow
 * action form of tasks and services.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "core_model/streamline_tweaks.h"

using namespace core_model;
using ::testing::ElementsAre;

namespace {

// "LockScreenFunFacts" -> "lock_screen_fun_facts".
std::string snake_case(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (std::isupper(static_cast<unsigned char>(c))) {
            // No underscore goes before the first character, so a leading capital never produces a
            // leading underscore.
            if (!out.empty()) out += '_';
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// The display order is not the enum order; the numbers in ElementsAre are enum values by position.
// Index 9 holds value 11, CeipConsolidatorTask, which is why rows[9] is compared with it.
TEST(StreamlineTweaks, CatalogueHoldsEveryIdOnceInDisplayOrder) {
    const std::vector<StreamlineTweakInfo> rows = catalog();
    ASSERT_EQ(rows.size(), kStreamlineTweakCount);
    std::vector<int> order;
    for (const StreamlineTweakInfo& row : rows) order.push_back(static_cast<int>(row.id));
    EXPECT_THAT(order, ElementsAre(0, 1, 2, 5, 6, 4, 7, 3, 8, 11, 12, 9, 10, 15, 14, 16, 17, 13));
    // tweak_info must find each id's own row wherever that row sits in display order.
    for (StreamlineTweakId id : all_streamline_tweak_ids()) EXPECT_EQ(tweak_info(id).id, id);
    EXPECT_EQ(tweak_info(StreamlineTweakId::CeipConsolidatorTask).title, rows[9].title);
    EXPECT_EQ(tweak_info(StreamlineTweakId::CeipConsolidatorTask).title,
              "Disable legacy CEIP Consolidator scheduled task");
}

// Each enum name must convert back to the same id, and each key must be unique. Every key is the
// name in snake case except FeedbackFrequencyNever, whose key is the shorter feedback_never.
TEST(StreamlineTweaks, NamesAndKeys) {
    std::set<std::string_view> keys;
    for (StreamlineTweakId id : all_streamline_tweak_ids()) {
        const std::string_view name = streamline_tweak_id_name(id);
        EXPECT_EQ(streamline_tweak_id_from_name(name), id);
        EXPECT_TRUE(keys.insert(tweak_key(id)).second);
        if (id != StreamlineTweakId::FeedbackFrequencyNever) {
            EXPECT_EQ(tweak_key(id), snake_case(name));
        }
    }
    EXPECT_EQ(tweak_key(StreamlineTweakId::FeedbackFrequencyNever), "feedback_never");
    EXPECT_EQ(streamline_tweak_id_name(StreamlineTweakId::DisableWmpNetworkSharing), "DisableWmpNetworkSharing");
    // Name lookup is exact: a different letter case or an empty name finds nothing.
    EXPECT_EQ(streamline_tweak_id_from_name("advertisingId"), std::nullopt);
    EXPECT_EQ(streamline_tweak_id_from_name(""), std::nullopt);
    EXPECT_EQ(streamline_category_label(StreamlineTweakCategory::AdsAndSuggestions), "Ads & suggestions");
    EXPECT_EQ(streamline_category_label(StreamlineTweakCategory::BackgroundFeatures), "Unused background features");
}

TEST(StreamlineTweaks, FlagsLinksAndActions) {
    std::set<StreamlineTweakId> admin, pro, sign_out, trade_off;
    for (const StreamlineTweakInfo& row : catalog()) {
        // Expected flags come from the enum value. Value 7 or below means per-user and no
        // administrator. Value 10 or below means a registry tweak with an ms-settings: link and an
        // action written with " = ". That gives 8 per-user rows and 11 registry rows.
        const bool per_user = static_cast<int>(row.id) <= 7;
        const bool registry = static_cast<int>(row.id) <= 10;
        if (row.requires_admin) admin.insert(row.id);
        if (row.requires_pro) pro.insert(row.id);
        if (row.requires_sign_out) sign_out.insert(row.id);
        if (row.feature_trade_off) trade_off.insert(row.id);
        EXPECT_FALSE(row.requires_restart);
        EXPECT_EQ(row.requires_admin, !per_user) << row.title;
        EXPECT_EQ(row.settings_uri.has_value(), registry) << row.title;
        if (row.settings_uri) {
            EXPECT_TRUE(row.settings_uri->starts_with("ms-settings:")) << row.title;
        }
        const bool equals = row.action.find(" = ") != std::string_view::npos;
        const bool arrow = row.action.find(" -> ") != std::string_view::npos;
        // Every action uses exactly one of the two separators.
        EXPECT_NE(equals, arrow) << row.action;
        EXPECT_EQ(equals, registry) << row.action;
    }
    // The ten machine-wide tweaks; the eight per-user ones need no administrator.
    EXPECT_EQ(admin.size(), 10u);
    EXPECT_EQ(pro, (std::set{StreamlineTweakId::DiagnosticDataRequired, StreamlineTweakId::SearchHighlights,
                             StreamlineTweakId::WidgetsPolicy}));
    EXPECT_EQ(sign_out, (std::set{StreamlineTweakId::SearchHighlights, StreamlineTweakId::WidgetsPolicy}));
    // Every machine-wide tweak except DisableRetailDemo is a feature trade-off, nine in all.
    std::set<StreamlineTweakId> expected_trade_off = admin;
    expected_trade_off.erase(StreamlineTweakId::DisableRetailDemo);
    EXPECT_EQ(trade_off, expected_trade_off);

    const StreamlineTweakInfo spooler = tweak_info(StreamlineTweakId::DisablePrintSpooler);
    EXPECT_EQ(spooler.category, StreamlineTweakCategory::BackgroundFeatures);
    EXPECT_EQ(spooler.action, "Service Spooler -> Disabled");
    EXPECT_EQ(spooler.impact, "Breaks ALL local/network printing AND Microsoft Print to PDF / XPS virtual printers.");
    const StreamlineTweakInfo language = tweak_info(StreamlineTweakId::WebsiteLanguageOptOut);
    EXPECT_EQ(language.action, "HKCU\\Control Panel\\International\\User Profile\\HttpAcceptLanguageOptOut = 1");
    EXPECT_EQ(language.settings_uri, "ms-settings:privacy-general");
    EXPECT_EQ(tweak_info(StreamlineTweakId::WelcomeExperienceTips).title,
              "Turn off post-update welcome & 'finish setting up' prompts");
}

TEST(StreamlineTweaks, EachRowHasItsCategoryAndSettingsPage) {
    using Id = StreamlineTweakId;
    using Cat = StreamlineTweakCategory;
    struct Row {
        Id id;
        Cat category;
        std::optional<std::string_view> settings_uri;
    };
    // A link or category swapped between two rows keeps every count above intact.
    const Row expected[] = {
        {Id::AdvertisingId, Cat::AdsAndSuggestions, "ms-settings:privacy-general"},
        {Id::TailoredExperiences, Cat::AdsAndSuggestions, "ms-settings:privacy-feedback"},
        {Id::StartRecommendations, Cat::AdsAndSuggestions, "ms-settings:personalization-start"},
        {Id::SettingsSuggestedContent, Cat::AdsAndSuggestions, "ms-settings:privacy-general"},
        {Id::WelcomeExperienceTips, Cat::AdsAndSuggestions, "ms-settings:notifications"},
        {Id::LockScreenFunFacts, Cat::AdsAndSuggestions, "ms-settings:lockscreen"},
        {Id::WebsiteLanguageOptOut, Cat::AdsAndSuggestions, "ms-settings:privacy-general"},
        {Id::FeedbackFrequencyNever, Cat::DiagnosticsAndFeedback, "ms-settings:privacy-feedback"},
        {Id::DiagnosticDataRequired, Cat::DiagnosticsAndFeedback, "ms-settings:privacy-feedback"},
        {Id::CeipConsolidatorTask, Cat::DiagnosticsAndFeedback, std::nullopt},
        {Id::CeipUsbTask, Cat::DiagnosticsAndFeedback, std::nullopt},
        {Id::SearchHighlights, Cat::SearchAndWidgets, "ms-settings:search-permissions"},
        {Id::WidgetsPolicy, Cat::SearchAndWidgets, "ms-settings:taskbar"},
        {Id::ManualOfflineMaps, Cat::BackgroundFeatures, std::nullopt},
        {Id::DisableWmpNetworkSharing, Cat::BackgroundFeatures, std::nullopt},
        {Id::DisableRetailDemo, Cat::BackgroundFeatures, std::nullopt},
        {Id::DisableFaxService, Cat::BackgroundFeatures, std::nullopt},
        {Id::DisablePrintSpooler, Cat::BackgroundFeatures, std::nullopt},
    };
    const std::vector<StreamlineTweakInfo> rows = catalog();
    // Compared position by position, so this also pins the display order apart from the numeric
    // list above.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].id, expected[i].id) << i;
        EXPECT_EQ(rows[i].category, expected[i].category) << rows[i].title;
        EXPECT_EQ(rows[i].settings_uri, expected[i].settings_uri) << rows[i].title;
    }
    EXPECT_EQ(streamline_category_label(Cat::DiagnosticsAndFeedback), "Diagnostics & feedback");
    EXPECT_EQ(streamline_category_label(Cat::SearchAndWidgets), "Search & Widgets");
}

TEST(StreamlineTweaks, RemovableApps) {
    const std::vector<RemovableApp> apps = removable_apps();
    // Four apps in a fixed order; each check pins one entry's package family, name, description or
    // store link.
    ASSERT_EQ(apps.size(), 4u);
    EXPECT_EQ(apps[0].package_family, "Microsoft.BingNews_8wekyb3d8bbwe");
    EXPECT_EQ(apps[0].store_link, "ms-windows-store://pdp/?ProductId=9WZDNCRFHVFW");
    EXPECT_EQ(apps[1].display_name, "MSN Weather");
    EXPECT_EQ(apps[1].store_link, "ms-windows-store://pdp/?ProductId=9WZDNCRFJ3Q2");
    EXPECT_EQ(apps[2].display_name, "Microsoft Solitaire Collection");
    EXPECT_EQ(apps[3].package_family, "Clipchamp.Clipchamp_yxz26nhyzhsrt");
    EXPECT_EQ(apps[3].description,
              "Removes the video editor. Check that local projects or cached media are backed up first.");
    EXPECT_EQ(apps[3].store_link, "ms-windows-store://pdp/?ProductId=9P1J8S7CCWWT");
}

// The setting table and the catalogue's action texts are written apart; each action must name the
// very key, value, task or service that is read and written.
TEST(StreamlineTweaks, SettingsAreTheOnesTheActionsName) {
    for (const StreamlineTweakInfo& row : catalog()) {
        const StreamlineSetting setting = streamline_setting(row.id);
        std::string location;
        // Rebuilds the expected start of each action from its setting. Registry DWORDs become
        // hive, path and name then " = ", with HKLM only when machine-wide. Tasks become Task
        // path\name ->, and services become Service name -> with an empty path. For
        // WebsiteLanguageOptOut this gives HKCU\Control Panel\International\User
        // Profile\HttpAcceptLanguageOptOut = .
        switch (setting.kind) {
            case StreamlineSettingKind::RegistryDword:
                location = std::string(setting.machine_wide ? "HKLM\\" : "HKCU\\") + std::string(setting.path) + "\\" +
                           std::string(setting.name) + " = ";
                break;
            case StreamlineSettingKind::ScheduledTask:
                location = "Task " + std::string(setting.path) + "\\" + std::string(setting.name) + " -> ";
                break;
            case StreamlineSettingKind::Service:
                EXPECT_TRUE(setting.path.empty());
                location = "Service " + std::string(setting.name) + " -> ";
                break;
        }
        EXPECT_TRUE(row.action.starts_with(location)) << row.action << " / " << location;
        // A setting is machine-wide exactly when its tweak needs an administrator.
        EXPECT_EQ(setting.machine_wide, row.requires_admin) << row.title;
    }
    // CeipUsbTask's task sits in the folder named by streamline_task_folder.
    EXPECT_EQ(streamline_setting(StreamlineTweakId::CeipUsbTask).path, streamline_task_folder);
}
