// Machine-wide startup entries over an in-memory registry and a fake common startup folder.
#include "startup_commands.h"

#include <gtest/gtest.h>

#include <set>

#include "fake_registry.h"
#include "win_api/apps.h"

namespace zel_helper {
namespace {

using testing::FakeRegistry;

// Run key path of the 64-bit view; the cases put a "32:" prefix on this same path for the HKLM32
// location.
const std::string kRun = win_api::kRunKeyPath;
// Ends in a backslash, so adding "Run", "Run32" or "StartupFolder" gives the StartupApproved
// subkey for each location.
const std::string kApproved = std::string(win_api::kStartupApprovedKeyPath) + "\\";

class FakeFolder final : public StartupFolderSystem {
public:
    std::set<std::string> files;
    // Full paths in the order they were deleted, so a test can see that a removal touched exactly
    // one file.
    std::vector<std::string> deleted;
    win_api::Result<std::string> common_startup_folder() override { return std::string("C:\\ProgramData\\Startup"); }
    bool is_regular_file(const std::string& path) override { return files.count(path) > 0; }
    // Always succeeds, and drops the path from files so later checks see the file as gone.
    win_api::Status delete_file(const std::string& path) override {
        deleted.push_back(path);
        files.erase(path);
        return win_api::Ok{};
    }
};

// Collapses a handler result to the error text, "ok" for Success, or "other".
std::string text(const HandlerResult& r) {
    if (auto* e = std::get_if<win_api::Error>(&r)) return e->text;
    return std::holds_alternative<Success>(r) ? "ok" : "other";
}

// A StartupApproved value as these tests expect it: 12 bytes, all zero except the first. 0x02
// marks an enabled entry and 0x03 a disabled one.
std::vector<std::uint8_t> approved_bytes(std::uint8_t first) {
    std::vector<std::uint8_t> bytes(12, 0);
    bytes[0] = first;
    return bytes;
}

// Enabling or disabling writes only the StartupApproved value of the matching view; HKLM32 maps to
// the Run32 subkey and HKLM to Run.
TEST(MachineStartup, SwitchingWritesOnlyTheApprovedValueOfTheRightView) {
    struct Case {
        std::string location;
        std::string run_key;  // where the entry lives
        std::string approved_key;
        bool enable;
    };
    const Case cases[] = {
        {"HKLM", kRun, kApproved + "Run", false},
        {"HKLM", kRun, kApproved + "Run", true},
        {"HKLM32", "32:" + kRun, kApproved + "Run32", false},
    };
    for (const Case& c : cases) {
        FakeRegistry registry;
        FakeFolder folder;
        // Stored as an expandable string, so string values other than plain REG_SZ also count as
        // text entries.
        registry.put_string(c.run_key, "Tool", "\"C:\\Tool\\tool.exe\" /min", kRegExpandSz);
        // Snapshot of the Run key, used to prove that switching an entry never rewrites the
        // command line itself.
        const auto before = registry.keys[c.run_key];
        EXPECT_EQ(text(change_startup_entry(registry, folder, c.location, "Tool",
                                            c.enable ? StartupAction::Enable : StartupAction::Disable)),
                  "ok");
        const auto* written = registry.value(c.approved_key, "Tool");
        ASSERT_NE(written, nullptr) << c.location;
        // Disabling gives bytes starting 0x03 and enabling gives 0x02; the other 11 bytes are zero
        // in both cases.
        EXPECT_EQ(*written, (FakeRegistry::Value{kRegBinary, approved_bytes(c.enable ? 0x02 : 0x03)}));
        EXPECT_EQ(registry.keys[c.run_key], before);
    }
}

// Only text values can be switched. A DWORD or a binary value is refused while reading, and a
// missing value gives a different error code; none of these leaves a StartupApproved key behind.
TEST(MachineStartup, EntriesThatAreNotTextValuesOrAreGoneAreRefused) {
    FakeRegistry registry;
    FakeFolder folder;
    registry.put_dword(kRun, "Number", 1);
    registry.keys[kRun]["Blob"] = {kRegBinary, {1, 2}};
    EXPECT_EQ(text(change_startup_entry(registry, folder, "HKLM", "Number", StartupAction::Disable)),
              "Reading startup entry Number: error 1630");
    EXPECT_EQ(text(change_startup_entry(registry, folder, "HKLM", "Blob", StartupAction::Enable)),
              "Reading startup entry Blob: error 1630");
    EXPECT_EQ(text(change_startup_entry(registry, folder, "HKLM", "Gone", StartupAction::Enable)),
              "Reading startup entry Gone: error 2");
    // All three refusals came before any StartupApproved key was opened, so none was created.
    EXPECT_EQ(registry.keys.count(kApproved + "Run"), 0u);
    // Location names are case-sensitive: "hklm" is not HKLM.
    EXPECT_EQ(text(change_startup_entry(registry, folder, "hklm", "Number", StartupAction::Enable)),
              kInvalidMachineStartupLocation);

    // Once the entry itself reads fine, a StartupApproved key that cannot be opened is reported
    // with its full path.
    registry.failing_keys.insert(kApproved + "Run");
    registry.put_string(kRun, "Tool", "tool.exe");
    EXPECT_EQ(text(change_startup_entry(registry, folder, "HKLM", "Tool", StartupAction::Enable)),
              "Opening StartupApproved: denied " + kApproved + "Run");
    registry.failing_keys.clear();
    // failing_writes is keyed as "key|value name"; here the key opens but the write of the Tool
    // value is refused.
    registry.failing_writes.insert(kApproved + "Run|Tool");
    EXPECT_EQ(text(change_startup_entry(registry, folder, "HKLM", "Tool", StartupAction::Enable)),
              "Updating startup entry Tool: write refused");
}

// Removal deletes both the Run value and its StartupApproved value, in the 32-bit view here.
TEST(MachineStartup, RemovingARegistryEntry) {
    FakeRegistry registry;
    FakeFolder folder;
    registry.put_string("32:" + kRun, "Tool", "tool.exe");
    registry.keys[kApproved + "Run32"]["Tool"] = {kRegBinary, approved_bytes(3)};
    EXPECT_EQ(text(change_startup_entry(registry, folder, "HKLM32", "Tool", StartupAction::Remove)), "ok");
    EXPECT_EQ(registry.value("32:" + kRun, "Tool"), nullptr);
    EXPECT_EQ(registry.value(kApproved + "Run32", "Tool"), nullptr);

    // Already gone: refused, and its StartupApproved value stays as it was.
    registry.keys[kApproved + "Run32"]["Tool"] = {kRegBinary, approved_bytes(3)};
    // The Run value is deleted first, so a missing entry stops the removal before its leftover
    // StartupApproved value is touched.
    EXPECT_EQ(text(change_startup_entry(registry, folder, "HKLM32", "Tool", StartupAction::Remove)),
              "Removing startup entry Tool: error 2");
    EXPECT_NE(registry.value(kApproved + "Run32", "Tool"), nullptr);

    // No StartupApproved key at all is fine.
    FakeRegistry plain;
    plain.put_string(kRun, "Tool", "tool.exe");
    EXPECT_EQ(text(change_startup_entry(plain, folder, "HKLM", "Tool", StartupAction::Remove)), "ok");
}

TEST(MachineStartup, CommonStartupFiles) {
    // The common startup folder from FakeFolder joined with the entry name by a backslash; this is
    // the only path a removal may delete.
    const std::string file = "C:\\ProgramData\\Startup\\Tool.lnk";
    // Files in the startup folder keep their switch state under the StartupFolder subkey, with the
    // file name as the value name.
    const std::string key = kApproved + "StartupFolder";
    // Names are refused before any registry or file access: desktop.ini in any letter case, a
    // trailing dot or space, a colon, or a control character.
    for (const char* bad : {"desktop.ini", "DeskTop.INI", "Tool.", "Tool ", "a:b", "a\x01"}) {
        FakeRegistry registry;
        FakeFolder folder;
        EXPECT_EQ(text(change_startup_entry(registry, folder, "CommonStartup", bad, StartupAction::Remove)),
                  win_api::kInvalidStartupFileName)
            << bad;
        EXPECT_TRUE(registry.log.empty());
    }
    {
        // Missing, a folder or a link: the fake folder knows only regular files.
        FakeRegistry registry;
        FakeFolder folder;
        // A name that is not a regular file in the folder is reported as gone, and the registry is
        // left alone.
        EXPECT_EQ(text(change_startup_entry(registry, folder, "CommonStartup", "Tool.lnk", StartupAction::Disable)),
                  win_api::kStartupFileGone);
        EXPECT_TRUE(registry.log.empty());
    }
    {
        FakeRegistry registry;
        FakeFolder folder;
        folder.files = {file};
        // Disabling a startup file writes only its StartupApproved value (first byte 3) and leaves
        // the file in place.
        EXPECT_EQ(text(change_startup_entry(registry, folder, "CommonStartup", "Tool.lnk", StartupAction::Disable)), "ok");
        EXPECT_EQ(*registry.value(key, "Tool.lnk"), (FakeRegistry::Value{kRegBinary, approved_bytes(3)}));
        EXPECT_TRUE(folder.files.count(file));
        // Removal deletes the file at its full path and then clears the value that the disable
        // step wrote.
        EXPECT_EQ(text(change_startup_entry(registry, folder, "CommonStartup", "Tool.lnk", StartupAction::Remove)), "ok");
        EXPECT_EQ(folder.deleted, std::vector<std::string>{file});
        EXPECT_EQ(registry.value(key, "Tool.lnk"), nullptr);
    }
    {
        // Without a value, or without the key, removal still succeeds; a value that cannot go is told.
        FakeRegistry registry;
        FakeFolder folder;
        folder.files = {file};
        // No value and no StartupFolder key at all: the file is deleted and removal still reports
        // success.
        EXPECT_EQ(text(change_startup_entry(registry, folder, "CommonStartup", "Tool.lnk", StartupAction::Remove)), "ok");
        registry.keys[key]["Tool.lnk"] = {kRegBinary, approved_bytes(2)};
        // Makes the StartupApproved value impossible to delete, so that value step fails while the
        // file step can succeed.
        registry.failing_writes.insert(key + "|Tool.lnk");
        folder.files = {file};
        // The file goes first and the value's failure is what gets reported, so the error text
        // comes back even though the file is already deleted.
        EXPECT_EQ(text(change_startup_entry(registry, folder, "CommonStartup", "Tool.lnk", StartupAction::Remove)),
                  "error 5");
        EXPECT_FALSE(folder.files.count(file));
    }
}

}  // namespace
}  // namespace zel_helper
