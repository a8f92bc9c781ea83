#pragma once
// Taking over the taskbar's search box: the Run value that starts the resident launcher at sign-in,
// the search box hidden, and the record of what was changed ("RestoreState") so that uninstalling
// puts back exactly what the launcher took and nothing the user changed since. The sequences run
// over a small registry interface so that they are tested on a fake one; src/win supplies the
// current user's registry.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win_api/result.h"

namespace zel_launcher {

inline constexpr char kLauncherKeyPath[] = "Software\\Quorvane\\Launcher";
inline constexpr char kSearchKeyPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Search";
inline constexpr char kRunKeyPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char kRestoreStateValue[] = "RestoreState";
inline constexpr char kTaskbarModeValue[] = "SearchboxTaskbarMode";
inline constexpr char kRunValueName[] = "Quorvane Search";
inline constexpr char kForeignRunValue[] = "Another startup entry already uses the name Quorvane Search.";
inline constexpr char kInvalidTaskbarMode[] = "Invalid taskbar search mode";
// The taskbar search modes Windows knows run from 0 (hidden) to 3; no other is ever written back.
inline constexpr std::uint32_t kLastTaskbarMode = 3;
inline constexpr char kReplacedDamagedRecord[] =
    "The saved Windows Search settings were damaged and have been replaced; turning Quorvane Search off will "
    "put the taskbar search box back as it is now.";

// The registration record.
struct RestoreState {
  std::optional<std::uint32_t> previous_mode;  // the taskbar mode before the first install; none: no value
  std::string startup_command;                 // the Run command written last
  bool operator==(const RestoreState&) const = default;
};

// Reads the record: an object (keys in any order, others skipped, a missing previous_mode is null)
// or a two-element array; duplicate keys, a missing command, wrong types and numbers outside
// 32 bits are refused with the reader's text.
win_api::Result<RestoreState> parse_restore_state(std::string_view text);
// The compact stored form: {"previous_mode":N|null,"startup_command":"..."}.
std::string restore_state_json(const RestoreState& state);
// "\"{path}\" --resident".
std::string startup_command(std::string_view launcher_path);
// A command of the shape the launcher writes: a quoted path to "zel-launcher.exe" followed by
// " --resident". Used only when the record naming the exact command is unreadable.
bool has_launcher_startup_form(std::string_view command);

enum class LauncherKey : std::uint8_t { Launcher, Search, Run };

// A DWORD read: the registry status (0 success, 2 missing) and the data bytes.
struct DwordRead {
  std::uint32_t status = 0;
  std::vector<std::uint8_t> data;
};

// The three keys of the current user that a registration touches.
class LauncherRegistry {
 public:
  virtual ~LauncherRegistry() = default;
  // "RestoreState" can be read as a string; opens nothing for writing.
  virtual bool restore_state_present() = 0;
  // "RestoreState" exists, whatever its type; opens nothing for writing.
  virtual bool restore_state_stored() = 0;
  // Opens the three keys, creating them when missing, in the order Launcher, Search, Run; the
  // first failure is returned. The other calls need the keys open.
  virtual win_api::Status open_keys() = 0;
  // A REG_SZ or REG_EXPAND_SZ value, unexpanded; none on any failure.
  virtual std::optional<std::string> get_string(LauncherKey key, std::string_view name) = 0;
  // Restricted to REG_DWORD.
  virtual DwordRead query_dword(LauncherKey key, std::string_view name) = 0;
  virtual win_api::Result<std::vector<std::string>> value_names(LauncherKey key) = 0;
  virtual win_api::Status set_string(LauncherKey key, std::string_view name, std::string_view text) = 0;
  virtual win_api::Status set_dword(LauncherKey key, std::string_view name, std::uint32_t value) = 0;
  // A missing value is success.
  virtual win_api::Status delete_value_if_present(LauncherKey key, std::string_view name) = 0;
  // Tells the shell that its settings changed (WM_SETTINGCHANGE "ShellState"); the outcome is ignored.
  virtual void broadcast_setting_change() = 0;
};

// Success of a registration change, with a warning for the user when the sequence had to work
// around a damaged record.
struct TakeoverDone {
  std::optional<std::string> warning;
};

// With a path: registers (or refreshes) the launcher at that path; a damaged record (unreadable, or
// not a text value) is replaced as on a first install, with a warning. Without: undoes a
// registration; nothing at all when there is none.
win_api::Result<TakeoverDone> install_launcher(LauncherRegistry& registry, const std::optional<std::string>& launcher_path);
// The restore steps over open keys. A record that cannot be read (or is not a text value) is removed
// together with a Run value of the launcher's own form, and the outcome carries a warning (otherwise
// a damaged record could never be undone); so does a recorded mode Windows does not know, which is
// not written back.
win_api::Result<TakeoverDone> restore_windows_search(LauncherRegistry& registry);
// None when the value is missing.
win_api::Result<std::optional<std::uint32_t>> read_taskbar_search_mode(LauncherRegistry& registry);

#ifdef _WIN32
// HKEY_CURRENT_USER (src/win).
std::unique_ptr<LauncherRegistry> current_user_launcher_registry();
#endif

}  // namespace zel_launcher
