/*
 * Picks a role from the first argument and runs it over a LauncherHost, turning the outcome into
 * exit code 0 or 1 plus an optional error or warning line. Show first tries to signal a ready
 * resident instance and falls back to ensure_resident_and_show only when no request was posted;
 * Install always takes that path. ensure_resident_and_show and uninstall each hold the setup lock
 * until they return. Errors go to the error stream, and also to a message box when started with no
 * argument or with --restore.
 */
#include "launcher_main.h"

#include <cstdio>

#include "activation.h"

namespace zel_launcher {

// An empty argument list acts like --show; any other first argument, including one that differs
// only in case, maps to Unknown.
LauncherRole choose_role(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return LauncherRole::Show;
  const std::string& first = arguments.front();
  if (first == "--show") return LauncherRole::Show;
  if (first == "--install") return LauncherRole::Install;
  if (first == "--resident") return LauncherRole::Resident;
  if (first == "--uninstall") return LauncherRole::Uninstall;
  if (first == "--restore") return LauncherRole::Restore;
  return LauncherRole::Unknown;
}

bool reports_in_message_box(const std::vector<std::string>& arguments) {
  return arguments.empty() || arguments.front() == "--restore";
}

// Values with bit 31 set print in lower-case hex, so 3 gives "exit code: 3" and 0xC0000005 gives
// "exit code: 0xc0000005"; 16 bytes hold the at most eight digits and the terminator.
std::string exit_status_text(std::uint32_t code) {
  if ((code & 0x80000000u) == 0) return "exit code: " + std::to_string(code);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", code);
  return std::string("exit code: 0x") + hex;
}

std::string exited_during_startup_text(std::uint32_t code) {
  return "Quorvane Search exited during startup (" + exit_status_text(code) + ").";
}

win_api::Result<TakeoverDone> ensure_resident_and_show(LauncherHost& host, bool show) {
  auto lock = host.acquire_setup_lock();
  if (!lock) return win_api::fail(lock.error());
  auto executable = host.own_executable_path();
  if (!executable) return win_api::fail(executable.error());
  if (!host.is_regular_file(zel_app_path_beside(*executable))) return win_api::fail(kNotBesideApp);

  bool already_running = host.resident_ready();
  if (!already_running) {
    auto started = host.start_resident(*executable);
    if (!started) return win_api::fail(started.error());
    std::unique_ptr<ResidentProcess> child = std::move(*started);
    // Polls every kReadyPoll (40 ms) for at most kReadyDeadline (10 s), about 250 polls.
    const auto deadline = host.now() + kReadyDeadline;
    for (;;) {
      if (host.resident_ready()) break;  // the child keeps running; its handles are released below
      auto ended = child->exit_code();
      if (!ended) return win_api::fail(ended.error());
      // A set optional means the child has already exited, so its code is reported instead of
      // waiting out the deadline.
      if (*ended) return win_api::fail(exited_during_startup_text(**ended));
      if (host.now() >= deadline) {
        child->terminate_and_wait();
        return win_api::fail(kNotReadyInTime);
      }
      host.sleep(kReadyPoll);
    }
  }

  // Sampled before installing so that a failed install removes the registration only when none
  // existed before this run.
  const bool registered_before = host.restore_state_present();
  auto installed = host.install_launcher(*executable);
  if (installed) {
    // A show request that cannot be posted fails the run, but the successful installation is not
    // rolled back.
    if (show && !host.signal_show()) return win_api::fail(kShowNotPosted);
    return installed;
  }
  // Leave nothing behind that this run added: the registration when there was none, and the
  // resident instance when this run started it.
  if (!registered_before) {
    // Passing no path undoes the registration, as uninstall does.
    if (auto undone = host.install_launcher(std::nullopt); !undone) return win_api::fail(undone.error());
  }
  if (!already_running) {
    if (auto stopped = host.stop_resident(); !stopped) return win_api::fail(stopped.error());
  }
  // The install error is returned only when both rollback steps succeed; a failed rollback step
  // returns its own error instead.
  return win_api::fail(installed.error());
}

win_api::Result<TakeoverDone> uninstall(LauncherHost& host) {
  auto lock = host.acquire_setup_lock();
  if (!lock) return win_api::fail(lock.error());
  auto undone = host.install_launcher(std::nullopt);
  // A failed unregister stops here, leaving the resident instance running and the index files in
  // place.
  if (!undone) return undone;
  if (auto stopped = host.stop_resident(); !stopped) return win_api::fail(stopped.error());
  if (auto error = host.delete_index_files()) return win_api::fail(*error);
  return undone;
}

int launcher_main(LauncherHost& host, const std::vector<std::string>& arguments) {
  host.harden_dll_search_path();
  const LauncherRole role = choose_role(arguments);
  std::optional<std::string> error;
  std::optional<std::string> warning;
  const auto take = [&](const win_api::Status& status) {
    if (!status) error = status.error();
  };
  // Unlike take, keeps the warning a successful TakeoverDone carries.
  const auto take_done = [&](const win_api::Result<TakeoverDone>& done) {
    if (!done) error = done.error();
    else warning = done->warning;
  };
  switch (role) {
    case LauncherRole::Show:
      // A posted request means a ready resident instance handles it, so the setup path is skipped.
      if (!host.signal_show()) take_done(ensure_resident_and_show(host, true));
      break;
    case LauncherRole::Install:
      take_done(ensure_resident_and_show(host, false));
      break;
    case LauncherRole::Resident:
      // When an instance is already ready, a second --resident exits 0 without running.
      if (!host.resident_ready()) take(host.run_resident());
      break;
    case LauncherRole::Uninstall:
    case LauncherRole::Restore:
      take_done(uninstall(host));
      break;
    case LauncherRole::Unknown:
      error = kUsage;
      break;
  }
  if (!error) {
    if (warning) {
      host.write_error_line(*warning);
      // Only --restore also shows a warning in a box; other roles just write it.
      if (role == LauncherRole::Restore) host.show_message_box(*warning, true);
    }
    return 0;
  }
  host.write_error_line(*error);
  if (reports_in_message_box(arguments)) host.show_message_box(*error, false);
  return 1;
}

}  // namespace zel_launcher
