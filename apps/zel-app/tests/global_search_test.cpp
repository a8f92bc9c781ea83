// The header's global search, opening entries and routes, the Streamline preview and list state.
#include <gtest/gtest.h>

#include <set>

#include "core_model/settings_catalog.h"
#include "harness.h"
#include "zel_app/kit/lists.h"
#include "zel_app/streamline_preview.h"

using namespace zel_app;
using namespace zel_test;

namespace {

// Builds a network with only the SSID and signal quality set. Every other field keeps its default.
win_api::WifiNetwork wifi(std::string ssid, std::uint32_t signal_quality) {
    win_api::WifiNetwork n;
    n.ssid = std::move(ssid);
    n.signal_quality = signal_quality;
    return n;
}

// Ids in rank order. Duplicates are kept so that count checks can detect them.
std::vector<std::string> hit_ids(const std::vector<core_model::SearchHit>& hits) {
    std::vector<std::string> ids;
    for (const auto& hit : hits) ids.push_back(hit.entry.id);
    return ids;
}

// Which tab a section shows, as a byte (none for sections without tabs).
std::optional<std::uint8_t> shown_tab(const App& app, Section section) {
    // Each tab enum is turned into a byte by tab_byte. Sections not listed have no tabs and give
    // nullopt, which EveryCatalogueGroupKeyOpensItsTab skips.
    switch (section) {
        case Section::Overview: return tab_byte(app.overview_tab);
        case Section::Network: return tab_byte(app.network_tab);
        case Section::Devices: return tab_byte(app.devices_tab);
        case Section::Apps: return tab_byte(app.apps_tab);
        case Section::FirewallTasks: return tab_byte(app.firewall_tab);
        case Section::Behavior: return tab_byte(app.behavior_tab);
        case Section::Streamline: return tab_byte(app.streamline_tab);
        case Section::Personalize: return tab_byte(app.personalize_tab);
        default: return std::nullopt;
    }
}

}  // namespace

TEST(GlobalSearch, DynamicEntriesComeFromLoadedPagesAtMostEightNoIdTwice) {
    Harness h;
    App& app = *h.app;
    // A query made only of spaces gives no dynamic entries, the same as an empty query.
    h.send(Message::GlobalSearchChanged{"   "});
    EXPECT_TRUE(dynamic_search_entries(app).empty());

    // Returns a count rather than a bool, so the checks can also assert that an id appears exactly
    // once.
    auto has = [](const std::vector<core_model::SearchHit>& hits, const std::string& id) {
        return std::count_if(hits.begin(), hits.end(), [&](const auto& hit) { return hit.entry.id == id; });
    };
    h.send(Message::GlobalSearchChanged{"WSearch"});
    // Before the Services page data has loaded, the service has no dynamic entry.
    EXPECT_EQ(has(dynamic_search_entries(app), "services.WSearch"), 0);  // Services not loaded yet
    // request_section_data builds the load task. settle runs it and feeds each answer back through
    // update until nothing is left.
    h.settle(request_section_data(app, LoadKind::Section, static_cast<std::uint8_t>(Section::Services), false));
    // The stored hits follow the page data that arrived after the keystroke.
    ASSERT_FALSE(app.global_search_hits.empty());
    // global_search_hits is recomputed when page data arrives, not only when the query changes.
    EXPECT_EQ(app.global_search_hits[0].entry.id, "services.WSearch");

    // Two networks of one name give one row, the better ranked.
    h.backend().wifi_networks.push_back(
        win_api::WifiNetwork{"HomeNet", "WPA2", "Wireless 2", "GUID-2", 20, true, false, false, ""});
    // Tab index 0 of the Network page, which supplies the Wi-Fi rows.
    h.settle(request_section_data(app, LoadKind::NetworkTab, 0, false));
    h.send(Message::GlobalSearchChanged{"homenet"});
    auto hits = dynamic_search_entries(app);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].entry.id, "wifi.ssid.HomeNet");
    EXPECT_EQ(has(hits, "wifi.ssid.HomeNet"), 1);
    EXPECT_EQ(hits[0].entry.description, "Connected · 80%");

    // A capability both in the catalogue and in the Privacy data is listed once, the better ranked.
    h.settle(request_section_data(app, LoadKind::Section, static_cast<std::uint8_t>(Section::Privacy), false));
    h.send(Message::GlobalSearchChanged{"location"});
    hits = dynamic_search_entries(app);
    auto ids = hit_ids(hits);
    // The same id from the catalogue and from the page data collapses to a single hit.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "privacy.location"), 1);

    // "e" matches far more than eight entries: the result is cut to eight, each id appears once,
    // and the stored hits equal a fresh computation.
    h.send(Message::GlobalSearchChanged{"e"});
    hits = dynamic_search_entries(app);
    EXPECT_EQ(hits.size(), 8u);
    ids = hit_ids(hits);
    std::set<std::string> unique(ids.begin(), ids.end());
    EXPECT_EQ(unique.size(), ids.size());
    EXPECT_EQ(hit_ids(app.global_search_hits), hit_ids(hits));

    h.send(Message::ClearGlobalSearch{});
    EXPECT_TRUE(app.global_search_hits.empty());
}

TEST(GlobalSearch, OpeningAnEntryShowsItsTabAndFiltersTheList) {
    Harness h;
    App& app = *h.app;
    h.settle(request_section_data(app, LoadKind::Section, static_cast<std::uint8_t>(Section::Services), false));
    h.send(Message::GlobalSearchChanged{"WSearch"});
    // A filter chosen before submitting is reset to "All" when the entry opens. The page and the
    // global query are reset as well.
    h.send(Message::ListFilterSelected{"Stopped"});
    h.send(Message::GlobalSearchSubmitted{});
    EXPECT_EQ(app.section, Section::Services);
    EXPECT_EQ(app.list_query, "WSearch");
    EXPECT_EQ(app.list_filter, "All");
    EXPECT_EQ(app.list_page, 0u);
    EXPECT_EQ(app.global_search_query, "");

    // Enter with no results does nothing.
    h.send(Message::GlobalSearchChanged{"qqqqzzzz"});
    h.send(Message::GlobalSearchSubmitted{});
    EXPECT_EQ(app.section, Section::Services);

    // Opening on the page already shown refreshes it and scrolls to the top.
    h.send(Message::NavigateTo{Section::Privacy});
    // Cleared so that the count below only sees snaps caused by this open. restore_window is not
    // cleared, so the expected 1 also rules out any earlier restore.
    h.effects.snapped.clear();
    h.send(Message::OpenSettingRoute{"privacy.location"});
    EXPECT_EQ(app.list_query, "location");
    EXPECT_EQ(h.effects.restore_window, 1);
    EXPECT_GE(std::count(h.effects.snapped.begin(), h.effects.snapped.end(), "domain-content"), 1);

    // A tweak id opens Tune-up with that tweak's details open.
    h.send(Message::OpenSettingRoute{"streamline.tweak.widgets_policy"});
    EXPECT_EQ(app.section, Section::Streamline);
    EXPECT_EQ(app.streamline_tab, StreamlineTab::TuneUp);
    EXPECT_TRUE(app.expanded_tweaks.contains(static_cast<std::uint8_t>(core_model::StreamlineTweakId::WidgetsPolicy)));
}

TEST(GlobalSearch, EveryCatalogueGroupKeyOpensItsTab) {
    // The tab each section's group keys lead to; every other key (and none) the section's default.
    const std::map<std::pair<Section, std::string>, std::uint8_t> tabs = {
        {{Section::Overview, "storage"}, 1},      {{Section::Overview, "env"}, 2},
        {{Section::Network, "adapters"}, 1},      {{Section::Network, "vpn"}, 2},
        {{Section::Network, "proxy"}, 3},         {{Section::Devices, "bluetooth"}, 0},
        {{Section::Devices, "input"}, 2},         {{Section::Devices, "printers"}, 3},
        {{Section::Devices, "controllers"}, 4},   {{Section::Apps, "startup"}, 1},
        {{Section::FirewallTasks, "tasks"}, 1},   {{Section::FirewallTasks, "diagnostics"}, 2},
        {{Section::Behavior, "notifications"}, 1}, {{Section::Behavior, "clipboard"}, 2},
        {{Section::Behavior, "developer"}, 3},    {{Section::Streamline, "running"}, 1},
        {{Section::Streamline, "changes"}, 2},    {{Section::Personalize, "taskbar"}, 1},
        {{Section::Personalize, "fonts"}, 2},
    };
    // Devices defaults to tab 1, not 0. Its "bluetooth" key still leads to tab 0.
    const std::map<Section, std::uint8_t> defaults = {
        {Section::Overview, 0}, {Section::Network, 0},       {Section::Devices, 1},   {Section::Apps, 0},
        {Section::FirewallTasks, 0}, {Section::Behavior, 0}, {Section::Streamline, 0}, {Section::Personalize, 0},
    };
    Harness h;
    App& app = *h.app;
    // External entries open outside the app and do not change the section, so they are skipped.
    for (const auto& entry : core_model::build_settings_catalog()) {
        if (entry.external_target) continue;
        SCOPED_TRACE(entry.id);
        h.send(Message::OpenSearchResult{entry});
        EXPECT_EQ(app.section, entry.section);
        auto tab = shown_tab(app, entry.section);
        // For sections without tabs, only the section is checked.
        if (!tab) continue;
        // An entry with no group key, or with a key missing from the table, must land on its
        // section's default tab.
        auto keyed = entry.group_key ? tabs.find({entry.section, *entry.group_key}) : tabs.end();
        EXPECT_EQ(*tab, keyed != tabs.end() ? keyed->second : defaults.at(entry.section));
    }
}

TEST(GlobalSearch, RoutesAndIdsAreRefusedWithTheirSentence) {
    Harness h;
    App& app = *h.app;
    // Routes match case-sensitively. The upper-case route and the empty route both give the
    // unavailable sentence, and the section stays Overview.
    h.send(Message::OpenSettingRoute{"NETWORK.WIFI"});
    EXPECT_EQ(status_text(app), "This setting is unavailable in this version of Quorvane.");
    EXPECT_EQ(app.section, Section::Overview);
    h.send(Message::OpenSettingRoute{""});
    EXPECT_EQ(status_text(app), "This setting is unavailable in this version of Quorvane.");

    // While busy, a known route gets a different sentence and still does not navigate.
    app.busy = true;
    h.send(Message::OpenSettingRoute{"network.wifi"});
    EXPECT_EQ(status_text(app), "Finish the current change before opening another setting.");
    EXPECT_EQ(app.section, Section::Overview);
    // A page entry from the results panel still navigates while a change runs; an external one does not.
    core_model::SettingEntry link;
    for (const auto& entry : core_model::build_settings_catalog())
        if (entry.external_target) link = entry;
    h.send(Message::OpenSearchResult{link});
    // No bridge call is recorded for the external link while busy.
    EXPECT_EQ(h.backend().count("bridge_open_windows_link"), 0u);
    app.busy = false;

    // A running display trial refuses routes with the same sentence as busy.
    countdown_start(app.display_trial, "{}", h.clock().monotonic_now());
    h.send(Message::OpenSettingRoute{"network.wifi"});
    EXPECT_EQ(status_text(app), "Finish the current change before opening another setting.");
    app.display_trial.reset();

    h.send(Message::OpenSettingRoute{"network.wifi"});
    EXPECT_EQ(app.section, Section::Network);
    EXPECT_EQ(app.network_tab, NetworkTab::WiFi);

    // A start route is opened once the state exists.
    Harness started(std::string("devices.controllers"));
    EXPECT_EQ(started.app->section, Section::Devices);
    EXPECT_EQ(started.app->devices_tab, DevicesTab::GameControllers);
}

TEST(StreamlinePreview, PlansFromTheInspectionAndAppliesAsOneChange) {
    Harness h;
    App& app = *h.app;
    using Id = core_model::StreamlineTweakId;
    // A reference into the fake backend's inspection, so set_status changes what later loads
    // return.
    auto& tweaks = h.backend().inspection.tweaks;
    auto set_status = [&](Id id, win_api::StreamlineTweakStatus s) {
        for (auto& t : tweaks)
            if (t.tweak_id == id) t.status = s;
    };
    set_status(Id::AdvertisingId, win_api::StreamlineTweakStatus::Streamlined);
    set_status(Id::DisableFaxService, win_api::StreamlineTweakStatus::NotPresent);
    h.send(Message::NavigateTo{Section::Streamline});

    // Recommended is all per-user: the restore point starts unticked; Privacy-focused needs admin.
    h.send(Message::PreviewPreset{0});
    ASSERT_TRUE(app.preset_preview);
    EXPECT_FALSE(app.preset_preview->restore_point_first);
    h.send(Message::PreviewPreset{1});
    EXPECT_TRUE(app.preset_preview->restore_point_first);

    // With the statuses set above, preset 2 plans three tweaks and counts one as missing.
    auto plan = compute_preset_preview(h.backend().inspection, streamline_preset(2)->tweaks);
    EXPECT_EQ(plan.missing, 1u);
    EXPECT_EQ(plan.tweaks.size(), 3u);
    win_api::StreamlineInspection home = h.backend().inspection;
    // On a home edition, preset 1 counts three tweaks as pro-only.
    home.is_home_edition = true;
    EXPECT_EQ(compute_preset_preview(home, streamline_preset(1)->tweaks).pro_only, 3u);
    // Repeated ids in the input collapse to a single planned tweak.
    std::vector<Id> repeated = {Id::TailoredExperiences, Id::TailoredExperiences};
    EXPECT_EQ(compute_preset_preview(home, repeated).tweaks, std::vector<Id>{Id::TailoredExperiences});

    // A running change: the preview stays open and nothing starts.
    app.busy = true;
    h.send(Message::ApplyPreview{});
    EXPECT_TRUE(app.preset_preview);
    app.busy = false;
    h.send(Message::PreviewRestorePointToggled{false});
    // The recorded bridge call ends in false, matching the restore point untoggled just before.
    h.send(Message::ApplyPreview{});
    EXPECT_FALSE(app.preset_preview);
    EXPECT_EQ(h.backend().count("bridge_apply_streamline 12 false"), 1u);

    // Everything already streamlined: the preview closes and no change starts.
    for (auto& t : h.backend().inspection.tweaks) t.status = win_api::StreamlineTweakStatus::Streamlined;
    h.send(Message::Refresh{});
    h.send(Message::PreviewPreset{0});
    h.send(Message::ApplyPreview{});
    EXPECT_FALSE(app.preset_preview);
    EXPECT_EQ(h.backend().count("bridge_apply_streamline"), 1u);
}

TEST(ListState, ToolbarPagerAndExpandedRows) {
    Harness h;
    App& app = *h.app;
    // Selecting a page records a reveal of kPagedListStart, so the list is shown from its start.
    h.send(Message::PageSelected{3});
    EXPECT_EQ(app.list_page, 3u);
    // Back to where the list starts (PagedLists.APageChangeShowsTheListFromItsStart shows where).
    ASSERT_FALSE(h.effects.revealed.empty());
    EXPECT_EQ(h.effects.revealed.back(), kPagedListStart);
    // Changing the filter or the list search both send the pager back to page 0.
    h.send(Message::ListFilterSelected{"Running"});
    EXPECT_EQ(app.list_page, 0u);
    h.send(Message::PageSelected{2});
    h.send(Message::ListSearchChanged{"x"});
    EXPECT_EQ(app.list_page, 0u);

    // Trace: collapsed starts as {0}. Toggling 0 gives {}, and toggling 2 gives {2}.
    h.send(Message::ToggleRunningGroup{0});  // collapsed at start: expands
    h.send(Message::ToggleRunningGroup{2});
    EXPECT_EQ(app.collapsed_running_groups, (std::vector<std::uint8_t>{2}));
    // The "all" toggle only adds the group to the expanded list, so a second press leaves {1}
    // rather than removing it.
    h.send(Message::ToggleRunningGroupAll{1});
    h.send(Message::ToggleRunningGroupAll{1});  // cannot be undone by pressing again
    EXPECT_EQ(app.expanded_running_groups, (std::vector<std::uint8_t>{1}));
    // A second toggle on the same app closes its details.
    h.send(Message::ToggleAppDetails{"a"});
    h.send(Message::ToggleAppDetails{"a"});
    EXPECT_FALSE(app.expanded_app);
    h.send(Message::WindowWidthChanged{900.5f});
    EXPECT_EQ(app.window_width, 900.5f);
    h.send(Message::FocusGlobalSearch{});
    EXPECT_EQ(h.effects.focused, std::vector<std::string>{"global-search"});
}

namespace {

// The hits must be what ranking the index followed by the page entries gives, cut to the first 8
// distinct ids.
void expect_whole_list_ranking(const App& app, const char* query) {
    // Ranks settings_index followed by page_entries_cache entries with search_settings. It keeps
    // the first occurrence of each id, up to eight, and compares both ids and scores with the
    // app's result.
    auto got = dynamic_search_entries(app);
    std::vector<core_model::SettingEntry> combined = app.settings_index;
    combined.insert(combined.end(), app.page_entries_cache.entries.begin(), app.page_entries_cache.entries.end());
    std::vector<std::pair<std::string, std::int32_t>> expected;
    for (const auto& hit : core_model::search_settings(combined, query)) {
        // A linear scan is enough because expected never holds more than eight entries.
        bool seen = std::any_of(expected.begin(), expected.end(), [&](auto& e) { return e.first == hit.entry.id; });
        if (!seen && expected.size() < 8) expected.emplace_back(hit.entry.id, hit.score);
    }
    std::vector<std::pair<std::string, std::int32_t>> actual;
    for (const auto& hit : got) actual.emplace_back(hit.entry.id, hit.score);
    EXPECT_EQ(actual, expected);
}

}  // namespace

TEST(GlobalSearch, SameHitsAsRankingTheWholeCombinedList) {
    // The result must be what ranking the index followed by the page entries gives, cut to the first
    // 8 distinct ids, whatever shortcuts the search takes on the way.
    Harness h;
    App& app = *h.app;
    // 60 services (odd numbers Running, even Stopped) and 60 apps from one publisher give many
    // close matches. Inside the loop, app names the InstalledApp and shadows the App reference;
    // after the loop it is the App again.
    for (int i = 0; i < 60; ++i) {
        std::string n = std::to_string(i);
        h.backend().services.push_back(
            win_api::ServiceInfo{"Svc" + n, "Example service " + n, i % 2 ? "Running" : "Stopped", "Manual", false});
        win_api::InstalledApp app;
        app.id = "HKCU:App" + n;
        app.display_name = "Application " + n;
        app.publisher = "Contoso";
        h.backend().installed_apps.push_back(app);
    }
    // Loads four sections and the first Network tab, so the page entries come from several
    // sources.
    for (Section s : {Section::Services, Section::Apps, Section::Privacy, Section::Power})
        h.settle(request_section_data(app, LoadKind::Section, static_cast<std::uint8_t>(s), false));
    h.settle(request_section_data(app, LoadKind::NetworkTab, 0, false));

    // Queries cover single letters, mixed case, punctuation, a non-ASCII letter, padded spaces,
    // words out of order and strings that match nothing.
    const char* queries[] = {"e",       "ex",         "example service 1", "svc12", "wifi",   "home net", "location",
                             "app 5",   "contoso",    "Quiet-work",        "-",     "qzx",    "power plan", "ÿe",
                             "balanced", "service running", "12 svc",      "ws",    "  e  s ", "network"};
    for (const char* query : queries) {
        SCOPED_TRACE(query);
        h.send(Message::GlobalSearchChanged{query});
        expect_whole_list_ranking(app, query);
    }
}

TEST(GlobalSearch, ManyRepeatedIdsStillGiveEightDistinctHits) {
    // Forty networks share one SSID, so one id: the search must look past all of them to the other
    // hits, as ranking the whole list does.
    Harness h;
    App& app = *h.app;
    // The 40 "Network home" rows have signals 40 to 79, and the guest row is the only other
    // network.
    h.backend().wifi_networks.clear();
    for (int i = 0; i < 40; ++i)
        h.backend().wifi_networks.push_back(wifi("Network home", static_cast<std::uint32_t>(40 + i)));
    h.backend().wifi_networks.push_back(wifi("Network guest", 10));
    h.settle(request_section_data(app, LoadKind::NetworkTab, 0, false));
    for (const char* query : {"network", "net", "network home"}) {
        SCOPED_TRACE(query);
        h.send(Message::GlobalSearchChanged{query});
        expect_whole_list_ranking(app, query);
    }
    // Although the 40 rows share one id, eight distinct hits are still stored.
    h.send(Message::GlobalSearchChanged{"net"});
    EXPECT_EQ(app.global_search_hits.size(), 8u);
}
