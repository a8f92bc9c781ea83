// Live refreshes, thumbnails, drift, Windows Update and the launcher set-up.
#include <gtest/gtest.h>

#include "harness.h"

using namespace zel_app;
using namespace zel_test;
using namespace std::chrono_literals;
using R = BackendRequest;
using C = core_model::AdminCommand;

// update() only returns the task, and run() executes it and collects its messages. This lets the
// test hold back the reading's answer and deliver it later with send(). While one reading is in
// flight, a second tick yields no task.
TEST(SoundMeter, OneReadingAtATimeAndChangesOutdateIt) {
    Harness h;
    App& app = *h.app;
    h.send(Message::NavigateTo{Section::Audio});
    auto first = h.run(h.update(Message::SoundMeterTick{}));
    EXPECT_TRUE(app.sound_meter_in_flight);
    EXPECT_TRUE(h.update(Message::SoundMeterTick{}).empty());
    ASSERT_EQ(first.size(), 1u);

    // A volume change while the reading runs: the reading's answer is dropped.
    h.backend().audio_endpoints[0].volume_percent = 77;
    h.send(Message::VolumeDragged{"{speakers}", 30, false});
    h.send(Message::ApplyVolume{"{speakers}", false});
    EXPECT_EQ(h.backend().count("bridge_set_endpoint_volume {speakers} 30"), 1u);
    EXPECT_TRUE(app.pending_volumes.empty());
    auto before = section_page_data(app, Section::Audio);
    // The held answer comes in after a volume change, so it clears the in-flight flag but leaves
    // the snapshot pointer unchanged.
    h.send(first[0]);
    EXPECT_FALSE(app.sound_meter_in_flight);
    EXPECT_EQ(section_page_data(app, Section::Audio), before);

    // A fresh reading is stored; one with errors is not.
    h.send(Message::SoundMeterTick{});
    EXPECT_EQ(section_page_data(app, Section::Audio)->audio_endpoints[0].volume_percent, 77u);
    // Once the session list fails, the whole reading is discarded: the volume stays 77 rather than
    // taking the backend's new 5.
    h.backend().failures["bridge_list_audio_sessions"] = "gone";
    h.backend().audio_endpoints[0].volume_percent = 5;
    h.send(Message::SoundMeterTick{});
    EXPECT_EQ(section_page_data(app, Section::Audio)->audio_endpoints[0].volume_percent, 77u);
    EXPECT_FALSE(status_is_error(app));  // a failed reading is not reported
}

// Before the Game Controllers tab is shown, a poll tick yields no task.
TEST(Controllers, PollsOnlyOnTheirTabAndMeasureDriftForTwoSeconds) {
    Harness h;
    App& app = *h.app;
    EXPECT_TRUE(h.update(Message::ControllerPollTick{}).empty());
    h.send(Message::NavigateTo{Section::Devices});
    h.send(Message::DevicesTabSelected{DevicesTab::GameControllers});
    h.send(Message::ResetControllerDrift{"xinput:0"});
    auto& pad = h.backend().controllers[0];
    struct Step {
        std::chrono::milliseconds after;
        float left_x, left_y, right_x;
    };
    // Polls land 500 ms, 1500 ms and 2500 ms after the reset. Only the first two fall inside the
    // two-second window, so peak_left is the larger of those two polls, 0.6. Right reaches 2.0 at
    // 1500 ms and is capped to 1.0.
    const Step steps[] = {{500ms, 0.3f, 0.4f, 0.1f}, {1000ms, 0.6f, 0.0f, 2.0f}, {1000ms, 0.9f, 0.9f, 0.9f}};
    for (const auto& step : steps) {
        h.clock().advance(step.after);
        pad.left_x = step.left_x;
        pad.left_y = step.left_y;
        pad.right_x = step.right_x;
        h.send(Message::ControllerPollTick{});
    }
    const auto& drift = app.controller_drift.at("xinput:0");
    EXPECT_FLOAT_EQ(drift.peak_left, 0.6f);   // the third poll came after the 2-second window
    EXPECT_FLOAT_EQ(drift.peak_right, 1.0f);  // capped at full deflection
    ASSERT_TRUE(app.controller_readings);
    EXPECT_TRUE(*app.controller_readings);

    // A poll answer from before the tab was loaded again is dropped.
    auto stale = h.run(h.update(Message::ControllerPollTick{}));
    h.send(Message::Refresh{});
    for (auto& m : stale) h.send(m);
    EXPECT_FALSE(app.controller_readings);
}

TEST(Thumbnails, DecodedInBatchesOfFourAndFailuresCachedWithoutAnImage) {
    Harness h;
    App& app = *h.app;
    // The blank entry adds no candidate, and " C:\W\2.jpg " is cached under its trimmed path. A
    // failed decode still gets a map entry, but with no image. Each decode asks for 220x124.
    h.backend().personalization.builtin_wallpapers = {"C:\\W\\1.jpg", " C:\\W\\2.jpg ", "C:\\W\\broken.jpg", "",
                                                      "C:\\W\\5.jpg", "C:\\Pictures\\a.jpg"};
    h.send(Message::WallpaperPathChanged{"C:\\mine.png"});
    h.send(Message::NavigateTo{Section::Personalize});
    // mine, img0, a, b, 1, 2, broken, 5: eight candidates, a repeated one skipped.
    EXPECT_EQ(h.backend().count("bridge_decode_image_rgba"), 8u);
    EXPECT_EQ(app.thumbnails.size(), 8u);
    EXPECT_FALSE(app.thumbnails.at("C:\\W\\broken.jpg"));
    EXPECT_TRUE(app.thumbnails.at("C:\\W\\2.jpg"));
    EXPECT_FALSE(app.thumbnails_in_flight);
    EXPECT_EQ(h.backend().count("bridge_decode_image_rgba C:\\mine.png 220x124"), 1u);

    // Seven candidates (two monitors' images and five built-in ones) are decoded four, then three.
    Harness batched;
    batched.backend().personalization.wallpaper.clear();
    batched.backend().personalization.builtin_wallpapers = {"1", "2", "3", "4", "5"};
    // Personalize data loaded while another page is shown: no thumbnails start yet.
    batched.settle(request_section_data(*batched.app, LoadKind::Section, static_cast<std::uint8_t>(Section::Personalize), false));
    EXPECT_TRUE(batched.app->thumbnails.empty());
    batched.app->section = Section::Personalize;
    auto first = batched.run(load_wallpaper_thumbnails(*batched.app));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].get_if<Message::ThumbnailsLoaded>()->paths.size(), 4u);
    // Handling one ThumbnailsLoaded answer starts the next batch, which holds the remaining three
    // of seven.
    auto second = batched.run(batched.update(first[0]));
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].get_if<Message::ThumbnailsLoaded>()->paths.size(), 3u);
}

TEST(WindowsUpdate, InstallReportsProgressAndItsAnswer) {
    Harness h;
    App& app = *h.app;
    h.send(Message::NavigateTo{Section::TimeUpdates});
    h.backend().update_progress = {core_model::AdminEvent::Heartbeat{},
                                   core_model::AdminEvent::Progress{"Downloading", 40, 1, 2, "KB1", 4, 10}};
    // The install is tracked in update_install instead of busy. Meanwhile a second install and a
    // CheckForUpdates both return no task.
    ui::Task install = h.update(Message::Request{R::Elevated{C::InstallWindowsUpdates{{"u1", "u2"}}}});
    EXPECT_FALSE(app.busy);  // the window stays usable
    EXPECT_TRUE(app.update_install.running);
    // A second installation and an update search are refused meanwhile; other changes are not.
    EXPECT_TRUE(h.update(Message::Request{R::Elevated{C::InstallWindowsUpdates{{"u3"}}}}).empty());
    EXPECT_TRUE(h.update(Message::CheckForUpdates{}).empty());
    // The task's run yields two messages. The first carries the Progress event (40 percent), and
    // the second is the final answer, which ends the run, sets reboot_required and counts the two
    // update ids.
    auto events = h.run(std::move(install));
    ASSERT_EQ(events.size(), 2u);
    h.send(events[0]);
    ASSERT_TRUE(app.update_install.progress);
    EXPECT_EQ(app.update_install.progress->percent, 40);
    h.send(events[1]);
    EXPECT_FALSE(app.update_install.running);
    EXPECT_TRUE(app.reboot_required);
    EXPECT_EQ(status_text(app), "Installed 2 updates");
    EXPECT_FALSE(status_is_error(app));

    // Progress after the end does not revive the bar.
    h.send(events[0]);
    EXPECT_FALSE(app.update_install.running);
    EXPECT_FALSE(app.update_install.progress);

    // A failed run puts the backend's text verbatim into the status line as an error.
    h.backend().failures["bridge_run_admin_command_with_progress"] = "Timed out waiting for Windows Update. Installation may still be running";
    h.send(Message::Request{R::Elevated{C::InstallWindowsUpdates{{"u1"}}}});
    EXPECT_EQ(status_text(app), "Timed out waiting for Windows Update. Installation may still be running");
    EXPECT_TRUE(status_is_error(app));
}

TEST(WindowsUpdate, SearchStoresItsResult) {
    Harness h;
    App& app = *h.app;
    h.send(Message::NavigateTo{Section::TimeUpdates});
    h.backend().update_search.checked_at = "2026-12-14 10:00";
    // The scan runs to completion within send(), so the flag is already cleared and the result is
    // stored in update_scan.
    h.send(Message::CheckForUpdates{});
    EXPECT_FALSE(app.update_scan_running);
    ASSERT_TRUE(app.update_scan);
    EXPECT_EQ(app.update_scan->value().checked_at, "2026-12-14 10:00");
}

TEST(SearchLauncher, RunsAloneAndReloadsPersonalize) {
    Harness h;
    App& app = *h.app;
    h.send(Message::NavigateTo{Section::Personalize});
    // While busy, the launcher setup is not called at all.
    app.busy = true;
    h.send(Message::SetSearchLauncherEnabled{true});
    EXPECT_EQ(h.backend().count("setup_search_launcher"), 0u);
    app.busy = false;
    h.backend().failures["setup_search_launcher"] = "Another startup entry already uses the name Quorvane Search.";
    // Calls are cleared first so the count below is exact. Even when the setup fails,
    // personalization is read again exactly once and the failure text becomes the status.
    h.backend().clear_calls();
    h.send(Message::SetSearchLauncherEnabled{false});
    EXPECT_EQ(status_text(app), "Another startup entry already uses the name Quorvane Search.");
    EXPECT_EQ(h.backend().count("bridge_read_personalization"), 1u);
}

TEST(WhatsRunning, RefreshesOnlyWhenDue) {
    Harness h;
    App& app = *h.app;
    h.send(Message::NavigateTo{Section::Streamline});
    h.send(Message::StreamlineTabSelected{StreamlineTab::WhatsRunning});
    h.backend().clear_calls();
    // A tick on the What's Running tab takes one process snapshot, and a manual refresh while busy
    // adds none.
    h.send(Message::StreamlineRunningTick{});
    EXPECT_EQ(h.backend().count("bridge_snapshot_processes"), 1u);
    app.busy = true;
    h.send(Message::StreamlineRunningRefresh{});
    EXPECT_EQ(h.backend().count("bridge_snapshot_processes"), 1u);
}

TEST(WallpaperPicker, ChosenImageBecomesTheInput) {
    Harness h;
    App& app = *h.app;
    h.send(Message::NavigateTo{Section::Personalize});
    h.backend().picked_image = std::optional<std::string>("C:\\chosen.jpg");
    // The picked path becomes wallpaper_path, the dialog flag is cleared and the path gets a
    // thumbnail entry.
    h.send(Message::BrowseWallpaper{});
    EXPECT_FALSE(app.wallpaper_dialog_open);
    EXPECT_EQ(app.wallpaper_path, "C:\\chosen.jpg");
    EXPECT_TRUE(app.thumbnails.contains("C:\\chosen.jpg"));

    // When the dialog fails, its message goes to the status line and the previously chosen path is
    // kept.
    h.backend().picked_image = win_api::fail("The file dialog stopped unexpectedly.");
    h.send(Message::BrowseWallpaper{});
    EXPECT_EQ(status_text(app), "The file dialog stopped unexpectedly.");
    EXPECT_EQ(app.wallpaper_path, "C:\\chosen.jpg");
}
