// Navigation and page loads: which key a page uses, one load per key, answers dropped by
// generation, and how a fresh snapshot is merged into the drafts.
#include <gtest/gtest.h>

#include "harness.h"

using namespace zel_app;
using namespace zel_test;

namespace {

// Builds a `LoadKey` from a kind and a tab byte, keeping the expected values in the table short.
LoadKey key(LoadKind kind, std::uint8_t tab) { return {kind, tab}; }

}  // namespace

// `section_load_key` reads the section's current tab field in `App` to choose the key whose data
// that page shows.
TEST(LoadKeys, SectionsAndTabsMapToTheirKeys) {
    Harness h;
    App& app = *h.app;
    // `set` changes one tab field of the shared `App`; `expected` is the key the section must then
    // map to.
    struct Case {
        const char* name;
        std::function<void(App&)> set;
        Section section;
        LoadKey expected;
    };
    // All cases share one `App`, so each sets only the field its own section reads. Tabs whose
    // data comes with the section load (Specs & Drives, Taskbar & Effects, both Apps tabs) map to
    // `section_key`.
    const Case cases[] = {
        {"Specs & Drives loads the Overview section", [](App& a) { a.overview_tab = OverviewTab::SpecsDrives; },
         Section::Overview, section_key(Section::Overview)},
        {"Storage Cleanup", [](App& a) { a.overview_tab = OverviewTab::StorageCleanup; }, Section::Overview,
         key(LoadKind::OverviewTab, 1)},
        {"Network VPN", [](App& a) { a.network_tab = NetworkTab::Vpn; }, Section::Network, key(LoadKind::NetworkTab, 2)},
        {"Devices controllers", [](App& a) { a.devices_tab = DevicesTab::GameControllers; }, Section::Devices,
         key(LoadKind::DevicesTab, 4)},
        {"Firewall diagnostics", [](App& a) { a.firewall_tab = FirewallTasksTab::DiagnosticsHosts; },
         Section::FirewallTasks, key(LoadKind::FirewallTasksTab, 2)},
        {"System clipboard", [](App& a) { a.behavior_tab = BehaviorTab::ClipboardSnap; }, Section::Behavior,
         key(LoadKind::BehaviorTab, 2)},
        {"Streamline Changes keeps its tab", [](App& a) { a.streamline_tab = StreamlineTab::Changes; },
         Section::Streamline, key(LoadKind::StreamlineTab, 2)},
        {"Personalize taskbar uses the section", [](App& a) { a.personalize_tab = PersonalizeTab::TaskbarEffects; },
         Section::Personalize, section_key(Section::Personalize)},
        {"Personalize fonts", [](App& a) { a.personalize_tab = PersonalizeTab::Fonts; }, Section::Personalize,
         fonts_key()},
        {"Apps has one key for both tabs", [](App& a) { a.apps_tab = AppsTab::StartupManager; }, Section::Apps,
         section_key(Section::Apps)},
        {"Sound", [](App&) {}, Section::Audio, section_key(Section::Audio)},
    };
    // The cases run in order on the same `App`, so a later case sees the tab fields set by earlier
    // ones.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(app);
        EXPECT_EQ(section_load_key(app, c.section), c.expected);
    }
    // The Fonts key carries no tab: any second byte names the same page data.
    EXPECT_EQ(key(LoadKind::PersonalizeFonts, 13), key(LoadKind::PersonalizeFonts, 0));
    // The hash agrees with equality, so hashed containers keyed by `LoadKey` treat all Fonts keys
    // as one entry.
    EXPECT_EQ(LoadKeyHash{}(key(LoadKind::PersonalizeFonts, 13)), LoadKeyHash{}(key(LoadKind::PersonalizeFonts, 7)));
    // Other tab kinds keep the tab byte in equality, so each network tab has its own key.
    EXPECT_NE(key(LoadKind::NetworkTab, 1), key(LoadKind::NetworkTab, 2));
    // `stored_load_key` maps Streamline's Changes key to the inspection key, so both pages read
    // and store one set of data.
    EXPECT_EQ(stored_load_key(key(LoadKind::StreamlineTab, 2)), streamline_inspection_key());
}

TEST(PageLoads, OneLoadPerKeyAndOnlyTheNewestAnswerCounts) {
    Harness h;
    App& app = *h.app;
    h.send(Message::NavigateTo{Section::Services});
    // Calls are cleared so the count below covers only the two refreshes.
    h.backend().clear_calls();

    // Refresh twice: the second press finds the key in flight and starts nothing.
    ui::Task first = h.update(Message::Refresh{});
    LoadKey services = section_key(Section::Services);
    // A nonzero generation shows that a load for Services is now in flight.
    std::uint64_t older = generation_of(app, services);
    ASSERT_NE(older, 0u);
    // Running the task only collects its answers; they are not fed back through `update`, so the
    // load stays in flight.
    h.run(std::move(first));  // answers held back
    // The second refresh finds the key in flight, leaves its generation unchanged and reads
    // nothing.
    h.run(h.update(Message::Refresh{}));
    EXPECT_EQ(generation_of(app, services), older);
    EXPECT_EQ(h.backend().count("bridge_list_services"), 1u);

    // A reload supersedes the running load: the older answer is dropped, the newer one stored.
    auto newer_answers = h.run(reload_section(app, Section::Services));
    std::uint64_t newer = generation_of(app, services);
    EXPECT_GT(newer, older);
    h.backend().services.push_back(win_api::ServiceInfo{"New", "New service", "Running", "Manual", false});
    // An answer tagged with the older generation is dropped, so the key stays in flight.
    auto stale = page_loaded(services, older, PageSnapshot{});
    h.update(stale);
    EXPECT_TRUE(app.loads_in_flight.contains(services));
    // Only the newer answers complete the load and store the page data.
    for (auto& answer : newer_answers) h.update(answer);
    EXPECT_FALSE(app.loads_in_flight.contains(services));
    ASSERT_TRUE(section_page_data(app, Section::Services));
    // The same stale answer arriving after the key was taken changes nothing either.
    h.update(load_failed(services, older, "late"));
    EXPECT_EQ(status_text(app), "");
    EXPECT_FALSE(section_page_data(app, Section::Services)->services.empty());
}

TEST(PageLoads, ErrorsOfTheShownPageReachTheStatusLineOthersDoNot) {
    Harness h;
    App& app = *h.app;
    h.send(Message::NavigateTo{Section::Power});
    h.backend().failures["bridge_read_power_status"] = "No battery driver";
    h.backend().failures["bridge_list_power_plans"] = "Access denied";
    h.send(Message::Refresh{});
    // The shown page's errors are joined with a newline in read order and mark the status as an
    // error.
    EXPECT_EQ(status_text(app), "Battery · No battery driver\nPower plans · Access denied");
    EXPECT_TRUE(status_is_error(app));
    ASSERT_TRUE(section_page_data(app, Section::Power));

    // A load error of a page not shown leaves the status line alone.
    h.send(Message::DismissStatus{});
    h.backend().failures["bridge_list_services"] = "Service manager unavailable";
    // A load of Services, run to completion while Power is shown, stores its error with the page
    // data but leaves the status line empty.
    h.settle(request_section_data(app, LoadKind::Section, static_cast<std::uint8_t>(Section::Services), false));
    EXPECT_EQ(status_text(app), "");
    EXPECT_EQ(page_data_for(app, section_key(Section::Services))->errors,
              std::vector<std::string>{"Services · Service manager unavailable"});

    // A failed load keeps the cached data and shows its text.
    h.run(h.update(Message::Refresh{}));
    LoadKey key = section_key(Section::Power);
    // A `load_failed` for the current generation shows its text verbatim and keeps the page data
    // already cached.
    h.update(load_failed(key, generation_of(app, key), "The Windows worker exited unexpectedly · job 9 failed"));
    EXPECT_EQ(status_text(app), "The Windows worker exited unexpectedly · job 9 failed");
    EXPECT_TRUE(section_page_data(app, Section::Power));
}

TEST(Navigation, SameSectionRefreshesOtherSectionsResetThePageState) {
    Harness h;
    App& app = *h.app;
    h.send(Message::NavigateTo{Section::Services});
    h.send(Message::ListSearchChanged{"spool"});
    h.send(Message::ListFilterSelected{"Running"});
    h.send(Message::GlobalSearchChanged{"dns"});
    h.backend().clear_calls();

    // Opening the shown section again clears only the global search; the list query and filter
    // stay, and cached data means no read.
    h.send(Message::NavigateTo{Section::Services});  // same section: data cached, nothing loads
    EXPECT_EQ(app.global_search_query, "");
    EXPECT_EQ(app.list_query, "spool");
    EXPECT_EQ(app.list_filter, "Running");
    EXPECT_EQ(h.backend().count("bridge_list_services"), 0u);

    // A pending confirmation tied to Services must not survive a move to another section.
    app.pending_confirmation = PendingConfirmation{"Sure?", section_key(Section::Services), BackendRequest::EmptyRecycleBin{}};
    // Moving to another section resets the list query to empty and the filter to "All", drops the
    // confirmation, snaps the "domain-content" scroller and reads Display's monitors once.
    h.send(Message::NavigateTo{Section::Display});
    EXPECT_EQ(app.list_query, "");
    EXPECT_EQ(app.list_filter, "All");
    EXPECT_FALSE(app.pending_confirmation);
    EXPECT_EQ(h.effects.snapped.back(), "domain-content");
    EXPECT_EQ(h.backend().count("bridge_list_monitors"), 1u);

    // Returning shows the cached page at once and does not read it again.
    h.send(Message::NavigateTo{Section::Services});
    // The count is still zero since the clear before the same-section visit, so coming back used
    // the cache.
    EXPECT_EQ(h.backend().count("bridge_list_services"), 0u);
}

TEST(Navigation, UndoHistoryWhileBusyShowsThePageWithoutALoad) {
    Harness h;
    App& app = *h.app;
    // A busy app must still switch to History.
    app.busy = true;
    ui::Task task = h.update(Message::NavigateTo{Section::History});
    EXPECT_EQ(app.section, Section::History);
    // The returned task yields no messages and no load is marked in flight.
    EXPECT_TRUE(h.run(std::move(task)).empty());
    EXPECT_FALSE(app.loads_in_flight.contains(section_key(Section::History)));
}

TEST(Navigation, StreamlineChangesReusesTheInspectionLoad) {
    Harness h;
    App& app = *h.app;
    h.send(Message::NavigateTo{Section::Streamline});
    // Opening TuneUp starts the inspection load, whose single answer is held back.
    auto running = h.run(h.update(Message::StreamlineTabSelected{StreamlineTab::TuneUp}));
    ASSERT_EQ(running.size(), 1u);
    // Changes while the inspection still loads: no second load.
    EXPECT_TRUE(h.run(h.update(Message::StreamlineTabSelected{StreamlineTab::Changes})).empty());
    for (auto& m : running) h.update(m);
    EXPECT_TRUE(section_page_data(app, Section::Streamline));
    // After the one answer is delivered, Streamline's page data and the inspection key's data are
    // the same.
    EXPECT_EQ(section_page_data(app, Section::Streamline), page_data_for(app, streamline_inspection_key()));
}

TEST(PageLoaded, MergesDraftsWithTheFreshData) {
    Harness h;
    App& app = *h.app;

    // Proxy: the draft follows Windows until the user edits it.
    h.send(Message::NavigateTo{Section::Network});
    h.send(Message::NetworkTabSelected{NetworkTab::Proxy});
    // Opening the Proxy tab loads the proxy settings and seeds `proxy_draft` from the fake's
    // server.
    ASSERT_TRUE(app.proxy_draft);
    EXPECT_EQ(app.proxy_draft->server, "proxy.local:8080");
    h.send(Message::ProxyServerChanged{"edited:1"});
    h.backend().proxy.server = "windows:2";
    h.send(Message::Refresh{});
    // After the user edits the server, a refresh with a different value from Windows keeps the
    // edit.
    EXPECT_EQ(app.proxy_draft->server, "edited:1");

    // Hosts: the editor is refilled unless it holds edits.
    h.send(Message::NavigateTo{Section::FirewallTasks});
    h.send(Message::FirewallTabSelected{FirewallTasksTab::DiagnosticsHosts});
    // The hosts editor holds no edits yet, so it is filled from the fake's hosts text.
    EXPECT_EQ(app.hosts_editor.text(), "127.0.0.1 localhost\n");

    // Display: choices are kept while the selected monitor stays, cleared when it goes away.
    h.send(Message::NavigateTo{Section::Display});
    h.send(Message::SelectMonitor{"0:1:2"});
    h.send(Message::DisplayScaleSelected{150});
    h.send(Message::Refresh{});
    // The selected monitor is still reported, so the chosen scale of 150 survives the refresh.
    EXPECT_EQ(app.display_scale_choice, 150u);
    h.backend().monitors.pop_back();
    h.send(Message::Refresh{});
    // After the last monitor is removed, the selected one is no longer reported and the choice is
    // cleared.
    EXPECT_FALSE(app.display_scale_choice);

    // Services: a chosen start type that Windows now reports is dropped.
    h.send(Message::NavigateTo{Section::Services});
    h.send(Message::ServiceStartTypeChosen{"Fax", "disabled"});
    h.send(Message::ServiceStartTypeChosen{"WSearch", "auto"});
    h.send(Message::Refresh{});
    // WSearch's chosen "auto" now matches what the fake reports, so it is dropped; Fax's
    // "disabled" does not match and stays pending.
    EXPECT_EQ(app.pending_start_types, (std::map<std::string, std::string>{{"Fax", "disabled"}}));
}

// Matching is case-sensitive ("manual" is not Manual), "Automatic (Delayed Start)" counts as auto,
// a cut-off "Automati" does not, and an empty keyword matches "Unknown".
TEST(PageLoaded, StartTypeKeywords) {
    struct Case {
        const char* text;
        const char* keyword;
        bool expected;
    };
    const Case cases[] = {
        {"Automatic", "auto", true},        {"Automatic (Delayed Start)", "auto", true},
        {"Automati", "auto", false},        {"Disabled", "disabled", true},
        {"Manual", "manual", true},         {"manual", "manual", false},
        {"Unknown", "", true},              {"Manual", "auto", false},
    };
    // Prints the text and keyword on failure, since the cases have no names.
    for (const auto& c : cases) EXPECT_EQ(start_type_keyword(c.text, c.keyword), c.expected) << c.text << " " << c.keyword;
}
