#pragma once
// Gaming, notification and multitasking settings of the System & Gaming page.
#include <cstdint>
#include <string>
#include <vector>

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

}  // namespace win_api
