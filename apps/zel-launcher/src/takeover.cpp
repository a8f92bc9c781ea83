/*
 * Reads and writes the JSON record of what a takeover changed, builds and recognises the
 * launcher's Run command, and runs the install and uninstall sequences over a LauncherRegistry.
 * install_launcher opens the keys and then either hands off to restore_windows_search, or reads
 * any stored record, checks that a same-named Run value is the launcher's own, and writes the
 * record, the Run value and a zero taskbar mode in that order. restore_windows_search puts a mode
 * back only while the box is still hidden, and removes the Run value only while it equals the
 * recorded command. A damaged record is reported through TakeoverDone's warning, not as a failure.
 */
#include "takeover.h"

#include "app_search.h"
#include "core_model/json.h"
#include "core_model/text.h"

namespace zel_launcher {
namespace {

// Type name used in the parse errors for an array of the wrong shape and for a value that is
// neither object nor array.
constexpr std::string_view kRecordName = "struct RestoreState";

// Null means the value did not exist before the first install. Only an unsigned integer up to
// 0xFFFFFFFF is accepted: 4294967296 fails as an out-of-range integer, a negative integer such as
// -1 gets an "invalid value" text, and any other JSON type gets "invalid type".
win_api::Result<std::optional<std::uint32_t>> read_previous_mode(const core_model::Json& value) {
  using Mode = std::optional<std::uint32_t>;
  if (value.is_null()) return Mode{};
  if (value.is_number_unsigned()) {
    const std::uint64_t n = value.get<std::uint64_t>();
    if (n > 0xFFFFFFFFull) return win_api::fail("invalid value: integer `" + std::to_string(n) + "`, expected u32");
    return Mode{static_cast<std::uint32_t>(n)};
  }
  if (value.is_number_integer())
    return win_api::fail("invalid value: " + core_model::json_value_description(value) + ", expected u32");
  return win_api::fail("invalid type: " + core_model::json_value_description(value) + ", expected u32");
}

// Any JSON type other than a string fails with a type error naming what was found.
win_api::Result<std::string> read_command(const core_model::Json& value) {
  if (!value.is_string())
    return win_api::fail("invalid type: " + core_model::json_value_description(value) + ", expected a string");
  return value.get<std::string>();
}

// A null mode pointer means the key was absent and leaves previous_mode empty, the same result as
// an explicit null. The mode is checked first, so its error wins when both fields are bad.
win_api::Result<RestoreState> record_from(const core_model::Json* mode, const core_model::Json& command) {
  RestoreState state;
  if (mode) {
    auto read = read_previous_mode(*mode);
    if (!read) return win_api::fail(read.error());
    state.previous_mode = *read;
  }
  auto text = read_command(command);
  if (!text) return win_api::fail(text.error());
  state.startup_command = std::move(*text);
  return state;
}

// The record as stored: absent, readable, or damaged with the reason.
struct StoredRecord {
  // True whenever a RestoreState value exists, even one that is not text or does not parse.
  bool stored = false;
  // Set only when the text parsed, so it is empty both for an absent and for a damaged record.
  std::optional<RestoreState> state;
  // Reason shown to the user when stored is true but state is empty.
  std::string damage;
};

// Sorts the stored value into absent (stored false), readable (state set) or damaged (stored true,
// state empty, damage set); install_launcher and restore_windows_search both branch on these three
// cases.
StoredRecord read_stored_record(LauncherRegistry& registry) {
  StoredRecord record;
  const auto text = registry.get_string(LauncherKey::Launcher, kRestoreStateValue);
  if (!text) {
    // A value of another type is a damaged record, not an absent one: passing over it would leave the
    // Run value behind and the launcher starting again at the next sign-in.
    record.stored = registry.restore_state_stored();
    if (record.stored) record.damage = "it is not a text value";
    return record;
  }
  record.stored = true;
  // A text value that does not parse counts as damage and carries the parser's message.
  auto parsed = parse_restore_state(*text);
  if (parsed) record.state = std::move(*parsed);
  else record.damage = parsed.error();
  return record;
}

}  // namespace

// Two layouts are accepted. An array goes through json_record_fields, whose first field pointer
// may be null and is treated as an absent mode. An object is looked up by key.
win_api::Result<RestoreState> parse_restore_state(std::string_view text) {
  std::string error;
  const auto value = core_model::parse_json_strict(text, &error);
  if (!value) return win_api::fail(error);
  if (value->is_array()) {
    const auto fields = core_model::json_record_fields(*value, {"previous_mode", "startup_command"}, kRecordName, &error);
    if (!fields) return win_api::fail(error);
    return record_from((*fields)[0], *(*fields)[1]);
  }
  if (!value->is_object())
    return win_api::fail("invalid type: " + core_model::json_value_description(*value) + ", expected " +
                         std::string(kRecordName));
  // Other keys are ignored. Only startup_command is required, and a missing previous_mode reaches
  // record_from as a null pointer.
  const auto mode = value->find("previous_mode");
  const auto command = value->find("startup_command");
  if (command == value->end()) return win_api::fail("missing field `startup_command`");
  return record_from(mode == value->end() ? nullptr : &*mode, *command);
}

// Always writes the object form, with previous_mode null when empty, so parse_restore_state reads
// it back as an equal RestoreState.
std::string restore_state_json(const RestoreState& state) {
  core_model::Json record = core_model::Json::object();
  record["previous_mode"] = state.previous_mode ? core_model::Json(*state.previous_mode) : core_model::Json(nullptr);
  record["startup_command"] = state.startup_command;
  return core_model::write_json_compact(record);
}

// For the path C:\Apps\zel-launcher.exe the result is the quoted path followed by --resident. The
// 13 reserved beyond the path are the opening quote plus the 12-character tail.
std::string startup_command(std::string_view launcher_path) {
  std::string command;
  command.reserve(launcher_path.size() + 13);
  command.push_back('"');
  command.append(launcher_path);
  command.append("\" --resident");
  return command;
}

// Reverses startup_command: it strips the leading quote and the tail, refuses any quote left
// inside, and requires the last path component to be zel-launcher.exe in any ASCII case with
// something before it, so a bare file name with no folder fails.
bool has_launcher_startup_form(std::string_view command) {
  constexpr std::string_view kTail = "\" --resident";
  if (command.size() < 2 + kTail.size() || command.front() != '"' || !command.ends_with(kTail)) return false;
  const std::string_view path = command.substr(1, command.size() - 1 - kTail.size());
  if (path.find('"') != std::string_view::npos) return false;
  const std::string_view name = path_file_name(path);
  return name.size() < path.size() && core_model::eq_ignore_ascii_case(name, "zel-launcher.exe");
}

// Reads the mode as four little-endian bytes, so 01 00 00 00 gives 1. Status 2 (missing) gives an
// empty mode, any other nonzero status fails with its number, and data that is not exactly 4 bytes
// fails as invalid.
win_api::Result<std::optional<std::uint32_t>> read_taskbar_search_mode(LauncherRegistry& registry) {
  using Mode = std::optional<std::uint32_t>;
  const DwordRead read = registry.query_dword(LauncherKey::Search, kTaskbarModeValue);
  if (read.status == 2) return Mode{};
  if (read.status != 0)
    return win_api::fail(std::string("Read ") + kTaskbarModeValue + ": WIN32_ERROR(" + std::to_string(read.status) + ")");
  if (read.data.size() != 4) return win_api::fail(kInvalidTaskbarMode);
  return Mode{static_cast<std::uint32_t>(read.data[0]) | static_cast<std::uint32_t>(read.data[1]) << 8 |
              static_cast<std::uint32_t>(read.data[2]) << 16 | static_cast<std::uint32_t>(read.data[3]) << 24};
}

// With a readable record the mode is restored first, then the Run value is removed, and the record
// goes last. A failure part-way therefore leaves the record in place for another attempt.
win_api::Result<TakeoverDone> restore_windows_search(LauncherRegistry& registry) {
  const StoredRecord stored = read_stored_record(registry);
  if (!stored.stored) return TakeoverDone{};
  const auto& state = stored.state;
  if (!state) {
    // Without a readable record the taskbar mode to put back is unknown, so it stays; the Run value
    // goes only when it has the launcher's own shape. Removing the record lets the user start over.
    const auto run = registry.get_string(LauncherKey::Run, kRunValueName);
    if (run && has_launcher_startup_form(*run)) {
      if (auto deleted = registry.delete_value_if_present(LauncherKey::Run, kRunValueName); !deleted)
        return win_api::fail(deleted.error());
    }
    if (auto deleted = registry.delete_value_if_present(LauncherKey::Launcher, kRestoreStateValue); !deleted)
      return win_api::fail(deleted.error());
    return TakeoverDone{"The saved Windows Search settings could not be read (" + stored.damage +
                        "), so they were removed; the taskbar search box was left as it is."};
  }
  const auto mode = read_taskbar_search_mode(registry);
  if (!mode) return win_api::fail(mode.error());
  TakeoverDone done;
  // Nothing is written back unless the box is still hidden (mode 0), so a value the user chose
  // since stays. A recorded value above kLastTaskbarMode is never written and only warns.
  if (*mode && **mode == 0 && state->previous_mode && *state->previous_mode > kLastTaskbarMode) {
    done.warning = "The saved taskbar search box setting (" + std::to_string(*state->previous_mode) +
                   ") is not one Windows knows, so the search box was left as it is.";
  } else if (*mode && **mode == 0) {
    // An empty recorded mode means the value did not exist before, so it is deleted rather than
    // set.
    const win_api::Status put_back = state->previous_mode
                                         ? registry.set_dword(LauncherKey::Search, kTaskbarModeValue, *state->previous_mode)
                                         : registry.delete_value_if_present(LauncherKey::Search, kTaskbarModeValue);
    if (!put_back) return win_api::fail(put_back.error());
  }
  const auto run = registry.get_string(LauncherKey::Run, kRunValueName);
  // A Run value that no longer equals the recorded command is left alone.
  if (run && *run == state->startup_command) {
    if (auto deleted = registry.delete_value_if_present(LauncherKey::Run, kRunValueName); !deleted)
      return win_api::fail(deleted.error());
  }
  if (auto deleted = registry.delete_value_if_present(LauncherKey::Launcher, kRestoreStateValue); !deleted)
    return win_api::fail(deleted.error());
  return done;
}

win_api::Result<TakeoverDone> install_launcher(LauncherRegistry& registry, const std::optional<std::string>& launcher_path) {
  // With no path and no record, whether readable as text or stored in any type, nothing is opened
  // or changed.
  if (!launcher_path && !registry.restore_state_present() && !registry.restore_state_stored()) return TakeoverDone{};
  if (auto opened = registry.open_keys(); !opened) return win_api::fail(opened.error());
  if (!launcher_path) {
    auto restored = restore_windows_search(registry);
    // The shell is told about the change only after a successful restore.
    if (restored) registry.broadcast_setting_change();
    return restored;
  }

  const std::string command = startup_command(*launcher_path);
  RestoreState record;
  std::string recorded_command;
  TakeoverDone done;
  StoredRecord stored = read_stored_record(registry);
  // An existing record keeps its original previous_mode, so reinstalling at a new path does not
  // replace the saved mode with the current 0.
  if (stored.state) {
    record.previous_mode = stored.state->previous_mode;
    recorded_command = std::move(stored.state->startup_command);
  } else {
    // No record, or one that cannot be read: a first install. Refusing a damaged record would keep
    // the user from ever turning the launcher on again.
    if (stored.stored) done.warning = kReplacedDamagedRecord;
    auto mode = read_taskbar_search_mode(registry);
    if (!mode) return win_api::fail(mode.error());
    record.previous_mode = *mode;
    recorded_command = command;
  }

  auto names = registry.value_names(LauncherKey::Run);
  if (!names) return win_api::fail(names.error());
  // Names are compared ignoring ASCII case, so any casing of the launcher's value name counts as a
  // clash.
  for (const std::string& name : *names) {
    if (!core_model::eq_ignore_ascii_case(name, kRunValueName)) continue;
    const auto existing = registry.get_string(LauncherKey::Run, kRunValueName);
    // With a damaged record the command it named is unknown: a Run value of the launcher's own form
    // is taken as the one it wrote.
    const bool own = existing && (*existing == recorded_command || *existing == command ||
                                  (done.warning && has_launcher_startup_form(*existing)));
    // A same-named value that is neither the recorded command, nor the new one, nor (after a
    // damaged record) of the launcher's own form is refused before anything is written.
    if (!own) return win_api::fail(kForeignRunValue);
    break;
  }

  // The record names the command about to be written, so the next restore recognises the Run
  // value.
  record.startup_command = command;
  // The record is written first, then the Run value, then the hidden box. If a later step fails, a
  // record naming the changes already exists.
  if (auto written = registry.set_string(LauncherKey::Launcher, kRestoreStateValue, restore_state_json(record)); !written)
    return win_api::fail(written.error());
  if (auto written = registry.set_string(LauncherKey::Run, kRunValueName, command); !written)
    return win_api::fail(written.error());
  if (auto written = registry.set_dword(LauncherKey::Search, kTaskbarModeValue, 0); !written)
    return win_api::fail(written.error());
  registry.broadcast_setting_change();
  return done;
}

}  // namespace zel_launcher
