#pragma once
// The Windows side of the commands (the device, clock, restart and DNS cache ones defined beside
// this header, the others in admin_commands.cpp).
#include <string>

#include "commands.h"
#include "win_api/result.h"

namespace zel_helper {

class WindowsCommandHandlers final : public CommandHandlers {
public:
    HandlerResult set_device_enabled(std::string_view instance_id, bool enabled) override;
    HandlerResult set_time_zone(std::string_view timezone_id) override;
    HandlerResult sync_system_time() override;
    HandlerResult restart_computer() override;
    HandlerResult flush_dns_cache() override;
    HandlerResult set_dns_servers(std::uint32_t interface_index, const std::vector<std::string>& servers) override;
    HandlerResult set_static_ipv4(const core_model::AdminCommand::SetStaticIpv4& request) override;
    HandlerResult set_adapter_enabled(std::uint32_t interface_index, bool enabled) override;
    HandlerResult set_service_state(std::string_view service_name, bool running) override;
    HandlerResult set_service_start_type(std::string_view service_name, std::string_view start_type) override;
    HandlerResult change_startup_entry(std::string_view location, std::string_view name, StartupAction action) override;
    HandlerResult set_firewall_profile_enabled(std::string_view profile, bool enabled) override;
    HandlerResult create_firewall_rule(const core_model::AdminCommand::CreateFirewallRule& rule) override;
    HandlerResult change_firewall_rule(const core_model::FirewallRuleSelector& selector,
                                       FirewallRuleChange change) override;
    HandlerResult set_scheduled_task_enabled(std::string_view task_path, bool enabled) override;
    HandlerResult run_scheduled_task(std::string_view task_path) override;
    HandlerResult set_active_power_plan(std::string_view guid) override;
    HandlerResult create_power_plan(std::string_view source_guid, std::string_view name, bool activate) override;
    HandlerResult delete_power_plan(std::string_view guid) override;
    HandlerResult update_power_plan_settings(const core_model::AdminCommand::UpdatePowerPlanSettings& s) override;
    HandlerResult set_hibernate_enabled(bool enabled) override;
    HandlerResult rename_computer(std::string_view new_name) override;
    HandlerResult set_system_env_var(std::string_view name, const std::optional<std::string>& value) override;
    HandlerResult set_hags_enabled(bool enabled) override;
    HandlerResult set_developer_options(const core_model::AdminCommand::SetDeveloperOptions& options) override;
    HandlerResult set_remote_desktop_enabled(bool enabled) override;
    HandlerResult set_update_policy(const core_model::AdminCommand::SetUpdatePolicy& policy) override;
    HandlerResult streamline_apply_batch(const std::vector<core_model::StreamlineTweakId>& tweaks) override;
    HandlerResult streamline_revert_batch(const std::vector<core_model::StreamlineRevertItem>& items) override;
    HandlerResult create_system_restore_point(std::string_view description) override;
    HandlerResult reveal_wifi_password(std::string_view interface_guid, std::string_view ssid) override;
    HandlerResult write_hosts_file(std::string_view content) override;
    HandlerResult clean_windows_temp() override;
    HandlerResult install_windows_updates(const std::vector<std::string>& update_ids,
                                          const AdminEventSink& sink) override;
};

// Turns one privilege on in the helper's own token; ERROR_NOT_ALL_ASSIGNED counts as failure.
win_api::Status enable_privilege(const wchar_t* name);

}  // namespace zel_helper
