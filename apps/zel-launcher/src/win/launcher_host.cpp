// The process roles on the real system: the resident window found by its class and ready
// property, the set-up lock file, starting and stopping the resident process.
#include <windows.h>

#include <filesystem>
#include <system_error>
#include <thread>

#include "files.h"
#include "launcher_main.h"
#include "palette.h"
#include "win/launcher_win.h"
#include "win/palette_window.h"
#include "win_api/error_text.h"
#include "win_api/handles.h"
#include "win_api/panel_route.h"
#include "win_api/process_runner.h"
#include "win_api/reg.h"

namespace zel_launcher {

// Reads this program's path, doubling the buffer from MAX_PATH while the result fills it
// completely.
win_api::Result<std::string> own_executable_path() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return win_api::fail(win_api::os_error_text_of(GetLastError()));
    // A result shorter than the buffer is complete; one equal to its size was truncated, so the
    // buffer grows 260, 520, 1040 and onward.
    if (n < buffer.size()) return win_api::path_from_wide(buffer.data(), n);
    // Gives up once the buffer reaches 32768 units rather than growing without bound.
    if (buffer.size() >= 32768) return win_api::fail(win_api::os_error_text_of(ERROR_INSUFFICIENT_BUFFER));
    buffer.resize(buffer.size() * 2);
  }
}

namespace {

// The resident window is looked up by its class name alone.
HWND find_palette_window() { return FindWindowW(kPaletteClassW, nullptr); }

// The resident marks its window ready with a property; a missing property or INVALID_HANDLE_VALUE
// means it is not ready yet.
bool window_is_ready(HWND window) {
  const HANDLE value = GetPropW(window, kReadyPropertyW);
  return value != nullptr && value != INVALID_HANDLE_VALUE;
}

class StartedResident final : public ResidentProcess {
 public:
  explicit StartedResident(win_api::OwnedHandle process) : process_(std::move(process)) {}
  // Polls with a zero timeout: an empty optional means the process is still running, and a value
  // is its exit code.
  win_api::Result<std::optional<std::uint32_t>> exit_code() override {
    const DWORD waited = WaitForSingleObject(process_.get(), 0);
    if (waited == WAIT_TIMEOUT) return std::optional<std::uint32_t>{};
    DWORD code = 0;
    if (waited == WAIT_FAILED || !GetExitCodeProcess(process_.get(), &code))
      return win_api::fail(win_api::os_error_text_of(GetLastError()));
    return std::optional<std::uint32_t>(code);
  }
  // Ends the process with exit code 1, then waits without limit, so the process is gone when this
  // returns.
  void terminate_and_wait() override {
    (void)TerminateProcess(process_.get(), 1);
    (void)WaitForSingleObject(process_.get(), INFINITE);
  }

 private:
  win_api::OwnedHandle process_;
};

class WindowsLauncherHost final : public LauncherHost {
 public:
  void harden_dll_search_path() override { win_api::harden_dll_search_path(); }
  bool signal_show() override { return zel_launcher::signal_show(); }
  bool resident_ready() override {
    const HWND window = find_palette_window();
    return window && window_is_ready(window);
  }
  win_api::Result<std::shared_ptr<void>> acquire_setup_lock() override {
    // The lock file lives in a folder under LOCALAPPDATA, which is created when missing.
    const auto base = environment_value("LOCALAPPDATA");
    if (!base) return win_api::fail("LOCALAPPDATA is missing");
    const std::filesystem::path folder = std::filesystem::path(win_api::path_to_wide(*base)) / L"Quorvane";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return win_api::fail(win_api::os_error_text_of(static_cast<DWORD>(ec.value())));
    const std::wstring path = (folder / L"launcher-setup.lock").native();
    // OPEN_ALWAYS reuses the file across runs; ownership is shown by holding the lock, not by the
    // file existing.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return win_api::fail(win_api::os_error_text_of(GetLastError()));
    OVERLAPPED whole{};
    // Locks the largest range (MAXDWORD:MAXDWORD bytes from offset 0) and blocks until any other
    // holder releases it.
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
      const DWORD error = GetLastError();
      CloseHandle(file);
      return win_api::fail(win_api::os_error_text_of(error));
    }
    // Closing the file releases the lock.
    return std::shared_ptr<void>(file, [](void* handle) { win_api::close_handle(handle); });
  }
  win_api::Result<std::string> own_executable_path() override { return zel_launcher::own_executable_path(); }
  bool is_regular_file(const std::string& path) override {
    const DWORD attributes = GetFileAttributesW(win_api::path_to_wide(path).c_str());
    // Any existing entry that is not a directory counts.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }
  win_api::Result<std::unique_ptr<ResidentProcess>> start_resident(const std::string& executable) override {
    // The new process is started detached with the --resident argument.
    auto started = win_api::start_program_detached(executable, "--resident");
    if (!started) return win_api::fail(started.error());
    return std::unique_ptr<ResidentProcess>(std::make_unique<StartedResident>(std::move(*started)));
  }
  std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }
  void sleep(std::chrono::milliseconds pause) override { std::this_thread::sleep_for(pause); }
  bool restore_state_present() override { return win_api::launcher_restore_state_present(); }
  win_api::Result<TakeoverDone> install_launcher(const std::optional<std::string>& launcher_path) override {
    auto registry = current_user_launcher_registry();
    // Works on the current user's launcher registry.
    return zel_launcher::install_launcher(*registry, launcher_path);
  }
  win_api::Status stop_resident() override { return zel_launcher::stop_resident(); }
  std::optional<std::string> delete_index_files() override { return zel_launcher::delete_index_files(); }
  win_api::Status run_resident() override {
    // The claim comes first: a second resident starts no engine threads, window or hook at all.
    auto claim = claim_resident_instance();
    if (!claim) return win_api::fail(claim.error());
    if (!*claim) return win_api::Ok{};  // another resident instance runs
    // Runs the resident with a freshly built engine while claim stays in scope.
    return zel_launcher::run_resident(create_engine());
  }
  void write_error_line(std::string_view text) override {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    // A GUI process may have no standard error handle, and nothing is written then.
    if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
    std::string line(text);
    line.push_back('\n');
    DWORD written = 0;
    (void)WriteFile(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }
  void show_message_box(std::string_view text, bool warning) override {
    const std::wstring body = win_api::to_wide(text);
    (void)MessageBoxW(nullptr, body.c_str(), L"Quorvane Search", (warning ? MB_ICONWARNING : MB_ICONERROR) | MB_OK);
  }
};

}  // namespace

bool signal_show() {
  const HWND window = find_palette_window();
  // Only a ready window is signalled; false tells the caller that no resident could be reached.
  if (!window || !window_is_ready(window)) return false;
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  // Allows the resident's process to bring its palette to the foreground in response.
  if (process_id != 0) (void)AllowSetForegroundWindow(process_id);
  return PostMessageW(window, kLauncherShow, 0, 0) != FALSE;
}

// No window means nothing is running, which counts as success; otherwise it posts kLauncherQuit
// and waits up to kQuitWaitMs.
win_api::Status stop_resident() {
  const HWND window = find_palette_window();
  if (!window) return win_api::Ok{};
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  // The process handle is opened before posting, so the wait observes that same process ending.
  win_api::OwnedHandle process(OpenProcess(SYNCHRONIZE, FALSE, process_id));
  if (!process) return win_api::fail(win_api::last_error_text());
  if (!PostMessageW(window, kLauncherQuit, 0, 0)) return win_api::fail(win_api::last_error_text());
  // A timeout and a failed wait are both reported as the resident still running.
  if (WaitForSingleObject(process.get(), kQuitWaitMs) != WAIT_OBJECT_0) return win_api::fail(kResidentStillRunning);
  return win_api::Ok{};
}

LauncherHost& windows_launcher_host() {
  static WindowsLauncherHost host;
  return host;
}

}  // namespace zel_launcher
