// The bridges of the real program. Each calls one library operation with its own arguments (and
// the fixed ones its bridge adds) and hands back the answer as it came: nothing is checked,
// converted, retried or logged on the way.
#include "win/windows_backend.h"

#include <windows.h>

#include "win_api/elevated_client.h"
#include "win_api/error_text.h"
#include "win_api/file_dialogs.h"
#include "win_api/panel_route.h"
#include "win_api/process_runner.h"
#include "win_api/reg.h"
#include "win_api/shell.h"
#include "ui/win/direct_write.h"
#include "win/system_library.h"
#include "zel_app/font_families.h"
#include "zel_app/launcher_setup.h"

namespace zel_app {

namespace {

// A default playback device serves both the console and the multimedia role, in this order; the
// communications default is a role of its own.
constexpr win_api::AudioRole kPlaybackRoles[] = {win_api::AudioRole::Console, win_api::AudioRole::Multimedia};
// Only the communications role is passed here, whereas the playback bridge passes the console and
// multimedia roles.
constexpr win_api::AudioRole kCommunicationsRoles[] = {win_api::AudioRole::Communications};

}  // namespace

// ---- Readers ------------------------------------------------------------------------------------

Result<win_api::SystemInfo> WindowsBackend::bridge_read_system_info() { return win_api::read_system_info(); }
// The listing readers return the library's vector as built, in its order, so an empty vector
// reaches the caller as a success with no items.
Result<std::vector<win_api::DriveInfo>> WindowsBackend::bridge_list_drives() { return win_api::list_drives(); }
Result<std::vector<win_api::MonitorInfo>> WindowsBackend::bridge_list_monitors() { return win_api::list_monitors(); }
Result<std::vector<win_api::GpuPreferenceEntry>> WindowsBackend::bridge_read_gpu_preferences() {
    return win_api::read_gpu_preferences();
}
Result<std::vector<win_api::AudioEndpoint>> WindowsBackend::bridge_list_audio_endpoints() {
    return win_api::list_audio_endpoints();
}
Result<std::vector<win_api::AudioSession>> WindowsBackend::bridge_list_audio_sessions() {
    return win_api::list_audio_sessions();
}
Result<std::vector<win_api::InstalledApp>> WindowsBackend::bridge_list_installed_apps() {
    return win_api::list_installed_apps();
}
Result<std::vector<win_api::StartupEntry>> WindowsBackend::bridge_list_startup_entries() {
    return win_api::list_startup_entries();
}
Result<win_api::PowerStatus> WindowsBackend::bridge_read_power_status() { return win_api::read_power_status(); }

// powrprof.dll is loaded on each call and the function is looked up by name at run time, so the
// program does not import it. A library that cannot be loaded, or an export that is missing, both
// answer false.
bool WindowsBackend::hibernate_allowed() {
    auto powrprof = win_api::SystemLibrary::load(L"powrprof.dll");
    if (!powrprof) return false;
    using IsAllowed = BOOLEAN WINAPI();
    auto* allowed = powrprof->function<IsAllowed>("IsPwrHibernateAllowed");
    // The call is made while `powrprof` is still in scope, so the module stays loaded for it. Any
    // non-zero answer counts as allowed.
    return allowed != nullptr && allowed() != 0;
}

Result<std::vector<win_api::PowerPlan>> WindowsBackend::bridge_list_power_plans() { return win_api::list_power_plans(); }
Result<std::vector<win_api::ServiceInfo>> WindowsBackend::bridge_list_services() { return win_api::list_services(); }
Result<win_api::AccessibilitySettings> WindowsBackend::bridge_read_accessibility() { return win_api::read_accessibility(); }
Result<std::vector<win_api::PrivacyPermission>> WindowsBackend::bridge_read_privacy_permissions() {
    return win_api::read_privacy_permissions();
}
Result<win_api::StreamlineInspection> WindowsBackend::bridge_inspect_streamline() { return win_api::inspect_streamline(); }
// This reader and privacy_search_entries return plain values rather than a Result, so their
// callers see no failure case.
bool WindowsBackend::launcher_restore_state_present() { return win_api::launcher_restore_state_present(); }
Result<win_api::PersonalizationSettings> WindowsBackend::bridge_read_personalization() {
    return win_api::read_personalization();
}
Result<win_api::TimeLanguageSettings> WindowsBackend::bridge_read_time_language() { return win_api::read_time_language(); }
Result<std::vector<win_api::UpdateHistoryEntry>> WindowsBackend::bridge_read_update_history() {
    // The library creates CLSID_UpdateSession {4CB43D7F-7EEE-4906-8698-60DA1C38F2FE} itself.
    return win_api::read_update_history();
}
Result<std::vector<win_api::WifiNetwork>> WindowsBackend::bridge_list_wifi_networks() { return win_api::list_wifi_networks(); }
Result<std::vector<win_api::NetworkAdapter>> WindowsBackend::bridge_list_network_adapters() {
    return win_api::list_network_adapters();
}
Result<std::vector<win_api::VpnConnection>> WindowsBackend::bridge_list_vpn_connections() {
    return win_api::list_vpn_connections();
}
Result<win_api::ProxySettings> WindowsBackend::bridge_read_proxy_settings() { return win_api::read_proxy_settings(); }
Result<win_api::BluetoothState> WindowsBackend::bridge_read_bluetooth() { return win_api::read_bluetooth(); }
Result<std::vector<win_api::DeviceEntry>> WindowsBackend::bridge_list_devices() { return win_api::list_devices(); }
Result<win_api::InputSettings> WindowsBackend::read_input_settings() {
    // The library's reader reads the mouse parameters, then the pointer and keyboard settings.
    return win_api::read_input_settings();
}
Result<std::vector<win_api::PrinterInfo>> WindowsBackend::bridge_list_printers() { return win_api::list_printers(); }
Result<std::vector<win_api::ControllerReading>> WindowsBackend::bridge_list_game_controllers() {
    return win_api::list_game_controllers();
}
Result<std::vector<win_api::FirewallProfileState>> WindowsBackend::bridge_read_firewall_profiles() {
    return win_api::read_firewall_profiles();
}
Result<std::vector<win_api::FirewallRule>> WindowsBackend::bridge_list_firewall_rules() {
    return win_api::list_firewall_rules();
}
Result<std::vector<win_api::ScheduledTask>> WindowsBackend::bridge_list_scheduled_tasks() {
    // The library creates CLSID_TaskScheduler {0F87369F-A4E5-4CFC-BD3E-73E6154572DD} itself.
    return win_api::list_scheduled_tasks();
}
Result<win_api::DiagnosticsReport> WindowsBackend::bridge_collect_diagnostics() { return win_api::collect_diagnostics(); }
Result<std::vector<win_api::FontEntry>> WindowsBackend::bridge_list_fonts() { return win_api::list_fonts(); }

std::vector<std::optional<FontDescriptor>> WindowsBackend::load_font_families(const std::vector<win_api::FontEntry>& fonts) {
    // The window installs the system collection as the toolkit's font database; doing it here too
    // keeps a load that runs before any window from matching against nothing.
    ui::win::install_system_font_loader();
    return zel_app::load_font_families(fonts);
}

Result<win_api::StorageSummary> WindowsBackend::bridge_read_storage_summary() {
    // The library never fails here: a figure it cannot measure is left at 0.
    return win_api::read_storage_summary();
}
Result<std::vector<win_api::EnvVar>> WindowsBackend::read_user_env_vars() {
    // The per-user variables live under HKEY_CURRENT_USER\Environment and the machine-wide ones
    // under the Session Manager key below. Both go through the same library reader and differ only
    // in root and subkey.
    return win_api::read_env_vars(HKEY_CURRENT_USER, "Environment");
}
Result<std::vector<win_api::EnvVar>> WindowsBackend::read_system_env_vars() {
    // The subkey is relative to HKEY_LOCAL_MACHINE, and its backslashes are escaped in the
    // literal.
    return win_api::read_env_vars(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment");
}
Result<std::vector<win_api::CredentialEntry>> WindowsBackend::bridge_list_credentials() { return win_api::list_credentials(); }
Result<win_api::GamingSettings> WindowsBackend::read_gaming_settings() { return win_api::read_gaming_settings(); }
Result<win_api::NotificationSettings> WindowsBackend::bridge_read_notification_settings() {
    return win_api::read_notification_settings();
}
Result<win_api::MultitaskingSettings> WindowsBackend::bridge_read_multitasking_settings() {
    return win_api::read_multitasking_settings();
}
Result<win_api::DeveloperSettings> WindowsBackend::bridge_list_optional_features() {
    return win_api::list_optional_features();
}
Result<win_api::ProcessInventory> WindowsBackend::bridge_snapshot_processes() { return win_api::snapshot_processes(); }
std::vector<core_model::SettingEntry> WindowsBackend::privacy_search_entries() { return win_api::privacy_search_entries(); }

// ---- Writers ------------------------------------------------------------------------------------

Result<std::string> WindowsBackend::bridge_set_display_mode(std::string_view device_name, const win_api::DisplayMode& mode) {
    // Display writers that return Result<std::string> hand the library's text back unchanged on
    // success.
    return win_api::set_display_mode(device_name, mode);
}
Result<std::string> WindowsBackend::bridge_set_display_orientation(std::string_view device_name, std::uint32_t degrees) {
    return win_api::set_display_orientation(device_name, degrees);
}
Result<std::string> WindowsBackend::bridge_set_display_topology(win_api::DisplayTopology topology) {
    return win_api::set_display_topology(topology);
}
Status WindowsBackend::bridge_set_primary_display(std::string_view device_name) {
    return win_api::set_primary_display(device_name);
}
// The adapter LUID arrives split into its two halves, an unsigned low part and a signed high part
// as in the Windows LUID structure, and is passed on still split.
Status WindowsBackend::bridge_set_display_scale(std::uint32_t adapter_luid_low, std::int32_t adapter_luid_high,
                                                std::uint32_t source_id, std::uint32_t percent) {
    return win_api::set_display_scale(adapter_luid_low, adapter_luid_high, source_id, percent);
}
Status WindowsBackend::bridge_set_ddc_brightness(std::string_view device_name, std::uint32_t percent) {
    return win_api::set_ddc_brightness(device_name, percent);
}
// The same split LUID as the scale bridge, but with the display's target id instead of its source
// id.
Status WindowsBackend::bridge_set_hdr_enabled(std::uint32_t adapter_luid_low, std::int32_t adapter_luid_high,
                                              std::uint32_t target_id, bool enabled) {
    return win_api::set_hdr_enabled(adapter_luid_low, adapter_luid_high, target_id, enabled);
}
Status WindowsBackend::bridge_set_gpu_preference(std::string_view executable_path, std::uint8_t preference) {
    // Any byte that names no preference removes the entry.
    return win_api::set_gpu_preference(executable_path, win_api::gpu_preference_from_byte(preference));
}
Status WindowsBackend::bridge_set_user_env_var(std::string_view name, const std::optional<std::string>& value) {
    return win_api::set_user_env_var(name, value);
}
Status WindowsBackend::bridge_connect_wifi(std::string_view interface_guid, std::string_view ssid) {
    return win_api::connect_wifi(interface_guid, ssid);
}
Status WindowsBackend::bridge_disconnect_wifi(std::string_view interface_guid) { return win_api::disconnect_wifi(interface_guid); }
Status WindowsBackend::bridge_forget_wifi_network(std::string_view interface_guid, std::string_view profile_name) {
    return win_api::forget_wifi_network(interface_guid, profile_name);
}
Status WindowsBackend::bridge_open_item_location(std::string_view path) { return win_api::open_item_location(path); }
Status WindowsBackend::bridge_set_session_volume(std::string_view session_id, std::uint32_t percent) {
    return win_api::set_session_volume(session_id, percent);
}
Status WindowsBackend::bridge_set_endpoint_volume(std::string_view endpoint_id, std::uint32_t percent) {
    return win_api::set_endpoint_volume(endpoint_id, percent);
}
Status WindowsBackend::bridge_set_session_mute(std::string_view session_id, bool muted) {
    return win_api::set_session_mute(session_id, muted);
}
Status WindowsBackend::bridge_set_endpoint_mute(std::string_view endpoint_id, bool muted) {
    return win_api::set_endpoint_mute(endpoint_id, muted);
}
Status WindowsBackend::bridge_set_default_endpoint(std::string_view endpoint_id) {
    // Both default-device bridges use the same library call and differ only in the role array they
    // pass.
    return win_api::set_default_audio_endpoint(endpoint_id, kPlaybackRoles);
}
Status WindowsBackend::bridge_set_default_communications_endpoint(std::string_view endpoint_id) {
    return win_api::set_default_audio_endpoint(endpoint_id, kCommunicationsRoles);
}
Status WindowsBackend::bridge_set_endpoint_visibility(std::string_view endpoint_id, bool enabled) {
    return win_api::set_endpoint_visibility(endpoint_id, enabled);
}
// The library takes a number, so the flag becomes 1 for on and 0 for off.
Status WindowsBackend::set_storage_sense(bool enabled) { return win_api::set_storage_sense(enabled ? 1 : 0); }
Status WindowsBackend::bridge_delete_credential(std::string_view target) { return win_api::delete_credential(target); }
Status WindowsBackend::bridge_set_bluetooth_radio(bool on) { return win_api::set_bluetooth_radio(on); }
Status WindowsBackend::bridge_remove_bluetooth_device(std::uint64_t address) { return win_api::remove_bluetooth_device(address); }
Status WindowsBackend::bridge_rumble_controller(std::uint32_t slot) { return win_api::rumble_controller(slot); }
Status WindowsBackend::bridge_write_gaming_settings(bool game_mode, bool game_bar, bool game_capture) {
    return win_api::write_gaming_settings(game_mode, game_bar, game_capture);
}
Status WindowsBackend::bridge_write_global_notifications(bool notifications, bool lock_screen, bool notification_center) {
    return win_api::write_global_notifications(notifications, lock_screen, notification_center);
}
Status WindowsBackend::bridge_set_app_notifications(std::string_view app_key, bool enabled) {
    return win_api::set_app_notifications(app_key, enabled);
}
Status WindowsBackend::bridge_write_multitasking_settings(const win_api::MultitaskingSettings& settings) {
    return win_api::write_multitasking_settings(settings);
}
Status WindowsBackend::bridge_clear_clipboard() { return win_api::clear_clipboard(); }
Status WindowsBackend::bridge_write_accessibility(const win_api::AccessibilitySettings& settings) {
    return win_api::write_accessibility(settings);
}
Status WindowsBackend::bridge_write_typing_options(bool autocorrect, bool spell_checking) {
    return win_api::write_typing_options(autocorrect, spell_checking);
}
Status WindowsBackend::bridge_write_proxy_settings(const win_api::ProxySettings& settings) {
    return win_api::write_proxy_settings(settings);
}
Status WindowsBackend::bridge_set_default_printer(std::string_view printer_name) {
    return win_api::set_default_printer(printer_name);
}
Status WindowsBackend::bridge_write_personalization(const win_api::PersonalizationOption& option) {
    return win_api::write_personalization(option);
}
Status WindowsBackend::bridge_write_input_settings(const win_api::InputSettings& settings) {
    return win_api::write_input_settings(settings);
}
Result<std::string> WindowsBackend::bridge_clean_user_temp() { return win_api::clean_user_temp(); }
Result<std::string> WindowsBackend::bridge_empty_recycle_bin() { return win_api::empty_recycle_bin(); }
Result<std::string> WindowsBackend::bridge_connect_vpn(std::string_view entry_name) { return win_api::connect_vpn(entry_name); }
Result<std::string> WindowsBackend::bridge_disconnect_vpn(std::string_view entry_name) {
    return win_api::disconnect_vpn(entry_name);
}
Result<std::string> WindowsBackend::bridge_apply_streamline(const std::vector<core_model::StreamlineTweakId>& tweaks,
                                                            bool create_restore_point) {
    return win_api::apply_streamline(tweaks, create_restore_point);
}
Result<std::string> WindowsBackend::bridge_revert_streamline(const std::vector<core_model::StreamlineTweakId>& tweaks) {
    return win_api::revert_streamline(tweaks);
}
Result<std::string> WindowsBackend::bridge_remove_catalog_package(std::string_view package_id) {
    return win_api::remove_catalog_package(package_id);
}
Result<std::string> WindowsBackend::bridge_export_streamline_undo() { return win_api::export_streamline_undo(); }
Status WindowsBackend::bridge_open_windows_link(std::string_view target) { return win_api::open_windows_link(target); }
// The shell call gets an empty second argument ({}), with only the target given.
Status WindowsBackend::open_with_shell(std::string_view target) { return win_api::shell_open(target, {}); }
Result<std::string> WindowsBackend::bridge_modify_installed_app(const win_api::InstalledApp& app) {
    return win_api::modify_installed_app(app);
}
Result<std::string> WindowsBackend::bridge_uninstall_app(const win_api::InstalledApp& app) {
    return win_api::uninstall_app(app);
}
Status WindowsBackend::bridge_change_startup_entry(std::string_view entry_id, win_api::StartupChange action) {
    return win_api::update_startup_entry(entry_id, action);
}
// Removal is the same library call as the other startup changes, with StartupChange::Remove fixed
// here.
Status WindowsBackend::bridge_remove_startup_entry(std::string_view entry_id) {
    return win_api::update_startup_entry(entry_id, win_api::StartupChange::Remove);
}
Status WindowsBackend::bridge_set_active_power_plan(std::string_view guid) { return win_api::activate_power_plan(guid); }
Status WindowsBackend::bridge_set_capability_access(std::string_view capability_key, bool allow) {
    return win_api::set_capability_access(capability_key, allow);
}
Status WindowsBackend::bridge_set_wallpaper(const std::optional<std::string>& monitor_id, std::string_view image_path,
                                            win_api::WallpaperFit fit) {
    return win_api::set_wallpaper(monitor_id, image_path, fit);
}
Result<core_model::AdminResponse> WindowsBackend::bridge_run_admin_command(const core_model::AdminCommand& command) {
    // The plain form passes a callback that drops every event, so the command runs just as it does
    // with progress but reports nothing while it runs.
    return win_api::run_admin_command(command, [](core_model::AdminEvent) {});
}
Result<core_model::AdminResponse> WindowsBackend::bridge_run_admin_command_with_progress(
    const core_model::AdminCommand& command, const std::function<void(core_model::AdminEvent)>& progress) {
    // The caller's callback is only borrowed for the length of this call.
    return win_api::run_admin_command(command, progress);
}

// ---- Single jobs ----------------------------------------------------------------------------------

Status WindowsBackend::bridge_scan_wifi_networks() { return win_api::scan_wifi_networks(); }
Status WindowsBackend::bridge_keep_display_change(std::string_view snapshot) { return win_api::keep_display_change(snapshot); }
Status WindowsBackend::bridge_revert_display_change(std::string_view snapshot) {
    return win_api::revert_display_change(snapshot);
}
DialogAnswer WindowsBackend::bridge_pick_image_file() { return win_api::pick_image_file(); }
Result<win_api::DecodedImage> WindowsBackend::bridge_decode_image_rgba(std::string_view path, std::uint32_t max_width,
                                                                     std::uint32_t max_height) {
    return win_api::decode_image_rgba(path, max_width, max_height);
}
Result<win_api::UpdateSearchResult> WindowsBackend::bridge_search_windows_updates() {
    // The library creates CLSID_UpdateSession {4CB43D7F-7EEE-4906-8698-60DA1C38F2FE} itself.
    return win_api::search_windows_updates();
}
DialogAnswer WindowsBackend::pick_folder() { return win_api::pick_folder(); }
DialogAnswer WindowsBackend::export_disk_report(const win_api::DiskScanResult& result) {
    return win_api::export_disk_report(result);
}
Status WindowsBackend::reveal_in_explorer(std::string_view path) { return win_api::reveal_in_explorer(path); }
Status WindowsBackend::copy_text_to_clipboard(std::string_view text) { return win_api::copy_text_to_clipboard(text); }
Status WindowsBackend::open_recycle_bin_folder() { return win_api::open_recycle_bin_folder(); }
Result<win_api::RecycleReport> WindowsBackend::recycle_scanned_files(std::string_view root,
                                                                     const std::vector<win_api::ScannedFile>& targets) {
    // Each target is checked again against the scan by the library; a file left in place is in
    // the report, so the whole run never fails.
    return win_api::recycle_scanned_files(std::string(root), targets);
}

win_api::DiskScanJob WindowsBackend::spawn_disk_scan(std::string_view root) {
    // As with recycling, the root view is turned into a std::string before the scan job is
    // spawned.
    return win_api::spawn_disk_scan(std::string(root));
}

Status WindowsBackend::setup_search_launcher(bool enable) {
    // The launcher is looked for beside this program's own executable, so the program path is read
    // first. If that fails, its error text ends the call before anything is run.
    auto program = own_program_path();
    if (!program) return win_api::fail(program.error());
    // The launcher run is bounded by kLauncherSetupDeadline, so a launcher that hangs cannot hold
    // this call open without end.
    return run_launcher_setup(launcher_path_beside(*program), enable, kLauncherSetupDeadline);
}

void WindowsBackend::name_current_thread(std::string_view name) {
    // Thread descriptions exist from Windows 10 1607 on; elsewhere the thread stays unnamed.
    using SetDescription = HRESULT WINAPI(HANDLE, PCWSTR);
    // kernel32.dll is loaded in every Win32 process, so this lookup finds it without loading
    // anything and leaves nothing to free.
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel) return;
    // The function is looked up at run time so the program still works where the export is absent.
    // The cast goes through void* from the FARPROC that GetProcAddress returns.
    auto* describe = reinterpret_cast<SetDescription*>(reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")));
    // The temporary wide string lives until the end of the full expression, so the pointer is
    // valid for the call. The returned HRESULT is ignored, since a thread that fails to get a name
    // runs as before.
    if (describe) describe(GetCurrentThread(), win_api::to_wide(name).c_str());
}

// ---- The launcher set-up run -------------------------------------------------------------------------

Result<std::string> own_program_path() {
    // The buffer starts at MAX_PATH (260) characters and doubles after each truncated read: 260,
    // 520, 1040, 2080, 4160, 8320, 16640, 33280. A path still truncated at 33280 ends the loop
    // with an insufficient-buffer error.
    std::vector<wchar_t> buffer(MAX_PATH);
    while (true) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        // A length of 0 means the call itself failed, and GetLastError gives the reason.
        if (length == 0) return win_api::fail(win_api::os_error_text_of(GetLastError()));
        // A length below the buffer size means the whole path fit. A truncated path returns
        // exactly the buffer size, which falls through to the growth step.
        if (length < buffer.size()) return win_api::path_from_wide(buffer.data(), length);
        if (buffer.size() >= 32768) return win_api::fail(win_api::os_error_text_of(ERROR_INSUFFICIENT_BUFFER));
        buffer.resize(buffer.size() * 2);
    }
}

win_api::Status run_launcher_setup(const std::string& launcher_path, bool enable, std::chrono::milliseconds deadline) {
    // The launcher gets a single argument, its enable or disable switch, and the runner waits for
    // it for at most `deadline`.
    auto run = win_api::run_program(launcher_path, {launcher_setup_argument(enable)}, deadline);
    if (!run) {
        // Running out of time is said as it is; every other failure means it never started.
        if (run.error() == win_api::deadline_sentence(kLauncherFileName, deadline)) return win_api::fail(run.error());
        return win_api::fail(launcher_start_failure(run.error()));
    }
    // A launcher that ran to its end is judged by its exit code and standard error, so a finished
    // run can still fail.
    return launcher_setup_outcome(run->exit_code, run->standard_error);
}

}  // namespace zel_app
