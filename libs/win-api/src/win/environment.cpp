// User and system environment variables as stored in the registry.
#include "win_api/environment.h"

#include "win_api/reg.h"

namespace win_api {

// Running programs are told to reload the environment. SMTO_ABORTIFHUNG with a 200 ms timeout
// keeps a hung window from stalling the caller, and the result is ignored.
void announce_environment_change() {
    (void)SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"),
                              SMTO_ABORTIFHUNG, 200, nullptr);
}

// A name whose value reg_get_string cannot give is skipped, not reported.
std::vector<EnvVar> collect_env_vars(HKEY key, const std::vector<std::string>& names) {
    std::vector<EnvVar> vars;
    for (const auto& name : names) {
        if (auto value = reg_get_string(key, name)) vars.push_back(EnvVar{name, std::move(*value)});
    }
    return vars;
}

Result<std::vector<EnvVar>> read_env_vars(HKEY root, std::string_view subkey) {
    auto opened = reg_open_key(root, subkey, KEY_READ);
    if (!opened) return Error{opened.error()};
    // A key that does not exist gives an empty list, not an error.
    if (!opened.value()) return std::vector<EnvVar>{};
    auto names = reg_value_names(*opened.value());
    if (!names) return Error{names.error()};
    return collect_env_vars(*opened.value(), names.value());
}

Status set_user_env_var(std::string_view name, const std::optional<std::string>& value) {
    if (!is_valid_env_var_name(name)) return fail("Invalid environment variable name");
    if (value) {
        // REG_EXPAND_SZ lets Windows expand references to other variables inside the value.
        DWORD type = env_value_has_reference(*value) ? REG_EXPAND_SZ : REG_SZ;
        auto key = reg_create_key(HKEY_CURRENT_USER, kUserEnvironmentKey);
        if (!key) return Error{key.error()};
        auto written = reg_set_string(*key, name, *value, type);
        if (!written) return written;
    } else {
        // Deleting from a missing key or a missing value counts as success, and the change is
        // still announced.
        auto opened = reg_open_key(HKEY_CURRENT_USER, kUserEnvironmentKey, KEY_SET_VALUE);
        if (!opened) return Error{opened.error()};
        if (opened.value()) {
            auto deleted = reg_delete_value_if_present(*opened.value(), name);
            if (!deleted) return deleted;
        }
    }
    announce_environment_change();
    return Ok{};
}

}  // namespace win_api
