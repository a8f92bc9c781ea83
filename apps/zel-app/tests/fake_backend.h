/*
 * Tests build one FakeBackend, fill its public world fields and its failures map, hand it to the
 * app, and then inspect those fields, the call log and the files in its folder. The backend owns a
 * FakeClock and a TempFolder. clock() returns that clock, and the three store paths all lie inside
 * that folder, so each backend starts with no store files and its folder is deleted along with it.
 * Every call is logged as one string. Tests read the log through calls() and count(), and reset it
 * with clear_calls() just before the step they want to measure.
 */
#pragma once
// A scripted backend for the native tests: a small Windows "world" that the readers report and the
// writers change, failures injected per operation, every call logged, stores in a throw-away
// folder and a clock the test moves by hand.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "core_model/atomic_file.h"
#include "core_model/settings_catalog.h"
#include "ui/channel.h"
#include "zel_app/backend.h"

namespace zel_test {

using namespace zel_app;
using win_api::fail;

// Time stands still until a test calls advance() or the code under test calls sleep_for(), and
// neither of them waits for real. Both clocks are atomics, so a worker thread may read the time
// while the test moves it. Example: two sleep_for(250ms) calls raise slept_ms to 500 and move
// monotonic time on by 500 ms, while wall time stays where set_wall_seconds left it.
class FakeClock final : public Clock {
public:
    MonotonicTime monotonic_now() const override { return monotonic_.load(); }
    std::chrono::system_clock::time_point wall_now() const override { return wall_.load(); }
    // sleep_for is const in the Clock interface it overrides, so the members it changes are
    // mutable. It records how long was asked for and jumps monotonic time forward, so code that
    // waits on the clock returns at once.
    void sleep_for(std::chrono::milliseconds duration) const override {
        slept_ms += duration.count();
        monotonic_ = monotonic_.load() + duration;
    }
    // Moves only monotonic time and leaves slept_ms alone, so a test can tell the time the code
    // slept apart from the time it stepped itself.
    void advance(std::chrono::milliseconds step) { monotonic_ = monotonic_.load() + step; }
    // Takes seconds since the system clock's epoch. Nothing else moves wall time, not even advance
    // or sleep_for.
    void set_wall_seconds(std::int64_t seconds) {
        wall_ = std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
    }
    // The running total of milliseconds asked for through sleep_for. Nothing in the class resets
    // it.
    mutable std::atomic<std::int64_t> slept_ms{0};

private:
    // Starts 1000 hours past the MonotonicTime origin. Only advance and sleep_for move it.
    mutable std::atomic<MonotonicTime> monotonic_{MonotonicTime(std::chrono::hours(1000))};
    // Holds a fixed starting instant until set_wall_seconds replaces it.
    std::atomic<std::chrono::system_clock::time_point> wall_{
        std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000))};
};

// Makes a fresh directory in the system temporary folder when constructed and deletes it, with
// everything in it, when destroyed.
class TempFolder {
public:
    TempFolder() {
        std::random_device random;
        // Two draws from std::random_device form the name, so separate test runs are unlikely to
        // share a folder. The throwing create_directories overload means a failure to create the
        // folder escapes the constructor as an exception.
        path_ = std::filesystem::temp_directory_path() /
                ("qv-app-test-" + std::to_string(random()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // The error_code overload of remove_all keeps the destructor from throwing. If removal
        // fails, the leftovers stay in the temporary folder.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Readers answer from these fields; failures[name] makes the operation of that name fail with the
// text. Writers change the fields the way Windows would.
class FakeBackend : public Backend {
public:
    FakeBackend();

    // ---- the world ----
    win_api::SystemInfo system_info;
    std::vector<win_api::DriveInfo> drives;
    std::vector<win_api::MonitorInfo> monitors;
    std::vector<win_api::GpuPreferenceEntry> gpu_preferences;
    std::vector<win_api::AudioEndpoint> audio_endpoints;
    std::vector<win_api::AudioSession> audio_sessions;
    std::vector<win_api::InstalledApp> installed_apps;
    std::vector<win_api::StartupEntry> startup_entries;
    win_api::PowerStatus power_status;
    // Starts true, so hibernation is reported as allowed unless a test turns it off.
    bool hibernation_allowed = true;
    // Tests flip the active flags here and send Refresh to simulate the active plan changing
    // outside the program.
    std::vector<win_api::PowerPlan> power_plans;
    std::vector<win_api::ServiceInfo> services;
    win_api::AccessibilitySettings accessibility;
    std::vector<win_api::PrivacyPermission> privacy_permissions;
    win_api::StreamlineInspection inspection;
    // Starts false, so no launcher restore state is reported unless a test sets it.
    bool launcher_present = false;
    win_api::PersonalizationSettings personalization;
    win_api::TimeLanguageSettings time_language;
    std::vector<win_api::UpdateHistoryEntry> update_history;
    std::vector<win_api::WifiNetwork> wifi_networks;
    std::vector<win_api::NetworkAdapter> adapters;
    std::vector<win_api::VpnConnection> vpn_connections;
    win_api::ProxySettings proxy;
    win_api::BluetoothState bluetooth;
    std::vector<win_api::DeviceEntry> devices;
    win_api::InputSettings input_settings;
    std::vector<win_api::PrinterInfo> printers;
    std::vector<win_api::ControllerReading> controllers;
    std::vector<win_api::FirewallProfileState> firewall_profiles;
    std::vector<win_api::FirewallRule> firewall_rules;
    std::vector<win_api::ScheduledTask> scheduled_tasks;
    // Tests set hosts_decoded_losslessly and hosts_over_write_limit here to decide whether the
    // hosts editor opens read-only.
    win_api::DiagnosticsReport diagnostics;
    std::vector<win_api::FontEntry> fonts;
    win_api::StorageSummary storage_summary;
    std::vector<win_api::EnvVar> user_env_vars;
    std::vector<win_api::EnvVar> system_env_vars;
    std::vector<win_api::CredentialEntry> credentials;
    win_api::GamingSettings gaming;
    win_api::NotificationSettings notifications;
    win_api::MultitaskingSettings multitasking;
    win_api::DeveloperSettings developer;
    win_api::ProcessInventory processes;
    win_api::UpdateSearchResult update_search;
    std::vector<core_model::SettingEntry> extra_privacy_entries;
    // Pictures by path for the thumbnail decoder; other paths decode to a 2 x 2 white square.
    std::map<std::string, win_api::DecodedImage> decoded_images;

    // Answers of the elevation helper, by command name ("FlushDnsCache"); ok with "Done" otherwise.
    std::map<std::string, Result<core_model::AdminResponse>> admin_answers;
    // insert_or_assign replaces any earlier answer for the same command. A test can therefore
    // script one outcome, such as a time-out, and later swap it for another.
    void answer_admin(const std::string& command, Result<core_model::AdminResponse> answer) {
        admin_answers.insert_or_assign(command, std::move(answer));
    }
    // Progress events the Windows Update installation reports before its answer.
    std::vector<core_model::AdminEvent> update_progress;
    // Dialog answers: a path, or none for a cancelled dialog.
    win_api::DialogResult picked_image = std::optional<std::string>();
    // All three dialog answers start out as an empty optional, which means a cancelled dialog.
    // Code that opens a dialog therefore sees a cancel unless the test stores a path first.
    win_api::DialogResult picked_folder = std::optional<std::string>();
    win_api::DialogResult exported_report = std::optional<std::string>();
    // The channel ends a test holds to play a scan's worker.
    std::vector<ui::Sender<win_api::DiskScanEvent>> scan_senders;
    std::vector<std::shared_ptr<std::atomic<bool>>> scan_cancels;
    std::vector<std::string> scanned_roots;
    std::string clipboard;

    // A key is the operation name as it appears in the log. Tests add entries before the call they
    // want to fail.
    std::map<std::string, std::string> failures;
    // Calls in order, as "name" or "name arg...".
    std::vector<std::string> calls() const;
    // Tests pass either a bare name, such as "bridge_list_network_adapters", or a name followed by
    // its arguments, such as "setup_search_launcher true" or "bridge_run_admin_command
    // WriteHostsFile", written the way the log records them.
    std::size_t count(std::string_view name) const;
    // Empties the log so that later counts cover only what follows. A test typically clears it
    // after the navigation in its set-up and before the request it measures.
    void clear_calls();

    // Public, so tests can call advance and set_wall_seconds directly. clock() hands this same
    // object to the code under test.
    FakeClock fake_clock;
    // Declared after fake_clock, so it is destroyed first. Every store path below lies inside it.
    TempFolder folder;

    // ---- Backend ----
    Result<win_api::SystemInfo> bridge_read_system_info() override;
    // Readers that return Result can carry a scripted failure. hibernate_allowed,
    // launcher_restore_state_present, load_font_families and privacy_search_entries return plain
    // values, so they have no error to report.
    Result<std::vector<win_api::DriveInfo>> bridge_list_drives() override;
    Result<std::vector<win_api::MonitorInfo>> bridge_list_monitors() override;
    Result<std::vector<win_api::GpuPreferenceEntry>> bridge_read_gpu_preferences() override;
    Result<std::vector<win_api::AudioEndpoint>> bridge_list_audio_endpoints() override;
    Result<std::vector<win_api::AudioSession>> bridge_list_audio_sessions() override;
    Result<std::vector<win_api::InstalledApp>> bridge_list_installed_apps() override;
    Result<std::vector<win_api::StartupEntry>> bridge_list_startup_entries() override;
    Result<win_api::PowerStatus> bridge_read_power_status() override;
    bool hibernate_allowed() override;
    Result<std::vector<win_api::PowerPlan>> bridge_list_power_plans() override;
    Result<std::vector<win_api::ServiceInfo>> bridge_list_services() override;
    Result<win_api::AccessibilitySettings> bridge_read_accessibility() override;
    Result<std::vector<win_api::PrivacyPermission>> bridge_read_privacy_permissions() override;
    Result<win_api::StreamlineInspection> bridge_inspect_streamline() override;
    bool launcher_restore_state_present() override;
    Result<win_api::PersonalizationSettings> bridge_read_personalization() override;
    Result<win_api::TimeLanguageSettings> bridge_read_time_language() override;
    Result<std::vector<win_api::UpdateHistoryEntry>> bridge_read_update_history() override;
    Result<std::vector<win_api::WifiNetwork>> bridge_list_wifi_networks() override;
    Result<std::vector<win_api::NetworkAdapter>> bridge_list_network_adapters() override;
    Result<std::vector<win_api::VpnConnection>> bridge_list_vpn_connections() override;
    Result<win_api::ProxySettings> bridge_read_proxy_settings() override;
    Result<win_api::BluetoothState> bridge_read_bluetooth() override;
    Result<std::vector<win_api::DeviceEntry>> bridge_list_devices() override;
    Result<win_api::InputSettings> read_input_settings() override;
    Result<std::vector<win_api::PrinterInfo>> bridge_list_printers() override;
    Result<std::vector<win_api::ControllerReading>> bridge_list_game_controllers() override;
    Result<std::vector<win_api::FirewallProfileState>> bridge_read_firewall_profiles() override;
    Result<std::vector<win_api::FirewallRule>> bridge_list_firewall_rules() override;
    Result<std::vector<win_api::ScheduledTask>> bridge_list_scheduled_tasks() override;
    Result<win_api::DiagnosticsReport> bridge_collect_diagnostics() override;
    Result<std::vector<win_api::FontEntry>> bridge_list_fonts() override;
    std::vector<std::optional<FontDescriptor>> load_font_families(const std::vector<win_api::FontEntry>& fonts) override;
    Result<win_api::StorageSummary> bridge_read_storage_summary() override;
    Result<std::vector<win_api::EnvVar>> read_user_env_vars() override;
    Result<std::vector<win_api::EnvVar>> read_system_env_vars() override;
    Result<std::vector<win_api::CredentialEntry>> bridge_list_credentials() override;
    Result<win_api::GamingSettings> read_gaming_settings() override;
    Result<win_api::NotificationSettings> bridge_read_notification_settings() override;
    Result<win_api::MultitaskingSettings> bridge_read_multitasking_settings() override;
    Result<win_api::DeveloperSettings> bridge_list_optional_features() override;
    Result<win_api::ProcessInventory> bridge_snapshot_processes() override;
    std::vector<core_model::SettingEntry> privacy_search_entries() override;

    // Writers return either Status or Result<std::string>; the string form carries a message back.
    // The display writers return a string, and bridge_keep_display_change and
    // bridge_revert_display_change each take a snapshot string.
    Result<std::string> bridge_set_display_mode(std::string_view device_name, const win_api::DisplayMode& mode) override;
    Result<std::string> bridge_set_display_orientation(std::string_view device_name, std::uint32_t degrees) override;
    Result<std::string> bridge_set_display_topology(win_api::DisplayTopology topology) override;
    Status bridge_set_primary_display(std::string_view device_name) override;
    Status bridge_set_display_scale(std::uint32_t low, std::int32_t high, std::uint32_t source, std::uint32_t percent) override;
    Status bridge_set_ddc_brightness(std::string_view device_name, std::uint32_t percent) override;
    Status bridge_set_hdr_enabled(std::uint32_t low, std::int32_t high, std::uint32_t target, bool enabled) override;
    Status bridge_set_gpu_preference(std::string_view executable_path, std::uint8_t preference) override;
    Status bridge_set_user_env_var(std::string_view name, const std::optional<std::string>& value) override;
    Status bridge_connect_wifi(std::string_view interface_guid, std::string_view ssid) override;
    Status bridge_disconnect_wifi(std::string_view interface_guid) override;
    Status bridge_forget_wifi_network(std::string_view interface_guid, std::string_view profile_name) override;
    Status bridge_open_item_location(std::string_view path) override;
    Status bridge_set_session_volume(std::string_view session_id, std::uint32_t percent) override;
    Status bridge_set_endpoint_volume(std::string_view endpoint_id, std::uint32_t percent) override;
    Status bridge_set_session_mute(std::string_view session_id, bool muted) override;
    Status bridge_set_endpoint_mute(std::string_view endpoint_id, bool muted) override;
    Status bridge_set_default_endpoint(std::string_view endpoint_id) override;
    Status bridge_set_default_communications_endpoint(std::string_view endpoint_id) override;
    Status bridge_set_endpoint_visibility(std::string_view endpoint_id, bool enabled) override;
    Status set_storage_sense(bool enabled) override;
    Status bridge_delete_credential(std::string_view target) override;
    Status bridge_set_bluetooth_radio(bool on) override;
    Status bridge_remove_bluetooth_device(std::uint64_t address) override;
    Status bridge_rumble_controller(std::uint32_t slot) override;
    Status bridge_write_gaming_settings(bool game_mode, bool game_bar, bool game_capture) override;
    Status bridge_write_global_notifications(bool notifications, bool lock_screen, bool center) override;
    Status bridge_set_app_notifications(std::string_view app_key, bool enabled) override;
    Status bridge_write_multitasking_settings(const win_api::MultitaskingSettings& settings) override;
    Status bridge_clear_clipboard() override;
    Status bridge_write_accessibility(const win_api::AccessibilitySettings& settings) override;
    Status bridge_write_typing_options(bool autocorrect, bool spell_checking) override;
    Status bridge_write_proxy_settings(const win_api::ProxySettings& settings) override;
    Status bridge_set_default_printer(std::string_view printer_name) override;
    Status bridge_write_personalization(const win_api::PersonalizationOption& option) override;
    Status bridge_write_input_settings(const win_api::InputSettings& settings) override;
    Result<std::string> bridge_clean_user_temp() override;
    Result<std::string> bridge_empty_recycle_bin() override;
    Result<std::string> bridge_connect_vpn(std::string_view entry_name) override;
    Result<std::string> bridge_disconnect_vpn(std::string_view entry_name) override;
    Result<std::string> bridge_apply_streamline(const std::vector<core_model::StreamlineTweakId>& tweaks,
                                                bool create_restore_point) override;
    Result<std::string> bridge_revert_streamline(const std::vector<core_model::StreamlineTweakId>& tweaks) override;
    Result<std::string> bridge_remove_catalog_package(std::string_view package_id) override;
    Result<std::string> bridge_export_streamline_undo() override;
    Status bridge_open_windows_link(std::string_view target) override;
    Status open_with_shell(std::string_view target) override;
    Result<std::string> bridge_modify_installed_app(const win_api::InstalledApp& app) override;
    Result<std::string> bridge_uninstall_app(const win_api::InstalledApp& app) override;
    Status bridge_change_startup_entry(std::string_view entry_id, win_api::StartupChange action) override;
    Status bridge_remove_startup_entry(std::string_view entry_id) override;
    Status bridge_set_active_power_plan(std::string_view guid) override;
    Status bridge_set_capability_access(std::string_view capability_key, bool allow) override;
    Status bridge_set_wallpaper(const std::optional<std::string>& monitor_id, std::string_view image_path,
                                win_api::WallpaperFit fit) override;
    // An elevated command gets the answer stored under its name in admin_answers, or ok with
    // "Done" when there is none. Tests count these calls under the logged form
    // "bridge_run_admin_command <name>".
    Result<core_model::AdminResponse> bridge_run_admin_command(const core_model::AdminCommand& command) override;
    Result<core_model::AdminResponse> bridge_run_admin_command_with_progress(
        const core_model::AdminCommand& command, const std::function<void(core_model::AdminEvent)>& progress) override;

    Status bridge_scan_wifi_networks() override;
    Status bridge_keep_display_change(std::string_view snapshot) override;
    Status bridge_revert_display_change(std::string_view snapshot) override;
    win_api::DialogResult bridge_pick_image_file() override;
    Result<win_api::DecodedImage> bridge_decode_image_rgba(std::string_view path, std::uint32_t max_width,
                                                            std::uint32_t max_height) override;
    Result<win_api::UpdateSearchResult> bridge_search_windows_updates() override;
    win_api::DialogResult pick_folder() override;
    win_api::DialogResult export_disk_report(const win_api::DiskScanResult& result) override;
    Status reveal_in_explorer(std::string_view path) override;
    Status copy_text_to_clipboard(std::string_view text) override;
    Status open_recycle_bin_folder() override;
    Result<win_api::RecycleReport> recycle_scanned_files(std::string_view root,
                                                         const std::vector<win_api::ScannedFile>& targets) override;
    win_api::DiskScanJob spawn_disk_scan(std::string_view root) override;
    Status setup_search_launcher(bool enable) override;

    // All three stores sit in a "Quorvane" subfolder of the temporary folder. Tests write, read or
    // block these paths directly, for example by creating a directory where the deadzone file
    // should go so that every save fails.
    std::filesystem::path undo_history_path() override { return folder.path() / "Quorvane" / "undo_history.json"; }
    std::filesystem::path controller_deadzones_path() override {
        return folder.path() / "Quorvane" / "controller_deadzones.json";
    }
    std::filesystem::path streamline_baseline_path() override {
        return folder.path() / "Quorvane" / "streamline_baseline.json";
    }
    // Returning the fake clock makes every sleep in the code under test return at once, moving
    // only the fake monotonic time.
    const Clock& clock() override { return fake_clock; }

private:
    // Adds one entry in the "name arg..." form that calls() and count() read back.
    void log(std::string call);
    // The scripted failure of `name`, when there is one.
    std::optional<std::string> failure(std::string_view name);
    Status status(std::string_view name);

    // Mutable so that the const readers of the log, calls() and count(), can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

}  // namespace zel_test
