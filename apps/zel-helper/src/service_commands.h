#pragma once
// Starting and stopping a service with the wait for its new state, and its start type: the
// decisions and texts, over a seam that the Windows build fills with the Service Control Manager.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands.h"
#include "win_api/result.h"

namespace zel_helper {

// SERVICE_STATUS dwCurrentState values.
inline constexpr std::uint32_t kServiceStopped = 1;
inline constexpr std::uint32_t kServiceStartPending = 2;
inline constexpr std::uint32_t kServiceStopPending = 3;
inline constexpr std::uint32_t kServiceRunning = 4;
// Access asked of a service: query status with start or stop, and change of configuration.
inline constexpr std::uint32_t kServiceAccessStart = 0x14;
inline constexpr std::uint32_t kServiceAccessStop = 0x24;
inline constexpr std::uint32_t kServiceAccessChangeConfig = 0x2;
// The start or stop counts as accepted on these answers.
inline constexpr std::uint32_t kErrorServiceAlreadyRunning = 1056;
inline constexpr std::uint32_t kErrorServiceNotActive = 1062;

inline constexpr std::chrono::seconds kServiceStateWait{30};
inline constexpr std::chrono::milliseconds kServicePollInterval{100};
inline constexpr char kServiceWaitTimedOut[] = "Timed out waiting for the service to change state";

// "auto" 2, "manual" 3, "disabled" 4, exactly; anything else none.
std::optional<std::uint32_t> service_start_type_value(std::string_view start_type);

struct ServiceStatusReading {
    std::uint32_t current_state = 0;
    std::uint32_t win32_exit_code = 0;
};

// One opened service; closed when released.
class OpenedService {
public:
    virtual ~OpenedService() = default;
    virtual win_api::Result<ServiceStatusReading> query() = 0;
    // The Win32 result of the start or stop request (0 when sent).
    virtual std::uint32_t start() = 0;
    virtual std::uint32_t stop() = 0;
    virtual win_api::Status change_service_start_type(std::uint32_t start_type) = 0;
};

class ServiceSystem {
public:
    virtual ~ServiceSystem() = default;
    // The manager is connected for the opening only.
    virtual win_api::Result<std::unique_ptr<OpenedService>> open_service(std::string_view service_name,
                                                                 std::uint32_t access) = 0;
    virtual std::string error_text(std::uint32_t win32_code) = 0;
    virtual std::chrono::steady_clock::time_point now() = 0;
    virtual void sleep(std::chrono::milliseconds duration) = 0;
};

// Starts or stops the service and waits until it runs or has stopped, 30 s at most.
win_api::Status set_service_state(ServiceSystem& services, std::string_view service_name, bool running);

HandlerResult set_service_state_command(ServiceSystem& services, std::string_view service_name, bool running);
HandlerResult set_service_start_type(ServiceSystem& services, std::string_view service_name,
                                     std::string_view start_type);

}  // namespace zel_helper
