// Activation on the real system: settings routes, ShellExecuteExW on paths and Apps-folder items,
// files on the clipboard, and showing an item in its folder.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>

#include "activation.h"
#include "calculator.h"
#include "win/launcher_win.h"
#include "win_api/error_text.h"
#include "win_api/panel_route.h"
#include "win_api/process_runner.h"
#include "win_api/reg.h"
#include "win_api/shell.h"
#include "window_search.h"

namespace zel_launcher {
namespace {

// The item's metadata can be read, links followed.
bool metadata_readable(const std::string& path) {
  // Opens for attributes only, with full sharing, so an item held open elsewhere still counts.
  // FILE_FLAG_BACKUP_SEMANTICS lets folders open too, and links are followed to their target, so a
  // broken link reads as unavailable.
  HANDLE item = CreateFileW(win_api::path_to_wide(path).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (item == INVALID_HANDLE_VALUE) return false;
  CloseHandle(item);
  return true;
}

// One ShellExecuteExW with the default verb: a file path, or an item ID list.
std::optional<std::string> shell_execute(const std::wstring* path, PIDLIST_ABSOLUTE id_list) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof(info);
  // SEE_MASK_NOASYNC makes the call finish before returning, because the COM apartment the caller
  // entered ends right after. SEE_MASK_FLAG_NO_UI keeps the shell from showing error dialogs, so a
  // failure comes back here as text.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI | (id_list ? SEE_MASK_IDLIST : 0);
  info.lpFile = path ? path->c_str() : nullptr;
  info.lpIDList = id_list;
  info.nShow = SW_SHOWNORMAL;
  // Success is reported as no value; a failure is reported as a message built from the thread's
  // last error.
  if (ShellExecuteExW(&info)) return std::nullopt;
  return "Couldn't open the item: " + win_api::last_error_text();
}

std::optional<std::string> open_path_now(const std::string& path) {
  // Checked first, so a missing item gives the unavailable text rather than a shell error.
  if (!metadata_readable(path)) return unavailable_text(path);
  // Held until return, so ShellExecuteExW runs inside the apartment.
  auto apartment = enter_com_apartment();
  if (!apartment) return apartment.error();
  const std::wstring wide = win_api::path_to_wide(path);
  return shell_execute(&wide, nullptr);
}

std::optional<std::string> copy_file_to_clipboard(const std::string& path) {
  if (!metadata_readable(path)) return unavailable_text(path);
  // The CF_HDROP block for this single path; the clipboard helper receives its bytes and size.
  const std::vector<std::uint8_t> block = drop_files_block(path);
  auto copied = win_api::copy_data_to_clipboard(CF_HDROP, block.data(), block.size());
  if (copied) return std::nullopt;
  return "Couldn't copy the item: " + copied.error();
}

// The ActivationSystem bound to the real system. Each method forwards to a helper, and the methods
// returning an optional string give no value on success.
class WindowsActivationSystem final : public ActivationSystem {
 public:
  bool send_route(std::string_view route) override { return win_api::send_route_to_running_instance(route); }
  win_api::Result<std::string> own_executable_path() override { return zel_launcher::own_executable_path(); }
  win_api::Status start_program(const std::string& path, const std::vector<std::string>& arguments) override {
    std::string text;
    // Each argument is quoted by quote_windows_argument and joined with single spaces; an empty
    // list gives empty command text.
    for (const std::string& argument : arguments) {
      if (!text.empty()) text.push_back(' ');
      text += win_api::quote_windows_argument(argument);
    }
    auto started = win_api::start_program_detached(path, text);
    if (!started) return win_api::fail(started.error());
    return win_api::Ok{};  // not waited for; the handle closes here
  }
  std::optional<std::string> launch_app(const AppTarget& target) override {
    // Path targets get the same readability check and default-verb open as open_path. Other kinds
    // are parsed as shell names, such as Apps-folder items.
    if (target.kind == AppTarget::Kind::Path) return open_path_now(target.text);
    auto apartment = enter_com_apartment();
    if (!apartment) return apartment.error();
    PIDLIST_ABSOLUTE id_list = nullptr;
    const std::wstring name = win_api::path_to_wide(target.text);
    // Produces an absolute ID list that is freed with CoTaskMemFree after the launch, whether or
    // not the launch succeeded.
    const HRESULT hr = SHParseDisplayName(name.c_str(), nullptr, &id_list, 0, nullptr);
    if (FAILED(hr) || !id_list) return "The installed app is unavailable: " + win_api::windows_error_text(hr);
    auto result = shell_execute(nullptr, id_list);
    CoTaskMemFree(id_list);
    return result;
  }
  std::optional<std::string> open_path(const std::string& path) override { return open_path_now(path); }
  std::optional<std::string> switch_to_window(std::uintptr_t hwnd, std::uint32_t process_id,
                                              std::uint32_t thread_id) override {
    return zel_launcher::switch_to_window(hwnd, process_id, thread_id);
  }
  std::optional<std::string> copy_text(std::string_view text) override { return copy_result_to_clipboard(text); }
  bool item_exists(const std::string& path) override { return metadata_readable(path); }
  std::optional<std::string> copy_file(const std::string& path) override { return copy_file_to_clipboard(path); }
};

}  // namespace

ActivationSystem& windows_activation_system() {
  // A function-local static: one instance per process, built on the first call with initialization
  // the language makes thread-safe.
  static WindowsActivationSystem system;
  return system;
}

std::optional<std::string> open_file_location(const std::string& path) {
  if (!metadata_readable(path)) return unavailable_text(path);
  auto apartment = enter_com_apartment();
  if (!apartment) return apartment.error();
  // Tries the shell's open-and-select first. If no ID list can be made, or the call fails,
  // Explorer is started with a select argument instead.
  if (PIDLIST_ABSOLUTE id_list = ILCreateFromPathW(win_api::path_to_wide(path).c_str())) {
    const HRESULT hr = SHOpenFolderAndSelectItems(id_list, 0, nullptr, 0);
    // Freed before the result is checked, so both the success and fallback paths release it.
    ILFree(id_list);
    if (SUCCEEDED(hr)) return std::nullopt;
  }
  auto explorer = win_api::explorer_exe_path();
  if (!explorer) return explorer.error();
  // "/select," with the path in quotes: a comma in the path cannot split it.
  auto started = win_api::start_program_detached(*explorer, win_api::explorer_select_argument(path));
  if (!started) return "Couldn't open File Explorer: " + started.error();
  return std::nullopt;
}

}  // namespace zel_launcher
