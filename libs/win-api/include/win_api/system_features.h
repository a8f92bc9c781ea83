#pragma once
// Gaming, notification and multitasking settings of the System & Gaming page, and clearing the
// clipboard. All of it is the signed-in user's, except the GPU scheduling flag (machine, read only).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win_api/result.h"
#include "win_api/setting_values.h"

namespace win_api {

struct GamingSettings {
    bool game_mode = true;
    bool game_bar = true;
    bool game_dvr = true;
    bool hardware_gpu_scheduling = false;
    bool operator==(const GamingSettings&) const = default;
};

// One notification sender.
struct AppNotificationSetting {
    std::string key;           // the sender's subkey name
    std::string display_name;  // "DisplayName", else the key
    bool enabled = true;
    bool operator==(const AppNotificationSetting&) const = default;
};

struct NotificationSettings {
    std::vector<AppNotificationSetting> apps;  // enumeration order, at most 60
    bool toasts_enabled = true;
    bool lock_screen_toasts = true;
    bool do_not_disturb = false;
    bool operator==(const NotificationSettings&) const = default;
};

// Also the payload of the multitasking request, written back whole.
struct MultitaskingSettings {
    bool clipboard_history = false;
    bool snap_windows = true;
    bool snap_assist = true;
    bool snap_assist_flyout = true;
    std::uint32_t alt_tab_filter = 3;  // 0 all tabs, 1 five most recent, 2 three most recent, 3 none
    bool operator==(const MultitaskingSettings&) const = default;
};

inline constexpr char kGameBarKey[] = "Software\\Microsoft\\GameBar";
inline constexpr char kGameConfigStoreKey[] = "System\\GameConfigStore";
inline constexpr char kGraphicsDriversKey[] = "SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers";
inline constexpr char kPushNotificationsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\PushNotifications";
inline constexpr char kNotificationSettingsKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Notifications\\Settings";
inline constexpr char kClipboardKey[] = "Software\\Microsoft\\Clipboard";
inline constexpr std::uint32_t kMaxNotificationSenders = 60;

inline constexpr char kInvalidNotificationAppId[] = "Invalid notification app ID";
inline constexpr char kAltTabFilterRange[] = "Alt+Tab browser tabs option must be 0 to 3";

// "HwSchMode": only 2 means on.
bool gpu_scheduling_from(std::optional<std::uint32_t> hw_sch_mode);
// "NOC_GLOBAL_SETTING_TOASTS_ENABLED" present and 0.
bool do_not_disturb_from(std::optional<std::uint32_t> toasts_enabled_setting);
// "WindowArrangementActive": off only for the one-character text "0".
bool snap_windows_from(const std::optional<std::string>& window_arrangement_active);
// "MultiTaskingAltTabFilter": 0..2 kept, missing or 3 and above read as 3.
std::uint32_t alt_tab_filter_from(std::optional<std::uint32_t> value);
// Non-empty, without NUL, "/" and "\".
bool is_valid_notification_app_id(std::string_view key);
// The sender record from its subkey name and values.
AppNotificationSetting app_notification_from(std::string key, std::optional<std::string> display_name,
                                             std::optional<std::uint32_t> enabled);
// Checked before anything is written.
Status check_multitasking_settings(const MultitaskingSettings& settings);

#ifdef _WIN32
GamingSettings read_gaming_settings();
Status write_gaming_settings(bool game_mode, bool game_bar, bool game_dvr);
Result<NotificationSettings> read_notification_settings();
Status write_global_notifications(bool toasts_enabled, bool lock_screen_toasts, bool do_not_disturb);
// Never creates the sender's subkey.
Status set_app_notifications(std::string_view key, bool enabled);
Result<MultitaskingSettings> read_multitasking_settings();
Status write_multitasking_settings(const MultitaskingSettings& settings);
Status clear_clipboard();
#endif

}  // namespace win_api
