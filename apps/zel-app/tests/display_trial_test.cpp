// The display keep-or-revert trial with the injected clock, and closing the window around it.
#include <gtest/gtest.h>

#include "harness.h"

using namespace zel_app;
using namespace zel_test;
using R = BackendRequest;
using namespace std::chrono_literals;

namespace {

// Tests the keep-or-revert trial that follows a display change, and how closing the window
// interacts with it. start_trial navigates to Display and requests a mode change, which through
// the harness leaves app.display_trial holding the backend's before-state snapshot. Time advances
// only through the harness clock, and DisplayTrialTick messages make the app compare it with the
// deadline. Keep and Revert messages end the trial early, and a failed revert or keep leaves
// display_rollback set so it can be retried. The close tests check that a close request waits for
// a running change, reverts an open trial or retries a rollback first, and saves dirty deadzones.
void start_trial(Harness& h) {
    h.send(Message::NavigateTo{Section::Display});
    h.send(Message::Request{R::SetDisplayMode{"\\\\.\\DISPLAY1", win_api::DisplayMode{1920, 1080, 60}}});
    ASSERT_TRUE(h.app->display_trial);
}

}  // namespace

TEST(DisplayTrial, CountsDownOnTheInjectedClockAndRevertsWhenTimeIsUp) {
    Harness h;
    App& app = *h.app;
    start_trial(h);
    // The trial stores the snapshot string unchanged and later passes it back to
    // bridge_revert_display_change.
    EXPECT_EQ(app.display_trial->snapshot, "{\"mode\":\"before\"}");
    EXPECT_EQ(countdown_seconds_left(*app.display_trial, h.clock().monotonic_now()), 15u);
    EXPECT_EQ(status_text(app), "");
    // While the trial is open no section can act, not just Display; status text stays empty until
    // the trial ends.
    for (Section s : {Section::Display, Section::Audio, Section::History}) EXPECT_FALSE(section_can_act(app, s));

    h.clock().advance(14'500ms);
    // The trial lasts 15 seconds. With 0.5 s left the countdown still reads 1, so partial seconds
    // round up.
    EXPECT_EQ(countdown_seconds_left(*app.display_trial, h.clock().monotonic_now()), 1u);
    // A tick before the deadline leaves the trial running and makes no revert call.
    h.send(Message::DisplayTrialTick{});
    EXPECT_TRUE(app.display_trial);
    EXPECT_EQ(h.backend().count("bridge_revert_display_change"), 0u);

    h.clock().advance(500ms);
    h.backend().clear_calls();
    // At exactly 15 s the tick reverts with the stored snapshot, reloads the monitor list once and
    // clears busy.
    h.send(Message::DisplayTrialTick{});
    EXPECT_FALSE(app.display_trial);
    EXPECT_EQ(h.backend().count("bridge_revert_display_change {\"mode\":\"before\"}"), 1u);
    EXPECT_EQ(status_text(app), "Display settings restored");
    EXPECT_EQ(h.backend().count("bridge_list_monitors"), 1u);
    EXPECT_FALSE(app.busy);
}

TEST(DisplayTrial, KeepInTimeKeepsKeepTooLateReverts) {
    {
        Harness h;
        start_trial(h);
        h.clock().advance(10s);
        h.send(Message::KeepDisplayChanges{});
        EXPECT_EQ(h.backend().count("bridge_keep_display_change"), 1u);
        EXPECT_EQ(status_text(*h.app), "Display changes kept");
        EXPECT_FALSE(h.app->display_trial);
    }
    {
        Harness h;
        start_trial(h);
        // Keep checks the deadline itself: 16 s is past it, so Keep reverts even though no tick
        // has fired.
        h.clock().advance(16s);  // past the deadline, before the next tick
        h.send(Message::KeepDisplayChanges{});
        EXPECT_EQ(h.backend().count("bridge_keep_display_change"), 0u);
        EXPECT_EQ(h.backend().count("bridge_revert_display_change"), 1u);
    }
}

TEST(DisplayTrial, FailedRevertOrKeepLeavesARollbackThatCanBeRetried) {
    Harness h;
    App& app = *h.app;
    start_trial(h);
    // A failures entry makes the named backend call fail with that message, which is appended to
    // the status text.
    h.backend().failures["bridge_revert_display_change"] = "The display driver refused the mode.";
    h.send(Message::RevertDisplayChanges{});
    EXPECT_EQ(status_text(app), "Display settings could not be restored · The display driver refused the mode.");
    ASSERT_TRUE(app.display_rollback);
    // A pending rollback blocks only the Display section; other sections can act again.
    EXPECT_FALSE(section_can_act(app, Section::Display));
    EXPECT_TRUE(section_can_act(app, Section::Audio));

    h.backend().failures.clear();
    // With display_rollback set, Revert retries the stored rollback, and success clears it.
    h.send(Message::RevertDisplayChanges{});  // "Retry rollback"
    EXPECT_FALSE(app.display_rollback);
    EXPECT_EQ(status_text(app), "Display settings restored");

    start_trial(h);
    h.backend().failures["bridge_keep_display_change"] = "Could not save the mode.";
    h.send(Message::KeepDisplayChanges{});
    EXPECT_EQ(status_text(app), "Could not keep display changes · Could not save the mode.");
    // A failed keep also leaves the before-state snapshot as a rollback.
    EXPECT_EQ(app.display_rollback, "{\"mode\":\"before\"}");
}

TEST(WindowClose, WaitsForTheRunningChangeAndRestoresADisplayOnTrialFirst) {
    Harness h;
    App& app = *h.app;
    h.send(Message::NavigateTo{Section::Display});
    ui::Task change = h.update(Message::Request{R::SetDisplayMode{"\\\\.\\DISPLAY1", win_api::DisplayMode{1280, 720, 60}}});
    auto answers = h.run(std::move(change));
    // A close during a running change is recorded in pending_close and the window stays open.
    h.send(Message::CloseRequested{7});
    EXPECT_EQ(app.pending_close, 7u);
    EXPECT_EQ(h.effects.close_window, 0);
    for (auto& a : answers) h.send(a);  // the change ends in a trial: reverted at once, then closed
    EXPECT_FALSE(app.display_trial);
    EXPECT_EQ(h.backend().count("bridge_revert_display_change"), 1u);
    EXPECT_EQ(h.effects.close_window, 1);
}

TEST(WindowClose, RollbackIsRetriedAndAFailedRetryKeepsTheWindowOpen) {
    Harness h;
    App& app = *h.app;
    app.display_rollback = "{\"mode\":\"before\"}";
    h.backend().failures["bridge_revert_display_change"] = "still failing";
    // A failed rollback retry keeps the window open and does not record a pending close, so only a
    // later close request tries again.
    h.send(Message::CloseRequested{1});
    EXPECT_EQ(h.effects.close_window, 0);
    EXPECT_TRUE(app.display_rollback);
    EXPECT_FALSE(app.pending_close);

    h.backend().failures.clear();
    h.send(Message::CloseRequested{1});
    EXPECT_EQ(h.effects.close_window, 1);
}

TEST(WindowClose, NothingPendingClosesAtOnceAfterSavingDeadzones) {
    Harness h;
    App& app = *h.app;
    h.send(Message::DeadzoneChanged{"xinput:0", 0, 80});
    EXPECT_TRUE(app.deadzones_dirty);
    h.send(Message::CloseRequested{1});
    EXPECT_EQ(h.effects.close_window, 1);
    auto stored = core_model::read_deadzone_store(h.backend().controller_deadzones_path());
    ASSERT_TRUE(std::holds_alternative<core_model::DeadzoneMap>(stored));
    // The slider's 80% for left inner is clamped to 0.45 before being written to the deadzone
    // store on close.
    EXPECT_FLOAT_EQ(std::get<core_model::DeadzoneMap>(stored).at("xinput:0").left_inner, 0.45f);
}

TEST(WindowClose, DuringATrialRestoresTheDisplayThenCloses) {
    Harness h;
    App& app = *h.app;
    start_trial(h);
    h.clock().advance(3s);
    // Closing during a trial reverts it directly and closes in the same message, without waiting
    // for the deadline.
    h.send(Message::CloseRequested{2});
    EXPECT_FALSE(app.display_trial);
    EXPECT_EQ(h.backend().count("bridge_revert_display_change {\"mode\":\"before\"}"), 1u);
    EXPECT_EQ(h.effects.close_window, 1);
    EXPECT_FALSE(app.pending_close);
}
