#pragma once
// The dispatcher: one arm per AdminCommand variant, each calling its handler once and turning
// the handler's result into the run's result.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core_model/admin_command.h"
#include "win_api/result.h"

namespace zel_helper {

using AdminEventSink = std::function<void(core_model::AdminEvent)>;

// A handler's result: success (the table's message), success with its own text, a whole
// response passed on unchanged, or a failure text.
struct Success {};
struct SuccessText {
    std::string text;
};
using HandlerResult = std::variant<Success, SuccessText, core_model::AdminResponse, win_api::Error>;

// The table's message of a successful run (none where the handler supplies it) and its flag.
struct SuccessShape {
    std::optional<std::string_view> message;
    bool reboot_required = false;
};
SuccessShape success_shape(const core_model::AdminCommand& command);

// What a startup entry request does to the entry.
enum class StartupAction { Disable, Enable, Remove };
// What a firewall rule request does to the one rule its selector names.
enum class FirewallRuleChange { Disable, Enable, Delete };

// The Windows side of the commands this build carries out. Ids and names arrive trimmed where
// the command trims them; paths, locations, GUIDs and selectors arrive as received.
class CommandHandlers {
public:
    virtual ~CommandHandlers() = default;
    virtual HandlerResult set_device_enabled(std::string_view instance_id, bool enabled) = 0;
    virtual HandlerResult set_time_zone(std::string_view timezone_id) = 0;
    virtual HandlerResult sync_system_time() = 0;
    virtual HandlerResult restart_computer() = 0;
    virtual HandlerResult flush_dns_cache() = 0;
    virtual HandlerResult set_dns_servers(std::uint32_t interface_index, const std::vector<std::string>& servers) = 0;
    virtual HandlerResult set_static_ipv4(const core_model::AdminCommand::SetStaticIpv4& request) = 0;
    virtual HandlerResult set_adapter_enabled(std::uint32_t interface_index, bool enabled) = 0;
    virtual HandlerResult set_service_state(std::string_view service_name, bool running) = 0;
    virtual HandlerResult set_service_start_type(std::string_view service_name, std::string_view start_type) = 0;
    virtual HandlerResult change_startup_entry(std::string_view location, std::string_view name,
                                               StartupAction action) = 0;
    virtual HandlerResult set_firewall_profile_enabled(std::string_view profile, bool enabled) = 0;
    virtual HandlerResult create_firewall_rule(const core_model::AdminCommand::CreateFirewallRule& rule) = 0;
    virtual HandlerResult change_firewall_rule(const core_model::FirewallRuleSelector& selector,
                                               FirewallRuleChange change) = 0;
    virtual HandlerResult set_scheduled_task_enabled(std::string_view task_path, bool enabled) = 0;
    virtual HandlerResult run_scheduled_task(std::string_view task_path) = 0;
    virtual HandlerResult set_active_power_plan(std::string_view guid) = 0;
    virtual HandlerResult create_power_plan(std::string_view source_guid, std::string_view name, bool activate) = 0;
    virtual HandlerResult delete_power_plan(std::string_view guid) = 0;
    virtual HandlerResult update_power_plan_settings(const core_model::AdminCommand::UpdatePowerPlanSettings& s) = 0;
    virtual HandlerResult set_hibernate_enabled(bool enabled) = 0;
    virtual HandlerResult rename_computer(std::string_view new_name) = 0;
    virtual HandlerResult set_system_env_var(std::string_view name, const std::optional<std::string>& value) = 0;
    virtual HandlerResult set_hags_enabled(bool enabled) = 0;
    virtual HandlerResult set_developer_options(const core_model::AdminCommand::SetDeveloperOptions& options) = 0;
    virtual HandlerResult set_remote_desktop_enabled(bool enabled) = 0;
    virtual HandlerResult set_update_policy(const core_model::AdminCommand::SetUpdatePolicy& policy) = 0;
    virtual HandlerResult streamline_apply_batch(const std::vector<core_model::StreamlineTweakId>& tweaks) = 0;
    virtual HandlerResult streamline_revert_batch(const std::vector<core_model::StreamlineRevertItem>& items) = 0;
    virtual HandlerResult create_system_restore_point(std::string_view description) = 0;
    virtual HandlerResult reveal_wifi_password(std::string_view interface_guid, std::string_view ssid) = 0;
    virtual HandlerResult write_hosts_file(std::string_view content) = 0;
    virtual HandlerResult clean_windows_temp() = 0;
    // The only handler that reports progress: its events go to `sink`.
    virtual HandlerResult install_windows_updates(const std::vector<std::string>& update_ids,
                                                  const AdminEventSink& sink) = 0;
};

// Runs an already validated command. The sink is for handlers that report progress.
win_api::Result<core_model::AdminResponse> execute_admin_command(const core_model::AdminCommand& command,
                                                                 CommandHandlers& handlers,
                                                                 const AdminEventSink& sink);

// How often the helper shows it is alive while a command runs; well inside the client's 45 s.
inline constexpr std::chrono::milliseconds kHeartbeatInterval{5000};

// A handler that never returns would keep the heartbeats going for ever: every command but the
// Windows Update installation (which bounds itself) is given up after this long, generous for the
// slowest command and inside the client's own overall limit.
inline constexpr std::chrono::milliseconds kCommandOverallLimit{std::chrono::minutes(10)};
// The limit of one command; none for the Windows Update installation.
std::optional<std::chrono::milliseconds> command_overall_limit(const core_model::AdminCommand& command);
// The answer when the limit passed: the command's name, the limit, and that the outcome is unknown.
std::string overall_limit_text(const core_model::AdminCommand& command, std::chrono::milliseconds limit);

// When a piece of work is given up, and what the run answers then.
struct RunLimit {
    std::optional<std::chrono::milliseconds> after;
    std::string text;
};

// Validates again, then runs the command on a worker thread while the calling thread (the only
// one that writes to the pipe) forwards its events and sends a Heartbeat whenever `interval`
// passed without one. Without an explicit limit the command's own overall limit applies.
win_api::Result<core_model::AdminResponse> handle_admin_request(const core_model::AdminCommand& command,
                                                                CommandHandlers& handlers,
                                                                const AdminEventSink& sink,
                                                                std::chrono::milliseconds interval = kHeartbeatInterval,
                                                                std::optional<RunLimit> limit = std::nullopt);

// The worker-thread runner on its own, for any piece of work that reports through a sink. When
// the limit passes first, the worker is left running (the process is expected to exit soon after
// answering, see abandoned_work) and the limit's text is returned.
win_api::Result<core_model::AdminResponse> run_with_heartbeat(
    const std::function<win_api::Result<core_model::AdminResponse>(const AdminEventSink&)>& work,
    const AdminEventSink& sink, std::chrono::milliseconds interval, const RunLimit& limit = {});

// True once any work was given up while still running: the process must then end without
// waiting for it (or running anything that it might still use).
bool abandoned_work();

}  // namespace zel_helper
