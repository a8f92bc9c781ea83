/*
 * Carries out service commands over the ServiceSystem seam. Start type names map to their numbers.
 * A start or stop is sent only when the service is in neither the target state nor the matching
 * pending state. The service is then polled until it reaches the target, leaves the pending state
 * or passes the deadline. The two command functions turn the Status into a HandlerResult.
 */
#include "service_commands.h"

namespace zel_helper {

using win_api::fail;
using win_api::Status;

std::optional<std::uint32_t> service_start_type_value(std::string_view start_type) {
    if (start_type == "auto") return 2;
    if (start_type == "manual") return 3;
    if (start_type == "disabled") return 4;
    return std::nullopt;
}

Status set_service_state(ServiceSystem& services, std::string_view service_name, bool running) {
    auto opened = services.open_service(service_name, running ? kServiceAccessStart : kServiceAccessStop);
    if (!opened) return fail(opened.error());
    OpenedService& service = **opened;
    const std::uint32_t target = running ? kServiceRunning : kServiceStopped;
    const std::uint32_t pending = running ? kServiceStartPending : kServiceStopPending;

    auto status = service.query();
    if (!status) return fail(status.error());
    // Already in the target state: nothing is sent and nothing is waited for.
    if (status->current_state == target) return win_api::Ok{};
    if (status->current_state != pending) {
        const std::uint32_t sent = running ? service.start() : service.stop();
        const std::uint32_t accepted = running ? kErrorServiceAlreadyRunning : kErrorServiceNotActive;
        // Already running on a start, or not active on a stop, is accepted; the loop below still
        // checks the real state.
        if (sent != 0 && sent != accepted) return fail(services.error_text(sent));
    }

    // The 30 s count from after the request, not from the opening.
    const auto deadline = services.now() + kServiceStateWait;
    while (true) {
        status = service.query();
        if (!status) return fail(status.error());
        if (status->current_state == target) return win_api::Ok{};
        // Any other state ends the wait at once. For example, stopped (1) while starting fails
        // with that state and the service's exit code.
        if (status->current_state != pending)
            return fail("Service reported state " + std::to_string(status->current_state) + " and exit code " +
                        std::to_string(status->win32_exit_code));
        // The deadline is checked only after a query, so a target state seen at the last poll
        // still succeeds.
        if (services.now() >= deadline) return fail(kServiceWaitTimedOut);
        services.sleep(kServicePollInterval);
    }
}

HandlerResult set_service_state_command(ServiceSystem& services, std::string_view service_name, bool running) {
    if (auto done = set_service_state(services, service_name, running); !done) return win_api::Error{done.error()};
    return Success{};
}

HandlerResult set_service_start_type(ServiceSystem& services, std::string_view service_name,
                                     std::string_view start_type) {
    const auto value = service_start_type_value(start_type);
    if (!value) return win_api::Error{"Invalid service start type"};
    auto opened = services.open_service(service_name, kServiceAccessChangeConfig);
    if (!opened) return win_api::Error{opened.error()};
    if (auto changed = (*opened)->change_service_start_type(*value); !changed) return win_api::Error{changed.error()};
    return Success{};
}

}  // namespace zel_helper
