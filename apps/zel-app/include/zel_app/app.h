#pragma once
// The whole state of the main window and the update function over it. The toolkit's event loop
// owns the one `App`; only `App::update` changes it, views only read it.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core_model/admin_command.h"
#include "core_model/deadzone_store.h"
#include "core_model/settings_catalog.h"
#include "core_model/settings_search.h"
#include "ui/image.h"
#include "ui/task.h"
#include "ui/text_editor.h"
#include "zel_app/backend.h"
#include "zel_app/backend_request.h"
#include "zel_app/countdown.h"
#include "zel_app/disk_cleanup_state.h"
#include "zel_app/load_key.h"
#include "zel_app/message.h"
#include "zel_app/page_snapshot.h"

namespace zel_app {

enum class ThemeChoice : std::uint8_t { Dark = 0, Light = 1, FollowWindows = 2 };

// The window's one status line.
struct StatusLine {
    std::optional<std::string> text;
    bool error = false;
    bool operator==(const StatusLine&) const = default;
};

// A request waiting for "Confirm" or "Cancel", with the page it was asked from.
struct PendingConfirmation {
    std::string prompt;
    LoadKey key;
    BackendRequest request;
};

// The open Pre-Apply Preview of a Streamline preset.
struct PresetPreview {
    std::uint8_t preset = 0;
    bool show_details = false;
    bool restore_point_first = false;
    bool operator==(const PresetPreview&) const = default;
};

// A drift test of one controller: the end of its measuring window and the peaks seen so far.
struct DriftMeasurement {
    MonotonicTime ends{};
    float peak_left = 0;
    float peak_right = 0;
};

// A Windows Update installation: running (with or without progress yet) or not.
struct UpdateInstall {
    bool running = false;
    std::optional<core_model::AdminEvent::Progress> progress;
};

// The power-plan form.
struct PowerPlanForm {
    std::string new_plan_name;
    std::optional<std::string> new_plan_template;
    std::optional<std::string> edit_plan_guid;
    std::optional<std::string> pending_plan_deletion;
    PowerPlanDraft plan_draft;
    // The plan the draft's values were chosen for: a draft is never saved to another plan.
    std::optional<std::string> plan_draft_guid;
    bool activate_new_plan = false;
};

inline constexpr const char* kListFilterAll = "All";
inline constexpr const char* kDomainContent = "domain-content";
inline constexpr const char* kGlobalSearchInput = "global-search";
// The widget id of a section's sidebar button, which navigation scrolls into the sidebar's view.
std::string sidebar_item_id(Section section);
inline constexpr auto kDisplayTrialLength = std::chrono::seconds(15);
inline constexpr std::chrono::milliseconds kDeadzoneFirstRetryWait{2'000};
inline constexpr std::chrono::milliseconds kDeadzoneLongestRetryWait{60'000};

struct App {
    // ---- Navigation, layout and theme ----
    Section section = Section::Overview;
    OverviewTab overview_tab = OverviewTab::SpecsDrives;
    NetworkTab network_tab = NetworkTab::WiFi;
    DevicesTab devices_tab = DevicesTab::Bluetooth;
    AppsTab apps_tab = AppsTab::InstalledApps;
    FirewallTasksTab firewall_tab = FirewallTasksTab::Firewall;
    BehaviorTab behavior_tab = BehaviorTab::Gaming;
    StreamlineTab streamline_tab = StreamlineTab::TuneUp;
    PersonalizeTab personalize_tab = PersonalizeTab::AppearanceWallpaper;
    float window_width = 1160;
    ThemeChoice theme = ThemeChoice::FollowWindows;
    std::optional<WindowId> pending_close;

    // ---- Page data and loads ----
    BackendHandle backend_handle;
    std::unordered_map<LoadKey, SharedSnapshot, LoadKeyHash> page_data;
    std::unordered_map<LoadKey, std::uint64_t, LoadKeyHash> loads_in_flight;
    std::uint64_t load_generation = 0;
    std::uint64_t sound_meter_generation = 0;
    std::uint64_t controller_poll_generation = 0;
    bool sound_meter_in_flight = false;
    bool controller_poll_in_flight = false;
    std::optional<Result<std::vector<win_api::ControllerReading>>> controller_readings;

    // ---- Changes and messages ----
    bool busy = false;
    std::optional<StatusLine> status;
    std::optional<PendingConfirmation> pending_confirmation;
    std::optional<DisplayTrial> display_trial;
    std::optional<std::string> display_rollback;
    bool wifi_password_reveal_pending = false;
    std::optional<std::pair<std::string, std::string>> revealed_wifi_password;  // SSID, password
    // A close request made while Windows Update installs: shown with the confirmation dialog's
    // "Confirm" (`Message::ConfirmPending`, which closes) and "Cancel" (`Message::CancelPending`).
    std::optional<WindowId> close_confirmation;
    bool close_during_update_confirmed = false;

    // ---- Search and lists ----
    std::string global_search_query;
    // `dynamic_search_entries` for the query, kept current by the update function for the results panel.
    std::vector<core_model::SearchHit> global_search_hits;
    // The entries made from loaded pages, rebuilt only when one of the pages they come from changes.
    struct PageEntriesCache {
        std::vector<SharedSnapshot> sources;
        core_model::SettingsSearchIndex entries;
    };
    mutable PageEntriesCache page_entries_cache;
    core_model::SettingsSearchIndex settings_index;  // its texts folded once, for the search on every keystroke
    std::string list_query;
    std::string list_filter = kListFilterAll;
    std::uint64_t list_page = 0;

    // ---- Overview and Storage Cleanup ----
    DiskCleanupState disk_scan;
    std::optional<std::string> computer_name_draft;
    std::string system_env_name;
    std::string system_env_value;
    std::string user_env_name;
    std::string user_env_value;

    // ---- Display and Sound ----
    std::optional<std::string> selected_monitor_id;
    std::optional<std::string> hovered_monitor;
    std::optional<win_api::DisplayMode> display_mode_choice;
    std::optional<std::uint32_t> display_scale_choice;
    std::optional<std::uint32_t> display_rotation_choice;
    std::optional<std::uint32_t> display_brightness_choice;
    std::string gpu_app_path;
    std::uint8_t gpu_preference_choice = 0;
    std::map<std::pair<std::string, bool>, std::uint32_t> pending_volumes;  // (target id, session)

    // ---- Network ----
    std::map<std::uint32_t, StaticIpv4Draft> static_ipv4_drafts;
    std::map<std::uint32_t, std::string> custom_dns_drafts;
    std::optional<win_api::ProxySettings> proxy_draft;
    bool proxy_draft_dirty = false;

    // ---- Devices ----
    std::optional<win_api::InputSettings> input_draft;
    core_model::DeadzoneMap deadzones;
    bool deadzones_dirty = false;
    // A close found the deadzones unsaved and could not save them; the next close goes ahead.
    bool deadzone_close_failure_shown = false;
    // The deadzone store on disk could not be read: it is left alone and never overwritten.
    std::optional<std::string> deadzone_store_error;
    std::map<std::string, DriftMeasurement> controller_drift;
    // Why the last deadzone save failed (kept until a save succeeds), for the Game Controllers tab.
    std::optional<std::string> deadzone_save_error;
    // After a failed save the tick waits until then before writing again; each failure doubles the
    // wait, an edit retries at the next tick.
    std::optional<MonotonicTime> deadzone_retry_at;
    std::chrono::milliseconds deadzone_retry_wait{0};

    // ---- Apps & Startup, Power, Services ----
    std::optional<std::string> expanded_app;
    std::optional<std::string> expanded_startup_entry;
    std::optional<win_api::InstalledApp> pending_uninstall;
    std::optional<win_api::StartupEntry> pending_startup_removal;
    PowerPlanForm power_form;
    std::map<std::string, std::string> pending_start_types;

    // ---- Firewall & Admin, Accessibility, Time & Updates ----
    FirewallRuleDraft new_rule_draft;
    bool new_rule_form_open = false;
    std::optional<core_model::FirewallRuleSelector> pending_rule_deletion;
    ui::EditorContent hosts_editor;
    bool hosts_dirty = false;
    std::optional<win_api::AccessibilitySettings> accessibility_draft;
    std::optional<std::string> region_format_choice;
    std::optional<UpdatePolicyDraft> update_policy_draft;
    std::optional<Result<win_api::UpdateSearchResult>> update_scan;
    bool update_scan_running = false;
    UpdateInstall update_install;
    bool reboot_required = false;
    bool restart_confirmation_open = false;
    std::optional<std::string> timezone_choice;  // the time zone picked on the page, until it is applied

    // ---- Streamline and Personalize ----
    std::optional<PresetPreview> preset_preview;
    std::set<std::uint8_t> expanded_tweaks;
    std::vector<std::uint8_t> collapsed_running_groups{0};
    std::vector<std::uint8_t> expanded_running_groups;
    std::optional<std::string> wallpaper_path;
    std::optional<std::string> wallpaper_monitor;
    std::optional<win_api::WallpaperFit> wallpaper_fit_choice;
    bool wallpaper_dialog_open = false;
    std::optional<std::array<std::uint8_t, 3>> solid_color;
    std::map<std::string, std::optional<ui::ImageHandle>> thumbnails;
    bool thumbnails_in_flight = false;

    // Boot: the state and the batch of the first loads (and the start route, when given).
    static std::pair<App, ui::Task> create(BackendHandle backend, std::optional<std::string> start_route);
    // "{} · Control Panel" with the shown section's display name.
    std::string title() const;
    ui::Task update(const Message& message);

    const Clock& clock() const { return backend_handle->clock(); }
};

// ---- Queries shared by the update function and the views ----
ThemeChoice effective_dark_theme(const App& app);  // Dark or Light: the theme in force
bool section_can_act(const App& app, Section section);
LoadKey section_load_key(const App& app, Section section);
const PageSnapshot* section_page_data(const App& app, Section section);
const PageSnapshot* page_data_for(const App& app, LoadKey key);
bool section_load_in_flight(const App& app);
std::optional<win_api::MonitorInfo> selected_monitor(const App& app);
std::optional<win_api::PowerPlan> edited_power_plan(const App& app, const PageSnapshot* power_data);
const win_api::StreamlineInspection* streamline_page_data(const App& app);
bool running_refresh_due(const App& app);
core_model::ControllerDeadzoneConfig& default_deadzones(core_model::DeadzoneMap& deadzones, const std::string& key);
bool power_plan_exists(std::string_view guid, const std::vector<win_api::PowerPlan>& plans);
bool firewall_rule_exists(const core_model::FirewallRuleSelector& selector, const std::vector<win_api::FirewallRule>& rules);
core_model::FirewallRuleSelector firewall_rule_selector(const win_api::FirewallRule& rule);
bool firewall_rule_name_taken(const std::vector<win_api::FirewallRule>& rules, std::string_view name);
// Stores the app for the uninstall confirmation when it can be uninstalled; false leaves the slot.
bool select_uninstall_target(std::optional<win_api::InstalledApp>& slot, const win_api::InstalledApp& app);
// Whether a service's start-type text ("Automatic (Delayed Start)") already is the chosen keyword.
bool start_type_keyword(std::string_view text, std::string_view keyword);
// Why the hosts editor cannot save the loaded file, or none when it can.
std::optional<std::string> hosts_editor_read_only_reason(const App& app);
// At most 8 hits, best first, no id twice: the index plus entries made from loaded page data.
std::vector<core_model::SearchHit> dynamic_search_entries(const App& app);

// ---- Operations of the update function (also used by the views' tests and the program) ----
ui::Task request_section_data(App& app, LoadKind kind, std::uint8_t tab, bool wifi_scan);
ui::Task reload_section(App& app, Section section);
ui::Task reload_overview_summary(App& app);
ui::Task navigate_to_section(App& app, Section target);
ui::Task begin_change(App& app, BackendRequest request);
ui::Task open_catalogue_entry(App& app, core_model::SettingEntry entry);
ui::Task open_setting_by_id(App& app, std::string_view id);
ui::Task load_wallpaper_thumbnails(App& app);
void clear_transient_state(App& app);

// Texts the core shows.
inline constexpr const char* kFinishCurrentChange = "Finish the current change before opening another setting.";
inline constexpr const char* kSettingUnavailable = "This setting is unavailable in this version of Quorvane.";
inline constexpr const char* kFirewallRuleNameTaken = "A firewall rule already uses that name.";
inline constexpr std::string_view kDeadzoneSaveFailed = "Controller deadzones could not be saved · ";
inline constexpr const char* kCloseDuringUpdatePrompt =
    "Windows updates are still being installed. Closing the window does not stop the installation, which goes on "
    "in the background. Close anyway?";

}  // namespace zel_app
