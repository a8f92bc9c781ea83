/*
 * Classifies BackendRequest values for the app. It maps each request, and each elevated
 * AdminCommand inside one, to the Section page whose data it changes. It decides which requests
 * ask for confirmation first and which send the user outside the settings pages. change_flags
 * turns all of this into the set of views and drafts to refresh after a request. It also ties each
 * PersonalizeToggle to a stable name, a user-facing label, the PersonalizationOption write that
 * sets it and the PersonalizationSettings field that reports it.
 */
#include "zel_app/backend_request.h"

#include <type_traits>

namespace zel_app {

namespace {

// Merges lambdas into one callable that has all of their operator() overloads, so std::visit calls
// the lambda whose parameter matches the active alternative. std::visit needs a case for every
// alternative, so a new request or command kind needs a lambda in each visit below.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
// Deduction guide that lets Overloaded{...} take its template arguments from the lambdas, whose
// types cannot be written out.
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

using R = BackendRequest;
using C = core_model::AdminCommand;

}  // namespace

// Stable identifier for each toggle. A value outside the listed enumerators falls through the
// switch to the empty result after it.
std::string_view personalize_toggle_name(PersonalizeToggle toggle) {
    switch (toggle) {
        case PersonalizeToggle::AppTheme: return "AppTheme";
        case PersonalizeToggle::SystemTheme: return "SystemTheme";
        case PersonalizeToggle::Transparency: return "Transparency";
        case PersonalizeToggle::Taskbar: return "Taskbar";
        case PersonalizeToggle::Extensions: return "Extensions";
        case PersonalizeToggle::Hidden: return "Hidden";
        case PersonalizeToggle::ClassicContextMenu: return "ClassicContextMenu";
    }
    return "";
}

// User-facing wording for each toggle, phrased for the state that true turns on. For example,
// Taskbar true reads back as taskbar_centered and is labelled "Centered taskbar".
std::string_view personalize_toggle_label(PersonalizeToggle toggle) {
    switch (toggle) {
        case PersonalizeToggle::AppTheme: return "Light mode for apps";
        case PersonalizeToggle::SystemTheme: return "Light mode for Windows";
        case PersonalizeToggle::Transparency: return "Transparency effects";
        case PersonalizeToggle::Taskbar: return "Centered taskbar";
        case PersonalizeToggle::Extensions: return "Show file extensions";
        case PersonalizeToggle::Hidden: return "Show hidden files";
        case PersonalizeToggle::ClassicContextMenu: return "Classic right-click context menu";
    }
    return "";
}

// Numeric tag of a request: the variant's alternative index. It follows the declaration order of
// BackendRequest's alternatives, so reordering them changes every value, and it fits the uint8_t
// only while there are at most 256 alternatives.
std::uint8_t request_kind(const BackendRequest& request) {
    return static_cast<std::uint8_t>(request.value.index());
}

// Page whose data an elevated command changes, so that page can be reloaded afterwards. Some
// commands land on a page other than their name suggests: remote desktop and the hosts file land
// on FirewallTasks, and RestartComputer lands on TimeUpdates. The streamline batches, the restore
// point, the DNS flush and Ping belong to no single page and give nullopt.
std::optional<Section> admin_command_section(const core_model::AdminCommand& command) {
    return std::visit(
        Overloaded{
            [](const C::SetDnsServers&) -> std::optional<Section> { return Section::Network; },
            [](const C::SetStaticIpv4&) -> std::optional<Section> { return Section::Network; },
            [](const C::RevealWifiPassword&) -> std::optional<Section> { return Section::Network; },
            [](const C::SetAdapterEnabled&) -> std::optional<Section> { return Section::Network; },
            [](const C::SetServiceState&) -> std::optional<Section> { return Section::Services; },
            [](const C::SetServiceStartType&) -> std::optional<Section> { return Section::Services; },
            [](const C::SetStartupState&) -> std::optional<Section> { return Section::Apps; },
            [](const C::RemoveStartupEntry&) -> std::optional<Section> { return Section::Apps; },
            [](const C::SetDeviceEnabled&) -> std::optional<Section> { return Section::Devices; },
            [](const C::SetFirewallProfileEnabled&) -> std::optional<Section> { return Section::FirewallTasks; },
            [](const C::SetFirewallRuleEnabled&) -> std::optional<Section> { return Section::FirewallTasks; },
            [](const C::CreateFirewallRule&) -> std::optional<Section> { return Section::FirewallTasks; },
            [](const C::DeleteFirewallRule&) -> std::optional<Section> { return Section::FirewallTasks; },
            [](const C::SetScheduledTaskEnabled&) -> std::optional<Section> { return Section::FirewallTasks; },
            [](const C::RunScheduledTask&) -> std::optional<Section> { return Section::FirewallTasks; },
            [](const C::SetActivePowerPlan&) -> std::optional<Section> { return Section::Power; },
            [](const C::CreatePowerPlan&) -> std::optional<Section> { return Section::Power; },
            [](const C::DeletePowerPlan&) -> std::optional<Section> { return Section::Power; },
            [](const C::UpdatePowerPlanSettings&) -> std::optional<Section> { return Section::Power; },
            [](const C::SetHibernateEnabled&) -> std::optional<Section> { return Section::Power; },
            [](const C::RenameComputer&) -> std::optional<Section> { return Section::Overview; },
            [](const C::SetSystemEnvVar&) -> std::optional<Section> { return Section::Overview; },
            [](const C::CleanWindowsTemp&) -> std::optional<Section> { return Section::Overview; },
            [](const C::SetHagsEnabled&) -> std::optional<Section> { return Section::Behavior; },
            [](const C::SetDeveloperOptions&) -> std::optional<Section> { return Section::Behavior; },
            [](const C::SetRemoteDesktopEnabled&) -> std::optional<Section> { return Section::FirewallTasks; },
            [](const C::WriteHostsFile&) -> std::optional<Section> { return Section::FirewallTasks; },
            [](const C::SetUpdatePolicy&) -> std::optional<Section> { return Section::TimeUpdates; },
            [](const C::SetTimeZone&) -> std::optional<Section> { return Section::TimeUpdates; },
            [](const C::InstallWindowsUpdates&) -> std::optional<Section> { return Section::TimeUpdates; },
            [](const C::StreamlineApplyBatch&) -> std::optional<Section> { return std::nullopt; },
            [](const C::StreamlineRevertBatch&) -> std::optional<Section> { return std::nullopt; },
            [](const C::CreateSystemRestorePoint&) -> std::optional<Section> { return std::nullopt; },
            [](const C::RestartComputer&) -> std::optional<Section> { return Section::TimeUpdates; },
            [](const C::SyncSystemTime&) -> std::optional<Section> { return Section::TimeUpdates; },
            [](const C::FlushDnsCache&) -> std::optional<Section> { return std::nullopt; },
            [](const C::Ping&) -> std::optional<Section> { return std::nullopt; },
        },
        command.value);
}

// The same mapping for user-level requests. Elevated defers to admin_command_section, so an
// elevated SetServiceState reports Services. SetTypingOption reports TimeUpdates. The six requests
// that only open or act on something outside the pages give nullopt: rumble test, file location,
// website, undo export, open in Windows and settings page.
std::optional<Section> request_section(const BackendRequest& request) {
    using S = std::optional<Section>;
    return std::visit(
        Overloaded{
            [](const R::SetDisplayMode&) -> S { return Section::Display; },
            [](const R::SetDisplayRotation&) -> S { return Section::Display; },
            [](const R::SetDisplayTopology&) -> S { return Section::Display; },
            [](const R::SetPrimaryDisplay&) -> S { return Section::Display; },
            [](const R::SetDisplayScale&) -> S { return Section::Display; },
            [](const R::SetMonitorBrightness&) -> S { return Section::Display; },
            [](const R::SetGpuPreference&) -> S { return Section::Display; },
            [](const R::SetHdr&) -> S { return Section::Display; },
            [](const R::SetUserEnvVar&) -> S { return Section::Overview; },
            [](const R::SetStorageSense&) -> S { return Section::Overview; },
            [](const R::CleanUserTemp&) -> S { return Section::Overview; },
            [](const R::EmptyRecycleBin&) -> S { return Section::Overview; },
            [](const R::DeleteCredential&) -> S { return Section::Overview; },
            [](const R::ConnectWifi&) -> S { return Section::Network; },
            [](const R::DisconnectWifi&) -> S { return Section::Network; },
            [](const R::ForgetWifiProfile&) -> S { return Section::Network; },
            [](const R::SetVpnConnected&) -> S { return Section::Network; },
            [](const R::SaveProxy&) -> S { return Section::Network; },
            [](const R::SetWallpaper&) -> S { return Section::Personalize; },
            [](const R::SetPersonalizationOption&) -> S { return Section::Personalize; },
            [](const R::ApplySolidColor&) -> S { return Section::Personalize; },
            [](const R::ModifyApp&) -> S { return Section::Apps; },
            [](const R::SetStartupEnabled&) -> S { return Section::Apps; },
            [](const R::UninstallApp&) -> S { return Section::Apps; },
            [](const R::RemoveStartupEntry&) -> S { return Section::Apps; },
            [](const R::UndoLatest&) -> S { return Section::History; },
            [](const R::DismissLatestUndo&) -> S { return Section::History; },
            [](const R::SetVolume&) -> S { return Section::Audio; },
            [](const R::SetMute&) -> S { return Section::Audio; },
            [](const R::SetDefaultAudioDevice&) -> S { return Section::Audio; },
            [](const R::SetDefaultCommsDevice&) -> S { return Section::Audio; },
            [](const R::SetAudioDeviceEnabled&) -> S { return Section::Audio; },
            [](const R::SetBluetoothRadio&) -> S { return Section::Devices; },
            [](const R::RemoveBluetoothDevice&) -> S { return Section::Devices; },
            [](const R::ApplyInputSettings&) -> S { return Section::Devices; },
            [](const R::SetDefaultPrinter&) -> S { return Section::Devices; },
            [](const R::SetGamingOptions&) -> S { return Section::Behavior; },
            [](const R::SetNotificationsEnabled&) -> S { return Section::Behavior; },
            [](const R::SetAppNotifications&) -> S { return Section::Behavior; },
            [](const R::SetMultitasking&) -> S { return Section::Behavior; },
            [](const R::ClearClipboard&) -> S { return Section::Behavior; },
            [](const R::ApplyAccessibility&) -> S { return Section::Accessibility; },
            [](const R::SetTypingOption&) -> S { return Section::TimeUpdates; },
            [](const R::ActivatePowerPlan&) -> S { return Section::Power; },
            [](const R::SetPrivacyPermission&) -> S { return Section::Privacy; },
            [](const R::ApplyStreamline&) -> S { return Section::Streamline; },
            [](const R::RevertStreamline&) -> S { return Section::Streamline; },
            [](const R::KeepWindowsValue&) -> S { return Section::Streamline; },
            [](const R::RemoveAppPackage&) -> S { return Section::Streamline; },
            [](const R::TestRumble&) -> S { return std::nullopt; },
            [](const R::OpenFileLocation&) -> S { return std::nullopt; },
            [](const R::OpenWebsite&) -> S { return std::nullopt; },
            [](const R::ExportStreamlineUndo&) -> S { return std::nullopt; },
            [](const R::OpenInWindows&) -> S { return std::nullopt; },
            [](const R::OpenSettingsPage&) -> S { return std::nullopt; },
            [](const R::Elevated& e) -> S { return admin_command_section(e.command); },
        },
        request.value);
}

// True when a request removes something the user would lose. These are the recycle bin, a
// credential, a Wi-Fi profile, a Bluetooth device, a streamline revert and an app package. It is
// also true for any environment variable deletion and for a hosts-file write.
bool request_needs_confirmation(const BackendRequest& request) {
    if (request.is<R::EmptyRecycleBin>() || request.is<R::DeleteCredential>() || request.is<R::ForgetWifiProfile>() ||
        request.is<R::RemoveBluetoothDevice>() || request.is<R::RevertStreamline>() ||
        request.is<R::RemoveAppPackage>())
        return true;
    // A user variable's removal is as final as a system one's: the page asks before it.
    if (const auto* user = request.get_if<R::SetUserEnvVar>()) return !user->value.has_value();
    // Only two elevated commands can ask: a hosts-file write always does, and a system variable
    // only when it is being deleted. Every other elevated command falls through to false.
    if (const auto* elevated = request.get_if<R::Elevated>()) {
        if (elevated->command.is<C::WriteHostsFile>()) return true;
        if (const auto* env = elevated->command.get_if<C::SetSystemEnvVar>()) return !env->value.has_value();
    }
    return false;
}

// The same six requests that request_section maps to nullopt among plain requests. Their effect
// happens outside the app's own settings pages.
bool request_leaves_settings(const BackendRequest& request) {
    return request.is<R::OpenFileLocation>() || request.is<R::OpenWebsite>() || request.is<R::OpenInWindows>() ||
           request.is<R::OpenSettingsPage>() || request.is<R::ExportStreamlineUndo>() || request.is<R::TestRumble>();
}

// Collects what the UI must reload or clear after a request: the section to reload, the drafts and
// inputs that are now stale, and whether the history view changed. Every flag comes from the
// request kind and its fields alone, not from the outcome.
ChangeFlags change_flags(const BackendRequest& request) {
    ChangeFlags flags;
    flags.section = request_section(request);
    // A saved proxy makes the proxy draft stale, so it is reset to the applied value.
    flags.reset_proxy_draft = request.is<R::SaveProxy>();
    flags.reset_wallpaper_inputs = request.is<R::SetWallpaper>();
    // Only a SolidBackground option counts as a solid color applied; any other option kind leaves
    // the flag false.
    if (const auto* solid = request.get_if<R::ApplySolidColor>())
        flags.solid_color_applied = solid->option.kind == win_api::PersonalizationOption::SolidBackground;
    // Only the apps theme toggle reports a theme change; the system theme and the other toggles
    // leave theme_changed false.
    if (const auto* option = request.get_if<R::SetPersonalizationOption>())
        flags.theme_changed = option->toggle == PersonalizeToggle::AppTheme;
    // These plain request kinds mark the history view as changed. Elevated is not among them, so
    // for an elevated request history_changed starts out false here.
    flags.history_changed = request.is<R::SetWallpaper>() || request.is<R::SetStartupEnabled>() ||
                            request.is<R::UninstallApp>() || request.is<R::RemoveStartupEntry>() ||
                            request.is<R::ApplyInputSettings>() || request.is<R::ActivatePowerPlan>() ||
                            request.is<R::SetPrivacyPermission>() || request.is<R::SetPersonalizationOption>();
    flags.reset_input_draft = request.is<R::ApplyInputSettings>();
    flags.reset_accessibility_draft = request.is<R::ApplyAccessibility>();
    if (const auto* elevated = request.get_if<R::Elevated>()) {
        const auto& command = elevated->command;
        // An elevated CreatePowerPlan marks history changed only when it also activates the new
        // plan; every other elevated command keeps the false set above.
        if (const auto* create = command.get_if<C::CreatePowerPlan>()) flags.history_changed = create->activate;
        // Each of these reset flags is true only for its own command kind. For example, a
        // successful CreateFirewallRule clears the firewall rule draft, and a hosts write resets
        // the hosts editor.
        flags.reset_update_policy_draft = command.is<C::SetUpdatePolicy>();
        flags.reset_hosts_editor = command.is<C::WriteHostsFile>();
        flags.reset_firewall_rule_draft = command.is<C::CreateFirewallRule>();
    }
    return flags;
}

}  // namespace zel_app

namespace zel_app {

// Builds the write that sets a toggle: the option kind that matches the toggle, with value 1 for
// true and 0 for false. For example, (Hidden, true) gives kind ShowHiddenFiles and value 1. A
// value outside the enumerators keeps the kind from O's default construction.
win_api::PersonalizationOption personalize_toggle_write(PersonalizeToggle toggle, bool value) {
    using O = win_api::PersonalizationOption;
    O option;
    switch (toggle) {
        case PersonalizeToggle::AppTheme: option.kind = O::AppsLightTheme; break;
        case PersonalizeToggle::SystemTheme: option.kind = O::SystemLightTheme; break;
        case PersonalizeToggle::Transparency: option.kind = O::Transparency; break;
        case PersonalizeToggle::Taskbar: option.kind = O::TaskbarAlignment; break;
        case PersonalizeToggle::Extensions: option.kind = O::ShowFileExtensions; break;
        case PersonalizeToggle::Hidden: option.kind = O::ShowHiddenFiles; break;
        case PersonalizeToggle::ClassicContextMenu: option.kind = O::ClassicContextMenu; break;
    }
    option.value = value ? 1 : 0;
    return option;
}

// Reads a toggle's current state from loaded settings, the counterpart of
// personalize_toggle_write. It gives false for a value outside the enumerators.
bool personalize_toggle_value(PersonalizeToggle toggle, const win_api::PersonalizationSettings& settings) {
    switch (toggle) {
        case PersonalizeToggle::AppTheme: return settings.apps_light;
        case PersonalizeToggle::SystemTheme: return settings.system_light;
        case PersonalizeToggle::Transparency: return settings.transparency;
        case PersonalizeToggle::Taskbar: return settings.taskbar_centered;
        case PersonalizeToggle::Extensions: return settings.show_file_extensions;
        case PersonalizeToggle::Hidden: return settings.show_hidden_files;
        case PersonalizeToggle::ClassicContextMenu: return settings.classic_context_menu;
    }
    return false;
}

}  // namespace zel_app
