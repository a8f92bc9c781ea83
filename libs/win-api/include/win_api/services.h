#pragma once
// The Service Control Manager, read only: Win32 services with state and start type, the start
// type of one service, whether one is running, and which services each running process hosts.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif
#include "win_api/result.h"

namespace win_api {

struct ServiceInfo {
    std::string service_name;
    std::string display_name;
    std::string state;
    std::string start_type;
    bool is_protected = false;  // never stopped or disabled by the program
    bool operator==(const ServiceInfo&) const = default;
};

std::string service_state_text(std::uint32_t current_state);
std::string service_start_type_text(std::optional<std::uint32_t> start_type);
// Each list of two or more names sorted by UTF-8 bytes (case-sensitive).
void sort_service_lists(std::map<std::uint32_t, std::vector<std::string>>& by_process);
bool service_is_protected(std::string_view service_name);

#ifdef _WIN32
// An owned Service Control Manager or service handle (CloseServiceHandle; failures dropped).
void close_service_handle(SC_HANDLE handle);
class ServiceHandle {
public:
    ServiceHandle() = default;
    explicit ServiceHandle(SC_HANDLE handle) : handle_(handle) {}
    ServiceHandle(const ServiceHandle&) = delete;
    ServiceHandle& operator=(const ServiceHandle&) = delete;
    ServiceHandle(ServiceHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    ServiceHandle& operator=(ServiceHandle&& other) noexcept {
        if (this != &other) {
            close_service_handle(handle_);
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    ~ServiceHandle() { close_service_handle(handle_); }
    SC_HANDLE get() const { return handle_; }

private:
    SC_HANDLE handle_ = nullptr;
};

Result<ServiceHandle> open_service_manager(DWORD desired_access);
Result<std::vector<ServiceInfo>> list_services();
// Absent when no such service exists.
Result<std::optional<std::uint32_t>> query_service_start_type(SC_HANDLE manager, std::string_view service_name);
// True running; false stopped, pending or not installed; absent when it cannot be learnt.
std::optional<bool> query_service_state(std::string_view service_name);
Result<std::map<std::uint32_t, std::vector<std::string>>> services_by_process();
#endif

}  // namespace win_api
