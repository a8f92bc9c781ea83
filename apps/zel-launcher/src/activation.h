#pragma once
// Carrying out a chosen palette row: open the setting in zel-app, start the app, open the file or
// folder, bring the window forward or copy the calculator's text; the row actions of the context
// menu; and recording a successful choice in the recently used list. The decisions run over
// ActivationSystem so that they are tested everywhere; src/win supplies the shell operations.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher_engine.h"
#include "win_api/result.h"

namespace zel_launcher {

inline constexpr char kNotCopyableAsFile[] = "This item cannot be copied as a file.";
inline constexpr char kNoFilePath[] = "This item does not have a file path.";

// What activation does on the system.
class ActivationSystem {
 public:
  virtual ~ActivationSystem() = default;
  // The route was delivered to a running zel-app.
  virtual bool send_route(std::string_view route) = 0;
  virtual win_api::Result<std::string> own_executable_path() = 0;
  // Starts the program with the arguments, not waiting for it; the system's error text on failure.
  virtual win_api::Status start_program(const std::string& path, const std::vector<std::string>& arguments) = 0;
  // Nothing on success, else the message.
  virtual std::optional<std::string> launch_app(const AppTarget& target) = 0;
  virtual std::optional<std::string> open_path(const std::string& path) = 0;
  virtual std::optional<std::string> switch_to_window(std::uintptr_t hwnd, std::uint32_t process_id,
                                                      std::uint32_t thread_id) = 0;
  virtual std::optional<std::string> copy_text(std::string_view text) = 0;
  // The path's metadata can be read.
  virtual bool item_exists(const std::string& path) = 0;
  // The file itself on the clipboard (CF_HDROP).
  virtual std::optional<std::string> copy_file(const std::string& path) = 0;
};

// "This item is no longer available: {}" with the path as text.
std::string unavailable_text(std::string_view path);
// The launcher's folder with "zel-app.exe" in place of its own file name.
std::string zel_app_path_beside(std::string_view launcher_path);
// The path of a file row, or of an app row whose target is a path.
std::optional<std::string> result_path(const LauncherResult& row);

// Carries out the row; on success records (query, key) in the recently used list under its
// write lock. Nothing on success, else the message (and nothing is recorded).
std::optional<std::string> activate_result(const LauncherEngine& engine, std::string_view query,
                                           const LauncherResult& row, ActivationSystem& system);
// For a row with a path: its metadata can still be read. Every other row passes.
std::optional<std::string> check_result_available(const LauncherResult& row, ActivationSystem& system);
std::optional<std::string> copy_result_as_file(const LauncherResult& row, ActivationSystem& system);
std::optional<std::string> copy_result_path(const LauncherResult& row, ActivationSystem& system);

// The CF_HDROP block for one path: a 20-byte header (file list at offset 20, point 0,0, not in the
// non-client area, wide characters), the path in UTF-16 and two NUL characters.
std::vector<std::uint8_t> drop_files_block(std::string_view path);

#ifdef _WIN32
// The shell, clipboard and process operations of the real system (src/win).
ActivationSystem& windows_activation_system();
// Shows the item selected in its folder: the shell's own call, else File Explorer with
// /select,"<path>".
std::optional<std::string> open_file_location(const std::string& path);
#endif

}  // namespace zel_launcher
