#pragma once
// Machine-wide settings: computer name, system environment variables, GPU scheduling, developer
// options, Remote Desktop and the Windows Update policy. Over the registry seam and a seam for
// the few calls that are not registry writes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands.h"
#include "machine_registry.h"
#include "win_api/result.h"

namespace zel_helper {

inline constexpr char kRenameOnDomainRefusal[] =
    "This PC is joined to a domain: renaming it here would break its trust with the domain. Rename it from "
    "System Properties with a domain account";
inline constexpr char kRemoteDesktopOnHome[] = "Remote Desktop hosting is unavailable on Windows Home";
// Remote Desktop's firewall rule group, by the indirect name Windows gives it in every language.
inline constexpr char kRemoteDesktopRuleGroup[] = "@FirewallAPI.dll,-28752";

// The calls of these commands that are not registry writes.
class SystemSettingsCalls {
public:
    virtual ~SystemSettingsCalls() = default;
    // Whether the machine is joined to a domain (a workgroup or an unknown state is not).
    virtual win_api::Result<bool> is_domain_member() = 0;
    virtual win_api::Status set_computer_name(std::string_view name) = 0;
    // Tells running programs that the environment changed; waits 200 ms per window at most.
    virtual void broadcast_environment_change() = 0;
    // Turns Remote Desktop's firewall rule group on or off in every profile.
    virtual win_api::Status set_remote_desktop_rules(bool enabled) = 0;
    // Now, in 100-nanosecond units since 1601 (UTC).
    virtual std::uint64_t now_file_time() = 0;
};

// REG_EXPAND_SZ when a "%" pair (paired from the left) encloses a non-empty name, else REG_SZ.
std::uint32_t env_value_type(std::string_view value);
// "YYYY-MM-DDTHH:MM:SSZ" of a file time; none where Windows would refuse to convert it.
std::optional<std::string> utc_time_text(std::uint64_t file_time);
// The pause's end: now plus whole days of 24 hours.
std::uint64_t pause_expiry_file_time(std::uint64_t now, std::uint32_t days);

HandlerResult rename_computer(SystemSettingsCalls& system, std::string_view new_name);
HandlerResult set_system_env_var(MachineRegistry& registry, SystemSettingsCalls& system, std::string_view name,
                                 const std::optional<std::string>& value);
HandlerResult set_hags_enabled(MachineRegistry& registry, bool enabled);
HandlerResult set_developer_options(MachineRegistry& registry,
                                    const core_model::AdminCommand::SetDeveloperOptions& options);
HandlerResult set_remote_desktop_enabled(MachineRegistry& registry, SystemSettingsCalls& system, bool enabled);
HandlerResult set_update_policy(MachineRegistry& registry, SystemSettingsCalls& system,
                                const core_model::AdminCommand::SetUpdatePolicy& policy);

}  // namespace zel_helper
