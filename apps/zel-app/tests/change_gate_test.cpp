// The one gate every change passes, the confirmation flows and what a finished change does.
#include <gtest/gtest.h>

#include "harness.h"

using namespace zel_app;
using namespace zel_test;
using R = BackendRequest;
using C = core_model::AdminCommand;

namespace {

Message request(BackendRequest r) { return Message::Request{std::move(r)}; }
Message confirm(BackendRequest r) { return Message::RequestConfirmation{"Are you sure?", std::move(r)}; }

}  // namespace

TEST(ChangeGate, RefusesSilentlyWhileBusyDuringATrialAndWhileThePageLoads) {
    Harness h;
    App& app = *h.app;
    h.send(Message::NavigateTo{Section::Display});

    // A running change: the second request leaves no trace.
    ui::Task first = h.update(request(R::SetPrimaryDisplay{"\\\\.\\DISPLAY2"}));
    EXPECT_TRUE(app.busy);
    EXPECT_TRUE(h.update(request(R::SetMonitorBrightness{"\\\\.\\DISPLAY1", 40})).empty());
    h.settle(std::move(first));
    EXPECT_FALSE(app.busy);
    EXPECT_EQ(h.backend().count("bridge_set_ddc_brightness"), 0u);

    // A display trial refuses every request, also those of other sections.
    countdown_start(app.display_trial, "{}", h.clock().monotonic_now());
    EXPECT_TRUE(h.update(request(R::SetTypingOption{true, false})).empty());
    EXPECT_TRUE(h.update(request(R::OpenInWindows{"ms-settings:display"})).empty());
    app.display_trial.reset();

    // The request's page loading: refused; a page of no section is not held up by it.
    auto held = h.run(h.update(Message::Refresh{}));
    EXPECT_TRUE(h.update(request(R::SetPrimaryDisplay{"\\\\.\\DISPLAY2"})).empty());
    EXPECT_FALSE(app.busy);
    ui::Task open = h.update(request(R::OpenInWindows{"ms-settings:display"}));
    EXPECT_FALSE(open.empty());
    h.settle(std::move(open));
    EXPECT_EQ(status_text(app), "Opened in Windows");
    EXPECT_FALSE(status_is_error(app));
}

TEST(ChangeGate, DestructiveRequestsOnlyRunFromTheConfirmation) {
    Harness h;
    App& app = *h.app;
    h.send(Message::NavigateTo{Section::Overview});
    h.send(request(R::EmptyRecycleBin{}));
    EXPECT_EQ(h.backend().count("bridge_empty_recycle_bin"), 0u);
    EXPECT_FALSE(app.pending_confirmation);

    h.send(confirm(R::EmptyRecycleBin{}));
    ASSERT_TRUE(app.pending_confirmation);
    EXPECT_EQ(app.pending_confirmation->key, section_key(Section::Overview));
    h.send(Message::ConfirmPending{});
    EXPECT_EQ(h.backend().count("bridge_empty_recycle_bin"), 1u);
    EXPECT_EQ(status_text(app), "Recycle Bin emptied");

    // A confirmation for another section, or of a kind that needs none, is not kept.
    h.send(confirm(R::DeleteCredential{"git:https://example"}));
    EXPECT_TRUE(app.pending_confirmation);  // Overview owns credentials
    h.send(Message::CancelPending{});
    h.send(confirm(R::ForgetWifiProfile{"GUID-1", "Cafe"}));
    EXPECT_FALSE(app.pending_confirmation);
    h.send(confirm(R::SetStorageSense{true}));
    EXPECT_FALSE(app.pending_confirmation);

    // A system variable with a value is direct; its deletion needs the dialog.
    h.send(request(R::Elevated{C::SetSystemEnvVar{"QV", std::string("1")}}));
    EXPECT_EQ(h.backend().count("bridge_run_admin_command SetSystemEnvVar"), 1u);
    h.send(request(R::Elevated{C::SetSystemEnvVar{"QV", std::nullopt}}));
    EXPECT_EQ(h.backend().count("bridge_run_admin_command SetSystemEnvVar"), 1u);

    // Confirming after switching the tab of the same section drops the request.
    h.send(confirm(R::EmptyRecycleBin{}));
    app.overview_tab = OverviewTab::StorageCleanup;  // as a tab switch that kept the dialog
    h.send(Message::ConfirmPending{});
    EXPECT_EQ(h.backend().count("bridge_empty_recycle_bin"), 1u);
    EXPECT_FALSE(app.pending_confirmation);
}

// A confirmation lives only while what it says is still what Confirm does.
TEST(ChangeGate, AConfirmationGoesWhenItsDataReloadsOrAnotherChangeStarts) {
    Harness h;
    App& app = *h.app;
    h.send(Message::NavigateTo{Section::Overview});
    const LoadKey overview = section_key(Section::Overview);
    h.send(confirm(R::EmptyRecycleBin{}));
    ASSERT_TRUE(app.pending_confirmation);

    // Loads of other pages, and a failed load of its own (the old data stays), leave it.
    auto other = h.run(request_section_data(app, LoadKind::NetworkTab, 0, false));
    for (const auto& answer : other) h.send(answer);
    h.run(request_section_data(app, overview.kind, overview.tab, false));
    h.send(load_failed(overview, generation_of(app, overview), "Access is denied."));
    EXPECT_TRUE(app.pending_confirmation);
    // Fresh data for its own page drops it.
    h.run(request_section_data(app, overview.kind, overview.tab, false));
    h.send(page_loaded(overview, generation_of(app, overview), PageSnapshot{}));
    EXPECT_FALSE(app.pending_confirmation);

    // Another change starting drops it too, whatever its section.
    h.send(confirm(R::EmptyRecycleBin{}));
    ASSERT_TRUE(app.pending_confirmation);
    ui::Task change = h.update(request(R::SetTypingOption{true, false}));
    EXPECT_FALSE(app.pending_confirmation);
    h.settle(std::move(change));
    h.send(Message::ConfirmPending{});
    EXPECT_EQ(h.backend().count("bridge_empty_recycle_bin"), 0u);
    // A refused request starts nothing and leaves it.
    h.send(confirm(R::EmptyRecycleBin{}));
    app.busy = true;
    h.send(request(R::SetTypingOption{true, false}));
    app.busy = false;
    EXPECT_TRUE(app.pending_confirmation);
}

TEST(ChangeGate, RestoringAllStreamlineChangesIsConfirmedARowRevertIsDirect) {
    Harness h;
    App& app = *h.app;
    h.send(Message::NavigateTo{Section::Streamline});
    using Id = core_model::StreamlineTweakId;

    h.send(request(R::RevertStreamline{{Id::AdvertisingId, Id::WidgetsPolicy}}));
    EXPECT_EQ(h.backend().count("bridge_revert_streamline"), 0u);
    h.send(confirm(R::RevertStreamline{{Id::AdvertisingId, Id::WidgetsPolicy}}));
    ASSERT_TRUE(app.pending_confirmation);
    h.send(Message::ConfirmPending{});
    EXPECT_EQ(h.backend().count("bridge_revert_streamline 2"), 1u);

    h.send(request(R::RevertStreamline{{Id::AdvertisingId}}));
    EXPECT_EQ(h.backend().count("bridge_revert_streamline 1"), 1u);
}

TEST(ChangeGate, ReviewFlowsHoldTheirTargetUntilConfirmed) {
    Harness h;
    App& app = *h.app;
    const auto& apps = h.backend().installed_apps;

    // Uninstall: a protected app never replaces the pending one.
    h.send(Message::NavigateTo{Section::Apps});
    h.send(Message::ReviewUninstall{apps[0]});
    h.send(Message::ReviewUninstall{apps[2]});
    ASSERT_TRUE(app.pending_uninstall);
    EXPECT_EQ(app.pending_uninstall->id, "HKLM:Editor");
    h.send(Message::ConfirmUninstall{});
    EXPECT_FALSE(app.pending_uninstall);
    EXPECT_EQ(h.backend().count("bridge_uninstall_app HKLM:Editor"), 1u);

    // Startup removal only on its tab.
    h.send(Message::ReviewStartupRemoval{h.backend().startup_entries[0]});
    EXPECT_FALSE(app.pending_startup_removal);
    h.send(Message::AppsTabSelected{AppsTab::StartupManager});
    h.send(Message::ReviewStartupRemoval{h.backend().startup_entries[0]});
    ASSERT_TRUE(app.pending_startup_removal);
    h.send(Message::ConfirmStartupRemoval{});
    EXPECT_EQ(h.backend().count("bridge_remove_startup_entry HKCU:Chat"), 1u);

    // Power plans: only an existing custom plan that is not active; navigation drops it.
    h.send(Message::NavigateTo{Section::Power});
    h.send(Message::ReviewPlanDeletion{"381B4222-F694-41F0-9685-FF5BB260DF2E"});  // active, built in
    EXPECT_FALSE(app.power_form.pending_plan_deletion);
    h.send(Message::ReviewPlanDeletion{"11111111-2222-3333-4444-555555555555"});
    EXPECT_TRUE(app.power_form.pending_plan_deletion);
    h.send(Message::NavigateTo{Section::Services});
    h.send(Message::NavigateTo{Section::Power});
    h.send(Message::ConfirmPlanDeletion{});
    EXPECT_EQ(h.backend().count("bridge_run_admin_command DeletePowerPlan"), 0u);
    h.send(Message::ReviewPlanDeletion{"11111111-2222-3333-4444-555555555555"});
    h.send(Message::ConfirmPlanDeletion{});
    EXPECT_EQ(h.backend().count("bridge_run_admin_command DeletePowerPlan"), 1u);
    EXPECT_FALSE(app.power_form.pending_plan_deletion);

    // Firewall rules: the selector must name a loaded rule; a taken name is refused with its text.
    h.send(Message::NavigateTo{Section::FirewallTasks});
    auto rule = firewall_rule_selector(h.backend().firewall_rules[0]);
    auto other = rule;
    other.name = "Not there";
    h.send(Message::ReviewRuleDeletion{other});
    EXPECT_FALSE(app.pending_rule_deletion);
    h.send(Message::ReviewRuleDeletion{rule});
    h.send(Message::ConfirmRuleDeletion{});
    EXPECT_EQ(h.backend().count("bridge_run_admin_command DeleteFirewallRule"), 1u);
    h.send(request(R::Elevated{C::CreateFirewallRule{"GAME SERVER", "Inbound", "Allow", "TCP", "80", "", ""}}));
    EXPECT_EQ(status_text(app), "A firewall rule already uses that name.");
    EXPECT_EQ(h.backend().count("bridge_run_admin_command CreateFirewallRule"), 0u);

    // Restart: refused while an update search runs, even with the confirmation open.
    h.send(Message::NavigateTo{Section::TimeUpdates});
    h.send(Message::AskRestart{});
    EXPECT_TRUE(app.restart_confirmation_open);
    app.update_scan_running = true;
    h.send(Message::ConfirmRestart{});
    EXPECT_EQ(h.backend().count("bridge_run_admin_command RestartComputer"), 0u);
    app.update_scan_running = false;
    h.send(Message::ConfirmRestart{});
    EXPECT_EQ(h.backend().count("bridge_run_admin_command RestartComputer"), 1u);
    EXPECT_FALSE(app.restart_confirmation_open);
}

TEST(ChangeFinished, StatusLineByOutcome) {
    struct Case {
        const char* name;
        ChangeAnswer answer;
        std::string text;
        bool error;
    };
    const Case cases[] = {
        {"saved", ChangeOutcome(ChangeOutcome::Saved{}), "Changes saved", false},
        {"message", ChangeOutcome(ChangeOutcome::Message{"Flushed"}), "Flushed", false},
        {"undone", ChangeOutcome(ChangeOutcome::Undone{std::nullopt, Section::Privacy}), "Latest change undone", false},
        {"undone, journal not rewritten", ChangeOutcome(ChangeOutcome::Undone{std::string("disk full"), Section::Privacy}),
         "Setting restored. History could not be saved · disk full", true},
        {"failed", win_api::fail("Access is denied."), "Access is denied.", true},
        {"revealed secret clears the line", ChangeOutcome(ChangeOutcome::RevealedSecret{"Home", "hunter2"}), "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.app->busy = true;
        h.app->status = StatusLine{std::string("old"), true};
        h.send(Message::ChangeFinished{ChangeResult{c.answer, ChangeFlags{}}});
        EXPECT_FALSE(h.app->busy);
        EXPECT_EQ(status_text(*h.app), c.text);
        EXPECT_EQ(status_is_error(*h.app), c.error);
    }
}

TEST(ChangeFinished, ResetsDraftsOnlyOnSuccessAndReloadsTheRightPages) {
    Harness h;
    App& app = *h.app;
    h.send(Message::NavigateTo{Section::Display});
    h.send(Message::DisplayScaleSelected{125});
    h.backend().failures["bridge_set_display_scale"] = "Not a scale step";
    h.send(request(R::SetDisplayScale{0, 1, 1, 130}));
    EXPECT_EQ(app.display_scale_choice, 125u);  // a failed change keeps the draft
    h.backend().failures.clear();
    h.backend().clear_calls();
    h.send(request(R::SetDisplayScale{0, 1, 1, 125}));
    EXPECT_FALSE(app.display_scale_choice);
    EXPECT_EQ(h.backend().count("bridge_list_monitors"), 1u);  // the shown page reloads

    // A refresh key that is not the shown page drops that page's cache instead.
    h.send(Message::NavigateTo{Section::Network});
    h.send(Message::NetworkTabSelected{NetworkTab::WiFi});
    h.send(Message::NetworkTabSelected{NetworkTab::AdaptersDns});
    LoadKey wifi{LoadKind::NetworkTab, 0};
    ASSERT_TRUE(page_data_for(app, wifi));
    h.send(request(R::DisconnectWifi{"GUID-1"}));
    EXPECT_FALSE(page_data_for(app, wifi));

    // A failed Network change leaves the Network page as it was.
    h.send(Message::NetworkTabSelected{NetworkTab::WiFi});
    h.backend().failures["bridge_connect_wifi"] = "No saved Wi-Fi profile found for Cafe on this interface";
    h.backend().clear_calls();
    h.send(request(R::ConnectWifi{"GUID-1", "Cafe"}));
    EXPECT_EQ(h.backend().count("bridge_list_wifi_networks"), 0u);

    // A successful proxy save clears the dirty mark and the reload refills the draft from Windows.
    h.send(Message::NetworkTabSelected{NetworkTab::Proxy});
    h.send(Message::ProxyServerChanged{"edited:1"});
    h.send(request(R::SaveProxy{*app.proxy_draft}));
    EXPECT_FALSE(app.proxy_draft_dirty);
    EXPECT_EQ(app.proxy_draft->server, "edited:1");
}

TEST(ChangeFinished, JournalledChangesRefreshTheHistory) {
    Harness h;
    App& app = *h.app;
    h.send(Message::NavigateTo{Section::History});
    ASSERT_TRUE(page_data_for(app, section_key(Section::History)));
    EXPECT_TRUE(page_data_for(app, section_key(Section::History))->undo_entries.empty());

    // Changing a journalled setting while History is shown reloads it at once.
    h.send(request(R::SetPrivacyPermission{"webcam", true}));
    ASSERT_TRUE(page_data_for(app, section_key(Section::History)));
    EXPECT_EQ(page_data_for(app, section_key(Section::History))->undo_entries.size(), 1u);

    // On another page the cached history is only dropped.
    h.send(Message::NavigateTo{Section::Power});
    h.send(request(R::ActivatePowerPlan{"8C5E7FDA-E8BF-4A96-9A85-A6E23A8C635C"}));
    EXPECT_FALSE(page_data_for(app, section_key(Section::History)));
}

TEST(ChangeFinished, RevealedPasswordIsShownOnlyWhenStillWanted) {
    Harness h;
    App& app = *h.app;
    h.backend().answer_admin("RevealWifiPassword", core_model::AdminResponse{true, "hunter2", false});
    h.send(Message::NavigateTo{Section::Network});
    h.send(request(R::Elevated{C::RevealWifiPassword{"GUID-1", "HomeNet"}}));
    ASSERT_TRUE(app.revealed_wifi_password);
    EXPECT_EQ(*app.revealed_wifi_password, std::make_pair(std::string("HomeNet"), std::string("hunter2")));

    // Navigating away before the answer: the key is dropped unseen.
    ui::Task task = h.update(request(R::Elevated{C::RevealWifiPassword{"GUID-1", "HomeNet"}}));
    EXPECT_FALSE(app.revealed_wifi_password);
    auto answers = h.run(std::move(task));
    h.send(Message::NavigateTo{Section::Power});
    for (auto& a : answers) h.send(a);
    EXPECT_FALSE(app.revealed_wifi_password);
}
