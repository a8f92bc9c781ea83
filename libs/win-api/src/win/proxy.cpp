// Proxy values in the user's Internet Settings key. wininet.dll is loaded from System32 only for
// the change notification.
#include "win_api/proxy.h"

#include <array>

#include "system_library.h"
#include "win_api/error_text.h"
#include "win_api/reg.h"

namespace win_api {

// opened is an error when the key cannot be read and holds no key when it is absent; the two cases
// give different failures.
Result<ProxySettings> read_proxy_settings_at(HKEY root, const char* path) {
    auto opened = reg_open_key(root, path, KEY_READ);
    if (!opened) return Error{opened.error()};
    if (!opened->has_value()) return fail(std::string(path) + " is missing");
    const RegKey& key = **opened;
    ProxySettings settings;
    RegValueRead enable = reg_query_value(key, "ProxyEnable", RRF_RT_REG_DWORD);
    auto value = enable.ok() ? dword_from_bytes(enable.data) : std::nullopt;
    // Enabled only when ProxyEnable reads as a DWORD and is nonzero; a missing or mistyped value
    // means disabled.
    settings.enabled = value.has_value() && *value != 0;
    // Missing string values read as empty.
    settings.server = reg_get_string(key, "ProxyServer").value_or("");
    settings.bypass = reg_get_string(key, "ProxyOverride").value_or("");
    settings.auto_config_url = reg_get_string(key, "AutoConfigURL").value_or("");
    return settings;
}

Status write_proxy_values_at(HKEY root, const char* path, const ProxySettings& settings) {
    // The null check comes before the key is created, so rejected settings write nothing.
    if (proxy_settings_hold_nul(settings)) return fail("Proxy settings contain a null character");
    auto key = reg_create_key(root, path);
    if (!key) return Error{key.error()};
    const std::array<std::pair<const char*, const std::string*>, 3> texts = {{
        {"ProxyServer", &settings.server},
        {"ProxyOverride", &settings.bypass},
        {"AutoConfigURL", &settings.auto_config_url},
    }};
    // Writes stop at the first failure, leaving earlier values written.
    for (const auto& [name, text] : texts) {
        auto written = reg_set_string(*key, name, *text, REG_SZ);
        if (!written) return written;
    }
    // The DWORD is stored as four little-endian bytes: enabled gives 1, 0, 0, 0.
    const std::uint8_t enable[4] = {static_cast<std::uint8_t>(settings.enabled ? 1 : 0), 0, 0, 0};
    return reg_set_value(*key, "ProxyEnable", REG_DWORD, enable);
}

Status refresh_internet_options(unsigned option) {
    using InternetSetOptionFn = BOOL WINAPI(void*, DWORD, void*, DWORD);
    auto library = SystemLibrary::load(L"wininet.dll");
    if (!library) return Error{library.error()};
    auto* set_option = library->function<InternetSetOptionFn>("InternetSetOptionW");
    if (!set_option) return fail(missing_function_text("InternetSetOptionW"));
    // The option is sent with a null handle and no buffer; a FALSE return fails with the last
    // error.
    if (!set_option(nullptr, option, nullptr, 0)) return fail(last_error_text());
    return Ok{};
}

Result<ProxySettings> read_proxy_settings() { return read_proxy_settings_at(HKEY_CURRENT_USER, kInternetSettingsKey); }

Status write_proxy_settings(const ProxySettings& settings) {
    // The registry is written first, then the settings-changed and refresh options are sent in
    // that order, stopping at the first failure.
    auto written = write_proxy_values_at(HKEY_CURRENT_USER, kInternetSettingsKey, settings);
    if (!written) return written;
    auto changed = refresh_internet_options(kInternetOptionSettingsChanged);
    if (!changed) return changed;
    return refresh_internet_options(kInternetOptionRefresh);
}

}  // namespace win_api
