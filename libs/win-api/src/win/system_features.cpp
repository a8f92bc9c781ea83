// Gaming, notification and multitasking values of the current user, and the clipboard.
#include "win_api/system_features.h"

#include "win_api/error_text.h"
#include "win_api/reg.h"

namespace win_api {
namespace {

// Creates or opens one key of the current user and sets its values in order; the first failure
// ends it.
Status write_hkcu(std::string_view path, std::initializer_list<std::pair<std::string_view, std::uint32_t>> values) {
    // A key that cannot be created returns before any value is set. If a later value fails, the
    // earlier values in the list stay written.
    auto key = reg_create_key(HKEY_CURRENT_USER, path);
    if (!key) return Error{key.error()};
    for (const auto& [name, value] : values) {
        auto written = reg_set_dword(*key, name, value);
        if (!written) return written;
    }
    return Ok{};
}

std::optional<std::uint32_t> hkcu_dword(std::string_view path, std::string_view name) {
    return reg_read_dword(HKEY_CURRENT_USER, path, name);
}

}  // namespace

// The three gaming flags come from the current user. GPU scheduling comes from HKLM and is only
// read: write_gaming_settings never touches it.
GamingSettings read_gaming_settings() {
    GamingSettings s;
    s.game_mode = on_unless_zero(hkcu_dword(kGameBarKey, "AutoGameModeEnabled"));
    s.game_bar = on_unless_zero(hkcu_dword(kGameBarKey, "UseNexusForGameBarEnabled"));
    s.game_dvr = on_unless_zero(hkcu_dword(kGameConfigStoreKey, "GameDVR_Enabled"));
    s.hardware_gpu_scheduling = gpu_scheduling_from(reg_read_dword(HKEY_LOCAL_MACHINE, kGraphicsDriversKey, "HwSchMode"));
    return s;
}

// The Game Bar key is written before the game config store key. If the first write fails, the
// second key is never touched; if the second fails, the first key's values stay changed.
Status write_gaming_settings(bool game_mode, bool game_bar, bool game_dvr) {
    auto bar = write_hkcu(kGameBarKey, {{"AutoGameModeEnabled", dword_of(game_mode)},
                                        {"UseNexusForGameBarEnabled", dword_of(game_bar)}});
    if (!bar) return bar;
    return write_hkcu(kGameConfigStoreKey, {{"GameDVR_Enabled", dword_of(game_dvr)}});
}

// A missing notification settings key leaves apps empty, but the global flags are still read. The
// sender list is capped at kMaxNotificationSenders names.
Result<NotificationSettings> read_notification_settings() {
    NotificationSettings s;
    auto opened = reg_open_key(HKEY_CURRENT_USER, kNotificationSettingsKey, KEY_READ);
    if (!opened) return Error{opened.error()};
    if (opened.value()) {
        const RegKey& settings = *opened.value();
        auto names = reg_subkey_names(settings, kMaxNotificationSenders);
        if (!names) return Error{names.error()};
        for (auto& name : names.value()) {
            auto sender = reg_open_key(settings, name, KEY_READ);
            // A sender subkey that fails to open or has vanished is skipped, so one bad sender
            // does not fail the whole read.
            if (!sender || !sender.value()) continue;
            auto display_name = reg_get_string(*sender.value(), "DisplayName");
            auto enabled = reg_get_dword(*sender.value(), "Enabled");
            s.apps.push_back(app_notification_from(std::move(name), std::move(display_name), enabled));
        }
    }
    s.toasts_enabled = on_unless_zero(hkcu_dword(kPushNotificationsKey, "ToastEnabled"));
    s.lock_screen_toasts = on_unless_zero(hkcu_dword(kPushNotificationsKey, "LockScreenToastEnabled"));
    // This value stores whether toasts are enabled, so do_not_disturb_from reads it the inverse
    // way round. write_global_notifications writes !do_not_disturb to match.
    s.do_not_disturb = do_not_disturb_from(hkcu_dword(kNotificationSettingsKey, "NOC_GLOBAL_SETTING_TOASTS_ENABLED"));
    return s;
}

Status write_global_notifications(bool toasts_enabled, bool lock_screen_toasts, bool do_not_disturb) {
    auto push = write_hkcu(kPushNotificationsKey, {{"ToastEnabled", dword_of(toasts_enabled)},
                                                   {"LockScreenToastEnabled", dword_of(lock_screen_toasts)}});
    if (!push) return push;
    // Turning do-not-disturb on writes 0 here, and turning it off writes 1.
    return write_hkcu(kNotificationSettingsKey, {{"NOC_GLOBAL_SETTING_TOASTS_ENABLED", dword_of(!do_not_disturb)}});
}

// The app id is checked before it is joined to the settings path as a subkey name.
// reg_open_existing means only a sender that already exists is changed; none is created.
Status set_app_notifications(std::string_view key, bool enabled) {
    if (!is_valid_notification_app_id(key)) return fail(kInvalidNotificationAppId);
    std::string path = std::string(kNotificationSettingsKey) + "\\" + std::string(key);
    auto sender = reg_open_existing(HKEY_CURRENT_USER, path, KEY_SET_VALUE);
    if (!sender) return Error{sender.error()};
    return reg_set_dword(*sender, "Enabled", dword_of(enabled));
}

Result<MultitaskingSettings> read_multitasking_settings() {
    MultitaskingSettings s;
    auto desktop = reg_open_key(HKEY_CURRENT_USER, kDesktopKey, KEY_READ);
    if (!desktop) return Error{desktop.error()};
    s.clipboard_history = on_when_nonzero(hkcu_dword(kClipboardKey, "EnableClipboardHistory"));
    // A Desktop key that is absent counts as snap windows on. A Desktop key that fails to open has
    // already failed the whole read just above.
    s.snap_windows = !desktop.value() || snap_windows_from(reg_get_string(*desktop.value(), "WindowArrangementActive"));
    s.snap_assist = on_unless_zero(hkcu_dword(kExplorerAdvancedKey, "SnapAssist"));
    s.snap_assist_flyout = on_unless_zero(hkcu_dword(kExplorerAdvancedKey, "EnableSnapAssistFlyout"));
    s.alt_tab_filter = alt_tab_filter_from(hkcu_dword(kExplorerAdvancedKey, "MultiTaskingAltTabFilter"));
    return s;
}

// The settings are checked first, so nothing is written when the check fails. After that the order
// is clipboard, then the Explorer values, then the system parameter. A failure at any step leaves
// the earlier steps applied.
Status write_multitasking_settings(const MultitaskingSettings& settings) {
    auto valid = check_multitasking_settings(settings);
    if (!valid) return valid;
    auto clipboard = write_hkcu(kClipboardKey, {{"EnableClipboardHistory", dword_of(settings.clipboard_history)}});
    if (!clipboard) return clipboard;
    auto advanced = write_hkcu(kExplorerAdvancedKey,
                               {{"SnapAssist", dword_of(settings.snap_assist)},
                                {"EnableSnapAssistFlyout", dword_of(settings.snap_assist_flyout)},
                                {"MultiTaskingAltTabFilter", settings.alt_tab_filter}});
    if (!advanced) return advanced;
    // SPI_SETWINARRANGING takes its on/off flag in the pointer argument itself. The flags save the
    // setting to the user profile and broadcast the change.
    if (!SystemParametersInfoW(SPI_SETWINARRANGING, 0, reinterpret_cast<PVOID>(static_cast<UINT_PTR>(settings.snap_windows)),
                               SPIF_UPDATEINIFILE | SPIF_SENDCHANGE)) {
        return fail(last_error_text());
    }
    return Ok{};
}

// After a successful open, the clipboard is always closed, even if emptying it failed. The first
// failure's text is the one reported, so a close error never replaces an empty error.
Status clear_clipboard() {
    if (!OpenClipboard(nullptr)) return fail(last_error_text());
    std::optional<std::string> failure;
    if (!EmptyClipboard()) failure = last_error_text();
    if (!CloseClipboard() && !failure) failure = last_error_text();
    if (failure) return fail(std::move(*failure));
    return Ok{};
}

}  // namespace win_api
