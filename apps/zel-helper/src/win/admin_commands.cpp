// The Windows handlers of the network, firewall, service, task, startup, power and system settings
// commands: each builds its seams and runs the portable steps over them.
#include <windows.h>

#include <lmcons.h>
#include <lmjoin.h>

#include "win/device_clock_commands.h"
#include "win/system_library.h"
#include "win/system_seams.h"
#include "win_api/environment.h"
#include "win_api/error_text.h"
#include "win_api/reg.h"

namespace zel_helper {

using win_api::fail;
using win_api::Result;

namespace {

using NetGetJoinInformationFn = NET_API_STATUS WINAPI(LPCWSTR, LPWSTR*, PNETSETUP_JOIN_STATUS);
using NetApiBufferFreeFn = NET_API_STATUS WINAPI(LPVOID);

HandlerResult from_task(const std::optional<TaskFailure>& failure) {
    if (failure) return win_api::Error{failure->text};
    return Success{};
}

}  // namespace

Result<bool> WindowsSystemSettings::is_domain_member() {
    // The network management library is not a known DLL: System32 only.
    auto netapi = win_api::SystemLibrary::load(L"netapi32.dll");
    if (!netapi) return fail(netapi.error());
    auto* join_information = netapi->function<NetGetJoinInformationFn>("NetGetJoinInformation");
    auto* buffer_free = netapi->function<NetApiBufferFreeFn>("NetApiBufferFree");
    if (!join_information || !buffer_free) return fail(win_api::missing_function_text("NetGetJoinInformation"));
    LPWSTR name = nullptr;
    NETSETUP_JOIN_STATUS status = NetSetupUnknownStatus;
    const NET_API_STATUS code = join_information(nullptr, &name, &status);
    if (name) buffer_free(name);
    if (code != 0) return fail(win_api::status_error_text(code));
    return status == NetSetupDomainName;
}

win_api::Status WindowsSystemSettings::set_computer_name(std::string_view name) {
    if (!SetComputerNameExW(ComputerNamePhysicalDnsHostname, win_api::to_wide(name).c_str()))
        return fail(win_api::last_error_text());
    return win_api::Ok{};
}

void WindowsSystemSettings::broadcast_environment_change() { win_api::announce_environment_change(); }

std::uint64_t WindowsSystemSettings::now_file_time() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

HandlerResult WindowsCommandHandlers::set_dns_servers(std::uint32_t interface_index,
                                                      const std::vector<std::string>& servers) {
    auto network = load_network_system();
    if (!network) return win_api::Error{network.error()};
    return zel_helper::set_dns_servers(**network, interface_index, servers);
}

HandlerResult WindowsCommandHandlers::set_static_ipv4(const core_model::AdminCommand::SetStaticIpv4& request) {
    auto network = load_network_system();
    if (!network) return win_api::Error{network.error()};
    WindowsToolRunner runner;
    return zel_helper::set_static_ipv4(**network, runner, request);
}

HandlerResult WindowsCommandHandlers::set_adapter_enabled(std::uint32_t interface_index, bool enabled) {
    auto network = load_network_system();
    if (!network) return win_api::Error{network.error()};
    WindowsToolRunner runner;
    return zel_helper::set_adapter_enabled(**network, runner, interface_index, enabled);
}

HandlerResult WindowsCommandHandlers::set_service_state(std::string_view service_name, bool running) {
    WindowsServices services;
    return set_service_state_command(services, service_name, running);
}

HandlerResult WindowsCommandHandlers::set_service_start_type(std::string_view service_name, std::string_view start_type) {
    WindowsServices services;
    return zel_helper::set_service_start_type(services, service_name, start_type);
}

HandlerResult WindowsCommandHandlers::change_startup_entry(std::string_view location, std::string_view name,
                                                           StartupAction action) {
    WindowsMachineRegistry registry;
    WindowsStartupFolder folder;
    return zel_helper::change_startup_entry(registry, folder, location, name, action);
}

HandlerResult WindowsCommandHandlers::set_firewall_profile_enabled(std::string_view profile, bool enabled) {
    WindowsFirewall firewall;
    return zel_helper::set_firewall_profile_enabled(firewall, profile, enabled);
}

HandlerResult WindowsCommandHandlers::create_firewall_rule(const core_model::AdminCommand::CreateFirewallRule& rule) {
    WindowsFirewall firewall;
    return zel_helper::create_firewall_rule(firewall, rule);
}

HandlerResult WindowsCommandHandlers::change_firewall_rule(const core_model::FirewallRuleSelector& selector,
                                                           FirewallRuleChange change) {
    WindowsFirewall firewall;
    return zel_helper::change_firewall_rule(firewall, selector, change);
}

HandlerResult WindowsCommandHandlers::set_scheduled_task_enabled(std::string_view task_path, bool enabled) {
    return from_task(zel_helper::set_scheduled_task_enabled(task_path, enabled));
}

HandlerResult WindowsCommandHandlers::run_scheduled_task(std::string_view task_path) {
    return from_task(zel_helper::run_scheduled_task(task_path));
}

HandlerResult WindowsCommandHandlers::set_active_power_plan(std::string_view guid) {
    auto power = load_power_system();
    if (!power) return win_api::Error{power.error()};
    return zel_helper::set_active_power_plan(**power, guid);
}

HandlerResult WindowsCommandHandlers::create_power_plan(std::string_view source_guid, std::string_view name,
                                                        bool activate) {
    auto power = load_power_system();
    if (!power) return win_api::Error{power.error()};
    return zel_helper::create_power_plan(**power, source_guid, name, activate);
}

HandlerResult WindowsCommandHandlers::delete_power_plan(std::string_view guid) {
    auto power = load_power_system();
    if (!power) return win_api::Error{power.error()};
    return zel_helper::delete_power_plan(**power, guid);
}

HandlerResult WindowsCommandHandlers::update_power_plan_settings(
    const core_model::AdminCommand::UpdatePowerPlanSettings& settings) {
    auto power = load_power_system();
    if (!power) return win_api::Error{power.error()};
    return zel_helper::update_power_plan_settings(**power, settings);
}

HandlerResult WindowsCommandHandlers::set_hibernate_enabled(bool enabled) {
    WindowsToolRunner runner;
    return zel_helper::set_hibernate_enabled(runner, enabled);
}

HandlerResult WindowsCommandHandlers::rename_computer(std::string_view new_name) {
    WindowsSystemSettings system;
    return zel_helper::rename_computer(system, new_name);
}

HandlerResult WindowsCommandHandlers::set_system_env_var(std::string_view name, const std::optional<std::string>& value) {
    WindowsMachineRegistry registry;
    WindowsSystemSettings system;
    return zel_helper::set_system_env_var(registry, system, name, value);
}

HandlerResult WindowsCommandHandlers::set_hags_enabled(bool enabled) {
    WindowsMachineRegistry registry;
    return zel_helper::set_hags_enabled(registry, enabled);
}

HandlerResult WindowsCommandHandlers::set_developer_options(const core_model::AdminCommand::SetDeveloperOptions& options) {
    WindowsMachineRegistry registry;
    return zel_helper::set_developer_options(registry, options);
}

HandlerResult WindowsCommandHandlers::set_remote_desktop_enabled(bool enabled) {
    WindowsMachineRegistry registry;
    WindowsSystemSettings system;
    return zel_helper::set_remote_desktop_enabled(registry, system, enabled);
}

HandlerResult WindowsCommandHandlers::set_update_policy(const core_model::AdminCommand::SetUpdatePolicy& policy) {
    WindowsMachineRegistry registry;
    WindowsSystemSettings system;
    return zel_helper::set_update_policy(registry, system, policy);
}

}  // namespace zel_helper
