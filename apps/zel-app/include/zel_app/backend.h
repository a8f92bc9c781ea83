/*
 * An abstract interface that gathers every call the program makes into Windows behind one class,
 * so the page loads, changes, undo and single jobs go through a `Backend` reference and never
 * reach the system directly. Readers answer a `Result` holding the data or an error, writers
 * answer a `Status` or a `Result` holding a text, and file dialogs answer a `DialogAnswer`. Every
 * member is pure virtual except the last group (file paths, file system, clock, thread naming),
 * which are plain virtuals that a derived backend may leave as they are. One instance is shared
 * through `BackendHandle`, so the GUI thread and each job hold it by reference count, and it lives
 * until the last of them lets go.
 */
#pragma once
// The backend seam: every Windows-access operation that page loads, changes, undo and the jobs
// call, one virtual per bridge. The Windows build forwards each to the library; the native tests
// script a fake. The backend holds no state of its own that a job could see change.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core_model/admin_command.h"
#include "core_model/atomic_file.h"
#include "core_model/settings_catalog.h"
#include "core_model/streamline_tweaks.h"
#include "win_api/result.h"
#include "zel_app/clock.h"
#include "zel_app/page_snapshot.h"
#include "zel_app/win_records.h"

namespace zel_app {

using win_api::Result;
using win_api::Status;

// A dialog's answer: the chosen path, or none when the user cancelled.
using DialogAnswer = win_api::DialogResult;

// Any concrete backend must override every pure virtual before it can be created; one that skips
// even a single reader or writer stays abstract and will not compile where it is instantiated.
class Backend {
public:
    // Virtual so that a concrete backend destroyed through a `Backend` pointer runs its own
    // destructor.
    virtual ~Backend() = default;

    // ---- Readers behind `load_section` --------------------------------------------------------
    virtual Result<win_api::SystemInfo> bridge_read_system_info() = 0;
    // Each reader returns `Result`, so a failed read carries its error back to the caller instead
    // of leaving an empty list that looks like "nothing found".
    virtual Result<std::vector<win_api::DriveInfo>> bridge_list_drives() = 0;
    virtual Result<std::vector<win_api::MonitorInfo>> bridge_list_monitors() = 0;
    virtual Result<std::vector<win_api::GpuPreferenceEntry>> bridge_read_gpu_preferences() = 0;
    virtual Result<std::vector<win_api::AudioEndpoint>> bridge_list_audio_endpoints() = 0;
    virtual Result<std::vector<win_api::AudioSession>> bridge_list_audio_sessions() = 0;
    virtual Result<std::vector<win_api::InstalledApp>> bridge_list_installed_apps() = 0;
    virtual Result<std::vector<win_api::StartupEntry>> bridge_list_startup_entries() = 0;
    virtual Result<win_api::PowerStatus> bridge_read_power_status() = 0;
    // Whether Windows allows hibernation (IsPwrHibernateAllowed); fills in an unknown status.
    virtual bool hibernate_allowed() = 0;
    virtual Result<std::vector<win_api::PowerPlan>> bridge_list_power_plans() = 0;
    virtual Result<std::vector<win_api::ServiceInfo>> bridge_list_services() = 0;
    virtual Result<win_api::AccessibilitySettings> bridge_read_accessibility() = 0;
    virtual Result<std::vector<win_api::PrivacyPermission>> bridge_read_privacy_permissions() = 0;
    virtual Result<win_api::StreamlineInspection> bridge_inspect_streamline() = 0;
    // Answers a plain bool with no error path, so a failed check cannot be told apart from a
    // missing state.
    virtual bool launcher_restore_state_present() = 0;
    virtual Result<win_api::PersonalizationSettings> bridge_read_personalization() = 0;
    virtual Result<win_api::TimeLanguageSettings> bridge_read_time_language() = 0;
    virtual Result<std::vector<win_api::UpdateHistoryEntry>> bridge_read_update_history() = 0;
    virtual Result<std::vector<win_api::WifiNetwork>> bridge_list_wifi_networks() = 0;
    virtual Result<std::vector<win_api::NetworkAdapter>> bridge_list_network_adapters() = 0;
    virtual Result<std::vector<win_api::VpnConnection>> bridge_list_vpn_connections() = 0;
    virtual Result<win_api::ProxySettings> bridge_read_proxy_settings() = 0;
    virtual Result<win_api::BluetoothState> bridge_read_bluetooth() = 0;
    virtual Result<std::vector<win_api::DeviceEntry>> bridge_list_devices() = 0;
    virtual Result<win_api::InputSettings> read_input_settings() = 0;
    virtual Result<std::vector<win_api::PrinterInfo>> bridge_list_printers() = 0;
    virtual Result<std::vector<win_api::ControllerReading>> bridge_list_game_controllers() = 0;
    virtual Result<std::vector<win_api::FirewallProfileState>> bridge_read_firewall_profiles() = 0;
    virtual Result<std::vector<win_api::FirewallRule>> bridge_list_firewall_rules() = 0;
    virtual Result<std::vector<win_api::ScheduledTask>> bridge_list_scheduled_tasks() = 0;
    virtual Result<win_api::DiagnosticsReport> bridge_collect_diagnostics() = 0;
    virtual Result<std::vector<win_api::FontEntry>> bridge_list_fonts() = 0;
    // One descriptor (or none) per font, from the toolkit's font database; cannot fail.
    virtual std::vector<std::optional<FontDescriptor>> load_font_families(const std::vector<win_api::FontEntry>& fonts) = 0;
    virtual Result<win_api::StorageSummary> bridge_read_storage_summary() = 0;
    virtual Result<std::vector<win_api::EnvVar>> read_user_env_vars() = 0;
    virtual Result<std::vector<win_api::EnvVar>> read_system_env_vars() = 0;
    virtual Result<std::vector<win_api::CredentialEntry>> bridge_list_credentials() = 0;
    virtual Result<win_api::GamingSettings> read_gaming_settings() = 0;
    virtual Result<win_api::NotificationSettings> bridge_read_notification_settings() = 0;
    virtual Result<win_api::MultitaskingSettings> bridge_read_multitasking_settings() = 0;
    virtual Result<win_api::DeveloperSettings> bridge_list_optional_features() = 0;
    virtual Result<win_api::ProcessInventory> bridge_snapshot_processes() = 0;
    // The settings catalogue followed by an entry per further consent-store capability.
    virtual std::vector<core_model::SettingEntry> privacy_search_entries() = 0;

    // ---- Writers behind `apply_action` and `undo_change` ---------------------------------------
    virtual Result<std::string> bridge_set_display_mode(std::string_view device_name, const win_api::DisplayMode& mode) = 0;
    // Rotation is given in degrees as a plain number; this member itself does not limit the value.
    virtual Result<std::string> bridge_set_display_orientation(std::string_view device_name, std::uint32_t degrees) = 0;
    virtual Result<std::string> bridge_set_display_topology(win_api::DisplayTopology topology) = 0;
    virtual Status bridge_set_primary_display(std::string_view device_name) = 0;
    // The adapter LUID comes split into halves with the Windows LUID layout, an unsigned low part
    // and a signed high part; scale is addressed by the source id, while HDR below is addressed by
    // the target id.
    virtual Status bridge_set_display_scale(std::uint32_t adapter_luid_low, std::int32_t adapter_luid_high,
                                            std::uint32_t source_id, std::uint32_t percent) = 0;
    virtual Status bridge_set_ddc_brightness(std::string_view device_name, std::uint32_t percent) = 0;
    // Takes the same split LUID as the scale writer but a target id, so a caller must keep the two
    // ids apart for the same monitor.
    virtual Status bridge_set_hdr_enabled(std::uint32_t adapter_luid_low, std::int32_t adapter_luid_high,
                                          std::uint32_t target_id, bool enabled) = 0;
    // Takes the same byte as `BackendRequest::SetGpuPreference::preference`, so its values mean
    // the same here.
    virtual Status bridge_set_gpu_preference(std::string_view executable_path, std::uint8_t preference) = 0;
    virtual Status bridge_set_user_env_var(std::string_view name, const std::optional<std::string>& value) = 0;
    virtual Status bridge_connect_wifi(std::string_view interface_guid, std::string_view ssid) = 0;
    virtual Status bridge_disconnect_wifi(std::string_view interface_guid) = 0;
    virtual Status bridge_forget_wifi_network(std::string_view interface_guid, std::string_view profile_name) = 0;
    virtual Status bridge_open_item_location(std::string_view path) = 0;
    // Session and endpoint forms take different kinds of id; `BackendRequest::SetVolume` and
    // `SetMute` carry one target id plus a `session` flag that tells which kind it is.
    virtual Status bridge_set_session_volume(std::string_view session_id, std::uint32_t percent) = 0;
    virtual Status bridge_set_endpoint_volume(std::string_view endpoint_id, std::uint32_t percent) = 0;
    virtual Status bridge_set_session_mute(std::string_view session_id, bool muted) = 0;
    virtual Status bridge_set_endpoint_mute(std::string_view endpoint_id, bool muted) = 0;
    virtual Status bridge_set_default_endpoint(std::string_view endpoint_id) = 0;
    virtual Status bridge_set_default_communications_endpoint(std::string_view endpoint_id) = 0;
    virtual Status bridge_set_endpoint_visibility(std::string_view endpoint_id, bool enabled) = 0;
    virtual Status set_storage_sense(bool enabled) = 0;
    virtual Status bridge_delete_credential(std::string_view target) = 0;
    virtual Status bridge_set_bluetooth_radio(bool on) = 0;
    // The 48-bit Bluetooth address arrives widened to 64 bits.
    virtual Status bridge_remove_bluetooth_device(std::uint64_t address) = 0;
    virtual Status bridge_rumble_controller(std::uint32_t slot) = 0;
    // There is no per-flag form: every write passes all three gaming values at once.
    virtual Status bridge_write_gaming_settings(bool game_mode, bool game_bar, bool game_capture) = 0;
    // Like the gaming writer, the three global notification flags are always written together.
    virtual Status bridge_write_global_notifications(bool notifications, bool lock_screen, bool notification_center) = 0;
    virtual Status bridge_set_app_notifications(std::string_view app_key, bool enabled) = 0;
    virtual Status bridge_write_multitasking_settings(const win_api::MultitaskingSettings& settings) = 0;
    virtual Status bridge_clear_clipboard() = 0;
    virtual Status bridge_write_accessibility(const win_api::AccessibilitySettings& settings) = 0;
    virtual Status bridge_write_typing_options(bool autocorrect, bool spell_checking) = 0;
    virtual Status bridge_write_proxy_settings(const win_api::ProxySettings& settings) = 0;
    virtual Status bridge_set_default_printer(std::string_view printer_name) = 0;
    virtual Status bridge_write_personalization(const win_api::PersonalizationOption& option) = 0;
    virtual Status bridge_write_input_settings(const win_api::InputSettings& settings) = 0;
    virtual Result<std::string> bridge_clean_user_temp() = 0;
    virtual Result<std::string> bridge_empty_recycle_bin() = 0;
    virtual Result<std::string> bridge_connect_vpn(std::string_view entry_name) = 0;
    virtual Result<std::string> bridge_disconnect_vpn(std::string_view entry_name) = 0;
    // The restore-point flag goes in with the tweak list, so the one call covers both the restore
    // point and the tweaks.
    virtual Result<std::string> bridge_apply_streamline(const std::vector<core_model::StreamlineTweakId>& tweaks,
                                                        bool create_restore_point) = 0;
    virtual Result<std::string> bridge_revert_streamline(const std::vector<core_model::StreamlineTweakId>& tweaks) = 0;
    virtual Result<std::string> bridge_remove_catalog_package(std::string_view package_id) = 0;
    virtual Result<std::string> bridge_export_streamline_undo() = 0;
    // `BackendRequest::OpenSettingsPage` links go through here.
    virtual Status bridge_open_windows_link(std::string_view target) = 0;
    // ShellExecuteW of a web address with the default verb.
    virtual Status open_with_shell(std::string_view target) = 0;
    virtual Result<std::string> bridge_modify_installed_app(const win_api::InstalledApp& app) = 0;
    virtual Result<std::string> bridge_uninstall_app(const win_api::InstalledApp& app) = 0;
    virtual Status bridge_change_startup_entry(std::string_view entry_id, win_api::StartupChange action) = 0;
    virtual Status bridge_remove_startup_entry(std::string_view entry_id) = 0;
    virtual Status bridge_set_active_power_plan(std::string_view guid) = 0;
    virtual Status bridge_set_capability_access(std::string_view capability_key, bool allow) = 0;
    virtual Status bridge_set_wallpaper(const std::optional<std::string>& monitor_id, std::string_view image_path,
                                        win_api::WallpaperFit fit) = 0;
    // The plain form gives no progress; the form below also takes a callback that receives each
    // `AdminEvent` while the command runs.
    virtual Result<core_model::AdminResponse> bridge_run_admin_command(const core_model::AdminCommand& command) = 0;
    // The callback is passed by const reference, so it must stay valid until the call returns;
    // `UpdateInstall::progress` holds the `AdminEvent::Progress` kind of value.
    virtual Result<core_model::AdminResponse> bridge_run_admin_command_with_progress(
        const core_model::AdminCommand& command, const std::function<void(core_model::AdminEvent)>& progress) = 0;

    // ---- Single jobs -------------------------------------------------------------------------
    virtual Status bridge_scan_wifi_networks() = 0;
    // Both this and revert take the snapshot string that `ChangeOutcome::DisplayTrial` carries,
    // the display state from before the change, so the two calls must get the same trial's
    // snapshot.
    virtual Status bridge_keep_display_change(std::string_view snapshot) = 0;
    virtual Status bridge_revert_display_change(std::string_view snapshot) = 0;
    // Gives `DialogAnswer`, with none when the user cancels, so callers must handle "no path"
    // apart from a failure.
    virtual DialogAnswer bridge_pick_image_file() = 0;
    // The two maximums bound the decoded size, which keeps images such as `App::thumbnails` small.
    virtual Result<win_api::DecodedImage> bridge_decode_image_rgba(std::string_view path, std::uint32_t max_width,
                                                                 std::uint32_t max_height) = 0;
    virtual Result<win_api::UpdateSearchResult> bridge_search_windows_updates() = 0;
    virtual DialogAnswer pick_folder() = 0;
    // Answers the chosen save path, or none when the user cancelled the dialog.
    virtual DialogAnswer export_disk_report(const win_api::DiskScanResult& result) = 0;
    virtual Status reveal_in_explorer(std::string_view path) = 0;
    virtual Status copy_text_to_clipboard(std::string_view text) = 0;
    virtual Status open_recycle_bin_folder() = 0;
    // Takes the scan's root together with the files chosen from it, and returns a report rather
    // than a plain status.
    virtual Result<win_api::RecycleReport> recycle_scanned_files(std::string_view root,
                                                                 const std::vector<win_api::ScannedFile>& targets) = 0;
    // Returns the job handle itself rather than a `Result`, so any failure to read the drive has
    // to come through the job.
    virtual win_api::DiskScanJob spawn_disk_scan(std::string_view root) = 0;
    // Runs "zel-launcher.exe --install" or "--uninstall" from the program's folder and waits.
    virtual Status setup_search_launcher(bool enable) = 0;

    // ---- The program's own files and time ------------------------------------------------------
    // Where the undo journal, the deadzone store and the Streamline baseline live.
    virtual std::filesystem::path undo_history_path();
    // A fake backend can override these paths to keep the files it writes out of the user's
    // profile.
    virtual std::filesystem::path controller_deadzones_path();
    virtual std::filesystem::path streamline_baseline_path();
    // Returns a reference that the backend owns, so it stays valid only as long as the backend
    // lives.
    virtual core_model::FileSystem& file_system();
    // `App::clock` forwards here, so the time the App reads, such as the `MonotonicTime`
    // deadlines, comes from the backend and a scripted one can set it.
    virtual const Clock& clock();
    // Names the calling thread for debuggers ("windows-update").
    virtual void name_current_thread(std::string_view name);
};

// Shared by reference count between the GUI thread and every job.
using BackendHandle = std::shared_ptr<Backend>;

}  // namespace zel_app
