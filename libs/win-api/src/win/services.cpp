// Service Control Manager reads. advapi32 is one of Windows' known DLLs and is linked directly.
#include "win_api/services.h"

#include <memory>

#include "core_model/text.h"
#include "win_api/error_text.h"
#include "win_api/reg.h"

namespace win_api {
namespace {

// 256 KiB per round; EnumServicesStatusExW fills it with entries followed by the strings they
// point to.
constexpr DWORD kEnumerationBufferBytes = 262144;

// The decoder's message for a name that is not valid UTF-16.
constexpr char kInvalidUtf16[] = "invalid utf-16: lone surrogate found";

std::optional<std::string> strict_wide(const wchar_t* text) {
    // A null name reads as empty; otherwise the text up to its null is decoded strictly, giving no
    // value for invalid UTF-16.
    if (!text) return std::string();
    return core_model::utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(text)));
}

// Calls `each(entry)` for every service of the filter, over as many rounds as Windows needs; a
// failing `each` stops with its error.
template <class Each>
Status enumerate_services(SC_HANDLE manager, DWORD state_filter, Each each) {
    // Allocated as zeroed 64-bit words so the entries start 8-byte aligned.
    std::unique_ptr<std::uint64_t[]> block(new std::uint64_t[kEnumerationBufferBytes / 8]());
    // resume carries the position between rounds, so each call continues where the previous one
    // stopped.
    DWORD resume = 0;
    for (;;) {
        DWORD needed = 0, returned = 0;
        BOOL ok = EnumServicesStatusExW(manager, SC_ENUM_PROCESS_INFO, SERVICE_WIN32, state_filter,
                                        reinterpret_cast<LPBYTE>(block.get()), kEnumerationBufferBytes, &needed,
                                        &returned, &resume, nullptr);
        DWORD code = ok ? ERROR_SUCCESS : GetLastError();
        // ERROR_MORE_DATA with some entries returned is a partial round that is handled before
        // asking again; with none returned it is an error.
        if (!ok && !(code == ERROR_MORE_DATA && returned > 0)) return fail(win32_error_text(code));
        auto* entries = reinterpret_cast<const ENUM_SERVICE_STATUS_PROCESSW*>(block.get());
        // Entries and their strings live in block, so each is consumed before the next call
        // overwrites it.
        for (DWORD i = 0; i < returned; ++i) {
            auto handled = each(entries[i]);
            if (!handled) return handled;
        }
        // Only a fully successful call marks the last round; a partial one loops.
        if (ok) return Ok{};
    }
}

}  // namespace

void close_service_handle(SC_HANDLE handle) {
    if (handle) (void)CloseServiceHandle(handle);
}

Result<ServiceHandle> open_service_manager(DWORD desired_access) {
    // The local machine's active services database.
    SC_HANDLE manager = OpenSCManagerW(nullptr, SERVICES_ACTIVE_DATABASEW, desired_access);
    if (!manager) return fail(last_error_text());
    return ServiceHandle(manager);
}

Result<std::optional<std::uint32_t>> query_service_start_type(SC_HANDLE manager, std::string_view service_name) {
    std::wstring name = to_wide(service_name);
    ServiceHandle service(OpenServiceW(manager, name.c_str(), SERVICE_QUERY_CONFIG));
    if (!service.get()) {
        DWORD code = GetLastError();
        // A service that does not exist gives an empty optional rather than an error.
        if (code == ERROR_SERVICE_DOES_NOT_EXIST) return std::optional<std::uint32_t>();
        return fail(win32_error_text(code));
    }
    DWORD needed = 0;
    SetLastError(ERROR_SUCCESS);
    // The first call with no buffer must fail with ERROR_INSUFFICIENT_BUFFER to report the size;
    // success, or failure with no error code, is treated as no data.
    if (QueryServiceConfigW(service.get(), nullptr, 0, &needed)) return fail("Service configuration returned no data");
    DWORD code = GetLastError();
    if (code == ERROR_SUCCESS) return fail("Service configuration returned no data");
    if (code != ERROR_INSUFFICIENT_BUFFER) return fail(win32_error_text(code));
    // Rounded up to a multiple of 8: needed 301 gives 304, and the block holds 304/8 + 1 = 39
    // words, 312 bytes, one spare word past bytes.
    DWORD bytes = (needed + 7) / 8 * 8;
    std::unique_ptr<std::uint64_t[]> block(new std::uint64_t[bytes / 8 + 1]());
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(block.get());
    if (!QueryServiceConfigW(service.get(), config, bytes, &needed)) return fail(last_error_text());
    return std::optional<std::uint32_t>(config->dwStartType);
}

std::optional<bool> query_service_state(std::string_view service_name) {
    auto manager = open_service_manager(SC_MANAGER_CONNECT);
    if (!manager) return std::nullopt;
    std::wstring name = to_wide(service_name);
    ServiceHandle service(OpenServiceW(manager->get(), name.c_str(), SERVICE_QUERY_STATUS));
    if (!service.get()) {
        // A service that does not exist reads as not running; any other failure gives no answer.
        if (GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST) return false;
        return std::nullopt;
    }
    SERVICE_STATUS status{};
    if (!QueryServiceStatus(service.get(), &status)) return std::nullopt;
    // Only SERVICE_RUNNING counts, so a pending start or stop reads as false.
    return status.dwCurrentState == SERVICE_RUNNING;
}

Result<std::vector<ServiceInfo>> list_services() {
    auto manager = open_service_manager(SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE);
    if (!manager) return Error{manager.error()};
    std::vector<ServiceInfo> services;
    auto done = enumerate_services(manager->get(), SERVICE_STATE_ALL, [&](const ENUM_SERVICE_STATUS_PROCESSW& entry) -> Status {
        auto name = strict_wide(entry.lpServiceName);
        // A service name that is not valid UTF-16 fails the whole list, while an invalid display
        // name falls back to the service name.
        if (!name) return fail(kInvalidUtf16);
        ServiceInfo info;
        info.service_name = std::move(*name);
        info.display_name = strict_wide(entry.lpDisplayName).value_or(info.service_name);
        info.state = service_state_text(entry.ServiceStatusProcess.dwCurrentState);
        auto start = query_service_start_type(manager->get(), info.service_name);
        // A failed start-type query passes on no value instead of failing the list.
        info.start_type = service_start_type_text(start ? *start : std::nullopt);
        info.is_protected = service_is_protected(info.service_name);
        services.push_back(std::move(info));
        return Ok{};
    });
    if (!done) return Error{done.error()};
    return services;
}

Result<std::map<std::uint32_t, std::vector<std::string>>> services_by_process() {
    auto manager = open_service_manager(SC_MANAGER_ENUMERATE_SERVICE);
    if (!manager) return Error{manager.error()};
    std::map<std::uint32_t, std::vector<std::string>> by_process;
    auto done = enumerate_services(manager->get(), SERVICE_ACTIVE, [&](const ENUM_SERVICE_STATUS_PROCESSW& entry) -> Status {
        DWORD pid = entry.ServiceStatusProcess.dwProcessId;
        // Entries with process id 0 are left out of the map.
        if (pid == 0) return Ok{};
        auto name = strict_wide(entry.lpServiceName);
        if (!name) return fail(kInvalidUtf16);
        by_process[pid].push_back(std::move(*name));
        return Ok{};
    });
    if (!done) return Error{done.error()};
    // The names within each process are sorted only after the walk is complete.
    sort_service_lists(by_process);
    return by_process;
}

}  // namespace win_api
