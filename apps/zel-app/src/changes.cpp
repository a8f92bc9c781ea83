// The one gate every change passes, the confirmation flows, and turning a change's answer into
// the status line, reset drafts and reloads.
#include "core_model/text.h"
#include "update_handlers.h"
#include "zel_app/backend_ops.h"
#include "zel_app/jobs.h"
#include "zel_app/power_services.h"

namespace zel_app {

namespace {

using R = BackendRequest;
using C = core_model::AdminCommand;

// Chooses which page load to refresh after a change. Wi-Fi and proxy requests map to their Network
// tab, and Streamline requests map to the inspection key. DNS and adapter commands map to the
// Adapters & DNS tab, and revealing a Wi-Fi password refreshes nothing. Any other request falls
// back to the load key of its section, or to none when it has no section.
std::optional<LoadKey> refresh_key(const App& app, const BackendRequest& request, std::optional<Section> section) {
    if (request.is<R::ConnectWifi>() || request.is<R::DisconnectWifi>() || request.is<R::ForgetWifiProfile>())
        return LoadKey{LoadKind::NetworkTab, tab_byte(NetworkTab::WiFi)};
    if (request.is<R::SaveProxy>()) return LoadKey{LoadKind::NetworkTab, tab_byte(NetworkTab::Proxy)};
    if (request.is<R::ApplyStreamline>() || request.is<R::RevertStreamline>() || request.is<R::KeepWindowsValue>() ||
        request.is<R::RemoveAppPackage>())
        return streamline_inspection_key();
    if (const auto* elevated = request.get_if<R::Elevated>()) {
        if (elevated->command.is<C::SetDnsServers>() || elevated->command.is<C::SetAdapterEnabled>())
            return LoadKey{LoadKind::NetworkTab, tab_byte(NetworkTab::AdaptersDns)};
        if (elevated->command.is<C::RevealWifiPassword>()) return std::nullopt;
    }
    if (!section) return std::nullopt;
    return section_load_key(app, *section);
}

// Request-specific checks of elevated commands; false refuses the request.
bool admit_elevated(App& app, const C& command) {
    // A new rule is refused only when the firewall page data is loaded and already holds the name.
    // Without loaded data, the rule is admitted.
    if (const auto* create = command.get_if<C::CreateFirewallRule>()) {
        if (const PageSnapshot* data = section_page_data(app, Section::FirewallTasks)) {
            if (firewall_rule_name_taken(data->firewall_rules, create->name)) {
                handlers::set_status(app, kFirewallRuleNameTaken, true);
                return false;
            }
        }
        return true;
    }
    // Deleting a rule needs the Firewall tab to be showing and the selector to match the one the
    // user reviewed. Clearing the pending selector means a repeated confirm is refused.
    if (const auto* remove = command.get_if<C::DeleteFirewallRule>()) {
        if (app.section != Section::FirewallTasks || app.firewall_tab != FirewallTasksTab::Firewall ||
            app.pending_rule_deletion != remove->selector)
            return false;
        app.pending_rule_deletion.reset();
        return true;
    }
    // Same rule as rule deletion: the plan must be the one under review on the Power page, and the
    // review is consumed once it is admitted.
    if (const auto* remove = command.get_if<C::DeletePowerPlan>()) {
        if (app.section != Section::Power || app.power_form.pending_plan_deletion != remove->guid) return false;
        app.power_form.pending_plan_deletion.reset();
        return true;
    }
    if (const auto* settings = command.get_if<C::UpdatePowerPlanSettings>()) {
        // The draft's values belong to the plan they were chosen for; it stays for that plan.
        const auto& drafted = app.power_form.plan_draft_guid;
        return !drafted || core_model::eq_ignore_ascii_case(*drafted, settings->guid);
    }
    // Writing the hosts file is refused whenever the editor reports a read-only reason.
    if (command.is<C::WriteHostsFile>()) return !hosts_editor_read_only_reason(app);
    // A restart is admitted only from an open confirmation on the Time & Updates page while no
    // update scan or install runs. The prompt closes once the restart is admitted.
    if (command.is<C::RestartComputer>()) {
        if (app.section != Section::TimeUpdates || !app.restart_confirmation_open || app.update_scan_running ||
            handlers::update_install_running(app))
            return false;
        app.restart_confirmation_open = false;
        return true;
    }
    // Elevated commands with no specific check are admitted.
    return true;
}

}  // namespace

// Apps with no uninstall target, or marked protected, are refused, and the slot keeps its earlier
// value in that case.
bool select_uninstall_target(std::optional<win_api::InstalledApp>& slot, const win_api::InstalledApp& app) {
    if (!app.uninstall_target || app.is_protected) return false;
    slot = app;
    return true;
}

// Gate for every change. It refuses while another change is busy, when the request's section
// cannot act, or during a display trial. It then applies per-command checks, sets the busy flag
// and hands the request to the backend job.
ui::Task begin_change(App& app, BackendRequest request) {
    std::optional<Section> section = request_section(request);
    if (app.busy) return {};
    if (section && !section_can_act(app, *section)) return {};
    if (app.display_trial) return {};
    if (const auto* elevated = request.get_if<R::Elevated>()) {
        const C& command = elevated->command;
        if (command.is<C::InstallWindowsUpdates>()) {
            // Update installs bypass admit_elevated and the busy flag and run as their own job.
            // They are refused while a scan or install is already running.
            if (app.update_scan_running || handlers::update_install_running(app)) return {};
            app.pending_confirmation.reset();
            return handlers::spawn_windows_update_job(app, command);
        }
        if (!admit_elevated(app, command)) return {};
        // The previous password is cleared and a reveal is marked pending. ChangeFinished shows
        // the returned secret only while this mark is still set.
        if (command.is<C::RevealWifiPassword>()) {
            app.revealed_wifi_password.reset();
            app.wifi_password_reveal_pending = true;
        }
    }
    // A confirmation says what its Confirm will do; another change can make that untrue. Opening
    // something cannot, so the prompt stays for the user to come back to.
    if (!request_leaves_settings(request)) app.pending_confirmation.reset();
    // Cleared again only in the ChangeFinished handler, so every other change is refused until the
    // backend answers.
    app.busy = true;
    if (section == Section::Audio) ++app.sound_meter_generation;
    ChangeFlags flags = change_flags(request);
    // The refresh key computed here overrides whatever change_flags supplied for it.
    flags.refresh = refresh_key(app, request, section);
    return job_apply_action(app.backend_handle, std::move(request), std::move(flags));
}

namespace handlers {

// Closes any restart prompt, because AskRestart and the RestartComputer check refuse while an
// install runs.
ui::Task spawn_windows_update_job(App& app, core_model::AdminCommand command) {
    app.update_install = UpdateInstall{true, std::nullopt};
    app.restart_confirmation_open = false;
    return windows_update_stream(app.backend_handle, std::move(command));
}

// ---- Requests and confirmations ----

ui::Task on(App& app, const Message::Request& m) {
    const BackendRequest& request = m.request;
    // Reverting one Streamline row is direct; restoring several at once is confirmed first.
    if (const auto* revert = request.get_if<R::RevertStreamline>()) {
        // Only single-row reverts start directly. Multi-row reverts are dropped here and must come
        // through RequestConfirmation and ConfirmPending.
        if (revert->tweaks.size() != 1) return {};
        return begin_change(app, request);
    }
    // Requests that need confirmation never start from a plain Request message, only from
    // ConfirmPending.
    if (request_needs_confirmation(request)) return {};
    return begin_change(app, request);
}

ui::Task on(App& app, const Message::RequestConfirmation& m) {
    if (!section_can_act(app, app.section)) return {};
    // A prompt is stored only for a request of the section on screen that really needs
    // confirmation.
    if (request_section(m.request) != app.section || !request_needs_confirmation(m.request)) return {};
    // The section's load key is recorded with the prompt so that ConfirmPending can tell whether
    // the page has changed since the prompt was shown.
    app.pending_confirmation = PendingConfirmation{m.prompt, section_load_key(app, app.section), m.request};
    return {};
}

ui::Task on(App& app, const Message::ConfirmPending&) {
    // A pending close confirmation takes priority over any change prompt: confirming it marks the
    // close as approved and reissues the close request for that window.
    if (app.close_confirmation) {
        WindowId window = *app.close_confirmation;
        app.close_during_update_confirmed = true;
        return on(app, Message::CloseRequested{window});
    }
    if (!section_can_act(app, app.section) || !app.pending_confirmation) return {};
    // The prompt is taken out and cleared before the key check, so a stale prompt is discarded
    // rather than kept. For example, if the user switched to another tab whose load key differs,
    // nothing runs.
    PendingConfirmation pending = std::move(*app.pending_confirmation);
    app.pending_confirmation.reset();
    if (!(pending.key == section_load_key(app, app.section))) return {};
    return begin_change(app, std::move(pending.request));
}

ui::Task on(App& app, const Message::CancelPending&) {
    app.pending_confirmation.reset();
    app.close_confirmation.reset();
    return {};
}

ui::Task on(App& app, const Message::ReviewPlanDeletion& m) {
    if (!section_can_act(app, Section::Power)) return {};
    const PageSnapshot* data = page_data_for(app, section_key(Section::Power));
    // Only plans present in the loaded Power page data can be put under review.
    if (!data || !power_plan_exists(m.guid, data->power_plans)) return {};
    app.power_form.pending_plan_deletion = m.guid;
    return snap_to_top();
}

ui::Task on(App& app, const Message::CancelPlanDeletion&) {
    app.power_form.pending_plan_deletion.reset();
    return {};
}

ui::Task on(App& app, const Message::ConfirmPlanDeletion&) {
    // The pending plan is not cleared here. admit_elevated clears it only after matching it, so a
    // refused attempt keeps the review open.
    if (!app.power_form.pending_plan_deletion) return {};
    return begin_change(app, R::Elevated{C::DeletePowerPlan{*app.power_form.pending_plan_deletion}});
}

ui::Task on(App& app, const Message::AskRestart&) {
    if (app.section != Section::TimeUpdates || !section_can_act(app, Section::TimeUpdates) || app.update_scan_running ||
        update_install_running(app))
        return {};
    app.restart_confirmation_open = true;
    return {};
}

ui::Task on(App& app, const Message::CancelRestart&) {
    app.restart_confirmation_open = false;
    return {};
}

// All conditions for the restart are checked in admit_elevated when begin_change runs.
ui::Task on(App& app, const Message::ConfirmRestart&) { return begin_change(app, R::Elevated{C::RestartComputer{}}); }

namespace {

// True only when the Apps page is showing the given tab and the section can act.
bool uninstall_page_can_act(const App& app, AppsTab tab) {
    return app.section == Section::Apps && app.apps_tab == tab && section_can_act(app, Section::Apps);
}

}  // namespace

ui::Task on(App& app, const Message::ReviewUninstall& m) {
    if (!uninstall_page_can_act(app, AppsTab::InstalledApps)) return {};
    // A protected app, or one without an uninstall target, is ignored, and any earlier selection
    // stays pending.
    if (!select_uninstall_target(app.pending_uninstall, m.app)) return {};
    return snap_to_top();
}

ui::Task on(App& app, const Message::ConfirmUninstall&) {
    if (!uninstall_page_can_act(app, AppsTab::InstalledApps) || !app.pending_uninstall) return {};
    // The selection is moved out and cleared before begin_change, so it is gone even if the gate
    // then refuses the change.
    win_api::InstalledApp target = std::move(*app.pending_uninstall);
    app.pending_uninstall.reset();
    return begin_change(app, R::UninstallApp{std::move(target)});
}

ui::Task on(App& app, const Message::CancelUninstall&) {
    app.pending_uninstall.reset();
    return {};
}

ui::Task on(App& app, const Message::ReviewStartupRemoval& m) {
    if (!uninstall_page_can_act(app, AppsTab::StartupManager)) return {};
    app.pending_startup_removal = m.entry;
    return snap_to_top();
}

ui::Task on(App& app, const Message::ConfirmStartupRemoval&) {
    if (!uninstall_page_can_act(app, AppsTab::StartupManager) || !app.pending_startup_removal) return {};
    win_api::StartupEntry target = std::move(*app.pending_startup_removal);
    app.pending_startup_removal.reset();
    return begin_change(app, R::RemoveStartupEntry{std::move(target)});
}

ui::Task on(App& app, const Message::CancelStartupRemoval&) {
    app.pending_startup_removal.reset();
    return {};
}

ui::Task on(App& app, const Message::ReviewRuleDeletion& m) {
    if (app.section != Section::FirewallTasks || app.firewall_tab != FirewallTasksTab::Firewall ||
        !section_can_act(app, Section::FirewallTasks))
        return {};
    const PageSnapshot* data = section_page_data(app, Section::FirewallTasks);
    // Only selectors that exist in the loaded firewall rules can be reviewed.
    if (!data || !firewall_rule_exists(m.selector, data->firewall_rules)) return {};
    app.pending_rule_deletion = m.selector;
    return snap_to_top();
}

ui::Task on(App& app, const Message::CancelRuleDeletion&) {
    app.pending_rule_deletion.reset();
    return {};
}

ui::Task on(App& app, const Message::ConfirmRuleDeletion&) {
    if (!app.pending_rule_deletion) return {};
    // As with plans, the pending selector is cleared by admit_elevated once it matches, not here.
    return begin_change(app, R::Elevated{C::DeleteFirewallRule{*app.pending_rule_deletion}});
}

ui::Task on(App& app, const Message::ApplyVolume& m) {
    // Applies the level last dragged for this target and session pair. If nothing was dragged,
    // there is nothing to apply. The pending levels are cleared when an Audio change finishes.
    auto found = app.pending_volumes.find({m.target_id, m.session});
    if (found == app.pending_volumes.end()) return {};
    return begin_change(app, R::SetVolume{m.target_id, m.session, found->second});
}

// ---- Change results ----

namespace {

// Clears the drafts that a successful change has made obsolete. Display and Power drafts are reset
// by section; the other drafts are reset by flag. Undoing a Personalize change also clears the
// wallpaper and solid-colour inputs.
void reset_obsolete_drafts(App& app, const ChangeFlags& flags, std::optional<Section> undone) {
    if (flags.reset_firewall_rule_draft) app.new_rule_draft = FirewallRuleDraft{};
    if (flags.section == Section::Display) {
        app.display_mode_choice.reset();
        app.display_scale_choice.reset();
        app.display_rotation_choice.reset();
        app.display_brightness_choice.reset();
    }
    if (flags.section == Section::Power) {
        app.power_form.plan_draft = PowerPlanDraft{};
        app.power_form.plan_draft_guid.reset();
    }
    if (flags.reset_accessibility_draft) app.accessibility_draft.reset();
    if (flags.reset_update_policy_draft) app.update_policy_draft.reset();
    if (flags.reset_hosts_editor) app.hosts_dirty = false;
    if (flags.reset_input_draft) app.input_draft.reset();
    bool personalize_undone = undone == Section::Personalize;
    if (flags.reset_wallpaper_inputs || personalize_undone) {
        app.wallpaper_path.reset();
        app.wallpaper_fit_choice.reset();
    }
    if (flags.solid_color_applied || personalize_undone) app.solid_color.reset();
    if (flags.reset_proxy_draft) app.proxy_draft_dirty = false;
    // A change that altered the theme puts the in-app choice back to following Windows.
    if (flags.theme_changed) app.theme = ThemeChoice::FollowWindows;
}

}  // namespace

ui::Task complete_pending_close(App& app) {
    // With no pending close, this does nothing.
    if (!app.pending_close) return {};
    WindowId window = *app.pending_close;
    app.pending_close.reset();
    // If a display trial must be rolled back first, the window id is stored again and the rollback
    // is returned instead of the close. A later call, made after the rollback has been cleared,
    // then closes the window.
    if (app.display_rollback) {
        std::string rollback = std::move(*app.display_rollback);
        app.display_rollback.reset();
        app.pending_close = window;
        return revert_display_trial(app, std::move(rollback));
    }
    return ui::Task::close_window();
}

ui::Task on(App& app, const Message::ChangeFinished& m) {
    const ChangeResult& result = m.result;
    // Cleared first so that new changes are admitted again whatever the outcome.
    app.busy = false;
    std::optional<Section> undone;
    bool succeeded = result.outcome.ok();
    if (!succeeded) {
        // A failed change drops the reveal mark, so no secret can be shown for it, and reports the
        // error.
        app.wifi_password_reveal_pending = false;
        set_status(app, result.outcome.error(), true);
    } else {
        bool reveal_was_pending = app.wifi_password_reveal_pending;
        app.wifi_password_reveal_pending = false;
        const ChangeOutcome& outcome = result.outcome.value();
        if (const auto* u = std::get_if<ChangeOutcome::Undone>(&outcome.value)) undone = u->section;
        // Drafts are reset only after a successful change. A failure keeps the user's inputs.
        reset_obsolete_drafts(app, result.flags, undone);
        if (std::holds_alternative<ChangeOutcome::Saved>(outcome.value)) {
            set_status(app, "Changes saved", false);
        } else if (const auto* u = std::get_if<ChangeOutcome::Undone>(&outcome.value)) {
            if (u->history_error) set_status(app, "Setting restored. History could not be saved · " + *u->history_error, true);
            else set_status(app, "Latest change undone", false);
        } else if (const auto* text = std::get_if<ChangeOutcome::Message>(&outcome.value)) {
            set_status(app, text->text, false);
        } else if (const auto* secret = std::get_if<ChangeOutcome::RevealedSecret>(&outcome.value)) {
            app.status.reset();
            // The secret is shown only if a reveal was started and not superseded. Otherwise it is
            // discarded.
            if (reveal_was_pending) app.revealed_wifi_password = std::make_pair(secret->ssid, secret->secret);
        } else if (const auto* trial = std::get_if<ChangeOutcome::DisplayTrial>(&outcome.value)) {
            app.status.reset();
            // When a close is waiting, the trial is rolled back at once instead of starting its
            // countdown.
            if (app.pending_close) return revert_display_trial(app, trial->snapshot);
            countdown_start(app.display_trial, trial->snapshot, app.clock().monotonic_now(), kDisplayTrialLength);
        }
    }
    // A waiting close takes precedence over every reload below.
    if (app.pending_close) return complete_pending_close(app);

    std::vector<ui::Task> tasks;
    const ChangeFlags& flags = result.flags;
    // Pending volume levels are dropped after any Audio change, whether it succeeded or failed.
    if (flags.section == Section::Audio) app.pending_volumes.clear();
    if (undone) {
        if (*undone == Section::Personalize) {
            app.theme = ThemeChoice::FollowWindows;
            // Undoing a Personalize change resets the theme choice and also reloads the overview
            // summary, besides the undone section itself.
            tasks.push_back(reload_overview_summary(app));
        }
        tasks.push_back(reload_section(app, *undone));
    }
    if (flags.section) {
        Section s = *flags.section;
        // An elevated change whose outcome is unknown reloads its page whatever the section.
        bool reload_refresh = succeeded || s != Section::Network || result.outcome_unknown;
        if (flags.refresh && reload_refresh) {
            LoadKey key = stored_load_key(*flags.refresh);
            // The in-flight mark is dropped so the load can be requested again.
            app.loads_in_flight.erase(key);
            // Streamline inspection is always re-requested. The page on screen is reloaded. Any
            // other refreshed page only loses its cached data, so it loads when next visited.
            if (key == streamline_inspection_key()) tasks.push_back(request_section_data(app, key.kind, key.tab, false));
            else if (*flags.refresh == section_load_key(app, s)) tasks.push_back(request_section_load(app, s));
            else app.page_data.erase(key);
        }
        // A successful change that recorded history drops the cached History page.
        if (succeeded && flags.history_changed) app.page_data.erase(section_key(Section::History));
        if (s == Section::Personalize) tasks.push_back(reload_overview_summary(app));
    }
    // If the History page is showing without cached data, for example after the drop above, it is
    // requested again right away.
    if (app.section == Section::History && !app.page_data.contains(section_key(Section::History)))
        tasks.push_back(request_section_data(app, LoadKind::Section, static_cast<std::uint8_t>(Section::History), false));
    return ui::Task::batch(std::move(tasks));
}

ui::Task on(App& app, const Message::DismissStatus&) {
    // Only the text is cleared; the status object itself is kept.
    if (app.status) app.status->text.reset();
    return {};
}

ui::Task on(App& app, const Message::HideWifiPassword&) {
    app.revealed_wifi_password.reset();
    return {};
}

}  // namespace handlers

}  // namespace zel_app
