// Startup entries of the current user: the Run key and the Startup folder, listed, enabled,
// disabled and removed. Every fixture value and file is removed afterwards.
#include <shlobj.h>
#include <knownfolders.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

#include "core_model/text.h"
#include "win_api/apps.h"
#include "win_api/reg.h"

namespace {

using win_api::StartupChange;
using win_api::StartupEntry;

// Builds a name from the stem and the current process ID, so test processes running at the same
// time on one user hive never share a value or file name. For example, stem "Plain" in process
// 4120 ends in "Plain.4120".
std::string unique(const std::string& stem) { return "QuorvaneTest." + stem + "." + std::to_string(GetCurrentProcessId()); }

// The tests read the two approval subkeys under the StartupApproved path directly, one for Run
// values and one for Startup folder files, to check what the library wrote or deleted.
const std::string kApprovedRun = std::string(win_api::kStartupApprovedKeyPath) + "\\Run";
const std::string kApprovedFolder = std::string(win_api::kStartupApprovedKeyPath) + "\\StartupFolder";

// Values of the user's Run and StartupApproved keys that the test made, deleted at the end.
class RunValues {
public:
    // Tries to delete each recorded name from both the Run key and the Run approval key and
    // ignores every outcome. Cleanup therefore still works when a test already removed the value
    // or never approved it, and a key that fails to open is simply skipped.
    ~RunValues() {
        for (const auto& name : names_) {
            for (const std::string& path : {std::string(win_api::kRunKeyPath), kApprovedRun}) {
                auto key = win_api::reg_open_key(HKEY_CURRENT_USER, path, KEY_SET_VALUE);
                if (key && key->has_value()) (void)win_api::reg_delete_value_if_present(**key, name);
            }
        }
    }
    // The name is recorded before anything is written, so the destructor cleans it up even if a
    // write below fails. ASSERT_TRUE in a void helper returns only from this helper, not from the
    // calling test. The type parameter lets a test store an unexpanded REG_EXPAND_SZ command.
    void add(const std::string& name, const std::string& command, DWORD type = REG_SZ) {
        names_.push_back(name);
        auto run = win_api::reg_create_key(HKEY_CURRENT_USER, win_api::kRunKeyPath);
        ASSERT_TRUE(run);
        ASSERT_TRUE(win_api::reg_set_string(*run, name, command, type));
    }
    // Writes raw approval bytes under the Run approval key. It records no name, so cleanup depends
    // on an earlier add of the same name. An empty vector stores a zero-length binary value.
    void approve(const std::string& name, std::vector<std::uint8_t> bytes) {
        auto key = win_api::reg_create_key(HKEY_CURRENT_USER, kApprovedRun);
        ASSERT_TRUE(key);
        ASSERT_TRUE(win_api::reg_set_value(*key, name, REG_BINARY, bytes));
    }

private:
    std::vector<std::string> names_;
};

// Returns the raw bytes of one approval value, or nullopt when the key cannot be opened, the value
// is missing, or it is not binary. This lets tests assert that a value was deleted or never
// written.
std::optional<std::vector<std::uint8_t>> approved_bytes(const std::string& path, const std::string& name) {
    auto key = win_api::reg_open_key(HKEY_CURRENT_USER, path, KEY_READ);
    if (!key || !key->has_value()) return std::nullopt;
    auto read = win_api::reg_query_value(**key, name, RRF_RT_REG_BINARY);
    if (!read.ok()) return std::nullopt;
    return read.data;
}

// Takes a fresh listing on every call and looks for an exact ID match. A Run ID is "HKCU:"
// followed by the value name. A failed listing counts as a non-fatal failure and is then treated
// as not found.
std::optional<StartupEntry> listed(const std::string& id) {
    auto entries = win_api::list_startup_entries();
    EXPECT_TRUE(entries) << entries.error();
    if (!entries) return std::nullopt;
    for (const auto& entry : *entries) {
        if (entry.id == id) return entry;
    }
    return std::nullopt;
}

// Keeps nullopt for a missing entry, so EXPECT_EQ against false can tell "listed but disabled"
// apart from "not listed at all".
std::optional<bool> enabled(const std::string& id) {
    auto entry = listed(id);
    if (!entry) return std::nullopt;
    return entry->enabled;
}

// Uses the character count that GetSystemDirectoryW returns, so the string carries no trailing
// nulls. It is used to build expected executable paths.
std::string system_folder() {
    wchar_t buffer[MAX_PATH] = {};
    UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
    return win_api::wide_to_string(buffer, n);
}

TEST(StartupWine, RunEntriesAreListedWithStateAndProgram) {
    RunValues values;
    const std::string plain = unique("Plain"), expand = unique("Expand"), bare = unique("Bare"),
                      missing = unique("Missing"), broken = unique("Broken"), off = unique("Off"),
                      empty = unique("Empty");
    const std::string system = system_folder();
    values.add(plain, "\"" + system + "\\cmd.exe\" /c exit");
    values.add(expand, "%SystemRoot%\\system32\\cmd.exe /c", REG_EXPAND_SZ);
    values.add(bare, "rundll32.exe shell32.dll,Control_RunDLL");
    values.add(missing, "C:\\QuorvaneNoSuchFolder\\tool.exe --tray");
    values.add(broken, "\"C:\\unclosed");
    values.add(off, "cmd.exe");
    values.add(empty, "cmd.exe");
    // Two approval values are set up. A twelve-byte value starting with 0x03 is expected to list
    // the entry as disabled. A zero-length value is expected to leave its entry enabled.
    values.approve(off, {0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    values.approve(empty, {});

    // For the user's key, location is the same "HKCU" prefix as the ID, and machine_wide stays
    // false.
    auto entry = listed("HKCU:" + plain);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, plain);
    EXPECT_EQ(entry->location, "HKCU");
    EXPECT_TRUE(entry->enabled);
    EXPECT_FALSE(entry->machine_wide);
    EXPECT_TRUE(entry->executable_found);

    entry = listed("HKCU:" + expand);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->command, "%SystemRoot%\\system32\\cmd.exe /c");  // stored text, not expanded
    ASSERT_TRUE(entry->executable_path);
    // The executable path has its environment variables expanded even though the command is
    // reported as stored, so it contains no percent sign.
    EXPECT_EQ(entry->executable_path->find('%'), std::string::npos);
    EXPECT_TRUE(entry->executable_found);

    // A bare program name is resolved to a path in the system directory. The comparison ignores
    // ASCII case because the resolved path may be spelled with different case than
    // GetSystemDirectoryW returns.
    entry = listed("HKCU:" + bare);
    ASSERT_TRUE(entry && entry->executable_path);
    EXPECT_TRUE(core_model::eq_ignore_ascii_case(*entry->executable_path, system_folder() + "\\rundll32.exe"))
        << *entry->executable_path;
    EXPECT_TRUE(entry->executable_found);

    // The program part ends at the space before the arguments, so "...\tool.exe --tray" gives
    // "...\tool.exe". A path is reported even when the file does not exist; only executable_found
    // says so.
    entry = listed("HKCU:" + missing);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->executable_path, "C:\\QuorvaneNoSuchFolder\\tool.exe");
    EXPECT_FALSE(entry->executable_found);

    // An unclosed quote yields no executable path at all, and the entry is still listed.
    entry = listed("HKCU:" + broken);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->executable_path, std::nullopt);
    EXPECT_FALSE(entry->executable_found);

    EXPECT_EQ(enabled("HKCU:" + off), false);
    EXPECT_EQ(enabled("HKCU:" + empty), true);
}

TEST(StartupWine, UserRunEntryDisabledEnabledRemoved) {
    RunValues values;
    const std::string name = unique("Change");
    const std::string id = "HKCU:" + name;
    values.add(name, "cmd.exe /c exit");

    // Disable and Enable are expected to round-trip through the listing's enabled flag.
    ASSERT_TRUE(win_api::update_startup_entry(id, StartupChange::Disable));
    EXPECT_EQ(enabled(id), false);
    ASSERT_TRUE(win_api::update_startup_entry(id, StartupChange::Enable));
    EXPECT_EQ(enabled(id), true);
    // After Enable, the approval value is expected to be twelve bytes: 0x02 followed by eleven
    // zeros.
    const std::vector<std::uint8_t> enabled_state = {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(approved_bytes(kApprovedRun, name), enabled_state);
    auto untouched = listed(id);
    ASSERT_TRUE(untouched);
    EXPECT_EQ(untouched->command, "cmd.exe /c exit");  // the Run value itself is untouched

    // Remove deletes both the Run value and its approval value.
    ASSERT_TRUE(win_api::update_startup_entry(id, StartupChange::Remove));
    EXPECT_FALSE(listed(id));
    EXPECT_EQ(approved_bytes(kApprovedRun, name), std::nullopt);

    // A second Remove fails with error text that contains 0x80070002. Enable on the removed entry
    // reports that it no longer exists and writes no approval value.
    auto again = win_api::update_startup_entry(id, StartupChange::Remove);
    ASSERT_FALSE(again);
    EXPECT_NE(again.error().find("0x80070002"), std::string::npos) << again.error();
    EXPECT_EQ(win_api::update_startup_entry(id, StartupChange::Enable).error(), "Startup entry no longer exists");
    EXPECT_EQ(approved_bytes(kApprovedRun, name), std::nullopt);  // nothing written

    // Removing an entry that never had an approval value succeeds.
    values.add(name, "cmd.exe");
    EXPECT_TRUE(win_api::update_startup_entry(id, StartupChange::Remove));
}

// The Startup folder is created if it is missing. A subfolder and a desktop.ini file are added
// beside the shortcut to check that neither of them is listed.
TEST(StartupWine, UserStartupFolder) {
    auto folder_text = win_api::known_folder_path(FOLDERID_Startup);
    ASSERT_TRUE(folder_text) << folder_text.error();
    const std::filesystem::path folder(win_api::to_wide(*folder_text));
    std::filesystem::create_directories(folder);
    const std::string name = unique("Link") + ".lnk";
    const std::string hidden_dir = unique("Dir");
    const std::filesystem::path file = folder / win_api::to_wide(name);
    std::ofstream(file) << "shortcut";
    std::filesystem::create_directory(folder / win_api::to_wide(hidden_dir));
    // desktop.ini is written only when absent, and the end of the test removes it only in that
    // case, so an existing one is never replaced or deleted.
    const bool had_ini = std::filesystem::exists(folder / L"desktop.ini");
    if (!had_ini) std::ofstream(folder / L"desktop.ini") << "[.ShellClassInfo]";

    // A Startup folder ID is "StartupFolder:" plus the file name. Both the command and the
    // executable path are the file's full path inside the folder.
    const std::string id = "StartupFolder:" + name;
    auto entry = listed(id);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->command, *folder_text + "\\" + name);
    EXPECT_EQ(entry->executable_path, entry->command);
    EXPECT_TRUE(entry->executable_found);
    EXPECT_TRUE(entry->enabled);
    EXPECT_FALSE(listed("StartupFolder:" + hidden_dir));
    EXPECT_FALSE(listed("StartupFolder:desktop.ini"));

    ASSERT_TRUE(win_api::update_startup_entry(id, StartupChange::Disable));
    EXPECT_EQ(enabled(id), false);
    ASSERT_TRUE(win_api::update_startup_entry(id, StartupChange::Enable));
    EXPECT_EQ(enabled(id), true);

    // desktop.ini and a name that climbs out of the folder with "..\" are refused by name. A
    // subfolder passes the name check but then fails as a missing file.
    EXPECT_EQ(win_api::update_startup_entry("StartupFolder:desktop.ini", StartupChange::Remove).error(),
              "Invalid startup file name");
    EXPECT_EQ(win_api::update_startup_entry("StartupFolder:..\\x.lnk", StartupChange::Remove).error(),
              "Invalid startup file name");
    EXPECT_EQ(win_api::update_startup_entry("StartupFolder:" + hidden_dir, StartupChange::Remove).error(),
              "Startup file no longer exists");

    // Removing the file deletes it from disk and leaves no approval value for it under the
    // StartupFolder key. After that, Enable reports the file as gone.
    ASSERT_TRUE(win_api::update_startup_entry(id, StartupChange::Remove));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(approved_bytes(kApprovedFolder, name), std::nullopt);
    EXPECT_EQ(win_api::update_startup_entry(id, StartupChange::Enable).error(), "Startup file no longer exists");

    // Removes the subfolder this test made, and desktop.ini only if this test created it.
    std::filesystem::remove(folder / win_api::to_wide(hidden_dir));
    if (!had_ini) std::filesystem::remove(folder / L"desktop.ini");
}

// An ID without a colon is refused as invalid. The location prefix is matched case-sensitively, so
// "hkcu" counts as an unknown location just like "Elsewhere".
TEST(StartupWine, RefusedIds) {
    EXPECT_EQ(win_api::update_startup_entry("NoColon", StartupChange::Remove).error(), "Invalid startup entry ID");
    EXPECT_EQ(win_api::update_startup_entry("Elsewhere:x", StartupChange::Remove).error(), "Unknown startup location");
    EXPECT_EQ(win_api::update_startup_entry("hkcu:x", StartupChange::Remove).error(), "Unknown startup location");
}

}  // namespace
