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

// "{Variant} is not available in this build": the answer for commands this build cannot run.
std::string not_available_text(const core_model::AdminCommand& command);

// The Windows side of the commands this build carries out. Ids arrive trimmed.
class CommandHandlers {
public:
    virtual ~CommandHandlers() = default;
    virtual HandlerResult set_device_enabled(std::string_view instance_id, bool enabled) = 0;
    virtual HandlerResult set_time_zone(std::string_view timezone_id) = 0;
    virtual HandlerResult sync_system_time() = 0;
    virtual HandlerResult restart_computer() = 0;
    virtual HandlerResult flush_dns_cache() = 0;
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

// Validates again, then runs the command on a worker thread while the calling thread (the only
// one that writes to the pipe) forwards its events and sends a Heartbeat whenever `interval`
// passed without one.
win_api::Result<core_model::AdminResponse> handle_admin_request(const core_model::AdminCommand& command,
                                                                CommandHandlers& handlers,
                                                                const AdminEventSink& sink,
                                                                std::chrono::milliseconds interval = kHeartbeatInterval);

// The worker-thread runner on its own, for any piece of work that reports through a sink.
win_api::Result<core_model::AdminResponse> run_with_heartbeat(
    const std::function<win_api::Result<core_model::AdminResponse>(const AdminEventSink&)>& work,
    const AdminEventSink& sink, std::chrono::milliseconds interval);

}  // namespace zel_helper
