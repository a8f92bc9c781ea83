#pragma once
// Turning the search launcher on or off: `zel-app` runs "zel-launcher.exe" from its own folder with
// "--install" or "--uninstall" and reports how it ended. The decisions live here; the run itself
// is in the Windows backend.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "win_api/result.h"

namespace zel_app {

inline constexpr char kLauncherFileName[] = "zel-launcher.exe";
// The launcher may wait for its resident instance (10 s) and for another set-up's lock; a launcher
// that has not ended by then is stopped, so the window never stays busy for good.
inline constexpr std::chrono::milliseconds kLauncherSetupDeadline{90000};

// The launcher's path: the program's own path with its file name replaced.
std::string launcher_path_beside(std::string_view program_path);

// The one argument of a set-up run.
inline const char* launcher_setup_argument(bool enable) { return enable ? "--install" : "--uninstall"; }

// "Start Quorvane Search: {}" with the system's text of why the program did not start.
std::string launcher_start_failure(std::string_view system_text);

// What an ended run means: success for exit code 0 (whatever it wrote); otherwise its standard
// error decoded as UTF-8 (each invalid sequence a U+FFFD) and trimmed, or, when nothing is left,
// "Search configuration failed (exit code: {})".
win_api::Status launcher_setup_outcome(std::uint32_t exit_code, std::string_view standard_error);

}  // namespace zel_app
