#pragma once
// One user action for the backend, what applying it reports, and the result record that carries
// the report back to the update function together with what it must reset or reload.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core_model/admin_command.h"
#include "core_model/streamline_tweaks.h"
#include "core_model/undo_journal.h"
#include "win_api/result.h"
#include "zel_app/load_key.h"
#include "zel_app/win_records.h"

namespace zel_app {

// The seven quick toggles of the Personalize page.
enum class PersonalizeToggle : std::uint8_t {
    AppTheme = 0,
    SystemTheme = 1,
    Transparency = 2,
    Taskbar = 3,
    Extensions = 4,
    Hidden = 5,
    ClassicContextMenu = 6,
};
inline constexpr PersonalizeToggle kAllPersonalizeToggles[] = {
    PersonalizeToggle::AppTheme,   PersonalizeToggle::SystemTheme, PersonalizeToggle::Transparency,
    PersonalizeToggle::Taskbar,    PersonalizeToggle::Extensions,  PersonalizeToggle::Hidden,
    PersonalizeToggle::ClassicContextMenu,
};
// Its text form in journal setting ids ("AppTheme").
std::string_view personalize_toggle_name(PersonalizeToggle toggle);
// Its journal description ("Light mode for apps").
std::string_view personalize_toggle_label(PersonalizeToggle toggle);
// The option that sets the toggle to `value`.
win_api::PersonalizationOption personalize_toggle_write(PersonalizeToggle toggle, bool value);
// Its current value in the personalization settings.
bool personalize_toggle_value(PersonalizeToggle toggle, const win_api::PersonalizationSettings& settings);

struct BackendRequest {
    struct SetDisplayMode {
        std::string device_name;
        win_api::DisplayMode mode;
        bool operator==(const SetDisplayMode&) const = default;
    };
    struct SetDisplayRotation {
        std::string device_name;
        std::uint32_t degrees = 0;
        bool operator==(const SetDisplayRotation&) const = default;
    };
    struct SetDisplayTopology {
        win_api::DisplayTopology topology{};
        bool operator==(const SetDisplayTopology&) const = default;
    };
    struct SetPrimaryDisplay {
        std::string device_name;
        bool operator==(const SetPrimaryDisplay&) const = default;
    };
    struct SetDisplayScale {
        std::uint32_t adapter_luid_low = 0;
        std::int32_t adapter_luid_high = 0;
        std::uint32_t source_id = 0;
        std::uint32_t percent = 0;
        bool operator==(const SetDisplayScale&) const = default;
    };
    struct SetMonitorBrightness {
        std::string device_name;
        std::uint32_t percent = 0;
        bool operator==(const SetMonitorBrightness&) const = default;
    };
    struct SetGpuPreference {
        std::string executable_path;
        std::uint8_t preference = 0;  // 0 automatic, 1 power saving, 2 high performance, else remove
        bool operator==(const SetGpuPreference&) const = default;
    };
    struct SetUserEnvVar {
        std::string name;
        std::optional<std::string> value;  // none deletes the variable
        bool operator==(const SetUserEnvVar&) const = default;
    };
    struct ConnectWifi {
        std::string interface_guid;
        std::string ssid;
        bool operator==(const ConnectWifi&) const = default;
    };
    struct DisconnectWifi {
        std::string interface_guid;
        bool operator==(const DisconnectWifi&) const = default;
    };
    struct SetWallpaper {
        std::optional<std::string> monitor_id;  // none: every monitor
        std::string image_path;
        win_api::WallpaperFit fit{};
        bool operator==(const SetWallpaper&) const = default;
    };
    struct TestRumble {
        std::uint32_t slot = 0;
        bool operator==(const TestRumble&) const = default;
    };
    struct OpenFileLocation {
        std::string path;
        bool operator==(const OpenFileLocation&) const = default;
    };
    struct OpenWebsite {
        std::string address;
        bool operator==(const OpenWebsite&) const = default;
    };
    struct ModifyApp {
        win_api::InstalledApp app;
        bool operator==(const ModifyApp&) const = default;
    };
    struct UndoLatest {
        core_model::UndoEntry entry;  // the newest entry as the page showed it
        bool operator==(const UndoLatest&) const = default;
    };
    struct SetHdr {
        std::uint32_t adapter_luid_low = 0;
        std::int32_t adapter_luid_high = 0;
        std::uint32_t target_id = 0;
        bool enabled = false;
        bool operator==(const SetHdr&) const = default;
    };
    struct SetVolume {
        std::string target_id;
        bool session = false;  // an application's audio session, else a device
        std::uint32_t level = 0;
        bool operator==(const SetVolume&) const = default;
    };
    struct SetMute {
        std::string target_id;
        bool session = false;
        bool muted = false;
        bool operator==(const SetMute&) const = default;
    };
    struct SetDefaultAudioDevice {
        std::string endpoint_id;
        bool operator==(const SetDefaultAudioDevice&) const = default;
    };
    struct SetDefaultCommsDevice {
        std::string endpoint_id;
        bool operator==(const SetDefaultCommsDevice&) const = default;
    };
    struct SetAudioDeviceEnabled {
        std::string endpoint_id;
        bool enabled = false;
        bool operator==(const SetAudioDeviceEnabled&) const = default;
    };
    struct SetStorageSense {
        bool enabled = false;
        bool operator==(const SetStorageSense&) const = default;
    };
    struct CleanUserTemp {
        bool operator==(const CleanUserTemp&) const = default;
    };
    struct EmptyRecycleBin {
        bool operator==(const EmptyRecycleBin&) const = default;
    };
    struct DeleteCredential {
        std::string target;
        bool operator==(const DeleteCredential&) const = default;
    };
    struct ForgetWifiProfile {
        std::string interface_guid;
        std::string profile_name;  // as the Wi-Fi list reports it: a hidden network's SSID is empty
        bool operator==(const ForgetWifiProfile&) const = default;
    };
    struct SetVpnConnected {
        std::string entry_name;
        bool connect = false;
        bool operator==(const SetVpnConnected&) const = default;
    };
    struct SetBluetoothRadio {
        bool on = false;
        bool operator==(const SetBluetoothRadio&) const = default;
    };
    struct RemoveBluetoothDevice {
        std::uint64_t address = 0;  // the 48-bit address
        bool operator==(const RemoveBluetoothDevice&) const = default;
    };
    struct SetGamingOptions {
        bool game_mode = false;
        bool game_bar = false;
        bool game_capture = false;
        bool operator==(const SetGamingOptions&) const = default;
    };
    struct SetNotificationsEnabled {
        bool notifications = false;
        bool lock_screen = false;
        bool notification_center = false;
        bool operator==(const SetNotificationsEnabled&) const = default;
    };
    struct SetAppNotifications {
        std::string app_key;
        bool enabled = false;
        bool operator==(const SetAppNotifications&) const = default;
    };
    struct SetMultitasking {
        win_api::MultitaskingSettings settings;
        bool operator==(const SetMultitasking&) const = default;
    };
    struct ClearClipboard {
        bool operator==(const ClearClipboard&) const = default;
    };
    struct ApplyAccessibility {
        win_api::AccessibilitySettings settings;
        bool operator==(const ApplyAccessibility&) const = default;
    };
    struct SetTypingOption {
        bool autocorrect = false;
        bool spell_checking = false;
        bool operator==(const SetTypingOption&) const = default;
    };
    struct Elevated {
        core_model::AdminCommand command;
        bool operator==(const Elevated&) const = default;
    };
    struct SaveProxy {
        win_api::ProxySettings settings;
        bool operator==(const SaveProxy&) const = default;
    };
    struct SetStartupEnabled {
        std::string id;
        std::string name;
        bool enabled = false;
        bool operator==(const SetStartupEnabled&) const = default;
    };
    struct UninstallApp {
        win_api::InstalledApp app;
        bool operator==(const UninstallApp&) const = default;
    };
    struct RemoveStartupEntry {
        win_api::StartupEntry entry;
        bool operator==(const RemoveStartupEntry&) const = default;
    };
    struct ApplyInputSettings {
        win_api::InputSettings settings;
        bool operator==(const ApplyInputSettings&) const = default;
    };
    struct SetDefaultPrinter {
        std::string printer_name;
        bool operator==(const SetDefaultPrinter&) const = default;
    };
    struct ActivatePowerPlan {
        std::string guid;
        bool operator==(const ActivatePowerPlan&) const = default;
    };
    struct SetPrivacyPermission {
        std::string capability_key;
        bool allow = false;
        bool operator==(const SetPrivacyPermission&) const = default;
    };
    struct ApplyStreamline {
        std::vector<core_model::StreamlineTweakId> tweaks;
        bool create_restore_point = false;
        bool operator==(const ApplyStreamline&) const = default;
    };
    // One tweak is the revert of a single row; several are "restore all", which is confirmed first.
    struct RevertStreamline {
        std::vector<core_model::StreamlineTweakId> tweaks;
        bool operator==(const RevertStreamline&) const = default;
    };
    struct KeepWindowsValue {
        core_model::StreamlineTweakId tweak{};
        bool operator==(const KeepWindowsValue&) const = default;
    };
    struct RemoveAppPackage {
        std::string package_id;
        bool operator==(const RemoveAppPackage&) const = default;
    };
    struct ExportStreamlineUndo {
        bool operator==(const ExportStreamlineUndo&) const = default;
    };
    // A Windows Settings page or a Store product page, through the Windows-link allow-list.
    struct OpenSettingsPage {
        std::string link;
        bool operator==(const OpenSettingsPage&) const = default;
    };
    struct SetPersonalizationOption {
        PersonalizeToggle toggle{};
        bool value = false;
        bool operator==(const SetPersonalizationOption&) const = default;
    };
    struct ApplySolidColor {
        win_api::PersonalizationOption option;
        bool operator==(const ApplySolidColor&) const = default;
    };
    struct OpenInWindows {
        std::string target;
        bool operator==(const OpenInWindows&) const = default;
    };
    // Carries the entry the page showed as newest, so a journal that changed meanwhile is not
    // trimmed of an entry the user never saw.
    struct DismissLatestUndo {
        core_model::UndoEntry entry;
        bool operator==(const DismissLatestUndo&) const = default;
    };

    // Alternatives in kind order: kinds 0 to 55.
    using Variant = std::variant<
        SetDisplayMode, SetDisplayRotation, SetDisplayTopology, SetPrimaryDisplay, SetDisplayScale,
        SetMonitorBrightness, SetGpuPreference, SetUserEnvVar, ConnectWifi, DisconnectWifi, SetWallpaper,
        TestRumble, OpenFileLocation, OpenWebsite, ModifyApp, UndoLatest, SetHdr, SetVolume, SetMute,
        SetDefaultAudioDevice, SetDefaultCommsDevice, SetAudioDeviceEnabled, SetStorageSense, CleanUserTemp,
        EmptyRecycleBin, DeleteCredential, ForgetWifiProfile, SetVpnConnected, SetBluetoothRadio,
        RemoveBluetoothDevice, SetGamingOptions, SetNotificationsEnabled, SetAppNotifications, SetMultitasking,
        ClearClipboard, ApplyAccessibility, SetTypingOption, Elevated, SaveProxy, SetStartupEnabled,
        UninstallApp, RemoveStartupEntry, ApplyInputSettings, SetDefaultPrinter, ActivatePowerPlan,
        SetPrivacyPermission, ApplyStreamline, RevertStreamline, KeepWindowsValue, RemoveAppPackage,
        ExportStreamlineUndo,
        OpenSettingsPage,
        SetPersonalizationOption, ApplySolidColor, OpenInWindows, DismissLatestUndo>;

    Variant value;

    BackendRequest() : value(ExportStreamlineUndo{}) {}
    template <class T>
        requires std::is_constructible_v<Variant, T&&>
    BackendRequest(T&& v) : value(std::forward<T>(v)) {}  // NOLINT: implicit by design

    template <class T>
    bool is() const { return std::holds_alternative<T>(value); }
    template <class T>
    const T* get_if() const { return std::get_if<T>(&value); }

    bool operator==(const BackendRequest&) const = default;
};

inline constexpr std::size_t kBackendRequestKindCount = std::variant_size_v<BackendRequest::Variant>;
static_assert(kBackendRequestKindCount == 56);

// The kind byte (0 to 55).
std::uint8_t request_kind(const BackendRequest& request);
// The section a request belongs to; none for requests that only open something.
std::optional<Section> request_section(const BackendRequest& request);
std::optional<Section> admin_command_section(const core_model::AdminCommand& command);
// Destructive requests wait for "Confirm" first.
bool request_needs_confirmation(const BackendRequest& request);
// Requests that only open something (a link, a Windows page, a folder, the undo file's save dialog)
// or rumble a controller: they leave every setting as it was.
bool request_leaves_settings(const BackendRequest& request);

// What a successful change reports.
struct ChangeOutcome {
    struct Saved {
        bool operator==(const Saved&) const = default;
    };
    struct Undone {
        std::optional<std::string> history_error;  // the journal could not be rewritten afterwards
        Section section = Section::History;        // the page whose data the undo changed
        bool operator==(const Undone&) const = default;
    };
    struct Message {
        std::string text;
        bool operator==(const Message&) const = default;
    };
    struct RevealedSecret {
        std::string ssid;
        std::string secret;
        bool operator==(const RevealedSecret&) const = default;
    };
    struct DisplayTrial {
        std::string snapshot;  // the display state before the change
        bool operator==(const DisplayTrial&) const = default;
    };

    std::variant<Saved, Undone, Message, RevealedSecret, DisplayTrial> value;

    ChangeOutcome() : value(Saved{}) {}
    template <class T>
        requires std::is_constructible_v<decltype(value), T&&>
    ChangeOutcome(T&& v) : value(std::forward<T>(v)) {}  // NOLINT: implicit by design

    bool operator==(const ChangeOutcome&) const = default;
};

using ChangeAnswer = win_api::Result<ChangeOutcome>;

// What `begin_change` fixes when a change starts; carried through the job to the answer.
struct ChangeFlags {
    bool reset_proxy_draft = false;
    bool reset_wallpaper_inputs = false;
    bool solid_color_applied = false;
    bool theme_changed = false;
    bool history_changed = false;
    bool reset_input_draft = false;
    bool reset_accessibility_draft = false;
    bool reset_update_policy_draft = false;
    bool reset_hosts_editor = false;
    bool reset_firewall_rule_draft = false;
    std::optional<LoadKey> refresh;
    std::optional<Section> section;
    bool operator==(const ChangeFlags&) const = default;
};

// The flags of a request as it starts (`refresh` is chosen by the gate and left empty here).
ChangeFlags change_flags(const BackendRequest& request);

struct ChangeResult {
    ChangeAnswer outcome;
    ChangeFlags flags;
    // The elevation client gave up waiting and cannot say whether the change was made: the page is
    // reloaded so it shows what Windows holds now.
    bool outcome_unknown = false;
};

}  // namespace zel_app
