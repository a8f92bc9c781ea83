// Live refreshes, thumbnails, deadzone saving and drift, Windows Update, the search launcher and
// the wallpaper picker: the background work with its own in-flight flags and generations.
#include <algorithm>
#include <cmath>

#include "core_model/text.h"
#include "update_handlers.h"
#include "zel_app/jobs.h"

namespace zel_app {

namespace {

// Most paths sent to one thumbnail job. ThumbnailsLoaded calls load_wallpaper_thumbnails again, so
// a longer list loads four at a time. For example, ten new paths take three jobs of 4, 4 and 2.
constexpr std::size_t kThumbnailBatch = 4;
// How long after ResetControllerDrift stick readings keep feeding that controller's drift peaks.
constexpr auto kDriftWindow = std::chrono::seconds(2);

}  // namespace

// Starts one job for wallpapers that have no thumbnail yet. It runs only on the Personalize
// wallpaper tab, with its data loaded and no thumbnail job running. Candidates are taken in order:
// the browsed path, the current wallpaper, each monitor's wallpaper, then the built-ins. It
// returns an empty task when there is nothing to fetch.
ui::Task load_wallpaper_thumbnails(App& app) {
    if (app.thumbnails_in_flight || app.section != Section::Personalize ||
        app.personalize_tab != PersonalizeTab::AppearanceWallpaper)
        return {};
    const PageSnapshot* data = page_data_for(app, section_key(Section::Personalize));
    if (!data || !data->personalization) return {};
    const auto& settings = *data->personalization;
    std::vector<std::string> batch;
    auto consider = [&](std::string_view candidate) {
        if (batch.size() >= kThumbnailBatch) return;
        std::string path(core_model::trim(candidate));
        // Paths are trimmed first. Any path already in thumbnails is skipped, even one whose image
        // failed and was stored empty, so failed paths are not fetched again.
        if (path.empty() || app.thumbnails.contains(path)) return;
        if (std::find(batch.begin(), batch.end(), path) != batch.end()) return;
        batch.push_back(std::move(path));
    };
    if (app.wallpaper_path) consider(*app.wallpaper_path);
    consider(settings.wallpaper);
    for (const auto& monitor : settings.monitors) consider(monitor.wallpaper);
    for (const auto& builtin : settings.builtin_wallpapers) consider(builtin);
    if (batch.empty()) return {};
    // Set before the job starts so another call cannot start an overlapping batch;
    // ThumbnailsLoaded clears it.
    app.thumbnails_in_flight = true;
    return job_load_thumbnails(app.backend_handle, std::move(batch));
}

namespace handlers {

// The flag keeps CheckForUpdates from starting a second scan until UpdateScanFinished clears it.
ui::Task start_update_scan(App& app) {
    app.update_scan_running = true;
    return job_search_updates(app.backend_handle);
}

ui::Task on(App& app, const Message::StreamlineRunningTick&) {
    if (!running_refresh_due(app)) return {};
    return request_section_data(app, LoadKind::StreamlineTab, tab_byte(StreamlineTab::WhatsRunning), false);
}

// A manual refresh goes through the same running_refresh_due check as the timer tick.
ui::Task on(App& app, const Message::StreamlineRunningRefresh&) { return on(app, Message::StreamlineRunningTick{}); }

ui::Task on(App& app, const Message::SoundMeterTick&) {
    // One meter poll at a time, and only while the Audio page is shown and can act.
    if (app.section != Section::Audio || !section_can_act(app, Section::Audio) || app.sound_meter_in_flight) return {};
    app.sound_meter_in_flight = true;
    return job_load_section(app.backend_handle, app.sound_meter_generation);
}

ui::Task on(App& app, const Message::SoundLevelsLoaded& m) {
    // Cleared before the checks so that a discarded reply still lets the next tick poll.
    app.sound_meter_in_flight = false;
    // Stale or failed results are dropped: a changed page, an old generation, a failed job or a
    // snapshot with errors keeps the previous Audio data.
    if (app.section != Section::Audio || m.generation != app.sound_meter_generation || !m.result) return {};
    const SharedSnapshot& snapshot = m.result.value();
    if (!snapshot || !snapshot->errors.empty()) return {};
    app.page_data[section_key(Section::Audio)] = snapshot;
    return {};
}

ui::Task on(App& app, const Message::ControllerPollTick&) {
    // Polls only on the Game Controllers tab, and never alongside a section load or another poll.
    if (app.section != Section::Devices || app.devices_tab != DevicesTab::GameControllers || section_load_in_flight(app) ||
        app.controller_poll_in_flight)
        return {};
    app.controller_poll_in_flight = true;
    return job_poll_controllers(app.backend_handle, app.controller_poll_generation);
}

ui::Task on(App& app, const Message::ControllersPolled& m) {
    app.controller_poll_in_flight = false;
    if (app.section != Section::Devices || app.devices_tab != DevicesTab::GameControllers ||
        m.generation != app.controller_poll_generation)
        return {};
    if (m.result) {
        MonotonicTime now = app.clock().monotonic_now();
        // For each connected controller with an open drift window, deflection is the stick
        // vector's length capped at 1, and each peak keeps the largest value seen. For example, a
        // left stick at (0.03, 0.04) gives 0.05, and (0.6, 0.8) gives 1.0.
        for (const auto& reading : m.result.value()) {
            if (!reading.connected) continue;
            auto drift = app.controller_drift.find(reading.id);
            // !(now < ends) is true once the window has closed, so later readings leave the peaks
            // as they were.
            if (drift == app.controller_drift.end() || !(now < drift->second.ends)) continue;
            float left = std::min(std::hypot(reading.left_x, reading.left_y), 1.0f);
            float right = std::min(std::hypot(reading.right_x, reading.right_y), 1.0f);
            drift->second.peak_left = std::max(drift->second.peak_left, left);
            drift->second.peak_right = std::max(drift->second.peak_right, right);
        }
    }
    // Stored whether or not the poll succeeded, replacing the previous readings.
    app.controller_readings = m.result;
    return {};
}

ui::Task on(App& app, const Message::ResetControllerDrift& m) {
    // Opens a new two-second window with both peaks at zero, replacing any earlier measurement for
    // that controller.
    app.controller_drift[m.controller_key] = DriftMeasurement{app.clock().monotonic_now() + kDriftWindow, 0, 0};
    return {};
}

ui::Task on(App& app, const Message::SaveDeadzonesTick&) {
    // Saves only when edits are pending and any retry wait has passed.
    if (!app.deadzones_dirty) return {};
    const MonotonicTime now = app.clock().monotonic_now();
    if (app.deadzone_retry_at && now < *app.deadzone_retry_at) return {};
    // When deadzone_store_error is set, the file is not written and that error stands as this
    // attempt's result.
    auto error = app.deadzone_store_error
                     ? app.deadzone_store_error
                     : core_model::save_deadzone_store(app.deadzones, app.backend_handle->controller_deadzones_path(),
                                                       app.backend_handle->file_system());
    // Read before it is overwritten. The failure then goes to the status line only on the first
    // failure, and the success notice only follows a reported failure.
    const bool already_reported = app.deadzone_save_error.has_value();
    app.deadzone_save_error = error;
    if (!error) {
        app.deadzones_dirty = false;
        app.deadzone_retry_at.reset();
        app.deadzone_retry_wait = {};
        // The status line must not go on saying the save failed once it has worked.
        if (already_reported && app.status && app.status->error && app.status->text &&
            app.status->text->starts_with(kDeadzoneSaveFailed))
            set_status(app, "Controller deadzones saved", false);
        return {};
    }
    // The edits stay unsaved and the Game Controllers tab says so until a save succeeds; the status
    // line, which other changes report in, hears of it once.
    app.deadzone_retry_wait = app.deadzone_retry_wait.count() == 0
                                  ? kDeadzoneFirstRetryWait
                                  : std::min(app.deadzone_retry_wait * 2, kDeadzoneLongestRetryWait);
    app.deadzone_retry_at = now + app.deadzone_retry_wait;
    if (!already_reported) set_status(app, std::string(kDeadzoneSaveFailed) + *error, true);
    return {};
}

ui::Task on(App& app, const Message::ThumbnailsLoaded& m) {
    app.thumbnails_in_flight = false;
    // Every requested path gets an entry. If the job failed or returned fewer images, the entry is
    // empty, so the path is not requested again. The next batch then starts.
    for (std::size_t i = 0; i < m.paths.size(); ++i) {
        std::optional<ui::ImageHandle> image;
        if (m.result && i < m.result.value().size()) image = m.result.value()[i];
        app.thumbnails[m.paths[i]] = std::move(image);
    }
    return load_wallpaper_thumbnails(app);
}

ui::Task on(App& app, const Message::BrowseWallpaper&) {
    // Only one file dialog at a time, and only when the Personalize page can act.
    if (app.wallpaper_dialog_open || !section_can_act(app, Section::Personalize)) return {};
    app.wallpaper_dialog_open = true;
    return job_pick_wallpaper(app.backend_handle);
}

ui::Task on(App& app, const Message::WallpaperBrowsed& m) {
    app.wallpaper_dialog_open = false;
    // An error goes to the status line. An empty answer leaves the browsed path unchanged and
    // starts no thumbnail load.
    if (!m.answer) {
        set_status(app, m.answer.error(), true);
        return {};
    }
    if (!m.answer.value()) return {};
    app.wallpaper_path = *m.answer.value();
    return load_wallpaper_thumbnails(app);
}

ui::Task on(App& app, const Message::SetSearchLauncherEnabled& m) {
    // Like every other change: not while a change runs, nor while a display state is on trial or
    // waiting to be rolled back.
    if (app.busy || app.display_trial || app.display_rollback) return {};
    // Blocks other changes until SearchLauncherFinished clears it.
    app.busy = true;
    return job_setup_search_launcher(app.backend_handle, m.enable);
}

ui::Task on(App& app, const Message::SearchLauncherFinished& m) {
    app.busy = false;
    if (m.result) set_status(app, "Search preferences updated.", false);
    else set_status(app, m.result.error(), true);
    // A close that was waiting for this change finishes now instead of reloading the Personalize
    // data.
    if (app.pending_close) return complete_pending_close(app);
    LoadKey key = section_load_key(app, Section::Personalize);
    return request_section_data(app, key.kind, key.tab, false);
}

ui::Task on(App& app, const Message::CheckForUpdates&) {
    // No scan while one is running or updates are installing, nor when the page cannot act.
    if (app.update_scan_running || update_install_running(app) || !section_can_act(app, Section::TimeUpdates)) return {};
    return start_update_scan(app);
}

ui::Task on(App& app, const Message::UpdateScanFinished& m) {
    app.update_scan_running = false;
    app.update_scan = m.result;
    return {};
}

ui::Task on(App& app, const Message::WindowsUpdateEvent& m) {
    const auto& event = m.event.value;
    // Progress only updates an install that is running, and heartbeats change nothing. Done or
    // Failed ends the install, resets its state and the close prompt, reports the outcome and
    // reloads the TimeUpdates page.
    if (const auto* progress = std::get_if<WindowsUpdateJobEvent::Progress>(&event)) {
        if (app.update_install.running) app.update_install.progress = *progress;
        return {};
    }
    if (std::holds_alternative<WindowsUpdateJobEvent::Heartbeat>(event)) return {};
    app.update_install = UpdateInstall{};
    app.close_during_update_confirmed = false;
    // The close prompt asked only because updates were installing; that reason is gone now.
    app.close_confirmation.reset();
    if (const auto* done = std::get_if<WindowsUpdateJobEvent::Done>(&event)) {
        app.reboot_required = done->response.reboot_required;
        set_status(app, done->response.message, !done->response.ok);
        // The earlier scan result no longer describes the system after an install, so it is
        // dropped.
        app.update_scan.reset();
    } else {
        set_status(app, std::get<WindowsUpdateJobEvent::Failed>(event).text, true);
    }
    return reload_section(app, Section::TimeUpdates);
}

}  // namespace handlers

}  // namespace zel_app
