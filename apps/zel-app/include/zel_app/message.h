/*
 * Declares every message's payload struct and the `Message` wrapper around one `std::variant` of
 * 138 alternatives. A view builds an alternative, often through the constructors in
 * `kit/constructors.h`. The implicit template constructor moves it into a newly allocated variant,
 * and every copy of that `Message` then shares this one immutable payload. Drafts travel whole
 * inside their *Changed messages: each edit carries the full form with one field replaced, not a
 * delta. Answers from background work carry a `Result` or `Status`, and the page load, sound
 * levels and controller polls also carry a generation number.
 */
#pragma once
// The one message type of the main window: every control, timer, shortcut, window event, route
// from another process and job answer reaches `App::update` as one of these. Copyable: a control
// keeps the message it was built with and hands out a copy each time it fires.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "core_model/admin_command.h"
#include "core_model/settings_catalog.h"
#include "core_model/streamline_tweaks.h"
#include "ui/image.h"
#include "ui/text_editor.h"
#include "win_api/result.h"
#include "zel_app/backend.h"
#include "zel_app/backend_request.h"
#include "zel_app/load_key.h"
#include "zel_app/page_snapshot.h"

namespace zel_app {

// The toolkit's identifier of the window a close request came from.
using WindowId = std::uint64_t;

// Edited per interface: `StaticIpv4DraftChanged` pairs it with an interface index.
// `static_ipv4_draft_changed` reaches fields through a `std::string StaticIpv4Draft::*`, so it can
// set `address` and `gateway` but never `prefix_length`.
struct StaticIpv4Draft {
    std::string address;
    std::string gateway;  // may be empty
    std::uint8_t prefix_length = 24;
    bool operator==(const StaticIpv4Draft&) const = default;
};

// Each field is optional, so the draft can hold "no value" distinctly from any number. The
// defaulted equality compares that unset state as well, and `update_policy_p2p_toggled` takes the
// whole draft and replaces only the last flag.
struct UpdatePolicyDraft {
    std::optional<std::uint32_t> active_hours_start;
    std::optional<std::uint32_t> active_hours_end;
    std::optional<std::uint32_t> pause_days;
    std::optional<bool> delivery_opt_p2p;
    bool operator==(const UpdatePolicyDraft&) const = default;
};

// The ten settings of a plan, in the order of `AdminCommand::UpdatePowerPlanSettings`.
struct PowerPlanDraft {
    // The fields come in AC / DC pairs. Every one must stay `std::optional<std::uint32_t>`,
    // because `plan_draft_changed` takes a pointer to a member of exactly that type.
    std::optional<std::uint32_t> ac_display_timeout_sec;
    std::optional<std::uint32_t> dc_display_timeout_sec;
    std::optional<std::uint32_t> ac_sleep_timeout_sec;
    std::optional<std::uint32_t> dc_sleep_timeout_sec;
    std::optional<std::uint32_t> ac_max_cpu_percent;
    std::optional<std::uint32_t> dc_max_cpu_percent;
    std::optional<std::uint32_t> ac_lid_action;
    std::optional<std::uint32_t> dc_lid_action;
    std::optional<std::uint32_t> ac_power_button_action;
    std::optional<std::uint32_t> dc_power_button_action;
    bool operator==(const PowerPlanDraft&) const = default;
};

// Every field is a `std::string`, including direction, action and protocol, because
// `firewall_rule_draft_changed` selects the edited field through a `std::string
// FirewallRuleDraft::*`. A new non-text field would need its own constructor.
struct FirewallRuleDraft {
    std::string name;
    std::string local_ports;
    std::string application;
    std::string description;
    // A new draft starts as an inbound TCP allow rule with empty name, ports, application and
    // description.
    std::string direction = "Inbound";
    std::string action = "Allow";
    std::string protocol = "TCP";
    bool operator==(const FirewallRuleDraft&) const = default;
};

// One event of a running Windows Update installation.
struct WindowsUpdateJobEvent {
    using Progress = core_model::AdminEvent::Progress;
    // Each of the three nested structs defines `operator==`. The defaulted comparison of
    // `WindowsUpdateJobEvent`, and through it that of `Message::WindowsUpdateEvent`, needs every
    // variant alternative to be comparable.
    struct Done {
        core_model::AdminResponse response;
        bool operator==(const Done&) const = default;
    };
    struct Failed {
        std::string text;
        bool operator==(const Failed&) const = default;
    };
    // Carries nothing, so any two heartbeats compare equal.
    struct Heartbeat {
        bool operator==(const Heartbeat&) const = default;
    };
    // Exactly one of progress, the final response, a failure text or a heartbeat.
    std::variant<Progress, Done, Failed, Heartbeat> value;
    bool operator==(const WindowsUpdateJobEvent&) const = default;
};

// The answer of a page load: the snapshot or the worker's failure text, and what it was started for.
struct PageLoad {
    // `Result` holds either the shared snapshot or the worker's failure text. No `operator==` is
    // declared, matching the rule that messages carrying job results never compare equal.
    Result<SharedSnapshot> result;
    // Copied back unchanged, so the receiver can compare it with the generation current when the
    // answer arrives.
    std::uint64_t generation = 0;
    // Compared with `LoadKey::operator==`, which for `PersonalizeFonts` ignores `tab`. Any two
    // fonts keys therefore match each other, whatever byte they hold.
    LoadKey key;
};

// Each alternative is a small struct named after its event, with its payload as plain fields. A
// struct is wrapped implicitly, so a handler can return `Message::Refresh{}` where a `Message` is
// expected.
struct Message {
    struct NavigateTo { Section section{}; bool operator==(const NavigateTo&) const = default; };
    struct OpenServicesFiltered { std::string name; bool operator==(const OpenServicesFiltered&) const = default; };
    // The tab enums come from `load_key.h`, so a tab selection and the `LoadKey` of that tab's
    // data share the same byte value.
    struct StreamlineTabSelected { StreamlineTab tab{}; bool operator==(const StreamlineTabSelected&) const = default; };
    struct StreamlineRunningTick { bool operator==(const StreamlineRunningTick&) const = default; };
    struct StreamlineRunningRefresh { bool operator==(const StreamlineRunningRefresh&) const = default; };
    struct PreviewPreset { std::uint8_t preset = 0; bool operator==(const PreviewPreset&) const = default; };
    struct ClosePreview { bool operator==(const ClosePreview&) const = default; };
    struct TogglePreviewDetails { bool operator==(const TogglePreviewDetails&) const = default; };
    struct PreviewRestorePointToggled { bool value = false; bool operator==(const PreviewRestorePointToggled&) const = default; };
    struct ApplyPreview { bool operator==(const ApplyPreview&) const = default; };
    struct ToggleTweakDetails { core_model::StreamlineTweakId tweak{}; bool operator==(const ToggleTweakDetails&) const = default; };
    struct ToggleRunningGroup { std::uint8_t group = 0; bool operator==(const ToggleRunningGroup&) const = default; };
    struct ToggleRunningGroupAll { std::uint8_t group = 0; bool operator==(const ToggleRunningGroupAll&) const = default; };
    struct GlobalSearchChanged { std::string text; bool operator==(const GlobalSearchChanged&) const = default; };
    struct GlobalSearchSubmitted { bool operator==(const GlobalSearchSubmitted&) const = default; };
    struct ClearGlobalSearch { bool operator==(const ClearGlobalSearch&) const = default; };
    // Carries the whole catalog entry rather than an id, so opening a result needs no second
    // lookup.
    struct OpenSearchResult { core_model::SettingEntry entry; bool operator==(const OpenSearchResult&) const = default; };
    struct OpenSettingRoute { std::string id; bool operator==(const OpenSettingRoute&) const = default; };
    struct SetSearchLauncherEnabled { bool enable = false; bool operator==(const SetSearchLauncherEnabled&) const = default; };
    // This alternative and `ScanFolderChosen` declare no `operator==`; a launcher run's `Status`
    // defaults to `Ok{}`.
    struct SearchLauncherFinished { Status result = win_api::Ok{}; };
    struct NetworkTabSelected { NetworkTab tab{}; bool operator==(const NetworkTabSelected&) const = default; };
    struct OverviewTabSelected { OverviewTab tab{}; bool operator==(const OverviewTabSelected&) const = default; };
    struct ScanPathChanged { std::string text; bool operator==(const ScanPathChanged&) const = default; };
    struct ChooseScanFolder { bool operator==(const ChooseScanFolder&) const = default; };
    // Defaults to an empty optional path.
    struct ScanFolderChosen { DialogAnswer answer = std::optional<std::string>(); };
    // The path is optional, so the scan can be started with or without one.
    struct StartDiskScan { std::optional<std::string> path; bool operator==(const StartDiskScan&) const = default; };
    struct CancelDiskScan { bool operator==(const CancelDiskScan&) const = default; };
    struct DiskScanTick { bool operator==(const DiskScanTick&) const = default; };
    struct ScanViewSelected { std::uint8_t view = 0; bool operator==(const ScanViewSelected&) const = default; };
    struct ScanFilterChanged { std::string text; bool operator==(const ScanFilterChanged&) const = default; };
    struct ShowMoreScanRows { bool operator==(const ShowMoreScanRows&) const = default; };
    struct ToggleScanSelection { std::string path; bool operator==(const ToggleScanSelection&) const = default; };
    struct ClearScanSelection { bool operator==(const ClearScanSelection&) const = default; };
    struct ReviewCleanup { bool operator==(const ReviewCleanup&) const = default; };
    struct CancelCleanup { bool operator==(const CancelCleanup&) const = default; };
    struct ConfirmCleanup { bool operator==(const ConfirmCleanup&) const = default; };
    // No `operator==`, like every alternative that carries a `Result` from background work.
    struct CleanupFinished { Result<win_api::RecycleReport> result; };
    struct ExportScanReport { bool operator==(const ExportScanReport&) const = default; };
    struct ScanExportFinished { DialogAnswer answer = std::optional<std::string>(); };
    struct RevealScanEntry { std::string path; bool operator==(const RevealScanEntry&) const = default; };
    struct CopyScanEntryPath { std::string path; bool operator==(const CopyScanEntryPath&) const = default; };
    struct OpenRecycleBin { bool operator==(const OpenRecycleBin&) const = default; };
    // A fixed text to show, nothing, or an error text.
    struct DiskActionFinished { Result<std::optional<std::string>> result = std::optional<std::string>(); };
    struct SystemTabSelected { BehaviorTab tab{}; bool operator==(const SystemTabSelected&) const = default; };
    struct ComputerNameChanged { std::string text; bool operator==(const ComputerNameChanged&) const = default; };
    struct SystemEnvNameChanged { std::string text; bool operator==(const SystemEnvNameChanged&) const = default; };
    struct SystemEnvValueChanged { std::string text; bool operator==(const SystemEnvValueChanged&) const = default; };
    // The interface index travels beside the draft, so edits to two adapters' forms never mix.
    struct StaticIpv4DraftChanged {
        std::uint32_t interface_index = 0;
        StaticIpv4Draft draft;
        bool operator==(const StaticIpv4DraftChanged&) const = default;
    };
    // No `operator==`: editor actions never compare equal, so each one reaches `update`.
    struct HostsEditorAction { ui::EditorAction action; };
    struct AccessibilityDraftChanged { win_api::AccessibilitySettings settings; bool operator==(const AccessibilityDraftChanged&) const = default; };
    struct UpdatePolicyDraftChanged { UpdatePolicyDraft draft; bool operator==(const UpdatePolicyDraftChanged&) const = default; };
    // Carries the request itself, so confirming acts on exactly the request captured when the
    // control was built. `gating.h` says such a control is enabled while `section_can_act` holds.
    struct RequestConfirmation {
        std::string prompt;
        BackendRequest request;
        bool operator==(const RequestConfirmation&) const = default;
    };
    struct ConfirmPending { bool operator==(const ConfirmPending&) const = default; };
    struct CancelPending { bool operator==(const CancelPending&) const = default; };
    struct HideWifiPassword { bool operator==(const HideWifiPassword&) const = default; };
    struct ScanWifiNetworks { bool operator==(const ScanWifiNetworks&) const = default; };
    struct FocusGlobalSearch { bool operator==(const FocusGlobalSearch&) const = default; };
    struct ToggleTheme { bool operator==(const ToggleTheme&) const = default; };
    struct DismissStatus { bool operator==(const DismissStatus&) const = default; };
    struct Refresh { bool operator==(const Refresh&) const = default; };
    struct PageLoaded { PageLoad load; };
    // `request_flag_toggle` builds this alternative around a `BackendRequest` made from the edited
    // request copy.
    struct Request { BackendRequest request; bool operator==(const Request&) const = default; };
    struct ChangeFinished { ChangeResult result; };
    struct NewPlanNameChanged { std::string text; bool operator==(const NewPlanNameChanged&) const = default; };
    struct NewPlanTemplateChanged { std::string guid; bool operator==(const NewPlanTemplateChanged&) const = default; };
    struct ActivateNewPlanToggled { bool value = false; bool operator==(const ActivateNewPlanToggled&) const = default; };
    // Plans are named by a GUID string, here and in `NewPlanTemplateChanged` and
    // `ReviewPlanDeletion`.
    struct EditPlanSelected { std::string guid; bool operator==(const EditPlanSelected&) const = default; };
    struct PlanDraftChanged { PowerPlanDraft draft; bool operator==(const PlanDraftChanged&) const = default; };
    struct ReviewPlanDeletion { std::string guid; bool operator==(const ReviewPlanDeletion&) const = default; };
    struct CancelPlanDeletion { bool operator==(const CancelPlanDeletion&) const = default; };
    struct ConfirmPlanDeletion { bool operator==(const ConfirmPlanDeletion&) const = default; };
    struct RegionFormatSelected { std::string locale; bool operator==(const RegionFormatSelected&) const = default; };
    struct AskRestart { bool operator==(const AskRestart&) const = default; };
    struct CancelRestart { bool operator==(const CancelRestart&) const = default; };
    struct ConfirmRestart { bool operator==(const ConfirmRestart&) const = default; };
    struct DisplayScaleSelected { std::uint32_t percent = 0; bool operator==(const DisplayScaleSelected&) const = default; };
    struct DisplayRotationSelected { std::uint32_t degrees = 0; bool operator==(const DisplayRotationSelected&) const = default; };
    struct DisplayBrightnessChanged { std::uint32_t percent = 0; bool operator==(const DisplayBrightnessChanged&) const = default; };
    struct GpuAppPathChanged { std::string text; bool operator==(const GpuAppPathChanged&) const = default; };
    struct GpuPreferenceSelected { std::uint8_t preference = 0; bool operator==(const GpuPreferenceSelected&) const = default; };
    struct UserEnvNameChanged { std::string text; bool operator==(const UserEnvNameChanged&) const = default; };
    struct UserEnvValueChanged { std::string text; bool operator==(const UserEnvValueChanged&) const = default; };
    struct CustomDnsChanged {
        std::string text;
        std::uint32_t interface_index = 0;
        bool operator==(const CustomDnsChanged&) const = default;
    };
    struct WallpaperPathChanged { std::string text; bool operator==(const WallpaperPathChanged&) const = default; };
    // Three bytes, each 0 to 255. `solid_color_changed` copies the current colour and replaces
    // channel 0, 1 or 2 with the slider value. For example, dragging channel 1 of {10, 20, 30} to
    // 200 gives {10, 200, 30}.
    struct SolidColorChanged {
        std::uint8_t red = 0, green = 0, blue = 0;
        bool operator==(const SolidColorChanged&) const = default;
    };
    // One image (or none when it could not be decoded) per requested path, or the worker's failure.
    struct ThumbnailsLoaded {
        // The default is an empty image list. Entry i of a successful result belongs to
        // `paths[i]`.
        Result<std::vector<std::optional<ui::ImageHandle>>> result = std::vector<std::optional<ui::ImageHandle>>();
        std::vector<std::string> paths;
    };
    struct PersonalizeTabSelected { PersonalizeTab tab{}; bool operator==(const PersonalizeTabSelected&) const = default; };
    struct ServiceStartTypeChosen {
        std::string service_name;
        std::string keyword;  // "auto", "manual" or "disabled"
        bool operator==(const ServiceStartTypeChosen&) const = default;
    };
    // Built per controller by `deadzone_changed`, which captures the key and the field number and
    // adds the slider value as a byte.
    struct DeadzoneChanged {
        std::string controller_key;
        std::uint8_t field = 0;  // 0 left inner, 1 right inner, 2 outer ceiling, 3 trigger threshold
        std::uint8_t percent = 0;
        bool operator==(const DeadzoneChanged&) const = default;
    };
    // An empty struct, so every `SaveDeadzonesTick` equals every other. This is what lets a timer
    // be identified by its message.
    struct SaveDeadzonesTick { bool operator==(const SaveDeadzonesTick&) const = default; };
    struct ResetControllerDrift { std::string controller_key; bool operator==(const ResetControllerDrift&) const = default; };
    struct WindowsUpdateEvent { WindowsUpdateJobEvent event; bool operator==(const WindowsUpdateEvent&) const = default; };
    struct WallpaperMonitorSelected { std::optional<std::string> monitor; bool operator==(const WallpaperMonitorSelected&) const = default; };
    struct WallpaperFitSelected { std::uint8_t fit = 0; bool operator==(const WallpaperFitSelected&) const = default; };
    struct BrowseWallpaper { bool operator==(const BrowseWallpaper&) const = default; };
    struct WallpaperBrowsed { DialogAnswer answer = std::optional<std::string>(); };
    struct SelectMonitor { std::string id; bool operator==(const SelectMonitor&) const = default; };
    struct MonitorHovered { std::optional<std::string> id; bool operator==(const MonitorHovered&) const = default; };
    struct DisplayModeSelected { win_api::DisplayMode mode; bool operator==(const DisplayModeSelected&) const = default; };
    struct DisplayTrialTick { bool operator==(const DisplayTrialTick&) const = default; };
    struct SoundMeterTick { bool operator==(const SoundMeterTick&) const = default; };
    struct SoundLevelsLoaded {
        // Like `PageLoad`, it carries a generation but no `LoadKey`: a single kind of poll needs
        // no key.
        Result<SharedSnapshot> result = SharedSnapshot();
        std::uint64_t generation = 0;
    };
    struct ControllerPollTick { bool operator==(const ControllerPollTick&) const = default; };
    struct ControllersPolled {
        Result<std::vector<win_api::ControllerReading>> result = std::vector<win_api::ControllerReading>();
        std::uint64_t generation = 0;
    };
    struct KeepDisplayChanges { bool operator==(const KeepDisplayChanges&) const = default; };
    struct RevertDisplayChanges { bool operator==(const RevertDisplayChanges&) const = default; };
    struct DisplayRevertFinished {
        // This alternative and `DisplayKeepFinished` share a layout but remain distinct
        // alternatives. The struct type, not the payload, tells `update` which outcome arrived.
        Status result = win_api::Ok{};
        std::string snapshot;
    };
    struct DisplayKeepFinished {
        Status result = win_api::Ok{};
        std::string snapshot;
    };
    struct CloseRequested { WindowId window = 0; bool operator==(const CloseRequested&) const = default; };
    // The raw text is stored as typed. Filters trim and lower-case it once per view pass through
    // `lowered_list_query`.
    struct ListSearchChanged { std::string text; bool operator==(const ListSearchChanged&) const = default; };
    // Matched by exact label: `chip_tooltip`, and the "All" chip of the filters, compare the text
    // as given.
    struct ListFilterSelected { std::string label; bool operator==(const ListFilterSelected&) const = default; };
    // `page_window` limits the index to the last page. For example, 130 entries give `page_count`
    // 3, so a request for page 5 shows the last page.
    struct PageSelected { std::uint64_t page = 0; bool operator==(const PageSelected&) const = default; };
    struct AppsTabSelected { AppsTab tab{}; bool operator==(const AppsTabSelected&) const = default; };
    struct ToggleAppDetails { std::string key; bool operator==(const ToggleAppDetails&) const = default; };
    struct ToggleStartupDetails { std::string key; bool operator==(const ToggleStartupDetails&) const = default; };
    // Carries the whole `InstalledApp` record, so the review shows the app as it was when the
    // button was pressed.
    struct ReviewUninstall { win_api::InstalledApp app; bool operator==(const ReviewUninstall&) const = default; };
    struct ConfirmUninstall { bool operator==(const ConfirmUninstall&) const = default; };
    struct CancelUninstall { bool operator==(const CancelUninstall&) const = default; };
    struct ReviewStartupRemoval { win_api::StartupEntry entry; bool operator==(const ReviewStartupRemoval&) const = default; };
    struct ConfirmStartupRemoval { bool operator==(const ConfirmStartupRemoval&) const = default; };
    struct CancelStartupRemoval { bool operator==(const CancelStartupRemoval&) const = default; };
    struct DevicesTabSelected { DevicesTab tab{}; bool operator==(const DevicesTabSelected&) const = default; };
    struct FirewallTabSelected { FirewallTasksTab tab{}; bool operator==(const FirewallTabSelected&) const = default; };
    struct FirewallRuleDraftChanged { FirewallRuleDraft draft; bool operator==(const FirewallRuleDraftChanged&) const = default; };
    struct ReviewRuleDeletion { core_model::FirewallRuleSelector selector; bool operator==(const ReviewRuleDeletion&) const = default; };
    struct CancelRuleDeletion { bool operator==(const CancelRuleDeletion&) const = default; };
    struct ConfirmRuleDeletion { bool operator==(const ConfirmRuleDeletion&) const = default; };
    struct InputDraftChanged { win_api::InputSettings settings; bool operator==(const InputDraftChanged&) const = default; };
    struct CheckForUpdates { bool operator==(const CheckForUpdates&) const = default; };
    struct UpdateScanFinished { Result<win_api::UpdateSearchResult> result; };
    struct ProxyEnabledToggled { bool value = false; bool operator==(const ProxyEnabledToggled&) const = default; };
    struct ProxyServerChanged { std::string text; bool operator==(const ProxyServerChanged&) const = default; };
    struct ProxyBypassChanged { std::string text; bool operator==(const ProxyBypassChanged&) const = default; };
    // `session` distinguishes an application's audio session from a device; `app_volume_dragged`
    // always sets it to true.
    struct VolumeDragged {
        std::string target_id;
        std::uint32_t level = 0;
        bool session = false;
        bool operator==(const VolumeDragged&) const = default;
    };
    // Names its target like `VolumeDragged` but carries no level.
    struct ApplyVolume {
        std::string target_id;
        bool session = false;
        bool operator==(const ApplyVolume&) const = default;
    };
    // The raw window width. `content_width` subtracts 297 and never goes below 320, so pages turn
    // two-column from a window width of 997 (997 − 297 = 700).
    struct WindowWidthChanged { float width = 0; bool operator==(const WindowWidthChanged&) const = default; };
    struct ToggleNewRuleForm { bool operator==(const ToggleNewRuleForm&) const = default; };
    struct TimeZoneSelected { std::string timezone_id; bool operator==(const TimeZoneSelected&) const = default; };

    // The alternatives in tag order (0 NavigateTo ... 137 TimeZoneSelected).
    using Variant = std::variant<
        NavigateTo, OpenServicesFiltered, StreamlineTabSelected, StreamlineRunningTick, StreamlineRunningRefresh,
        PreviewPreset, ClosePreview, TogglePreviewDetails, PreviewRestorePointToggled, ApplyPreview,
        ToggleTweakDetails, ToggleRunningGroup, ToggleRunningGroupAll, GlobalSearchChanged, GlobalSearchSubmitted,
        ClearGlobalSearch, OpenSearchResult, OpenSettingRoute, SetSearchLauncherEnabled, SearchLauncherFinished,
        NetworkTabSelected, OverviewTabSelected, ScanPathChanged, ChooseScanFolder, ScanFolderChosen,
        StartDiskScan, CancelDiskScan, DiskScanTick, ScanViewSelected, ScanFilterChanged, ShowMoreScanRows,
        ToggleScanSelection, ClearScanSelection, ReviewCleanup, CancelCleanup, ConfirmCleanup, CleanupFinished,
        ExportScanReport, ScanExportFinished, RevealScanEntry, CopyScanEntryPath, OpenRecycleBin,
        DiskActionFinished, SystemTabSelected, ComputerNameChanged, SystemEnvNameChanged, SystemEnvValueChanged,
        StaticIpv4DraftChanged, HostsEditorAction, AccessibilityDraftChanged, UpdatePolicyDraftChanged,
        RequestConfirmation, ConfirmPending, CancelPending, HideWifiPassword, ScanWifiNetworks, FocusGlobalSearch,
        ToggleTheme, DismissStatus, Refresh, PageLoaded, Request, ChangeFinished, NewPlanNameChanged,
        NewPlanTemplateChanged, ActivateNewPlanToggled, EditPlanSelected, PlanDraftChanged, ReviewPlanDeletion,
        CancelPlanDeletion, ConfirmPlanDeletion, RegionFormatSelected, AskRestart, CancelRestart, ConfirmRestart,
        DisplayScaleSelected, DisplayRotationSelected, DisplayBrightnessChanged, GpuAppPathChanged,
        GpuPreferenceSelected, UserEnvNameChanged, UserEnvValueChanged, CustomDnsChanged, WallpaperPathChanged,
        SolidColorChanged, ThumbnailsLoaded, PersonalizeTabSelected, ServiceStartTypeChosen, DeadzoneChanged,
        SaveDeadzonesTick, ResetControllerDrift, WindowsUpdateEvent, WallpaperMonitorSelected, WallpaperFitSelected,
        BrowseWallpaper, WallpaperBrowsed, SelectMonitor, MonitorHovered, DisplayModeSelected, DisplayTrialTick,
        SoundMeterTick, SoundLevelsLoaded, ControllerPollTick, ControllersPolled, KeepDisplayChanges,
        RevertDisplayChanges, DisplayRevertFinished, DisplayKeepFinished, CloseRequested, ListSearchChanged,
        ListFilterSelected, PageSelected, AppsTabSelected, ToggleAppDetails, ToggleStartupDetails, ReviewUninstall,
        ConfirmUninstall, CancelUninstall, ReviewStartupRemoval, ConfirmStartupRemoval, CancelStartupRemoval,
        DevicesTabSelected, FirewallTabSelected, FirewallRuleDraftChanged, ReviewRuleDeletion, CancelRuleDeletion,
        ConfirmRuleDeletion, InputDraftChanged, CheckForUpdates, UpdateScanFinished, ProxyEnabledToggled,
        ProxyServerChanged, ProxyBypassChanged, VolumeDragged, ApplyVolume, WindowWidthChanged, ToggleNewRuleForm,
        TimeZoneSelected>;

    // Lets a `Message` be default-constructed, for example as a field that is assigned later.
    Message();  // Refresh
    // Excluding `Message` itself keeps copies on the implicit copy constructor, which shares
    // `value_`, instead of allocating a new variant. Since every alternative is its own struct
    // type, the struct passed in decides the alternative, even when two structs have the same
    // fields.
    template <class T>
        requires(std::is_constructible_v<Variant, T &&> && !std::is_same_v<std::decay_t<T>, Message>)
    Message(T&& v) : value_(new Variant(std::forward<T>(v)), &destroy) {}  // NOLINT: implicit by design

    // The reference points into the shared payload and stays valid only while some `Message` that
    // owns it is alive.
    const Variant& variant() const { return *value_; }
    // The position in `Variant`. For example, `Message(Message::Refresh{}).index()` is 59, so
    // inserting an alternative before another shifts that one's index.
    std::size_t index() const { return value_->index(); }
    template <class T>
    bool is() const { return std::holds_alternative<T>(*value_); }
    // Null when another alternative is held. Like `variant()`, the pointer is only valid while an
    // owning copy lives.
    template <class T>
    const T* get_if() const { return std::get_if<T>(value_.get()); }

    // Same variant and equal payload; payloads that carry job results or editor actions never
    // compare equal. Timers are identified by their message, so ticks must compare by value.
    friend bool operator==(const Message& a, const Message& b);

private:
    // The payload is immutable and shared, so copying a message (every control holds one) is cheap,
    // and the variant's own copy, assignment and destruction are compiled once, in one file.
    static void destroy(const Variant* value);
    // Pointer to const, so no copy can change a payload that other copies share.
    std::shared_ptr<const Variant> value_;
};

// 138 alternatives, tags 0 to 137.
inline constexpr std::size_t kMessageVariantCount = std::variant_size_v<Message::Variant>;
// Fails to compile when an alternative is added or removed, so this count and the tag-order
// comment above `Variant` must be updated together.
static_assert(kMessageVariantCount == 138);

}  // namespace zel_app
