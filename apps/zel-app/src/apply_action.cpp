/*
 * Carries out one BackendRequest against the Backend and returns a ChangeAnswer: a failure, or an
 * outcome that is saved, a message, a display trial or a revealed secret. apply_action dispatches
 * each request kind through std::visit. Simple kinds forward to a single bridge call and wrap its
 * result with saved, message_of, fixed_message or display_trial. Guarded kinds first re-read
 * current Windows state. They answer Saved without writing when nothing would change, and refuse
 * when the item differs from what the user was shown. After writing, they call record_history with
 * before and after text.
 */
#include <algorithm>

#include "core_model/data_dir.h"
#include "core_model/streamline_tracking.h"
#include "core_model/text.h"
#include "zel_app/backend_ops.h"

namespace zel_app {

namespace {

using R = BackendRequest;
using C = core_model::AdminCommand;

// Merges several lambdas into one callable whose overloaded call operators std::visit picks from
// by the variant's alternative.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
// Deduction guide, so Overloaded{lambda...} deduces its bases from the lambdas without naming
// their types.
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// Drops any success value and answers Saved; a failed Status passes its error through as the
// failure.
ChangeAnswer saved(const Status& status) {
    if (!status) return win_api::fail(status.error());
    return ChangeOutcome(ChangeOutcome::Saved{});
}

// Turns a successful text into a Message outcome shown as is; a failure passes its error through.
ChangeAnswer message_of(Result<std::string> text) {
    if (!text) return win_api::fail(text.error());
    return ChangeOutcome(ChangeOutcome::Message{std::move(text).value()});
}

// Like saved, but reports the given fixed text as a Message on success.
ChangeAnswer fixed_message(const Status& status, std::string_view text) {
    if (!status) return win_api::fail(status.error());
    return ChangeOutcome(ChangeOutcome::Message{std::string(text)});
}

// On success, the snapshot string is carried into a DisplayTrial outcome.
ChangeAnswer display_trial(Result<std::string> snapshot) {
    if (!snapshot) return win_api::fail(snapshot.error());
    return ChangeOutcome(ChangeOutcome::DisplayTrial{std::move(snapshot).value()});
}

// Formats a boolean as "On" or "Off" for history entries.
std::string on_off(bool value) { return value ? "On" : "Off"; }

// Walks the text code point by code point, relying on decode_utf8_at to advance pos past each one.
// It reports C0 controls below 0x20, and DEL plus the C1 range 0x7F–0x9F.
bool has_control_character(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t c = core_model::decode_utf8_at(text, pos);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    }
    return false;
}

ChangeAnswer open_website(Backend& backend, const std::string& address) {
    bool web = address.starts_with("https://") || address.starts_with("http://");
    if (!web || has_control_character(address))
        return win_api::fail("The app\u2019s information URL must be an HTTP or HTTPS link.");
    auto opened = backend.bridge_open_windows_link(address);
    if (opened) return ChangeOutcome(ChangeOutcome::Saved{});
    if (opened.error() != "Unsupported Windows link") return win_api::fail(opened.error());
    return saved(backend.open_with_shell(address));
}

// Readable fit names for history text; an unknown value gives an empty label.
std::string fit_label(win_api::WallpaperFit fit) {
    switch (fit) {
        case win_api::WallpaperFit::Fill: return "Fill";
        case win_api::WallpaperFit::Fit: return "Fit";
        case win_api::WallpaperFit::Stretch: return "Stretch";
        case win_api::WallpaperFit::Tile: return "Tile";
        case win_api::WallpaperFit::Center: return "Center";
        case win_api::WallpaperFit::Span: return "Span";
    }
    return "";
}

// Reads the personalization settings before writing, so the history entry can record the previous
// wallpaper. With a monitor id, that monitor must still exist. Without one, the target is "All
// monitors", and the previous value is either the single wallpaper or one "label: path" line per
// monitor, such as "Left: a.jpg\nRight: b.jpg".
ChangeAnswer set_wallpaper(Backend& backend, const R::SetWallpaper& request) {
    auto settings = backend.bridge_read_personalization();
    if (!settings) return win_api::fail(settings.error());
    const auto& current = settings.value();
    std::string target_label;
    std::string previous_path;
    if (request.monitor_id) {
        auto found = std::find_if(current.monitors.begin(), current.monitors.end(),
                                  [&](const auto& monitor) { return monitor.monitor_path == *request.monitor_id; });
        if (found == current.monitors.end()) return win_api::fail("The selected monitor is no longer available.");
        target_label = found->label;
        previous_path = found->wallpaper;
    } else {
        target_label = "All monitors";
        if (current.monitors.empty()) {
            previous_path = current.wallpaper;
        } else {
            for (std::size_t i = 0; i < current.monitors.size(); ++i) {
                if (i) previous_path += '\n';
                previous_path += current.monitors[i].label + ": " + current.monitors[i].wallpaper;
            }
        }
    }
    auto set = backend.bridge_set_wallpaper(request.monitor_id, request.image_path, request.fit);
    if (!set) return win_api::fail(set.error());
    // Before text pairs the current fit with the previous paths; after text pairs the requested
    // fit with the new image path.
    return record_history(backend, "personalize.wallpaper", "Desktop wallpaper · " + target_label,
                          fit_label(current.wallpaper_fit) + " · " + previous_path,
                          fit_label(request.fit) + " · " + request.image_path, "Wallpaper applied");
}

// Two empty optionals compare equal. A set and an empty one differ. Two set ones compare by text.
bool same_optional_text(const std::optional<std::string>& a, const std::optional<std::string>& b) { return a == b; }

// Runs the maintenance command only if an app with the shown id still has the same modify path.
// The freshly listed entry, not the shown one, is passed to the bridge.
ChangeAnswer modify_app(Backend& backend, const win_api::InstalledApp& shown) {
    auto apps = backend.bridge_list_installed_apps();
    if (!apps) return win_api::fail(apps.error());
    for (const auto& app : apps.value()) {
        if (app.id == shown.id && same_optional_text(app.modify_path, shown.modify_path))
            return message_of(backend.bridge_modify_installed_app(app));
    }
    return win_api::fail("The app or its maintenance command has changed. Refresh and try again.");
}

}  // namespace

// A fresh listing matches the shown app only if id, kind, display name and uninstall target are
// all unchanged. Any difference makes the uninstall refuse.
bool same_uninstall_target(const win_api::InstalledApp& shown, const win_api::InstalledApp& fresh) {
    return fresh.id == shown.id && fresh.kind == shown.kind && fresh.display_name == shown.display_name &&
           fresh.uninstall_target == shown.uninstall_target;
}

namespace {

// Protected apps and apps without an uninstall target are refused before listing anything.
// Otherwise it uninstalls the freshly listed matching entry. MSIX packages report "Removed"; other
// kinds report "Uninstall requested". The history key is "apps.uninstall.<id>".
ChangeAnswer uninstall_app(Backend& backend, const win_api::InstalledApp& shown) {
    if (shown.is_protected || !shown.uninstall_target) return win_api::fail("This app is unavailable for uninstall.");
    auto apps = backend.bridge_list_installed_apps();
    if (!apps) return win_api::fail(apps.error());
    const win_api::InstalledApp* fresh = nullptr;
    for (const auto& app : apps.value()) {
        if (same_uninstall_target(shown, app)) {
            fresh = &app;
            break;
        }
    }
    if (!fresh) return win_api::fail("The app changed. Review the refreshed app before uninstalling it.");
    auto status = backend.bridge_uninstall_app(*fresh);
    if (!status) return win_api::fail(status.error());
    std::string outcome = fresh->kind == win_api::AppKind::Msix ? "Removed" : "Uninstall requested";
    return record_history(backend, "apps.uninstall." + fresh->id, outcome + " · " + fresh->display_name, "Installed",
                          outcome, std::move(status).value());
}

// Removes only when an entry with the same id still runs the same command. The history entry keeps
// the removed command as its before text.
ChangeAnswer remove_startup_entry(Backend& backend, const win_api::StartupEntry& shown) {
    auto entries = backend.bridge_list_startup_entries();
    if (!entries) return win_api::fail(entries.error());
    bool unchanged = std::any_of(entries.value().begin(), entries.value().end(), [&](const auto& entry) {
        return entry.id == shown.id && entry.command == shown.command;
    });
    if (!unchanged) return win_api::fail("The startup entry changed. Review the refreshed entry before removing it.");
    auto removed = backend.bridge_remove_startup_entry(shown.id);
    if (!removed) return win_api::fail(removed.error());
    return record_history(backend, "startup." + shown.id, "Removed startup entry " + shown.name, shown.command, "Removed",
                          "Startup entry removed");
}

// Matches by id alone. If the entry already has the requested state, it answers Saved without
// writing or recording history.
ChangeAnswer set_startup_enabled(Backend& backend, const R::SetStartupEnabled& request) {
    auto entries = backend.bridge_list_startup_entries();
    if (!entries) return win_api::fail(entries.error());
    auto found = std::find_if(entries.value().begin(), entries.value().end(),
                              [&](const auto& entry) { return entry.id == request.id; });
    if (found == entries.value().end()) return win_api::fail("The startup entry is no longer available.");
    if (found->enabled == request.enabled) return ChangeOutcome(ChangeOutcome::Saved{});
    auto changed = backend.bridge_change_startup_entry(
        request.id, request.enabled ? win_api::StartupChange::Enable : win_api::StartupChange::Disable);
    if (!changed) return win_api::fail(changed.error());
    return record_history(backend, "startup." + request.id, request.name, on_off(found->enabled), on_off(request.enabled),
                          "Startup setting saved");
}

// Compares the whole settings struct. When equal, nothing is written. Otherwise history records
// both full descriptions.
ChangeAnswer apply_input_settings(Backend& backend, const win_api::InputSettings& requested) {
    auto current = backend.read_input_settings();
    if (!current) return win_api::fail(current.error());
    if (current.value() == requested) return ChangeOutcome(ChangeOutcome::Saved{});
    auto written = backend.bridge_write_input_settings(requested);
    if (!written) return win_api::fail(written.error());
    return record_history(backend, "devices.input", "Mouse and keyboard settings", describe_input_settings(current.value()),
                          describe_input_settings(requested), "Input settings applied");
}

// Plan GUIDs are compared ignoring ASCII case, so "ABC-1" and "abc-1" count as already active, and
// nothing is written.
ChangeAnswer activate_power_plan(Backend& backend, const std::string& guid) {
    auto active = active_power_plan(backend);
    if (!active) return win_api::fail(active.error());
    if (core_model::eq_ignore_ascii_case(active.value().guid, guid)) return ChangeOutcome(ChangeOutcome::Saved{});
    auto set = backend.bridge_set_active_power_plan(guid);
    if (!set) return win_api::fail(set.error());
    return record_history(backend, "power.active", "Active power plan", active.value().guid, guid, "Power plan activated");
}

// Reads the capability's current state first. If it already matches the request, it answers Saved;
// otherwise history records the On/Off change.
ChangeAnswer set_privacy_permission(Backend& backend, const R::SetPrivacyPermission& request) {
    auto current = privacy_capability_state(backend, request.capability_key);
    if (!current) return win_api::fail(current.error());
    if (current.value() == request.allow) return ChangeOutcome(ChangeOutcome::Saved{});
    auto set = backend.bridge_set_capability_access(request.capability_key, request.allow);
    if (!set) return win_api::fail(set.error());
    return record_history(backend, "privacy." + request.capability_key, "Privacy permission", on_off(current.value()),
                          on_off(request.allow), "Privacy permission saved");
}

// Reads the toggle's current value from fresh settings and writes only the single option that
// toggle maps to.
ChangeAnswer set_personalization_option(Backend& backend, const R::SetPersonalizationOption& request) {
    auto settings = backend.bridge_read_personalization();
    if (!settings) return win_api::fail(settings.error());
    bool current = personalize_toggle_value(request.toggle, settings.value());
    if (current == request.value) return ChangeOutcome(ChangeOutcome::Saved{});
    auto written = backend.bridge_write_personalization(personalize_toggle_write(request.toggle, request.value));
    if (!written) return win_api::fail(written.error());
    return record_history(backend, "personalize." + std::string(personalize_toggle_name(request.toggle)),
                          std::string(personalize_toggle_label(request.toggle)), on_off(current), on_off(request.value),
                          "Personalization saved");
}

// Saves this tweak's tracking to the Streamline baseline file through the backend's file system;
// any error string becomes the failure.
ChangeAnswer keep_windows_value(Backend& backend, core_model::StreamlineTweakId tweak) {
    auto error = core_model::save_streamline_tracking_at(backend.streamline_baseline_path(), tweak, backend.file_system());
    if (error) return win_api::fail(*error);
    return ChangeOutcome(ChangeOutcome::Message{"Kept the current Windows value."});
}

// Password reveals return the password as a RevealedSecret rather than a message. For
// CreatePowerPlan with activate, the active plan is read beforehand; if that read fails, no
// history is recorded. When the active plan really changed, history records old and new GUIDs.
// Otherwise the response message is returned, with ". Restart required." appended when a reboot is
// needed.
ChangeAnswer run_elevated(Backend& backend, const C& command) {
    if (const auto* reveal = command.get_if<C::RevealWifiPassword>()) {
        auto response = backend.bridge_run_admin_command(command);
        if (!response) return win_api::fail(response.error());
        // A response that arrives but reports ok false fails with the response's own message.
        if (!response.value().ok) return win_api::fail(response.value().message);
        return ChangeOutcome(ChangeOutcome::RevealedSecret{reveal->ssid, response.value().message});
    }
    std::optional<win_api::PowerPlan> previous;
    const auto* create = command.get_if<C::CreatePowerPlan>();
    if (create && create->activate) {
        auto active = active_power_plan(backend);
        if (active) previous = std::move(active).value();
    }
    auto response = backend.bridge_run_admin_command(command);
    if (!response) return win_api::fail(response.error());
    if (!response.value().ok) return win_api::fail(response.value().message);
    if (previous) {
        auto now = active_power_plan(backend);
        // The history branch returns here, so a restart note is not added in that case.
        if (now && !core_model::eq_ignore_ascii_case(now.value().guid, previous->guid)) {
            return record_history(backend, "power.active", "Activated " + now.value().name, previous->guid,
                                  now.value().guid, response.value().message);
        }
    }
    if (response.value().reboot_required)
        return ChangeOutcome(ChangeOutcome::Message{response.value().message + ". Restart required."});
    return ChangeOutcome(ChangeOutcome::Message{response.value().message});
}

}  // namespace

// Returns the first listed plan marked active, and fails when Windows marks none.
Result<win_api::PowerPlan> active_power_plan(Backend& backend) {
    auto plans = backend.bridge_list_power_plans();
    if (!plans) return win_api::fail(plans.error());
    for (auto& plan : plans.value())
        if (plan.active) return std::move(plan);
    return win_api::fail("Windows did not report an active power plan.");
}

// Matches the key exactly and returns that permission's allowed flag; a key no longer listed is a
// failure.
Result<bool> privacy_capability_state(Backend& backend, std::string_view key) {
    auto permissions = backend.bridge_read_privacy_permissions();
    if (!permissions) return win_api::fail(permissions.error());
    for (const auto& permission : permissions.value())
        if (permission.key == key) return permission.allowed;
    return win_api::fail("This permission is no longer available.");
}

std::string describe_input_settings(const win_api::InputSettings& s) {
    auto on = [](bool v) { return std::string(v ? "On" : "Off"); };
    return "Mouse speed " + std::to_string(s.mouse_speed) + " · Precision " + on(s.enhance_pointer_precision) +
           " · Wheel lines " + std::to_string(s.wheel_scroll_lines) + " · Keyboard delay " +
           std::to_string(s.keyboard_delay) + " · Keyboard speed " + std::to_string(s.keyboard_speed) +
           " · Touchpad tap " + on(s.tap_to_click) + " · Natural scroll " + on(s.natural_scroll) + " · AutoPlay " +
           on(s.autoplay);
}

// Rule names clash ignoring ASCII case, so "Block" and "block" count as the same name.
bool firewall_rule_name_taken(const std::vector<win_api::FirewallRule>& rules, std::string_view name) {
    return std::any_of(rules.begin(), rules.end(),
                       [&](const auto& rule) { return core_model::eq_ignore_ascii_case(rule.name, name); });
}

// The request is taken by value, and each lambda gets a mutable reference to its alternative.
// std::visit requires a matching lambda for every alternative of the request variant, so each new
// request kind needs an entry here.
ChangeAnswer apply_action(BackendRequest request, Backend& backend) {
    return std::visit(
        Overloaded{
            [&](R::SetDisplayMode& r) { return display_trial(backend.bridge_set_display_mode(r.device_name, r.mode)); },
            [&](R::SetDisplayRotation& r) {
                return display_trial(backend.bridge_set_display_orientation(r.device_name, r.degrees));
            },
            [&](R::SetDisplayTopology& r) { return display_trial(backend.bridge_set_display_topology(r.topology)); },
            [&](R::SetPrimaryDisplay& r) { return saved(backend.bridge_set_primary_display(r.device_name)); },
            [&](R::SetDisplayScale& r) {
                return saved(backend.bridge_set_display_scale(r.adapter_luid_low, r.adapter_luid_high, r.source_id,
                                                              r.percent));
            },
            [&](R::SetMonitorBrightness& r) { return saved(backend.bridge_set_ddc_brightness(r.device_name, r.percent)); },
            [&](R::SetGpuPreference& r) {
                return saved(backend.bridge_set_gpu_preference(r.executable_path, r.preference));
            },
            [&](R::SetUserEnvVar& r) { return saved(backend.bridge_set_user_env_var(r.name, r.value)); },
            [&](R::ConnectWifi& r) { return saved(backend.bridge_connect_wifi(r.interface_guid, r.ssid)); },
            [&](R::DisconnectWifi& r) { return saved(backend.bridge_disconnect_wifi(r.interface_guid)); },
            [&](R::SetWallpaper& r) { return set_wallpaper(backend, r); },
            [&](R::TestRumble& r) { return fixed_message(backend.bridge_rumble_controller(r.slot), "Rumble test complete"); },
            [&](R::OpenFileLocation& r) { return saved(backend.bridge_open_item_location(r.path)); },
            [&](R::OpenWebsite& r) { return open_website(backend, r.address); },
            [&](R::ModifyApp& r) { return modify_app(backend, r.app); },
            [&](R::UndoLatest& r) { return undo_change(backend, r.entry); },
            [&](R::SetHdr& r) {
                return saved(backend.bridge_set_hdr_enabled(r.adapter_luid_low, r.adapter_luid_high, r.target_id,
                                                            r.enabled));
            },
            [&](R::SetVolume& r) {
                // The session flag picks between a per-app audio session and a whole device
                // endpoint; the same flag does this for mute below.
                return saved(r.session ? backend.bridge_set_session_volume(r.target_id, r.level)
                                       : backend.bridge_set_endpoint_volume(r.target_id, r.level));
            },
            [&](R::SetMute& r) {
                return saved(r.session ? backend.bridge_set_session_mute(r.target_id, r.muted)
                                       : backend.bridge_set_endpoint_mute(r.target_id, r.muted));
            },
            [&](R::SetDefaultAudioDevice& r) { return saved(backend.bridge_set_default_endpoint(r.endpoint_id)); },
            [&](R::SetDefaultCommsDevice& r) {
                return saved(backend.bridge_set_default_communications_endpoint(r.endpoint_id));
            },
            [&](R::SetAudioDeviceEnabled& r) {
                return saved(backend.bridge_set_endpoint_visibility(r.endpoint_id, r.enabled));
            },
            [&](R::SetStorageSense& r) { return saved(backend.set_storage_sense(r.enabled)); },
            [&](R::CleanUserTemp&) { return message_of(backend.bridge_clean_user_temp()); },
            [&](R::EmptyRecycleBin&) { return message_of(backend.bridge_empty_recycle_bin()); },
            [&](R::DeleteCredential& r) { return saved(backend.bridge_delete_credential(r.target)); },
            [&](R::ForgetWifiProfile& r) { return saved(backend.bridge_forget_wifi_network(r.interface_guid, r.profile_name)); },
            [&](R::SetVpnConnected& r) {
                // The connect flag picks connecting or disconnecting the named VPN entry; either
                // returns the bridge's text as the message.
                return message_of(r.connect ? backend.bridge_connect_vpn(r.entry_name)
                                            : backend.bridge_disconnect_vpn(r.entry_name));
            },
            [&](R::SetBluetoothRadio& r) { return saved(backend.bridge_set_bluetooth_radio(r.on)); },
            [&](R::RemoveBluetoothDevice& r) { return saved(backend.bridge_remove_bluetooth_device(r.address)); },
            [&](R::SetGamingOptions& r) {
                return saved(backend.bridge_write_gaming_settings(r.game_mode, r.game_bar, r.game_capture));
            },
            [&](R::SetNotificationsEnabled& r) {
                return saved(backend.bridge_write_global_notifications(r.notifications, r.lock_screen,
                                                                       r.notification_center));
            },
            [&](R::SetAppNotifications& r) { return saved(backend.bridge_set_app_notifications(r.app_key, r.enabled)); },
            [&](R::SetMultitasking& r) { return saved(backend.bridge_write_multitasking_settings(r.settings)); },
            [&](R::ClearClipboard&) { return saved(backend.bridge_clear_clipboard()); },
            [&](R::ApplyAccessibility& r) { return saved(backend.bridge_write_accessibility(r.settings)); },
            [&](R::SetTypingOption& r) {
                return saved(backend.bridge_write_typing_options(r.autocorrect, r.spell_checking));
            },
            [&](R::Elevated& r) { return run_elevated(backend, r.command); },
            [&](R::SaveProxy& r) { return saved(backend.bridge_write_proxy_settings(r.settings)); },
            [&](R::SetStartupEnabled& r) { return set_startup_enabled(backend, r); },
            [&](R::UninstallApp& r) { return uninstall_app(backend, r.app); },
            [&](R::RemoveStartupEntry& r) { return remove_startup_entry(backend, r.entry); },
            [&](R::ApplyInputSettings& r) { return apply_input_settings(backend, r.settings); },
            [&](R::SetDefaultPrinter& r) { return saved(backend.bridge_set_default_printer(r.printer_name)); },
            [&](R::ActivatePowerPlan& r) { return activate_power_plan(backend, r.guid); },
            [&](R::SetPrivacyPermission& r) { return set_privacy_permission(backend, r); },
            [&](R::ApplyStreamline& r) {
                return message_of(backend.bridge_apply_streamline(r.tweaks, r.create_restore_point));
            },
            [&](R::RevertStreamline& r) { return message_of(backend.bridge_revert_streamline(r.tweaks)); },
            [&](R::KeepWindowsValue& r) { return keep_windows_value(backend, r.tweak); },
            [&](R::RemoveAppPackage& r) { return message_of(backend.bridge_remove_catalog_package(r.package_id)); },
            [&](R::ExportStreamlineUndo&) { return message_of(backend.bridge_export_streamline_undo()); },
            [&](R::OpenSettingsPage& r) { return fixed_message(backend.bridge_open_windows_link(r.link), "Opened in Windows"); },
            [&](R::SetPersonalizationOption& r) { return set_personalization_option(backend, r); },
            [&](R::ApplySolidColor& r) { return saved(backend.bridge_write_personalization(r.option)); },
            [&](R::OpenInWindows& r) { return fixed_message(backend.bridge_open_windows_link(r.target), "Opened in Windows"); },
            [&](R::DismissLatestUndo& r) { return dismiss_latest_undo(backend, r.entry); },
        },
        request.value);
}

}  // namespace zel_app
