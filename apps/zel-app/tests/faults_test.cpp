// Behaviour the plain reading of the design would get wrong: each test shows one mended fault.
#include <gtest/gtest.h>

#include "core_model/streamline_baseline.h"
#include "harness.h"
#include "store_files.h"
#include "win_api/elevated_client.h"
#include "zel_app/backend_ops.h"

using namespace zel_app;
using namespace zel_test;
using R = BackendRequest;
using C = core_model::AdminCommand;

// For each kind of answer that can end a busy spell, a close requested while busy is held back,
// with no close_window yet. It is then carried out once that answer arrives, leaving neither
// pending_close nor busy set. Each case builds a fresh Harness, so close_window counts from zero.
TEST(CloseWhileBusy, EveryAnswerThatEndsTheBusySpellCompletesTheClose) {
    struct Case {
        const char* name;
        Message answer;
    };
    // The five answers are a saved change, a failed change, both ends of a display trial, and a
    // search launcher set-up that fails. Even a failing answer must release the held close.
    const Case cases[] = {
        {"a change that succeeded", Message::ChangeFinished{ChangeResult{ChangeOutcome(ChangeOutcome::Saved{}), {}}}},
        {"a change that failed", Message::ChangeFinished{ChangeResult{win_api::fail("Access is denied."), {}}}},
        {"a display revert", Message::DisplayRevertFinished{win_api::Ok{}, "{}"}},
        {"a display keep", Message::DisplayKeepFinished{win_api::Ok{}, "{}"}},
        {"the search launcher set-up", Message::SearchLauncherFinished{win_api::fail("Start Quorvane Search: missing")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        // busy is set directly instead of by starting a real change, so the scripted answer is the
        // only message that can end the spell.
        h.app->busy = true;
        h.send(Message::CloseRequested{3});
        EXPECT_EQ(h.effects.close_window, 0);
        h.send(c.answer);
        EXPECT_EQ(h.effects.close_window, 1);
        EXPECT_FALSE(h.app->pending_close);
        EXPECT_FALSE(h.app->busy);
    }
}

// A time-out from the elevation helper means the command may or may not have run. The test checks
// three results: the status shows the time-out text as an error, the page is read again, and
// nothing is added to the undo journal.
TEST(ElevatedTimeOut, OutcomeUnknownIsNotDoneNotJournalledAndReloadsThePage) {
    Harness h;
    App& app = *h.app;
    h.send(Message::NavigateTo{Section::Network});
    h.send(Message::NetworkTabSelected{NetworkTab::AdaptersDns});
    h.backend().answer_admin("SetDnsServers", win_api::fail(win_api::kAdminResponseTimeoutText));
    // The log is cleared after the navigation, so the count of 1 below is the reload caused by the
    // time-out and not the reads made when the page opened.
    h.backend().clear_calls();
    h.send(Message::Request{R::Elevated{C::SetDnsServers{12, {"1.1.1.1"}}}});
    EXPECT_EQ(status_text(app), win_api::kAdminResponseTimeoutText);
    EXPECT_TRUE(status_is_error(app));
    // A failed Network change keeps the page as it was, but this one may have happened: read it again.
    EXPECT_EQ(h.backend().count("bridge_list_network_adapters"), 1u);

    // A plan created and activated behind a time-out is not journalled.
    h.send(Message::NavigateTo{Section::Power});
    h.backend().answer_admin("CreatePowerPlan", win_api::fail(win_api::kAdminResponseTimeoutText));
    h.send(Message::Request{R::Elevated{C::CreatePowerPlan{"381B4222-F694-41F0-9685-FF5BB260DF2E", "Quiet 2", true}}});
    // An empty journal after the time-out shows that the plan was not recorded as something to
    // undo.
    EXPECT_TRUE(core_model::load_undo_journal(h.backend().undo_history_path(), h.backend().file_system()).empty());
    EXPECT_EQ(status_text(app), win_api::kAdminResponseTimeoutText);
}

// While an installation is flagged as running, a close request becomes a confirmation that holds
// the request's value, 5. Cancelling drops it without closing, and confirming closes exactly once.
TEST(WindowsUpdateClose, ClosingDuringAnInstallationAsksFirst) {
    Harness h;
    App& app = *h.app;
    app.update_install = UpdateInstall{true, std::nullopt};
    h.send(Message::CloseRequested{5});
    EXPECT_EQ(h.effects.close_window, 0);
    ASSERT_EQ(app.close_confirmation, 5u);
    EXPECT_NE(std::string(kCloseDuringUpdatePrompt).find("does not stop the installation"), std::string::npos);

    h.send(Message::CancelPending{});
    EXPECT_FALSE(app.close_confirmation);
    EXPECT_EQ(h.effects.close_window, 0);

    // The second request is confirmed this time, and close_window moves from 0 to 1.
    h.send(Message::CloseRequested{5});
    h.send(Message::ConfirmPending{});
    EXPECT_EQ(h.effects.close_window, 1);
}

// The search launcher set-up is refused both while a display trial counts down and while a
// rollback is pending; neither case makes a backend call or starts a busy spell. Once both are
// clear, the same message reaches the backend, logged with its argument as "setup_search_launcher
// true".
TEST(SearchLauncher, RefusedDuringADisplayTrialOrRollbackLikeEveryChange) {
    Harness h;
    App& app = *h.app;
    countdown_start(app.display_trial, "{}", h.clock().monotonic_now());
    h.send(Message::SetSearchLauncherEnabled{true});
    // The trial is cleared and a rollback is set in its place, so the second guard is tested on
    // its own.
    app.display_trial.reset();
    app.display_rollback = "{}";
    h.send(Message::SetSearchLauncherEnabled{true});
    EXPECT_EQ(h.backend().count("setup_search_launcher"), 0u);
    EXPECT_FALSE(app.busy);

    app.display_rollback.reset();
    h.send(Message::SetSearchLauncherEnabled{true});
    EXPECT_EQ(h.backend().count("setup_search_launcher true"), 1u);
    EXPECT_EQ(status_text(app), "Search preferences updated.");
}

TEST(Deadzones, AFailedSaveIsRetriedAndACloseDoesNotLoseItSilently) {
    Harness h;
    App& app = *h.app;
    // A folder where the store file should be makes every write fail.
    std::filesystem::create_directories(h.backend().controller_deadzones_path());
    // The edit marks the deadzones as dirty, and the tick then attempts the write, which the
    // directory blocks.
    h.send(Message::DeadzoneChanged{"xinput:0", 2, 30});
    h.send(Message::SaveDeadzonesTick{});
    EXPECT_TRUE(app.deadzones_dirty);  // still unsaved: a later tick retries
    // rfind with position 0 returns 0 only when the status starts with the given prefix; the error
    // detail follows the separator.
    EXPECT_EQ(status_text(app).rfind("Controller deadzones could not be saved · ", 0), 0u) << status_text(app);

    h.send(Message::CloseRequested{1});  // one more attempt, then the failure is shown
    EXPECT_EQ(h.effects.close_window, 0);
    EXPECT_TRUE(status_is_error(app));
    h.send(Message::CloseRequested{1});  // the user has seen it: the second request closes
    EXPECT_EQ(h.effects.close_window, 1);

    // Once the store can be written, the next tick saves the edits.
    Harness ok;
    // In this second harness the directory blocks only the first save. Removing the empty
    // directory and moving the clock on by kDeadzoneFirstRetryWait makes the next tick's retry
    // due, and that retry writes the file.
    std::filesystem::create_directories(ok.backend().controller_deadzones_path());
    ok.send(Message::DeadzoneChanged{"xinput:0", 2, 30});
    ok.send(Message::SaveDeadzonesTick{});
    std::filesystem::remove(ok.backend().controller_deadzones_path());
    ok.clock().advance(kDeadzoneFirstRetryWait);
    ok.send(Message::SaveDeadzonesTick{});
    EXPECT_FALSE(ok.app->deadzones_dirty);
    // Reading the store back shows the edit actually reached the file, not just that the dirty
    // flag was cleared.
    auto stored = core_model::read_deadzone_store(ok.backend().controller_deadzones_path());
    EXPECT_FLOAT_EQ(std::get<core_model::DeadzoneMap>(stored).at("xinput:0").left_outer, 0.6f);
}

TEST(Deadzones, ADamagedStoreIsReportedAtStartAndNeverOverwritten) {
    // One value in the store is outside the range a float can hold, so loading fails. The app then
    // starts with no deadzones and an error status.
    const std::string damaged = R"({"controllers": {"pad": {"left_inner": 1e39, "left_outer": 1, "right_inner": 0.1, "right_outer": 1, "trigger_threshold": 0.1}}})";
    auto backend = std::make_shared<FakeBackend>();
    write_file(backend->controller_deadzones_path(), damaged);
    // The file is written before App::create, so the app's first read at start meets the damaged
    // store.
    auto [app, task] = App::create(backend, std::nullopt);
    EXPECT_TRUE(app.deadzones.empty());
    ASSERT_TRUE(app.status);
    EXPECT_TRUE(app.status->error);
    EXPECT_EQ(app.status->text->rfind("parse deadzones failed: ", 0), 0u) << *app.status->text;

    app.update(Message::DeadzoneChanged{"pad", 0, 10});
    app.update(Message::SaveDeadzonesTick{});
    app.update(Message::SaveDeadzonesTick{});
    // After an edit and two save ticks the file still holds exactly the damaged text, and no
    // ".bak" copy exists. read_file reports an absent file as "<missing>".
    EXPECT_EQ(read_file(backend->controller_deadzones_path()), damaged);
    EXPECT_EQ(read_file(backend->controller_deadzones_path().string() + ".bak"), "<missing>");
}

// A power plan draft remembers the GUID of the plan it was made for. A save request reaches the
// helper only when its GUID matches that plan.
TEST(PowerPlanDraft, ADraftIsNeverSavedToAPlanItWasNotMadeFor) {
    Harness h;
    App& app = *h.app;
    h.send(Message::NavigateTo{Section::Power});
    PowerPlanDraft draft;
    draft.ac_display_timeout_sec = 600;
    h.send(Message::PlanDraftChanged{draft});  // edits the active plan, Balanced
    EXPECT_EQ(app.power_form.plan_draft_guid, "381B4222-F694-41F0-9685-FF5BB260DF2E");

    // Saving it under another plan's GUID is refused; the draft stays for its plan.
    C::UpdatePowerPlanSettings save;
    save.guid = "11111111-2222-3333-4444-555555555555";
    save.ac_display_timeout_sec = 600;
    h.send(Message::Request{R::Elevated{save}});
    // Counting the admin command by name shows the refused save never reached the helper.
    EXPECT_EQ(h.backend().count("bridge_run_admin_command UpdatePowerPlanSettings"), 0u);
    EXPECT_EQ(app.power_form.plan_draft, draft);

    // The active plan changes outside the program: the draft stays bound to the old one, unsaved.
    for (auto& plan : h.backend().power_plans) plan.active = plan.name == "High performance";
    h.send(Message::Refresh{});
    EXPECT_EQ(app.power_form.plan_draft, draft);
    EXPECT_EQ(app.power_form.plan_draft_guid, "381B4222-F694-41F0-9685-FF5BB260DF2E");
    save.guid = "8C5E7FDA-E8BF-4A96-9A85-A6E23A8C635C";
    h.send(Message::Request{R::Elevated{save}});
    EXPECT_EQ(h.backend().count("bridge_run_admin_command UpdatePowerPlanSettings"), 0u);

    // Once the plan shown is chosen, a draft made for it is saved, and the success clears it.
    h.send(Message::EditPlanSelected{save.guid});
    h.send(Message::PlanDraftChanged{draft});
    h.send(Message::Request{R::Elevated{save}});
    EXPECT_EQ(h.backend().count("bridge_run_admin_command UpdatePowerPlanSettings"), 1u);
    EXPECT_EQ(app.power_form.plan_draft, PowerPlanDraft{});
}

// The hosts editor is read-only when the file could not be decoded exactly or is over the write
// limit. In those cases the reason is shown, edits are ignored, and a confirmed write never
// reaches the helper.
TEST(HostsEditor, ReadOnlyWhenTheFileWasNotReadExactlyOrIsTooLarge) {
    struct Case {
        const char* name;
        bool lossless;
        bool over_limit;
        const char* reason;
    };
    const Case cases[] = {
        {"read exactly and small", true, false, nullptr},
        {"bytes that are not text",
         false, false, "The hosts file holds text that cannot be shown exactly, so it is read-only here to keep it intact."},
        {"over the write limit", true, true, "The hosts file is larger than 64 KB, so it is read-only here."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        App& app = *h.app;
        h.backend().diagnostics.hosts_decoded_losslessly = c.lossless;
        h.backend().diagnostics.hosts_over_write_limit = c.over_limit;
        h.send(Message::NavigateTo{Section::FirewallTasks});
        h.send(Message::FirewallTabSelected{FirewallTasksTab::DiagnosticsHosts});
        EXPECT_EQ(hosts_editor_read_only_reason(app), c.reason ? std::optional<std::string>(c.reason) : std::nullopt);

        // Inserting text sets hosts_dirty only when the editor is writable. The cursor move that
        // follows never makes it dirty.
        h.send(Message::HostsEditorAction{ui::editor::Insert{"#"}});
        h.send(Message::HostsEditorAction{ui::editor::Move{ui::editor::Motion::End}});  // always allowed
        EXPECT_EQ(app.hosts_dirty, c.reason == nullptr);
        // The write goes through a confirmation. After ConfirmPending the admin command runs once
        // in the writable case and never in the read-only ones.
        h.send(Message::RequestConfirmation{"Write the hosts file?", R::Elevated{C::WriteHostsFile{app.hosts_editor.text()}}});
        h.send(Message::ConfirmPending{});
        EXPECT_EQ(h.backend().count("bridge_run_admin_command WriteHostsFile"), c.reason ? 0u : 1u);
    }
}

// apply_action is called with a bare FakeBackend and no App. Keeping the current Windows value
// removes the tweak's baseline record. A missing store stays missing, and a damaged store is
// reported and left as it was.
TEST(KeepWindowsValue, ADamagedBaselineIsReportedAndNeverRewritten) {
    struct Case {
        const char* name;
        std::optional<std::string> store;  // none: no file
        std::string answer;
        bool unchanged;
    };
    core_model::StreamlineBaselineStore one;
    one.records[core_model::StreamlineTweakId::AdvertisingId] = core_model::StreamlineBaselineRecord{
        core_model::StreamlineTweakId::AdvertisingId, 1, {core_model::StreamlineOriginalValue::RegDword{1}}, "Off", "On"};
    // This is the JSON of a store holding one AdvertisingId record, used as the starting file for
    // the tracked case.
    const std::string tracked = core_model::baseline_store_json(one);
    const Case cases[] = {
        {"no store: nothing to remove, nothing written", std::nullopt, "Kept the current Windows value.", true},
        {"damaged store", std::string("{\"records\": {"), "error: Reading Streamline baseline: ", true},
        {"tracked tweak", tracked, "Kept the current Windows value.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBackend backend;
        auto path = backend.streamline_baseline_path();
        if (c.store) write_file(path, *c.store);
        auto answer = apply_action(R::KeepWindowsValue{core_model::StreamlineTweakId::AdvertisingId}, backend);
        // Each answer is reduced to one text: the message on success, or "error: " followed by the
        // error text. Each case checks its expected answer as a prefix of that text.
        std::string text = answer ? std::get<ChangeOutcome::Message>(answer.value().value).text : "error: " + answer.error();
        EXPECT_EQ(text.rfind(c.answer, 0), 0u) << text;
        // In the tracked case the file is rewritten as an empty store, which shows the record was
        // removed.
        if (c.unchanged) EXPECT_EQ(read_file(path), c.store.value_or("<missing>"));
        else EXPECT_EQ(read_file(path), core_model::baseline_store_json({}));
    }
}
