// The Windows side of the Streamline batches and the System Restore point: policy values in the
// 64-bit registry view, the two scheduled tasks, the services with the Print Spooler checks, and
// System Restore loaded from System32 when asked for.
#include "win/streamline_commands.h"

#include <windows.h>

#include <srrestoreptapi.h>
#include <taskschd.h>
#include <winspool.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "restore_point.h"
#include "win/com_reader.h"
#include "win/device_clock_commands.h"
#include "win/system_library.h"
#include "win/task_walk.h"
#include "win_api/error_text.h"
#include "win_api/reg.h"
#include "win_api/services.h"

namespace zel_helper {

using win_api::fail;
using win_api::Result;
using win_api::Status;

namespace {

// Up to 30 s of polling at 100 ms, about 300 status reads, before a pending service counts as
// timed out.
constexpr std::chrono::seconds kServiceWait{30};
constexpr std::chrono::milliseconds kServicePoll{100};

using EnumPrintersFn = BOOL WINAPI(DWORD, LPWSTR, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD);
using SetRestorePointFn = BOOL WINAPI(PRESTOREPOINTINFOW, PSTATEMGRSTATUS);

std::string last_error() { return win_api::last_error_text(); }

// Starts or stops a service and waits up to 30 s for it to get there.
Status set_service_running_now(std::string_view name, bool running) {
    win_api::ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager.get()) return fail(last_error());
    // The access asked for is status queries plus start or stop, whichever the request needs.
    const DWORD access = SERVICE_QUERY_STATUS | (running ? SERVICE_START : SERVICE_STOP);
    win_api::ServiceHandle service(OpenServiceW(manager.get(), win_api::to_wide(name).c_str(), access));
    if (!service.get()) return fail(last_error());
    // The manager handle is released as soon as the service is open; the service handle is used on
    // its own from here.
    manager = win_api::ServiceHandle();

    const DWORD target = running ? SERVICE_RUNNING : SERVICE_STOPPED;
    const DWORD pending = running ? SERVICE_START_PENDING : SERVICE_STOP_PENDING;
    SERVICE_STATUS status{};
    if (!QueryServiceStatus(service.get(), &status)) return fail(last_error());
    // A service already at the target state returns without any control being sent.
    if (status.dwCurrentState == target) return win_api::Ok{};
    // A service already moving the right way is only waited on, with no second start or stop.
    if (status.dwCurrentState != pending) {
        if (running) {
            // Already-running on a start and not-active on a stop mean the service got there
            // between the query and the control, so neither one fails.
            if (!StartServiceW(service.get(), 0, nullptr) && GetLastError() != ERROR_SERVICE_ALREADY_RUNNING)
                return fail(last_error());
        } else {
            if (!ControlService(service.get(), SERVICE_CONTROL_STOP, &status) && GetLastError() != ERROR_SERVICE_NOT_ACTIVE)
                return fail(last_error());
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + kServiceWait;
    for (;;) {
        if (!QueryServiceStatus(service.get(), &status)) return fail(last_error());
        if (status.dwCurrentState == target) return win_api::Ok{};
        // Any state other than the target or its pending state, such as a start that falls back to
        // stopped, ends the wait with that state and its exit code.
        if (status.dwCurrentState != pending) {
            return fail("Service reported state " + std::to_string(status.dwCurrentState) + " and exit code " +
                        std::to_string(status.dwWin32ExitCode));
        }
        // The deadline is checked after the status read, so a target reached on the last poll
        // still succeeds.
        if (std::chrono::steady_clock::now() >= deadline) return fail("Timed out waiting for the service to change state");
        std::this_thread::sleep_for(kServicePoll);
    }
}

// The manager and service handles are kept open between open_service and the later calls that use
// them; every other method opens what it needs itself.
class WindowsStreamlineMachine final : public StreamlineMachine {
public:
    Status set_policy_dword(std::string_view key, std::string_view name, std::uint32_t value) override {
        HKEY opened = nullptr;
        // Creates the key when it is missing. KEY_WOW64_64KEY makes even a 32-bit build write to
        // the 64-bit policy location, and RegKey closes the key on every return path.
        LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, win_api::to_wide(key).c_str(), 0, nullptr,
                                         REG_OPTION_NON_VOLATILE, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &opened,
                                         nullptr);
        if (status != ERROR_SUCCESS) return fail(win_api::win32_error_text(static_cast<DWORD>(status)));
        win_api::RegKey owned(opened);
        const DWORD data = value;
        status = RegSetValueExW(owned.get(), win_api::to_wide(name).c_str(), 0, REG_DWORD,
                                reinterpret_cast<const BYTE*>(&data), sizeof data);
        if (status != ERROR_SUCCESS) return fail(win_api::win32_error_text(static_cast<DWORD>(status)));
        return win_api::Ok{};
    }

    Status delete_policy_value(std::string_view key, std::string_view name) override {
        HKEY opened = nullptr;
        LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, win_api::to_wide(key).c_str(), 0,
                                       KEY_SET_VALUE | KEY_WOW64_64KEY, &opened);
        // A missing key means the value is already gone, so the delete succeeds. A missing value
        // is let pass the same way through reg_status_ignore_missing.
        if (status == ERROR_FILE_NOT_FOUND) return win_api::Ok{};
        if (status != ERROR_SUCCESS) return fail(win_api::win32_error_text(static_cast<DWORD>(status)));
        win_api::RegKey owned(opened);
        return win_api::reg_status_ignore_missing(RegDeleteValueW(owned.get(), win_api::to_wide(name).c_str()));
    }

    std::optional<WindowsFailure> set_task_enabled(std::string_view task_path, bool enabled) override {
        // Splits at the last backslash: \A\B gives folder \A and name B, a task at the root (cut
        // at 0) gets folder \, and a path with no backslash or ending in one is rejected.
        const std::size_t cut = task_path.rfind('\\');
        if (cut == std::string_view::npos || cut + 1 == task_path.size())
            return WindowsFailure{static_cast<std::uint32_t>(E_INVALIDARG), "Invalid scheduled task path (0x80070057)"};
        const std::string folder = cut == 0 ? std::string("\\") : std::string(task_path.substr(0, cut));
        const std::string name(task_path.substr(cut + 1));
        auto failure = [](HRESULT hr) {
            return WindowsFailure{static_cast<std::uint32_t>(hr), win_api::com_error_text(hr)};
        };
        auto service = win_api::connect_task_service();
        // A connection failure carries code 0, since only a text comes back.
        if (!service) return WindowsFailure{0, service.error()};
        HRESULT hr = S_OK;
        win_api::ComPtr<ITaskFolder> task_folder;
        // The BSTRs are named locals so they outlive the COM call they are passed to.
        win_api::Bstr folder_path = win_api::Bstr::from_utf8(folder);
        hr = service->object->GetFolder(folder_path.get(), task_folder.put());
        if (FAILED(hr)) return failure(hr);
        if (!task_folder) return failure(E_POINTER);
        win_api::ComPtr<IRegisteredTask> task;
        win_api::Bstr task_name = win_api::Bstr::from_utf8(name);
        hr = task_folder->GetTask(task_name.get(), task.put());
        if (FAILED(hr)) return failure(hr);
        if (!task) return failure(E_POINTER);
        hr = task->put_Enabled(enabled ? VARIANT_TRUE : VARIANT_FALSE);
        if (FAILED(hr)) return failure(hr);
        return std::nullopt;
    }

    Result<bool> open_service(std::string_view name, bool enumerate_dependents) override {
        // Any service opened earlier is closed first, so one machine holds at most one open
        // service.
        close_service();
        manager_ = win_api::ServiceHandle(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
        if (!manager_.get()) return fail(last_error());
        // Config rights are always asked for; dependents enumeration only on request, and
        // has_active_dependents needs it.
        const DWORD access = SERVICE_CHANGE_CONFIG | (enumerate_dependents ? SERVICE_ENUMERATE_DEPENDENTS : 0);
        service_ = win_api::ServiceHandle(OpenServiceW(manager_.get(), win_api::to_wide(name).c_str(), access));
        if (service_.get()) return true;
        // An absent service is an answer of false rather than a failure, which lets callers skip
        // it.
        if (GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST) return false;
        return fail(last_error());
    }

    Result<std::uint64_t> queued_print_jobs() override {
        // winspool.drv is loaded on each call and released on return.
        auto winspool = win_api::SystemLibrary::load(L"winspool.drv");
        if (!winspool) return fail(winspool.error());
        auto* enum_printers = winspool->function<EnumPrintersFn>("EnumPrintersW");
        if (!enum_printers) return fail(win_api::missing_function_text("EnumPrintersW"));
        std::vector<std::uint64_t> buffer;  // 8-byte aligned for the records
        DWORD needed = 0;
        DWORD count = 0;
        for (;;) {
            const DWORD size = static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t));
            // Level 2 records carry cJobs. The first pass has no buffer and learns the size it
            // needs.
            if (enum_printers(PRINTER_ENUM_LOCAL, nullptr, 2, reinterpret_cast<LPBYTE>(buffer.data()), size, &needed,
                              &count))
                break;
            // A report that needs no more than was already given would make the loop repeat
            // forever, so that is a failure too.
            if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed <= size) return fail(last_error());
            // Rounds the byte count up to whole 8-byte units: needed = 1001 gives 126 units, which
            // is 1008 bytes.
            buffer.assign((needed + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t), 0);
        }
        std::uint64_t jobs = 0;
        const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
        // Sums the queued jobs across every local printer returned.
        for (DWORD i = 0; i < count; ++i) jobs += printers[i].cJobs;
        return jobs;
    }

    Result<bool> has_active_dependents() override {
        DWORD needed = 0;
        DWORD count = 0;
        // Asks with no buffer. Success means there are no active dependents, and ERROR_MORE_DATA
        // means there is at least one, without reading which. This requires an earlier
        // open_service with enumerate_dependents.
        if (EnumDependentServicesW(service_.get(), SERVICE_ACTIVE, nullptr, 0, &needed, &count)) return count > 0;
        if (GetLastError() == ERROR_MORE_DATA) return true;
        return fail(last_error());
    }

    // Opens its own handles with start or stop rights rather than using the one held from
    // open_service.
    Status set_service_running(std::string_view name, bool running) override {
        return set_service_running_now(name, running);
    }

    // Works on the service held from open_service, which must have succeeded first.
    Status change_start_type(std::uint32_t start_type) override {
        if (!ChangeServiceConfigW(service_.get(), SERVICE_NO_CHANGE, start_type, SERVICE_NO_CHANGE, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr))
            return fail(last_error());
        return win_api::Ok{};
    }

    void close_service() override {
        // The service handle is closed before the manager it came from.
        service_ = win_api::ServiceHandle();
        manager_ = win_api::ServiceHandle();
    }

private:
    win_api::ServiceHandle manager_;
    win_api::ServiceHandle service_;
};

}  // namespace

core_model::AdminResponse create_restore_point(std::string_view description) {
    auto library = win_api::SystemLibrary::load(L"srclient.dll");
    // Each failure is returned as an unsuccessful response carrying its text, not raised.
    if (!library) return {false, "Loading System Restore: " + library.error(), false};
    auto* set_restore_point = library->function<SetRestorePointFn>("SRSetRestorePointW");
    if (!set_restore_point) return {false, "Looking up SRSetRestorePointW: " + last_error(), false};
    // The portable code builds the request and reads the reply; this lambda only maps them onto
    // the Windows structs and makes the call.
    return create_restore_point_with(description, [&](const RestorePointRequest& request) {
        RESTOREPOINTINFOW info{};
        info.dwEventType = request.event_type;
        info.dwRestorePtType = request.point_type;
        info.llSequenceNumber = request.sequence_number;
        std::copy(request.description.begin(), request.description.end(), info.szDescription);
        STATEMGRSTATUS status{};
        RestorePointReply reply;
        reply.succeeded = set_restore_point(&info, &status) != FALSE;
        // GetLastError is read straight after the call, before anything else can replace it. The
        // status is copied whether or not the call succeeded.
        reply.last_error = GetLastError();
        reply.status = status.nStatus;
        reply.sequence_number = status.llSequenceNumber;
        return reply;
    });
}

HandlerResult WindowsCommandHandlers::streamline_apply_batch(const std::vector<core_model::StreamlineTweakId>& tweaks) {
    // Each batch gets a fresh machine, so no service handle carries over from an earlier batch.
    WindowsStreamlineMachine machine;
    return apply_streamline_elevated(tweaks, machine);
}

HandlerResult WindowsCommandHandlers::streamline_revert_batch(const std::vector<core_model::StreamlineRevertItem>& items) {
    WindowsStreamlineMachine machine;
    return revert_streamline_elevated(items, machine);
}

HandlerResult WindowsCommandHandlers::create_system_restore_point(std::string_view description) {
    return create_restore_point(description);
}

}  // namespace zel_helper
