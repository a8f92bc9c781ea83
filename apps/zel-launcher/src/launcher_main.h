#pragma once
// The program's roles, chosen by its first argument: ask the resident instance to show its
// palette (starting and registering it when none is ready), install, become the resident
// instance, or undo the registration. The sequences run over LauncherHost, which src/win supplies
// on the real system and the tests fake.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "takeover.h"
#include "win_api/result.h"

namespace zel_launcher {

enum class LauncherRole : std::uint8_t { Show, Install, Resident, Uninstall, Restore, Unknown };

inline constexpr char kUsage[] = "Use --show, --install or --uninstall.";
inline constexpr char kNotBesideApp[] = "Place the launcher alongside the Quorvane application (zel-app.exe).";
inline constexpr char kNotReadyInTime[] = "Quorvane Search did not register its Windows-key shortcut in time.";
inline constexpr char kShowNotPosted[] = "Could not open the search window.";
inline constexpr char kResidentStillRunning[] = "The resident launcher did not exit within five seconds.";
inline constexpr char kMessageBoxCaption[] = "Quorvane Search";

inline constexpr std::chrono::milliseconds kReadyPoll{40};
inline constexpr std::chrono::seconds kReadyDeadline{10};
inline constexpr std::uint32_t kQuitWaitMs = 5000;

// Only the first argument counts, compared exactly.
LauncherRole choose_role(const std::vector<std::string>& arguments);
// A failure is also shown in a message box: started without an argument, or with "--restore".
bool reports_in_message_box(const std::vector<std::string>& arguments);
// "exit code: 3", or "exit code: 0xc0000005" when bit 31 is set.
std::string exit_status_text(std::uint32_t code);
// "Quorvane Search exited during startup ({})."
std::string exited_during_startup_text(std::uint32_t code);

// A started resident process; releasing it closes its handles without waiting for it.
class ResidentProcess {
 public:
  virtual ~ResidentProcess() = default;
  // Nothing while it runs, else its exit code; a failed query gives the system's error text.
  virtual win_api::Result<std::optional<std::uint32_t>> exit_code() = 0;
  // Terminates it with exit code 1 and waits for it; failures are ignored.
  virtual void terminate_and_wait() = 0;
};

// What the roles need of the system.
class LauncherHost {
 public:
  virtual ~LauncherHost() = default;
  virtual void harden_dll_search_path() = 0;
  // Asks a ready resident instance to show its palette; true when the request was posted.
  virtual bool signal_show() = 0;
  // A window of the launcher's class carries the ready property.
  virtual bool resident_ready() = 0;
  // The locked set-up lock; releasing the handle releases the lock.
  virtual win_api::Result<std::shared_ptr<void>> acquire_setup_lock() = 0;
  virtual win_api::Result<std::string> own_executable_path() = 0;
  virtual bool is_regular_file(const std::string& path) = 0;
  // Starts `executable` with "--resident", nothing inherited, standard streams connected to nothing.
  virtual win_api::Result<std::unique_ptr<ResidentProcess>> start_resident(const std::string& executable) = 0;
  virtual std::chrono::steady_clock::time_point now() = 0;
  virtual void sleep(std::chrono::milliseconds pause) = 0;
  virtual bool restore_state_present() = 0;
  virtual win_api::Result<TakeoverDone> install_launcher(const std::optional<std::string>& launcher_path) = 0;
  // Asks the resident instance to quit and waits for its process.
  virtual win_api::Status stop_resident() = 0;
  // Nothing on success, else the error text.
  virtual std::optional<std::string> delete_index_files() = 0;
  // Creates the engine and runs the resident window until it is destroyed.
  virtual win_api::Status run_resident() = 0;
  virtual void write_error_line(std::string_view text) = 0;
  // A modal box captioned "Quorvane Search", error icon (or warning icon), OK only.
  virtual void show_message_box(std::string_view text, bool warning) = 0;
};

// The install and start path of "--install" (show false) and "--show" (show true); a warning when
// the registration replaced a damaged record.
win_api::Result<TakeoverDone> ensure_resident_and_show(LauncherHost& host, bool show);
// "--uninstall" and "--restore": under the set-up lock, undo the registration, stop the resident
// instance, delete the stored files.
win_api::Result<TakeoverDone> uninstall(LauncherHost& host);
// The arguments after the program name in; the process exit code out.
int launcher_main(LauncherHost& host, const std::vector<std::string>& arguments);

#ifdef _WIN32
// The real system (src/win).
LauncherHost& windows_launcher_host();
#endif

}  // namespace zel_launcher
