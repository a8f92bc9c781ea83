#include "takeover.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <variant>

#include "core_model/text.h"

namespace zel_launcher {
namespace {

// The three keys as the registry would hold them: a value is a string, a DWORD (its bytes), or
// data of another type. Names compare without regard to ASCII case, as the registry's do.
class FakeRegistry final : public LauncherRegistry {
 public:
  // Data of a type that is neither text nor a DWORD. The defaulted equality lets whole Value
  // variants compare.
  struct Other {
    bool operator==(const Other&) const = default;
  };
  using Value = std::variant<std::string, std::vector<std::uint8_t>, Other>;
  // Map key: ordered by key, then by the ASCII-lowercased name. Two names differing only in case
  // therefore find the same entry.
  struct Name {
    LauncherKey key;
    std::string name;
    bool operator<(const Name& o) const {
      if (key != o.key) return key < o.key;
      return core_model::ascii_lower(name) < core_model::ascii_lower(o.name);
    }
  };

  // All values of all three keys. Tests may seed this directly to store an Other or a byte vector
  // of odd length.
  std::map<Name, Value> values;
  // Filled only by open_keys. get_string, write and delete_value_if_present expect their key in
  // it, so touching a key before opening it fails the test. Left empty, it shows no key was
  // opened.
  std::set<LauncherKey> keys;
  int broadcasts = 0;
  // Counts each successful set and every delete, even of an absent value. A write refused through
  // fail_write_of is not counted.
  int writes = 0;
  std::optional<std::string> fail_write_of;  // a value name whose writes fail

  // Little-endian, as the registry stores a DWORD: dword(0x01020304) gives {4, 3, 2, 1}.
  static std::vector<std::uint8_t> dword(std::uint32_t v) {
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
  }
  // Seeding helper: it skips the open-key check and the write counter. Through operator[], an
  // entry whose name differs only in case keeps its first spelling.
  void put_string(LauncherKey key, std::string name, std::string text) { values[{key, std::move(name)}] = text; }
  void put_dword(LauncherKey key, std::string name, std::uint32_t v) { values[{key, std::move(name)}] = dword(v); }
  const Value* find(LauncherKey key, std::string_view name) const {
    const auto it = values.find({key, std::string(name)});
    return it == values.end() ? nullptr : &it->second;
  }
  // Missing or non-text values both read as nullopt, so a DWORD under a text name looks absent.
  std::optional<std::string> text(LauncherKey key, std::string_view name) const {
    const Value* v = find(key, name);
    if (!v || !std::holds_alternative<std::string>(*v)) return std::nullopt;
    return std::get<std::string>(*v);
  }
  // Reassembles the four bytes dword wrote; {2, 0, 0, 0} reads back as 2. A non-DWORD value or a
  // missing one gives nullopt.
  std::optional<std::uint32_t> mode() const {
    const Value* v = find(LauncherKey::Search, kTaskbarModeValue);
    if (!v || !std::holds_alternative<std::vector<std::uint8_t>>(*v)) return std::nullopt;
    const auto& b = std::get<std::vector<std::uint8_t>>(*v);
    return b[0] | b[1] << 8 | b[2] << 16 | std::uint32_t(b[3]) << 24;
  }

  // Present means stored as text. Stored means any type at all. The gap between the two is how a
  // damaged record shows up.
  bool restore_state_present() override { return text(LauncherKey::Launcher, kRestoreStateValue).has_value(); }
  bool restore_state_stored() override { return find(LauncherKey::Launcher, kRestoreStateValue) != nullptr; }
  // Never fails, and opens all three keys at once.
  win_api::Status open_keys() override {
    keys = {LauncherKey::Launcher, LauncherKey::Search, LauncherKey::Run};
    return win_api::Ok{};
  }
  std::optional<std::string> get_string(LauncherKey key, std::string_view name) override {
    EXPECT_TRUE(keys.count(key));
    return text(key, name);
  }
  // Returns the status code together with the bytes. The code is 0 with the raw bytes for any
  // byte-vector value, whatever its length. It is 2 when the value is missing, and 1630 for text
  // or Other.
  DwordRead query_dword(LauncherKey key, std::string_view name) override {
    const Value* v = find(key, name);
    if (!v) return {2, {}};
    if (!std::holds_alternative<std::vector<std::uint8_t>>(*v)) return {1630, {}};  // ERROR_UNSUPPORTED_TYPE
    return {0, std::get<std::vector<std::uint8_t>>(*v)};
  }
  // Names come back in map order, with the spelling they were first stored under.
  win_api::Result<std::vector<std::string>> value_names(LauncherKey key) override {
    std::vector<std::string> names;
    for (const auto& [name, value] : values)
      if (name.key == key) names.push_back(name.name);
    return names;
  }
  // Shared by set_string and set_dword. The fail_write_of match is case-sensitive, and a match
  // returns the error before anything is counted or stored.
  win_api::Status write(LauncherKey key, std::string_view name, Value value) {
    EXPECT_TRUE(keys.count(key));
    if (fail_write_of && *fail_write_of == name) return win_api::fail(std::string(name) + ": Access is denied.");
    ++writes;
    // The registry keeps the name as first written.
    const auto it = values.find({key, std::string(name)});
    if (it != values.end()) it->second = std::move(value);
    else values[{key, std::string(name)}] = std::move(value);
    return win_api::Ok{};
  }
  win_api::Status set_string(LauncherKey key, std::string_view name, std::string_view text) override {
    return write(key, name, std::string(text));
  }
  win_api::Status set_dword(LauncherKey key, std::string_view name, std::uint32_t value) override {
    return write(key, name, dword(value));
  }
  // Counts as a write even when nothing was there to erase.
  win_api::Status delete_value_if_present(LauncherKey key, std::string_view name) override {
    EXPECT_TRUE(keys.count(key));
    ++writes;
    values.erase({key, std::string(name)});
    return win_api::Ok{};
  }
  void broadcast_setting_change() override { ++broadcasts; }
};

constexpr char kPath[] = "C:\\Program Files\\Quorvane\\zel-launcher.exe";
// The exact text startup_command(kPath) must produce: the quoted path, then --resident.
const std::string kCommand = "\"C:\\Program Files\\Quorvane\\zel-launcher.exe\" --resident";

// The record parses in two forms. The object form takes its keys in any order, treats a null or
// missing previous_mode as nullopt, ignores unknown keys, and accepts the full uint32 range. The
// array form is [mode, command]. Whitespace is allowed between tokens.
TEST(RestoreStateJson, AcceptedForms) {
  struct Case {
    const char* json;
    RestoreState want;
  } cases[] = {
      {R"({"previous_mode":1,"startup_command":"x"})", {1u, "x"}},
      {R"({"startup_command":"x","previous_mode":null})", {std::nullopt, "x"}},
      {R"({"startup_command":"x"})", {std::nullopt, "x"}},
      {R"({"startup_command":"x","other":[1,{"a":2}],"previous_mode":4294967295})", {4294967295u, "x"}},
      {R"([2,"x"])", {2u, "x"}},
      {R"([null,"\"C:\\a b\\zel-launcher.exe\" --resident"])", {std::nullopt, "\"C:\\a b\\zel-launcher.exe\" --resident"}},
      {" {\"previous_mode\" : 0 , \"startup_command\" : \"\" } ", {0u, ""}},
  };
  for (const Case& c : cases) {
    auto got = parse_restore_state(c.json);
    ASSERT_TRUE(got) << c.json << ": " << got.error();
    EXPECT_EQ(*got, c.want) << c.json;
  }
}

// Refused: a duplicate key, a missing command, a mode outside 0..4294967295 or not an integer, a
// non-text command, an array without exactly two items, a bare string, trailing text, empty input
// and truncated input.
TEST(RestoreStateJson, RefusedForms) {
  const char* refused[] = {
      R"({"previous_mode":1,"startup_command":"x","previous_mode":2})",  // duplicate key
      R"({"previous_mode":1})",                                          // no command
      R"({"previous_mode":4294967296,"startup_command":"x"})",
      R"({"previous_mode":-1,"startup_command":"x"})",
      R"({"previous_mode":1.5,"startup_command":"x"})",
      R"({"previous_mode":"1","startup_command":"x"})",
      R"({"previous_mode":1,"startup_command":7})",
      R"([1])",
      R"([1,"x",3])",
      R"("x")",
      R"({"previous_mode":1,"startup_command":"x"} trailing)",
      "",
      "{",
  };
  for (const char* json : refused) {
    auto got = parse_restore_state(json);
    EXPECT_FALSE(got) << json;
    // error() is read only on a refusal; a parse that wrongly succeeded has already failed the
    // EXPECT above.
    if (!got) {
      EXPECT_FALSE(got.error().empty()) << json;
    }
  }
}

// The stored form is the object form with no spaces and previous_mode first (null when absent),
// and it parses back to the same state.
TEST(RestoreStateJson, StoredFormIsCompactAndReadsBack) {
  const RestoreState state{std::nullopt, kCommand};
  EXPECT_EQ(restore_state_json(state),
            R"({"previous_mode":null,"startup_command":"\"C:\\Program Files\\Quorvane\\zel-launcher.exe\" --resident"})");
  EXPECT_EQ(restore_state_json({7u, "a"}), R"({"previous_mode":7,"startup_command":"a"})");
  EXPECT_EQ(*parse_restore_state(restore_state_json(state)), state);
}

// The launcher's own form is a quoted path ending in zel-launcher.exe (any case), followed by
// exactly --resident. Refused: another program, another flag, no quotes, no folder, extra
// arguments, and a quote inside the path.
TEST(StartupCommand, FormAndOwnShape) {
  EXPECT_EQ(startup_command(kPath), kCommand);
  EXPECT_TRUE(has_launcher_startup_form(kCommand));
  EXPECT_TRUE(has_launcher_startup_form("\"D:\\x\\ZEL-LAUNCHER.EXE\" --resident"));
  for (const char* other : {"\"C:\\x\\other.exe\" --resident", "\"C:\\x\\zel-launcher.exe\" --show",
                            "C:\\x\\zel-launcher.exe --resident", "\"zel-launcher.exe\" --resident",
                            "\"C:\\x\\zel-launcher.exe\" --resident extra", "\"C:\\a\"b\\zel-launcher.exe\" --resident"})
    EXPECT_FALSE(has_launcher_startup_form(other)) << other;
}

// First install with the mode missing, and with mode 1; uninstall puts back only what the launcher
// still owns.
TEST(InstallLauncher, FirstInstallAndExactRestore) {
  // Traces: {1, none, 1}: install records 1 and writes 0, uninstall still finds 0 and puts 1 back.
  // {1, 2, 2}: the user's 2 is not the launcher's 0, so it stays. {3, 0, 3}: a user-set 0 looks
  // like the launcher's own and is replaced by 3. {none}: the mode is deleted again.
  struct Case {
    std::optional<std::uint32_t> before;
    std::optional<std::uint32_t> user_set_after;  // the user's own change while installed
    std::optional<std::uint32_t> after_uninstall;
  } cases[] = {
      {std::nullopt, std::nullopt, std::nullopt},
      {1u, std::nullopt, 1u},
      {1u, 2u, 2u},
      {3u, 0u, 3u},
  };
  for (const Case& c : cases) {
    FakeRegistry reg;
    if (c.before) reg.put_dword(LauncherKey::Search, kTaskbarModeValue, *c.before);
    ASSERT_TRUE(install_launcher(reg, std::string(kPath)));
    EXPECT_EQ(reg.mode(), 0u);
    EXPECT_EQ(reg.text(LauncherKey::Run, kRunValueName), kCommand);
    // The record holds the mode read before install and the command written to Run.
    EXPECT_EQ(*parse_restore_state(*reg.text(LauncherKey::Launcher, kRestoreStateValue)), (RestoreState{c.before, kCommand}));
    EXPECT_EQ(reg.broadcasts, 1);

    if (c.user_set_after) reg.put_dword(LauncherKey::Search, kTaskbarModeValue, *c.user_set_after);
    // A nullopt path uninstalls. The result carries an optional warning.
    auto undone = install_launcher(reg, std::nullopt);
    ASSERT_TRUE(undone) << undone.error();
    EXPECT_FALSE(undone->warning);
    EXPECT_EQ(reg.mode(), c.after_uninstall);
    EXPECT_FALSE(reg.find(LauncherKey::Run, kRunValueName));
    EXPECT_FALSE(reg.find(LauncherKey::Launcher, kRestoreStateValue));
    EXPECT_EQ(reg.broadcasts, 2);
  }
}

// A second install keeps the first recorded mode, 1, not the 0 the first install wrote. It only
// moves the command and the Run value to the new path.
TEST(InstallLauncher, ReinstallFromAnotherFolderKeepsTheFirstMode) {
  FakeRegistry reg;
  reg.put_dword(LauncherKey::Search, kTaskbarModeValue, 1);
  ASSERT_TRUE(install_launcher(reg, std::string(kPath)));
  const std::string moved = "D:\\Apps\\zel-launcher.exe";
  ASSERT_TRUE(install_launcher(reg, moved));
  EXPECT_EQ(*parse_restore_state(*reg.text(LauncherKey::Launcher, kRestoreStateValue)),
            (RestoreState{1u, startup_command(moved)}));
  EXPECT_EQ(reg.text(LauncherKey::Run, kRunValueName), startup_command(moved));
  ASSERT_TRUE(install_launcher(reg, std::nullopt));
  EXPECT_FALSE(reg.find(LauncherKey::Run, kRunValueName));
  EXPECT_EQ(reg.mode(), 1u);
}

// The Run value's name matches regardless of case. With no record, only text equal to this
// install's command is the launcher's own. A path that differs only in case is refused, and so is
// a DWORD. A name with a doubled space is another value and is left alone.
TEST(InstallLauncher, RunValueOfThatNameMustBeTheLaunchersOwn) {
  struct Case {
    const char* name;
    std::optional<std::string> text;  // none: a DWORD
    bool accepted;
  } cases[] = {
      {"QUORVANE SEARCH", "\"C:\\Other\\tool.exe\"", false},
      {"Quorvane Search", std::nullopt, false},
      {"quorvane search", kCommand, true},
      {"Quorvane Search", "\"c:\\program files\\quorvane\\zel-launcher.exe\" --resident", false},
      {"Quorvane  Search", "\"C:\\Other\\tool.exe\"", true},  // another name altogether
  };
  for (const Case& c : cases) {
    FakeRegistry reg;
    if (c.text) reg.put_string(LauncherKey::Run, c.name, *c.text);
    else reg.put_dword(LauncherKey::Run, c.name, 1);
    auto got = install_launcher(reg, std::string(kPath));
    EXPECT_EQ(bool(got), c.accepted) << c.name;
    // A refusal returns kForeignRunValue before any write or broadcast.
    if (!c.accepted) {
      EXPECT_EQ(got.error(), kForeignRunValue);
      EXPECT_EQ(reg.writes, 0) << c.name;
      EXPECT_EQ(reg.broadcasts, 0);
    }
  }
}

// Uninstall leaves a Run value that no longer equals the recorded command, even when only its case
// differs, but still removes the record. With no record at all, it opens no key and changes
// nothing.
TEST(InstallLauncher, UninstallLeavesAnEditedRunValueAndDoesNothingWithoutRecord) {
  FakeRegistry reg;
  ASSERT_TRUE(install_launcher(reg, std::string(kPath)));
  const std::string edited = "\"c:\\program files\\quorvane\\zel-launcher.exe\" --resident";
  reg.put_string(LauncherKey::Run, kRunValueName, edited);
  ASSERT_TRUE(install_launcher(reg, std::nullopt));
  EXPECT_EQ(reg.text(LauncherKey::Run, kRunValueName), edited);
  EXPECT_FALSE(reg.find(LauncherKey::Launcher, kRestoreStateValue));

  FakeRegistry empty;
  ASSERT_TRUE(install_launcher(empty, std::nullopt));
  EXPECT_TRUE(empty.keys.empty());  // no key opened or created
  EXPECT_EQ(empty.writes, 0);
  EXPECT_EQ(empty.broadcasts, 0);
}

// A bad taskbar mode stops install before any write. Text under the mode's name yields the
// reader's code 1630 in the message; two bytes fail as an invalid mode.
TEST(InstallLauncher, TaskbarModeReadFailures) {
  struct Case {
    FakeRegistry::Value value;
    const char* message;
  } cases[] = {
      {std::string("1"), "Read SearchboxTaskbarMode: WIN32_ERROR(1630)"},
      {std::vector<std::uint8_t>{1, 0}, "Invalid taskbar search mode"},
  };
  for (const Case& c : cases) {
    FakeRegistry reg;
    reg.values[{LauncherKey::Search, kTaskbarModeValue}] = c.value;
    auto got = install_launcher(reg, std::string(kPath));
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), c.message);
    EXPECT_EQ(reg.writes, 0);
  }
}

// The record is written before the Run value, and the mode and the broadcast come after it. A
// failed Run write therefore leaves only the record behind, for the caller to undo.
TEST(InstallLauncher, FailedWriteStopsTheSequence) {
  FakeRegistry reg;
  reg.fail_write_of = kRunValueName;
  auto got = install_launcher(reg, std::string(kPath));
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "Quorvane Search: Access is denied.");
  EXPECT_TRUE(reg.find(LauncherKey::Launcher, kRestoreStateValue));  // the caller rolls back
  EXPECT_FALSE(reg.mode());
  EXPECT_EQ(reg.broadcasts, 0);
}

// Damaged records: one that is not a text value (binary, multi-string, a number) or text that is not
// the record. Uninstall removes it with the launcher's own Run value (a foreign one stays), leaves
// the taskbar mode it cannot know and warns; install starts over as a first install and warns.
std::vector<std::pair<const char*, FakeRegistry::Value>> damaged_records() {
  return {{"binary", FakeRegistry::Other{}},
          {"a number", FakeRegistry::dword(7)},
          {"broken text", std::string("{\"previous_mode\":1,")}};
}

TEST(InstallLauncher, DamagedRecordIsRemovedOnUninstallWithAWarning) {
  struct Case {
    std::string run_value;
    bool run_removed;
  } cases[] = {{kCommand, true},
               {"\"D:\\Old\\zel-launcher.exe\" --resident", true},
               {"\"C:\\Other\\tool.exe\" --resident", false}};
  for (const auto& [kind, record] : damaged_records()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind) + " with " + c.run_value);
      FakeRegistry reg;
      reg.values[{LauncherKey::Launcher, kRestoreStateValue}] = record;
      reg.put_string(LauncherKey::Run, kRunValueName, c.run_value);
      // Mode 0, as the launcher left it. Without a readable record, uninstall has no earlier mode
      // to put back, so the 0 must stay.
      reg.put_dword(LauncherKey::Search, kTaskbarModeValue, 0);

      auto undone = install_launcher(reg, std::nullopt);
      ASSERT_TRUE(undone) << undone.error();
      ASSERT_TRUE(undone->warning);
      EXPECT_NE(undone->warning->find("could not be read"), std::string::npos) << *undone->warning;
      EXPECT_FALSE(reg.find(LauncherKey::Launcher, kRestoreStateValue));
      EXPECT_EQ(reg.find(LauncherKey::Run, kRunValueName) == nullptr, c.run_removed);
      EXPECT_EQ(reg.mode(), 0u);
      EXPECT_EQ(reg.broadcasts, 1);
      // A second uninstall finds nothing left to do.
      auto again = install_launcher(reg, std::nullopt);
      ASSERT_TRUE(again);
      EXPECT_FALSE(again->warning);
      EXPECT_EQ(reg.broadcasts, 1);
    }
  }
}

// Over a damaged record, install reads the current mode (2) as if this were a first install. It
// takes a Run value of the launcher's form from any folder as its own, replaces it, and warns with
// kReplacedDamagedRecord.
TEST(InstallLauncher, InstallOverADamagedRecordStartsOverWithAWarning) {
  for (const auto& [kind, record] : damaged_records()) {
    SCOPED_TRACE(kind);
    FakeRegistry reg;
    reg.values[{LauncherKey::Launcher, kRestoreStateValue}] = record;
    reg.put_dword(LauncherKey::Search, kTaskbarModeValue, 2);
    // The launcher's Run value from an install elsewhere is its own, though the record naming it is lost.
    reg.put_string(LauncherKey::Run, kRunValueName, "\"D:\\Old\\zel-launcher.exe\" --resident");
    auto installed = install_launcher(reg, std::string(kPath));
    ASSERT_TRUE(installed) << installed.error();
    ASSERT_TRUE(installed->warning);
    EXPECT_EQ(*installed->warning, kReplacedDamagedRecord);
    EXPECT_EQ(*parse_restore_state(*reg.text(LauncherKey::Launcher, kRestoreStateValue)), (RestoreState{2u, kCommand}));
    EXPECT_EQ(reg.text(LauncherKey::Run, kRunValueName), kCommand);
    EXPECT_EQ(reg.mode(), 0u);
    // From then on an ordinary registration: uninstall puts the mode read at the install back.
    auto undone = install_launcher(reg, std::nullopt);
    ASSERT_TRUE(undone);
    EXPECT_FALSE(undone->warning);
    EXPECT_EQ(reg.mode(), 2u);
    EXPECT_FALSE(reg.find(LauncherKey::Run, kRunValueName));

    // A foreign Run value is still refused.
    FakeRegistry foreign;
    foreign.values[{LauncherKey::Launcher, kRestoreStateValue}] = record;
    foreign.put_string(LauncherKey::Run, kRunValueName, "\"C:\\Other\\tool.exe\" --resident");
    auto refused = install_launcher(foreign, std::string(kPath));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), kForeignRunValue);
  }
}

// A recorded mode from 0 to 3 is written back. Modes 4 and 4294967295 are not written, so the mode
// stays 0, and the warning names the number. The Run value and the record are removed in every
// case.
TEST(InstallLauncher, OnlyAKnownTaskbarModeIsWrittenBack) {
  struct Case {
    std::uint32_t recorded;
    std::uint32_t after;
    bool warned;
  } cases[] = {{0u, 0u, false}, {3u, 3u, false}, {4u, 0u, true}, {4294967295u, 0u, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recorded);
    FakeRegistry reg;
    reg.put_string(LauncherKey::Launcher, kRestoreStateValue, restore_state_json({c.recorded, kCommand}));
    reg.put_string(LauncherKey::Run, kRunValueName, kCommand);
    reg.put_dword(LauncherKey::Search, kTaskbarModeValue, 0);
    auto undone = install_launcher(reg, std::nullopt);
    ASSERT_TRUE(undone) << undone.error();
    EXPECT_EQ(reg.mode(), c.after);
    EXPECT_EQ(undone->warning.has_value(), c.warned);
    if (c.warned) EXPECT_NE(undone->warning->find(std::to_string(c.recorded)), std::string::npos);
    // The rest of the restore goes on either way.
    EXPECT_FALSE(reg.find(LauncherKey::Run, kRunValueName));
    EXPECT_FALSE(reg.find(LauncherKey::Launcher, kRestoreStateValue));
  }
}

}  // namespace
}  // namespace zel_launcher
