#pragma once
// Environment variables as stored in the registry: the user's under HKEY_CURRENT_USER
// "Environment", the system's under HKEY_LOCAL_MACHINE
// "SYSTEM\CurrentControlSet\Control\Session Manager\Environment". Only user variables are
// changed here.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif
#include "win_api/result.h"

namespace win_api {

struct EnvVar {
    std::string name;
    std::string value;  // as stored, %NAME% references not expanded
    bool operator==(const EnvVar&) const = default;
};

inline constexpr char kUserEnvironmentKey[] = "Environment";
inline constexpr char kSystemEnvironmentKey[] =
    "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

// Non-empty, without "=" or NUL.
bool is_valid_env_var_name(std::string_view name);
// True when the value holds a %NAME% reference with a non-empty name (stored as REG_EXPAND_SZ),
// false otherwise (REG_SZ).
bool env_value_has_reference(std::string_view value);

#ifdef _WIN32
Result<std::vector<EnvVar>> read_env_vars(HKEY root, std::string_view subkey);
std::vector<EnvVar> collect_env_vars(HKEY key, const std::vector<std::string>& names);
// An absent value deletes the variable (a missing one counts as deleted). Every success is
// announced to running programs with WM_SETTINGCHANGE "Environment".
Status set_user_env_var(std::string_view name, const std::optional<std::string>& value);
// WM_SETTINGCHANGE "Environment" to every top-level window, 200 ms each at most, hung ones skipped.
void announce_environment_change();
#endif

}  // namespace win_api
