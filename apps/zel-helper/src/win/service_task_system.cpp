// The Service Control Manager, the Task Scheduler and the common startup folder behind their
// seams.
#include <windows.h>

#include <oleauto.h>
#include <shlobj.h>
#include <taskschd.h>

#include <thread>

#include "win/com_reader.h"
#include "win/task_walk.h"
#include "win/system_seams.h"
#include "win_api/apps.h"
#include "win_api/error_text.h"
#include "win_api/reg.h"
#include "win_api/services.h"

namespace zel_helper {

using win_api::fail;
using win_api::Result;

namespace {

// Tested against the reparse tag that FindFirstFileW leaves in dwReserved0 for a reparse point.
constexpr DWORD kNameSurrogateBit = 0x20000000;

// Owns one service handle, opened by WindowsServices::open_service with the caller's access. start
// and stop return 0 or the raw GetLastError code for the portable code to judge.
class WindowsService final : public OpenedService {
public:
    explicit WindowsService(SC_HANDLE handle) : handle_(handle) {}
    Result<ServiceStatusReading> query() override {
        SERVICE_STATUS status{};
        if (!QueryServiceStatus(handle_.get(), &status)) return fail(win_api::last_error_text());
        return ServiceStatusReading{status.dwCurrentState, status.dwWin32ExitCode};
    }
    std::uint32_t start() override { return StartServiceW(handle_.get(), 0, nullptr) ? 0 : GetLastError(); }
    std::uint32_t stop() override {
        SERVICE_STATUS status{};
        return ControlService(handle_.get(), SERVICE_CONTROL_STOP, &status) ? 0 : GetLastError();
    }
    // Only the start type changes: SERVICE_NO_CHANGE keeps the service type and the error control,
    // and the null pointers keep every path, group, account and dependency.
    win_api::Status change_service_start_type(std::uint32_t start_type) override {
        if (!ChangeServiceConfigW(handle_.get(), SERVICE_NO_CHANGE, start_type, SERVICE_NO_CHANGE, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr))
            return fail(win_api::last_error_text());
        return win_api::Ok{};
    }

private:
    win_api::ServiceHandle handle_;
};

// The HRESULT's bits are kept as an unsigned code beside its text.
TaskFailure task_failure(HRESULT hr) { return TaskFailure{static_cast<std::uint32_t>(hr), win_api::com_error_text(hr)}; }

// Finds the task and hands it to `act`; every interface is released before the apartment ends.
template <class Act>
std::optional<TaskFailure> with_task(std::string_view task_path, Act act) {
    const auto parts = split_task_path(task_path);
    // A path that split_task_path rejects fails before any COM work is done.
    if (!parts) return TaskFailure{kTaskPathInvalidCode, kInvalidTaskPathText};
    auto service = win_api::connect_task_service();
    // Connecting yields only a text and no HRESULT, so the code is 0.
    if (!service) return TaskFailure{0, service.error()};
    win_api::ComPtr<ITaskFolder> folder;
    HRESULT hr = service->object->GetFolder(win_api::Bstr::from_utf8(parts->folder).get(), folder.put());
    if (FAILED(hr)) return task_failure(hr);
    // A call that succeeds but still hands back no interface is reported as E_POINTER.
    if (!folder) return task_failure(E_POINTER);
    win_api::ComPtr<IRegisteredTask> task;
    hr = folder->GetTask(win_api::Bstr::from_utf8(parts->name).get(), task.put());
    if (FAILED(hr)) return task_failure(hr);
    if (!task) return task_failure(E_POINTER);
    hr = act(task.get());
    if (FAILED(hr)) return task_failure(hr);
    return std::nullopt;
}

}  // namespace

// The manager is opened with connect rights only, and its wrapper closes it on return. The service
// handle that is returned is used on its own after that.
Result<std::unique_ptr<OpenedService>> WindowsServices::open_service(std::string_view service_name, std::uint32_t access) {
    win_api::ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager.get()) return fail(win_api::last_error_text());
    SC_HANDLE service = OpenServiceW(manager.get(), win_api::to_wide(service_name).c_str(), access);
    if (!service) return fail(win_api::last_error_text());
    return std::unique_ptr<OpenedService>(new WindowsService(service));
}

std::string WindowsServices::error_text(std::uint32_t win32_code) { return win_api::win32_error_text(win32_code); }

// The real clock and sleep sit behind the seam, so the portable wait loop measures its deadline in
// steady time.
std::chrono::steady_clock::time_point WindowsServices::now() { return std::chrono::steady_clock::now(); }

void WindowsServices::sleep(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

// Each call gets a fresh WindowsServices, which holds no state.
win_api::Status set_service_state(std::string_view service_name, bool running) {
    WindowsServices services;
    return set_service_state(services, service_name, running);
}

// Any failing HRESULT along the way, from the folder lookup to put_Enabled, comes back as the
// TaskFailure.
std::optional<TaskFailure> set_scheduled_task_enabled(std::string_view task_path, bool enabled) {
    return with_task(task_path,
                     [enabled](IRegisteredTask* task) { return task->put_Enabled(enabled ? VARIANT_TRUE : VARIANT_FALSE); });
}

std::optional<TaskFailure> run_scheduled_task(std::string_view task_path) {
    return with_task(task_path, [](IRegisteredTask* task) {
        win_api::Variant parameters;
        win_api::ComPtr<IRunningTask> running;
        // Started, not awaited: the running instance is let go at once.
        return task->Run(*parameters.get(), running.put());
    });
}

Result<std::string> WindowsStartupFolder::common_startup_folder() { return win_api::known_folder_path(FOLDERID_CommonStartup); }

bool WindowsStartupFolder::is_regular_file(const std::string& path) {
    const std::wstring wide = win_api::path_to_wide(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // A missing path or a directory is not a regular file, and a plain file with no reparse point
    // is one.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    // A link or another name surrogate stands for something elsewhere; other reparse points
    // (cloud placeholders, deduplicated files) are the file itself.
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(wide.c_str(), &found);
    // If the search cannot find the path again, the file is treated as not regular.
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return (found.dwReserved0 & kNameSurrogateBit) == 0;
}

win_api::Status WindowsStartupFolder::delete_file(const std::string& path) {
    // The failure text comes from os_error_text_of, using the code read right after DeleteFileW.
    if (!DeleteFileW(win_api::path_to_wide(path).c_str())) return fail(win_api::os_error_text_of(GetLastError()));
    return win_api::Ok{};
}

}  // namespace zel_helper
