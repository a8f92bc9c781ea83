#pragma once
// The current user's manual proxy: "Software\Microsoft\Windows\CurrentVersion\Internet Settings"
// under HKEY_CURRENT_USER, with WinINet told to take a written change into account at once.
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif
#include "win_api/result.h"

namespace win_api {

struct ProxySettings {
    std::string server;           // "ProxyServer"
    std::string bypass;           // "ProxyOverride"
    std::string auto_config_url;  // "AutoConfigURL", carried back unchanged from the read
    bool enabled = false;         // "ProxyEnable"
    bool operator==(const ProxySettings&) const = default;
};

inline constexpr char kInternetSettingsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
inline constexpr unsigned kInternetOptionSettingsChanged = 39;
inline constexpr unsigned kInternetOptionRefresh = 37;

bool proxy_settings_hold_nul(const ProxySettings& settings);

#ifdef _WIN32
Result<ProxySettings> read_proxy_settings();
Status write_proxy_settings(const ProxySettings& settings);
// The same for another key under HKEY_CURRENT_USER, without the WinINet notification.
Result<ProxySettings> read_proxy_settings_at(HKEY root, const char* path);
Status write_proxy_values_at(HKEY root, const char* path, const ProxySettings& settings);
Status refresh_internet_options(unsigned option);
#endif

}  // namespace win_api
