/*
 * Simulates the Windows backend for the app's tests. Most calls append a text record such as
 * "bridge_set_endpoint_mute {speakers} true" to a mutex-guarded log, which tests read with calls()
 * or count() and reset with clear_calls(). Reads return the fields seeded by the constructor. Most
 * writes only log, but the proxy, personalization, input, startup, power plan, privacy, wallpaper,
 * clipboard and uninstall calls also edit those fields, so a later read sees the change. A test
 * makes a method fail by putting its name and an error text in the failures map; methods that
 * check the map log first and then return fail(text), while admin commands, image decoding,
 * dialogs and disk scans are driven by their own fields.
 */
#include "fake_backend.h"

#include <algorithm>

#include "core_model/admin_command.h"
#include "core_model/text.h"

namespace zel_test {

namespace {

// Builds a PowerPlan from its four fields. It is used for the three plans seeded by the
// constructor and for the plan added when a scripted CreatePowerPlan answer succeeds.
win_api::PowerPlan plan(std::string guid, std::string name, bool active, bool builtin) {
    win_api::PowerPlan p;
    p.guid = std::move(guid);
    p.name = std::move(name);
    p.active = active;
    p.builtin = builtin;
    return p;
}

// Renders booleans as "true" or "false" so that logged call strings are fixed text that tests can
// compare exactly.
std::string on_off(bool value) { return value ? "true" : "false"; }

}  // namespace

// Seeds a small but non-empty machine: one drive, two monitors, one speaker endpoint, three
// installed apps, two startup entries, three power plans, three services, and so on. Fields not
// assigned here keep whatever the header declares for them.
FakeBackend::FakeBackend() {
    system_info.computer_name = "DESK-1";
    system_info.apps_light = false;
    drives = {win_api::DriveInfo{"C:\\", "System", "NTFS", 475.0, 120.5}};
    win_api::MonitorInfo primary;
    primary.id = "0:1:1";
    primary.name = "Main";
    primary.device_name = "\\\\.\\DISPLAY1";
    primary.is_primary = true;
    // The side monitor starts as a copy of primary, so any field set on primary above carries over
    // unless it is overwritten below.
    win_api::MonitorInfo side = primary;
    side.id = "0:1:2";
    side.name = "Side";
    side.device_name = "\\\\.\\DISPLAY2";
    side.is_primary = false;
    monitors = {primary, side};
    audio_endpoints = {win_api::AudioEndpoint{"{speakers}", "Speakers", win_api::kAudioFlowRender, true, true}};
    // The Win32 entry carries modify and uninstall command lines. The two MSIX entries put a
    // package full name in the uninstall position, and only the Shell entry sets the trailing
    // flag.
    installed_apps = {
        win_api::InstalledApp{"HKLM:Editor", "Text Editor", "Example Soft", "2.0", {}, {}, {}, {}, "editor.exe /modify",
                              "editor.exe /uninstall", win_api::AppKind::Win32, false},
        win_api::InstalledApp{"msix:Weather_8wekyb", "Weather", "Example Store", "1.0", {}, {}, {}, {}, {},
                              "Weather_1.0_x64__8wekyb", win_api::AppKind::Msix, false},
        win_api::InstalledApp{"msix:Shell_8wekyb", "Shell Experience", "Windows", "1.0", {}, {}, {}, {}, {},
                              "Shell_1.0_x64__8wekyb", win_api::AppKind::Msix, true},
    };
    // Ids such as "HKCU:Chat" are the keys that bridge_change_startup_entry and
    // bridge_remove_startup_entry match against.
    startup_entries = {
        win_api::StartupEntry{"HKCU:Chat", "Chat", "chat.exe --tray", "HKCU", {}, true, false, true},
        win_api::StartupEntry{"HKLM:Updater", "Updater", "updater.exe", "HKLM", {}, false, true, true},
    };
    power_status.has_battery = true;
    power_status.battery_percent = 80;
    // Only Balanced starts active and only "Quiet work" is non-builtin.
    // bridge_set_active_power_plan compares these GUIDs without regard to case.
    power_plans = {plan("381B4222-F694-41F0-9685-FF5BB260DF2E", "Balanced", true, true),
                   plan("8C5E7FDA-E8BF-4A96-9A85-A6E23A8C635C", "High performance", false, true),
                   plan("11111111-2222-3333-4444-555555555555", "Quiet work", false, false)};
    services = {win_api::ServiceInfo{"Spooler", "Print Spooler", "Running", "Automatic", false},
                win_api::ServiceInfo{"WSearch", "Windows Search", "Running", "Automatic (Delayed Start)", false},
                win_api::ServiceInfo{"Fax", "Fax", "Stopped", "Manual", false}};
    privacy_permissions = {
        win_api::PrivacyPermission{"location", "Location", "Apps that may use your location", {}, true,
                                   win_api::PermissionState::Allowed},
        win_api::PrivacyPermission{"webcam", "Camera", "Apps that may use the camera", {}, false,
                                   win_api::PermissionState::Denied},
    };
    // Adds one Unchanged state per tweak id, in the order all_streamline_tweak_ids() yields them,
    // so an inspection read covers every tweak.
    for (auto id : core_model::all_streamline_tweak_ids()) {
        win_api::StreamlineTweakState state;
        state.tweak_id = id;
        state.status = win_api::StreamlineTweakStatus::Unchanged;
        inspection.tweaks.push_back(state);
    }
    personalization.wallpaper = "C:\\Windows\\Web\\Wallpaper\\Windows\\img0.jpg";
    personalization.monitors = {{"\\\\?\\DISPLAY#1", "Monitor 1", "C:\\Pictures\\a.jpg"},
                                {"\\\\?\\DISPLAY#2", "Monitor 2", "C:\\Pictures\\b.jpg"}};
    personalization.apps_light = false;
    personalization.wallpaper_fit = win_api::WallpaperFit::Fill;
    // Both networks report the same interface GUID. Only HomeNet has its flags set and a profile
    // name, which is the name a forget call would pass.
    wifi_networks = {win_api::WifiNetwork{"HomeNet", "WPA2-Personal", "Wireless", "GUID-1", 80, true, true, true, "HomeNet"},
                     win_api::WifiNetwork{"Cafe", "Open", "Wireless", "GUID-1", 40, false, false, false, ""}};
    proxy = win_api::ProxySettings{"proxy.local:8080", "<local>", "", false};
    bluetooth.radio_present = true;
    bluetooth.radio_on = true;
    firewall_rules = {win_api::FirewallRule{"Game server", "", "Inbound", "Allow", "", "TCP", "27015", "", true}};
    diagnostics.hosts_content = "127.0.0.1 localhost\n";
    fonts = {win_api::FontEntry{"Arial (TrueType)", "arial.ttf"}};
    win_api::ControllerReading pad;
    pad.id = "xinput:0";
    pad.name = "Gamepad 1";
    pad.connected = true;
    controllers = {pad};
}

// Appends under mutex_. That mutex guards only the call log and the failures lookup; the seeded
// state fields below are read and written without it.
void FakeBackend::log(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

// Returns the log by value, taken under the lock, so callers can walk it without holding the
// mutex.
std::vector<std::string> FakeBackend::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

// Counts records for one method whatever their arguments. A record matches if it equals name or
// starts with name followed by a space. count("load_font_families") matches "load_font_families
// 3". count("bridge_set_session") matches neither session call, because the character after that
// prefix is '_'.
std::size_t FakeBackend::count(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return std::count_if(calls_.begin(), calls_.end(), [&](const std::string& call) {
        return call == name || (call.size() > name.size() && call.starts_with(name) && call[name.size()] == ' ');
    });
}

// Clears only the recorded calls; injected failures and any state changed by writers stay as they
// are.
void FakeBackend::clear_calls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

// Looks up the error text injected for a method name, where nullopt means the call succeeds.
// Entries are never removed here, so an injected failure repeats on every later call until the
// test erases it.
std::optional<std::string> FakeBackend::failure(std::string_view name) {
    std::lock_guard lock(mutex_);
    auto found = failures.find(std::string(name));
    if (found == failures.end()) return std::nullopt;
    return found->second;
}

// Turns an injected failure into a failed Status and otherwise returns Ok, for writers with
// nothing else to return.
Status FakeBackend::status(std::string_view name) {
    if (auto error = failure(name)) return fail(*error);
    return win_api::Ok{};
}

// Shared body for plain readers. It logs the bare method name, fails with the injected text if
// there is one, and otherwise returns the field's current value, so editing the field changes what
// the next read returns.
#define QV_READ(name, member)                                  \
    {                                                          \
        log(#name);                                            \
        if (auto error = failure(#name)) return fail(*error);  \
        return member;                                         \
    }

Result<win_api::SystemInfo> FakeBackend::bridge_read_system_info() QV_READ(bridge_read_system_info, system_info)
Result<std::vector<win_api::DriveInfo>> FakeBackend::bridge_list_drives() QV_READ(bridge_list_drives, drives)
Result<std::vector<win_api::MonitorInfo>> FakeBackend::bridge_list_monitors() QV_READ(bridge_list_monitors, monitors)
Result<std::vector<win_api::GpuPreferenceEntry>> FakeBackend::bridge_read_gpu_preferences()
    QV_READ(bridge_read_gpu_preferences, gpu_preferences)
Result<std::vector<win_api::AudioEndpoint>> FakeBackend::bridge_list_audio_endpoints()
    QV_READ(bridge_list_audio_endpoints, audio_endpoints)
Result<std::vector<win_api::AudioSession>> FakeBackend::bridge_list_audio_sessions()
    QV_READ(bridge_list_audio_sessions, audio_sessions)
Result<std::vector<win_api::InstalledApp>> FakeBackend::bridge_list_installed_apps()
    QV_READ(bridge_list_installed_apps, installed_apps)
Result<std::vector<win_api::StartupEntry>> FakeBackend::bridge_list_startup_entries()
    QV_READ(bridge_list_startup_entries, startup_entries)
Result<win_api::PowerStatus> FakeBackend::bridge_read_power_status() QV_READ(bridge_read_power_status, power_status)
bool FakeBackend::hibernate_allowed() {
    // Logged but has no failure hook; the answer comes only from hibernation_allowed.
    log("hibernate_allowed");
    return hibernation_allowed;
}
Result<std::vector<win_api::PowerPlan>> FakeBackend::bridge_list_power_plans() QV_READ(bridge_list_power_plans, power_plans)
Result<std::vector<win_api::ServiceInfo>> FakeBackend::bridge_list_services() QV_READ(bridge_list_services, services)
Result<win_api::AccessibilitySettings> FakeBackend::bridge_read_accessibility()
    QV_READ(bridge_read_accessibility, accessibility)
Result<std::vector<win_api::PrivacyPermission>> FakeBackend::bridge_read_privacy_permissions()
    QV_READ(bridge_read_privacy_permissions, privacy_permissions)
Result<win_api::StreamlineInspection> FakeBackend::bridge_inspect_streamline() QV_READ(bridge_inspect_streamline, inspection)
bool FakeBackend::launcher_restore_state_present() {
    // Logged but has no failure hook; the answer comes only from launcher_present.
    log("launcher_restore_state_present");
    return launcher_present;
}
Result<win_api::PersonalizationSettings> FakeBackend::bridge_read_personalization()
    QV_READ(bridge_read_personalization, personalization)
Result<win_api::TimeLanguageSettings> FakeBackend::bridge_read_time_language() QV_READ(bridge_read_time_language, time_language)
Result<std::vector<win_api::UpdateHistoryEntry>> FakeBackend::bridge_read_update_history()
    QV_READ(bridge_read_update_history, update_history)
Result<std::vector<win_api::WifiNetwork>> FakeBackend::bridge_list_wifi_networks()
    QV_READ(bridge_list_wifi_networks, wifi_networks)
Result<std::vector<win_api::NetworkAdapter>> FakeBackend::bridge_list_network_adapters()
    QV_READ(bridge_list_network_adapters, adapters)
Result<std::vector<win_api::VpnConnection>> FakeBackend::bridge_list_vpn_connections()
    QV_READ(bridge_list_vpn_connections, vpn_connections)
Result<win_api::ProxySettings> FakeBackend::bridge_read_proxy_settings() QV_READ(bridge_read_proxy_settings, proxy)
Result<win_api::BluetoothState> FakeBackend::bridge_read_bluetooth() QV_READ(bridge_read_bluetooth, bluetooth)
Result<std::vector<win_api::DeviceEntry>> FakeBackend::bridge_list_devices() QV_READ(bridge_list_devices, devices)
Result<win_api::InputSettings> FakeBackend::read_input_settings() QV_READ(read_input_settings, input_settings)
Result<std::vector<win_api::PrinterInfo>> FakeBackend::bridge_list_printers() QV_READ(bridge_list_printers, printers)
Result<std::vector<win_api::ControllerReading>> FakeBackend::bridge_list_game_controllers()
    QV_READ(bridge_list_game_controllers, controllers)
Result<std::vector<win_api::FirewallProfileState>> FakeBackend::bridge_read_firewall_profiles()
    QV_READ(bridge_read_firewall_profiles, firewall_profiles)
Result<std::vector<win_api::FirewallRule>> FakeBackend::bridge_list_firewall_rules()
    QV_READ(bridge_list_firewall_rules, firewall_rules)
Result<std::vector<win_api::ScheduledTask>> FakeBackend::bridge_list_scheduled_tasks()
    QV_READ(bridge_list_scheduled_tasks, scheduled_tasks)
Result<win_api::DiagnosticsReport> FakeBackend::bridge_collect_diagnostics() QV_READ(bridge_collect_diagnostics, diagnostics)
Result<std::vector<win_api::FontEntry>> FakeBackend::bridge_list_fonts() QV_READ(bridge_list_fonts, fonts)
std::vector<std::optional<FontDescriptor>> FakeBackend::load_font_families(const std::vector<win_api::FontEntry>& list) {
    // Logs the list size, not the names. Every entry yields a descriptor named after the font and
    // never nullopt, and no failure can be injected, so three fonts give three filled slots.
    log("load_font_families " + std::to_string(list.size()));
    std::vector<std::optional<FontDescriptor>> families;
    for (const auto& font : list) families.push_back(FontDescriptor{font.name});
    return families;
}
Result<win_api::StorageSummary> FakeBackend::bridge_read_storage_summary()
    QV_READ(bridge_read_storage_summary, storage_summary)
Result<std::vector<win_api::EnvVar>> FakeBackend::read_user_env_vars() QV_READ(read_user_env_vars, user_env_vars)
Result<std::vector<win_api::EnvVar>> FakeBackend::read_system_env_vars() QV_READ(read_system_env_vars, system_env_vars)
Result<std::vector<win_api::CredentialEntry>> FakeBackend::bridge_list_credentials()
    QV_READ(bridge_list_credentials, credentials)
Result<win_api::GamingSettings> FakeBackend::read_gaming_settings() QV_READ(read_gaming_settings, gaming)
Result<win_api::NotificationSettings> FakeBackend::bridge_read_notification_settings()
    QV_READ(bridge_read_notification_settings, notifications)
Result<win_api::MultitaskingSettings> FakeBackend::bridge_read_multitasking_settings()
    QV_READ(bridge_read_multitasking_settings, multitasking)
Result<win_api::DeveloperSettings> FakeBackend::bridge_list_optional_features()
    QV_READ(bridge_list_optional_features, developer)
Result<win_api::ProcessInventory> FakeBackend::bridge_snapshot_processes() QV_READ(bridge_snapshot_processes, processes)

#undef QV_READ

std::vector<core_model::SettingEntry> FakeBackend::privacy_search_entries() {
    // Neither logged nor open to injected failure. It returns the full settings catalog with
    // extra_privacy_entries appended after it, so the extras always come last.
    auto entries = core_model::build_settings_catalog();
    entries.insert(entries.end(), extra_privacy_entries.begin(), extra_privacy_entries.end());
    return entries;
}

// ---- Writers ----

#define QV_WRITE(name, text)                                   \
    {                                                          \
        log(std::string(#name) + text);                        \
        return status(#name);                                  \
    }

// The three display setters log their arguments and return a fixed JSON text rather than a real
// prior state; this one logs only the mode's width. The failure check comes after logging, so a
// failed call still appears in the log.
Result<std::string> FakeBackend::bridge_set_display_mode(std::string_view device_name, const win_api::DisplayMode& mode) {
    log("bridge_set_display_mode " + std::string(device_name) + " " + std::to_string(mode.width));
    if (auto error = failure("bridge_set_display_mode")) return fail(*error);
    return std::string("{\"mode\":\"before\"}");
}
Result<std::string> FakeBackend::bridge_set_display_orientation(std::string_view device_name, std::uint32_t degrees) {
    log("bridge_set_display_orientation " + std::string(device_name) + " " + std::to_string(degrees));
    if (auto error = failure("bridge_set_display_orientation")) return fail(*error);
    return std::string("{\"rotation\":\"before\"}");
}
Result<std::string> FakeBackend::bridge_set_display_topology(win_api::DisplayTopology topology) {
    log("bridge_set_display_topology " + std::to_string(static_cast<int>(topology)));
    if (auto error = failure("bridge_set_display_topology")) return fail(*error);
    return std::string("{\"topology\":\"before\"}");
}
// QV_WRITE writers log the method name plus the argument text and return the injected failure or
// Ok. They never touch a state field, so reads after them return the same data. Some log only part
// of their input: bridge_set_display_scale records just the percent and
// bridge_write_multitasking_settings just clipboard_history.
Status FakeBackend::bridge_set_primary_display(std::string_view d) QV_WRITE(bridge_set_primary_display, " " + std::string(d))
Status FakeBackend::bridge_set_display_scale(std::uint32_t, std::int32_t, std::uint32_t, std::uint32_t percent)
    QV_WRITE(bridge_set_display_scale, " " + std::to_string(percent))
Status FakeBackend::bridge_set_ddc_brightness(std::string_view d, std::uint32_t percent)
    QV_WRITE(bridge_set_ddc_brightness, " " + std::string(d) + " " + std::to_string(percent))
Status FakeBackend::bridge_set_hdr_enabled(std::uint32_t, std::int32_t, std::uint32_t target, bool enabled)
    QV_WRITE(bridge_set_hdr_enabled, " " + std::to_string(target) + " " + on_off(enabled))
Status FakeBackend::bridge_set_gpu_preference(std::string_view path, std::uint8_t preference)
    QV_WRITE(bridge_set_gpu_preference, " " + std::string(path) + " " + std::to_string(preference))
Status FakeBackend::bridge_set_user_env_var(std::string_view name, const std::optional<std::string>& value)
    QV_WRITE(bridge_set_user_env_var, " " + std::string(name) + " " + value.value_or("<delete>"))
Status FakeBackend::bridge_connect_wifi(std::string_view guid, std::string_view ssid)
    QV_WRITE(bridge_connect_wifi, " " + std::string(guid) + " " + std::string(ssid))
Status FakeBackend::bridge_disconnect_wifi(std::string_view guid) QV_WRITE(bridge_disconnect_wifi, " " + std::string(guid))
Status FakeBackend::bridge_forget_wifi_network(std::string_view guid, std::string_view profile_name)
    QV_WRITE(bridge_forget_wifi_network, " " + std::string(guid) + " " + std::string(profile_name))
Status FakeBackend::bridge_open_item_location(std::string_view path) QV_WRITE(bridge_open_item_location, " " + std::string(path))
Status FakeBackend::bridge_set_session_volume(std::string_view id, std::uint32_t percent)
    QV_WRITE(bridge_set_session_volume, " " + std::string(id) + " " + std::to_string(percent))
Status FakeBackend::bridge_set_endpoint_volume(std::string_view id, std::uint32_t percent)
    QV_WRITE(bridge_set_endpoint_volume, " " + std::string(id) + " " + std::to_string(percent))
Status FakeBackend::bridge_set_session_mute(std::string_view id, bool muted)
    QV_WRITE(bridge_set_session_mute, " " + std::string(id) + " " + on_off(muted))
Status FakeBackend::bridge_set_endpoint_mute(std::string_view id, bool muted)
    QV_WRITE(bridge_set_endpoint_mute, " " + std::string(id) + " " + on_off(muted))
Status FakeBackend::bridge_set_default_endpoint(std::string_view id) QV_WRITE(bridge_set_default_endpoint, " " + std::string(id))
Status FakeBackend::bridge_set_default_communications_endpoint(std::string_view id)
    QV_WRITE(bridge_set_default_communications_endpoint, " " + std::string(id))
Status FakeBackend::bridge_set_endpoint_visibility(std::string_view id, bool enabled)
    QV_WRITE(bridge_set_endpoint_visibility, " " + std::string(id) + " " + on_off(enabled))
Status FakeBackend::set_storage_sense(bool enabled) QV_WRITE(set_storage_sense, " " + on_off(enabled))
Status FakeBackend::bridge_delete_credential(std::string_view target) QV_WRITE(bridge_delete_credential, " " + std::string(target))
Status FakeBackend::bridge_set_bluetooth_radio(bool on) QV_WRITE(bridge_set_bluetooth_radio, " " + on_off(on))
Status FakeBackend::bridge_remove_bluetooth_device(std::uint64_t address)
    QV_WRITE(bridge_remove_bluetooth_device, " " + std::to_string(address))
Status FakeBackend::bridge_rumble_controller(std::uint32_t slot) QV_WRITE(bridge_rumble_controller, " " + std::to_string(slot))
Status FakeBackend::bridge_write_gaming_settings(bool a, bool b, bool c)
    QV_WRITE(bridge_write_gaming_settings, " " + on_off(a) + " " + on_off(b) + " " + on_off(c))
Status FakeBackend::bridge_write_global_notifications(bool a, bool b, bool c)
    QV_WRITE(bridge_write_global_notifications, " " + on_off(a) + " " + on_off(b) + " " + on_off(c))
Status FakeBackend::bridge_set_app_notifications(std::string_view key, bool enabled)
    QV_WRITE(bridge_set_app_notifications, " " + std::string(key) + " " + on_off(enabled))
Status FakeBackend::bridge_write_multitasking_settings(const win_api::MultitaskingSettings& s)
    QV_WRITE(bridge_write_multitasking_settings, " " + on_off(s.clipboard_history))
Status FakeBackend::bridge_clear_clipboard() QV_WRITE(bridge_clear_clipboard, "")
Status FakeBackend::bridge_write_accessibility(const win_api::AccessibilitySettings& s)
    QV_WRITE(bridge_write_accessibility, " " + std::to_string(s.text_scale_percent))
Status FakeBackend::bridge_write_typing_options(bool a, bool b)
    QV_WRITE(bridge_write_typing_options, " " + on_off(a) + " " + on_off(b))
Status FakeBackend::bridge_set_default_printer(std::string_view name) QV_WRITE(bridge_set_default_printer, " " + std::string(name))

#undef QV_WRITE

Status FakeBackend::bridge_write_proxy_settings(const win_api::ProxySettings& settings) {
    // The proxy field is replaced only after the failure check, so an injected failure leaves the
    // previous settings readable.
    log("bridge_write_proxy_settings " + settings.server);
    if (auto error = failure("bridge_write_proxy_settings")) return fail(*error);
    proxy = settings;
    return win_api::Ok{};
}

// Applies one option to the personalization field, where any nonzero value means on; value 2 for
// Transparency sets transparency to true.
Status FakeBackend::bridge_write_personalization(const win_api::PersonalizationOption& option) {
    log("bridge_write_personalization " + std::to_string(static_cast<int>(option.kind)) + " " +
        std::to_string(option.value));
    if (auto error = failure("bridge_write_personalization")) return fail(*error);
    bool on = option.value != 0;
    using O = win_api::PersonalizationOption;
    switch (option.kind) {
        case O::AppsLightTheme: personalization.apps_light = on; break;
        case O::SystemLightTheme: personalization.system_light = on; break;
        case O::Transparency: personalization.transparency = on; break;
        case O::TaskbarAlignment: personalization.taskbar_centered = on; break;
        case O::ShowFileExtensions: personalization.show_file_extensions = on; break;
        case O::ShowHiddenFiles: personalization.show_hidden_files = on; break;
        case O::ClassicContextMenu: personalization.classic_context_menu = on; break;
        // SolidBackground uses value as the first colour component and takes green and blue from
        // the option, so value 10, green 20 and blue 30 store {10, 20, 30}.
        case O::SolidBackground: personalization.background_color = {option.value, option.green, option.blue}; break;
        // Other option kinds are logged and return Ok but change nothing.
        default: break;
    }
    return win_api::Ok{};
}

// Logs only mouse_speed but stores the whole settings struct, and only once the failure check has
// passed.
Status FakeBackend::bridge_write_input_settings(const win_api::InputSettings& settings) {
    log("bridge_write_input_settings " + std::to_string(settings.mouse_speed));
    if (auto error = failure("bridge_write_input_settings")) return fail(*error);
    input_settings = settings;
    return win_api::Ok{};
}

// Shared body for actions that report text. It logs the name plus the arguments, then returns the
// injected failure or a fixed message. Some messages embed the argument:
// bridge_connect_vpn("Work") returns "Connected to Work".
#define QV_TEXT(name, text, answer)                           \
    {                                                         \
        log(std::string(#name) + text);                       \
        if (auto error = failure(#name)) return fail(*error); \
        return std::string(answer);                           \
    }

// None of these change state. bridge_apply_streamline with two tweaks returns "Applied 2 tweaks"
// but leaves the inspection tweak states untouched.
Result<std::string> FakeBackend::bridge_clean_user_temp() QV_TEXT(bridge_clean_user_temp, "", "Removed 12 items")
Result<std::string> FakeBackend::bridge_empty_recycle_bin() QV_TEXT(bridge_empty_recycle_bin, "", "Recycle Bin emptied")
Result<std::string> FakeBackend::bridge_connect_vpn(std::string_view name)
    QV_TEXT(bridge_connect_vpn, " " + std::string(name), "Connected to " + std::string(name))
Result<std::string> FakeBackend::bridge_disconnect_vpn(std::string_view name)
    QV_TEXT(bridge_disconnect_vpn, " " + std::string(name), std::string(name) + " is disconnected")
Result<std::string> FakeBackend::bridge_apply_streamline(const std::vector<core_model::StreamlineTweakId>& tweaks, bool point)
    QV_TEXT(bridge_apply_streamline, " " + std::to_string(tweaks.size()) + " " + on_off(point),
            "Applied " + std::to_string(tweaks.size()) + " tweaks")
Result<std::string> FakeBackend::bridge_revert_streamline(const std::vector<core_model::StreamlineTweakId>& tweaks)
    QV_TEXT(bridge_revert_streamline, " " + std::to_string(tweaks.size()), "Restored baselines")
Result<std::string> FakeBackend::bridge_remove_catalog_package(std::string_view id)
    QV_TEXT(bridge_remove_catalog_package, " " + std::string(id), "Removed " + std::string(id))
Result<std::string> FakeBackend::bridge_export_streamline_undo()
    QV_TEXT(bridge_export_streamline_undo, "", "Exported undo registry file to C:\\undo.reg")
Result<std::string> FakeBackend::bridge_modify_installed_app(const win_api::InstalledApp& app)
    QV_TEXT(bridge_modify_installed_app, " " + app.id, "Launched maintenance for " + app.display_name)

#undef QV_TEXT

Result<std::string> FakeBackend::bridge_uninstall_app(const win_api::InstalledApp& app) {
    // Removes every installed app with the same id, so a later bridge_list_installed_apps no
    // longer lists it. An id that is not present still yields the "Uninstall started" message.
    log("bridge_uninstall_app " + app.id);
    if (auto error = failure("bridge_uninstall_app")) return fail(*error);
    std::erase_if(installed_apps, [&](const auto& a) { return a.id == app.id; });
    return std::string("Uninstall started for ") + app.display_name;
}

// Logs the target and returns the injected failure or Ok without touching any state.
Status FakeBackend::bridge_open_windows_link(std::string_view target) {
    log("bridge_open_windows_link " + std::string(target));
    if (auto error = failure("bridge_open_windows_link")) return fail(*error);
    return win_api::Ok{};
}

// Checks the failure hook through status(), which has the same effect as the explicit check in the
// neighbouring writers.
Status FakeBackend::open_with_shell(std::string_view target) {
    log("open_with_shell " + std::string(target));
    return status("open_with_shell");
}

// Each entry whose id matches has enabled set to whether action equals Enable, so any other
// StartupChange value turns the entry off. An unknown id changes nothing and still returns Ok.
Status FakeBackend::bridge_change_startup_entry(std::string_view id, win_api::StartupChange action) {
    log("bridge_change_startup_entry " + std::string(id) + " " + std::to_string(static_cast<int>(action)));
    if (auto error = failure("bridge_change_startup_entry")) return fail(*error);
    for (auto& entry : startup_entries)
        if (entry.id == id) entry.enabled = action == win_api::StartupChange::Enable;
    return win_api::Ok{};
}

// Erases every entry with a matching id; removing an id that is absent still succeeds.
Status FakeBackend::bridge_remove_startup_entry(std::string_view id) {
    log("bridge_remove_startup_entry " + std::string(id));
    if (auto error = failure("bridge_remove_startup_entry")) return fail(*error);
    std::erase_if(startup_entries, [&](const auto& entry) { return entry.id == id; });
    return win_api::Ok{};
}

// Recomputes active for every plan from a case-insensitive GUID match. Passing the Balanced GUID
// in lower case activates Balanced and clears the others, while an unknown GUID leaves no plan
// active.
Status FakeBackend::bridge_set_active_power_plan(std::string_view guid) {
    log("bridge_set_active_power_plan " + std::string(guid));
    if (auto error = failure("bridge_set_active_power_plan")) return fail(*error);
    for (auto& p : power_plans) p.active = core_model::eq_ignore_ascii_case(p.guid, guid);
    return win_api::Ok{};
}

// Matches key exactly and with case, and sets only allowed; the other permission fields stay
// unchanged.
Status FakeBackend::bridge_set_capability_access(std::string_view key, bool allow) {
    log("bridge_set_capability_access " + std::string(key) + " " + on_off(allow));
    if (auto error = failure("bridge_set_capability_access")) return fail(*error);
    for (auto& p : privacy_permissions)
        if (p.key == key) p.allowed = allow;
    return win_api::Ok{};
}

// The monitor argument appears only in the log, as "<all>" when absent. The single wallpaper path
// and fit are overwritten either way, and the per-monitor entries are never updated.
Status FakeBackend::bridge_set_wallpaper(const std::optional<std::string>& monitor, std::string_view path,
                                         win_api::WallpaperFit fit) {
    log("bridge_set_wallpaper " + monitor.value_or("<all>") + " " + std::string(path));
    if (auto error = failure("bridge_set_wallpaper")) return fail(*error);
    personalization.wallpaper = path;
    personalization.wallpaper_fit = fit;
    return win_api::Ok{};
}

// Answers come from admin_answers, keyed by the command's name, rather than from the failures map.
// A command with no scripted answer gets a successful "Done" response.
Result<core_model::AdminResponse> FakeBackend::bridge_run_admin_command(const core_model::AdminCommand& command) {
    std::string name(core_model::admin_command_name(command));
    log("bridge_run_admin_command " + name);
    if (auto found = admin_answers.find(name); found != admin_answers.end()) {
        // A scripted successful CreatePowerPlan answer also applies its effect. A non-builtin plan
        // with a fixed GUID and the requested name is appended, after every active flag is cleared
        // if activation was requested. A scripted error, or a response whose ok is false, leaves
        // the plans as they are.
        if (found->second && name == "CreatePowerPlan" && found->second.value().ok) {
            const auto& create = *command.get_if<core_model::AdminCommand::CreatePowerPlan>();
            auto created = plan("99999999-0000-0000-0000-000000000001", create.name, create.activate, false);
            if (create.activate)
                for (auto& p : power_plans) p.active = false;
            power_plans.push_back(created);
        }
        return found->second;
    }
    return core_model::AdminResponse{true, "Done", false};
}

Result<core_model::AdminResponse> FakeBackend::bridge_run_admin_command_with_progress(
    const core_model::AdminCommand& command, const std::function<void(core_model::AdminEvent)>& progress) {
    // Feeds every queued update_progress event to the callback before the failure check, so
    // progress is reported even when the call then fails. On success the response reads "Installed
    // 2 updates" with its last field set to true.
    log("bridge_run_admin_command_with_progress " + std::string(core_model::admin_command_name(command)));
    for (const auto& event : update_progress) progress(event);
    if (auto error = failure("bridge_run_admin_command_with_progress")) return fail(*error);
    return core_model::AdminResponse{true, "Installed 2 updates", true};
}

// Logs and returns the injected failure or Ok; wifi_networks is not refreshed by a scan.
Status FakeBackend::bridge_scan_wifi_networks() {
    log("bridge_scan_wifi_networks");
    return status("bridge_scan_wifi_networks");
}
// The snapshot text is only logged; neither keep nor revert changes the monitor data.
Status FakeBackend::bridge_keep_display_change(std::string_view snapshot) {
    log("bridge_keep_display_change " + std::string(snapshot));
    return status("bridge_keep_display_change");
}
Status FakeBackend::bridge_revert_display_change(std::string_view snapshot) {
    log("bridge_revert_display_change " + std::string(snapshot));
    return status("bridge_revert_display_change");
}
// Dialog calls return whatever the test stored in picked_image, picked_folder or exported_report,
// and they cannot be failed through the failures map.
win_api::DialogResult FakeBackend::bridge_pick_image_file() {
    log("bridge_pick_image_file");
    return picked_image;
}
Result<win_api::DecodedImage> FakeBackend::bridge_decode_image_rgba(std::string_view path, std::uint32_t max_width,
                                                                     std::uint32_t max_height) {
    log("bridge_decode_image_rgba " + std::string(path) + " " + std::to_string(max_width) + "x" +
        std::to_string(max_height));
    // Any path containing "broken" fails with a fixed message before any other lookup. Next, a
    // decoded_images entry for the exact path takes priority. Otherwise the result is a 2x2 image
    // of 16 bytes, four per pixel, every byte 255.
    if (std::string_view(path).find("broken") != std::string_view::npos) return fail("Image has empty dimensions");
    if (auto found = decoded_images.find(std::string(path)); found != decoded_images.end()) return found->second;
    return win_api::DecodedImage{std::vector<std::uint8_t>(4 * 2 * 2, 255), 2, 2};
}
// Returns the update_search field unless a failure has been injected.
Result<win_api::UpdateSearchResult> FakeBackend::bridge_search_windows_updates() {
    log("bridge_search_windows_updates");
    if (auto error = failure("bridge_search_windows_updates")) return fail(*error);
    return update_search;
}
win_api::DialogResult FakeBackend::pick_folder() {
    log("pick_folder");
    return picked_folder;
}
win_api::DialogResult FakeBackend::export_disk_report(const win_api::DiskScanResult& result) {
    log("export_disk_report " + result.root);
    return exported_report;
}
Status FakeBackend::reveal_in_explorer(std::string_view path) {
    log("reveal_in_explorer " + std::string(path));
    return status("reveal_in_explorer");
}
// The clipboard field is updated only on success, so a test can read back the copied text.
Status FakeBackend::copy_text_to_clipboard(std::string_view text) {
    log("copy_text_to_clipboard " + std::string(text));
    if (auto error = failure("copy_text_to_clipboard")) return fail(*error);
    clipboard = text;
    return win_api::Ok{};
}
Status FakeBackend::open_recycle_bin_folder() {
    log("open_recycle_bin_folder");
    return status("open_recycle_bin_folder");
}
// Sorts targets by path. Any path containing "locked" is reported as failed with a rescan message
// and its bytes are not counted. Targets a.tmp of 100 bytes and locked.log of 50 bytes give moved
// {a.tmp}, moved_bytes 100 and one failure.
Result<win_api::RecycleReport> FakeBackend::recycle_scanned_files(std::string_view root,
                                                                  const std::vector<win_api::ScannedFile>& targets) {
    log("recycle_scanned_files " + std::string(root) + " " + std::to_string(targets.size()));
    if (auto error = failure("recycle_scanned_files")) return fail(*error);
    win_api::RecycleReport report;
    for (const auto& target : targets) {
        if (target.path.find("locked") != std::string::npos) {
            report.failed.push_back({target.path, "File changed since scanning. Scan again before recycling."});
        } else {
            report.moved.push_back(target.path);
            report.moved_bytes += target.bytes;
        }
    }
    return report;
}
// Opens an unbounded channel and keeps its sending end, so a test drives the scan by pushing
// DiskScanEvents through scan_senders. The test can read the shared cancel flag to see whether the
// job was cancelled. Entry i of scan_senders, scan_cancels and scanned_roots all belong to the
// i-th call; these vectors are not guarded by the mutex and have no failure hook.
win_api::DiskScanJob FakeBackend::spawn_disk_scan(std::string_view root) {
    log("spawn_disk_scan " + std::string(root));
    auto [sender, receiver] = ui::unbounded_channel<win_api::DiskScanEvent>();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    scan_senders.push_back(std::move(sender));
    scan_cancels.push_back(cancel);
    scanned_roots.emplace_back(root);
    return win_api::DiskScanJob{std::move(receiver), cancel};
}
// Logs the requested state and returns the injected failure or Ok.
Status FakeBackend::setup_search_launcher(bool enable) {
    log("setup_search_launcher " + on_off(enable));
    return status("setup_search_launcher");
}

}  // namespace zel_test
