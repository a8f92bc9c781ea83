// The display keep-or-revert trial and closing the window, which waits for a running change and
// restores a display state on trial first.
#include "update_handlers.h"
#include "zel_app/jobs.h"

namespace zel_app::handlers {

namespace {

void clear_display_choices(App& app) {
    app.display_mode_choice.reset();
    app.display_scale_choice.reset();
    app.display_rotation_choice.reset();
    app.display_brightness_choice.reset();
}

}  // namespace

// Setting busy makes RevertDisplayChanges, and the revert step of a close, wait until
// DisplayRevertFinished clears it. Pending choices are dropped alongside.
ui::Task revert_display_trial(App& app, std::string snapshot) {
    app.busy = true;
    clear_display_choices(app);
    return job_revert_display(app.backend_handle, std::move(snapshot));
}

ui::Task on(App& app, const Message::DisplayTrialTick&) {
    // Taking the expired trial empties the slot, so the revert starts once.
    if (auto snapshot = countdown_take_expired(app.display_trial, app.clock().monotonic_now()))
        return revert_display_trial(app, std::move(*snapshot));
    return {};
}

ui::Task on(App& app, const Message::KeepDisplayChanges&) {
    // A keep that arrives after the deadline reverts instead: the countdown wins.
    if (auto snapshot = countdown_take_expired(app.display_trial, app.clock().monotonic_now()))
        return revert_display_trial(app, std::move(*snapshot));
    if (!app.display_trial) return {};
    std::string snapshot = std::move(app.display_trial->snapshot);
    app.display_trial.reset();
    app.busy = true;
    return job_keep_display(app.backend_handle, std::move(snapshot));
}

ui::Task on(App& app, const Message::RevertDisplayChanges&) {
    // Ignored while another display job runs. A live trial's snapshot is preferred over a stored
    // rollback.
    if (app.busy) return {};
    std::optional<std::string> snapshot;
    if (app.display_trial) {
        snapshot = std::move(app.display_trial->snapshot);
        app.display_trial.reset();
    } else if (app.display_rollback) {
        snapshot = std::move(app.display_rollback);
        app.display_rollback.reset();
    }
    if (!snapshot) return {};
    return revert_display_trial(app, std::move(*snapshot));
}

ui::Task on(App& app, const Message::DisplayRevertFinished& m) {
    app.busy = false;
    // A pending close is consumed either way. On failure the window stays open and the close has
    // to be requested again.
    std::optional<WindowId> close = app.pending_close;
    app.pending_close.reset();
    if (!m.result) {
        // The snapshot is kept as a rollback so a later revert or close can retry it.
        app.display_rollback = m.snapshot;
        set_status(app, "Display settings could not be restored · " + m.result.error(), true);
        return {};
    }
    set_status(app, "Display settings restored", false);
    if (close) return ui::Task::close_window();
    LoadKey key = section_key(Section::Display);
    // Dropping the cached Display data and its in-flight entry makes the request below load the
    // page again.
    app.page_data.erase(key);
    app.loads_in_flight.erase(key);
    return request_section_data(app, key.kind, key.tab, false);
}

ui::Task on(App& app, const Message::DisplayKeepFinished& m) {
    app.busy = false;
    if (m.result) {
        set_status(app, "Display changes kept", false);
        if (app.pending_close) {
            app.pending_close.reset();
            return ui::Task::close_window();
        }
        return reload_section(app, Section::Display);
    }
    set_status(app, "Could not keep display changes · " + m.result.error(), true);
    // On failure the snapshot is kept. If a close is pending, a revert starts at once, and
    // pending_close stays set so DisplayRevertFinished closes the window after a successful
    // restore.
    app.display_rollback = m.snapshot;
    if (app.pending_close) {
        std::string rollback = std::move(*app.display_rollback);
        app.display_rollback.reset();
        return revert_display_trial(app, std::move(rollback));
    }
    return {};
}

ui::Task on(App& app, const Message::CloseRequested& m) {
    // During an update install the close waits for confirmation. close_confirmation records which
    // window asked.
    if (update_install_running(app) && !app.close_during_update_confirmed) {
        app.close_confirmation = m.window;
        return {};
    }
    app.close_confirmation.reset();
    if (app.deadzones_dirty) {
        // A store error that is already recorded is reused without trying to save again.
        auto error = app.deadzone_store_error
                         ? app.deadzone_store_error
                         : core_model::save_deadzone_store(app.deadzones, app.backend_handle->controller_deadzones_path(),
                                                           app.backend_handle->file_system());
        app.deadzone_save_error = error;
        if (!error) {
            app.deadzones_dirty = false;
        } else if (!app.deadzone_close_failure_shown) {
            // The edits would be lost: say so once and stay open; the next close request goes ahead.
            app.deadzone_close_failure_shown = true;
            set_status(app, std::string(kDeadzoneSaveFailed) + *error, true);
            return {};
        }
    }
    // Recorded before the busy check, so a close requested during a keep or revert is carried out
    // by the finish handlers above.
    app.pending_close = m.window;
    if (app.busy) return {};
    std::optional<std::string> snapshot;
    if (app.display_trial) {
        snapshot = std::move(app.display_trial->snapshot);
        app.display_trial.reset();
    } else if (app.display_rollback) {
        snapshot = std::move(app.display_rollback);
        app.display_rollback.reset();
    }
    // Any display state still on trial, or any stored rollback, is restored before closing.
    if (snapshot) return revert_display_trial(app, std::move(*snapshot));
    app.pending_close.reset();
    return ui::Task::close_window();
}

}  // namespace zel_app::handlers
