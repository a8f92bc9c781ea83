// Storage Cleanup on a real file system: the summary figures, the walk's budget, deleting the
// temporary folder's contents and refusing every other folder, and the Storage Sense switch.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "disk_sandbox.h"
#include "win_api/reg.h"
#include "win_api/storage.h"
#include "win_test_util.h"

namespace {

using namespace win_api;

// The "01" value under this policy key is what the Storage Sense switch writes and what the
// summary reads back.
constexpr char kPolicyKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\StorageSense\\Parameters\\StoragePolicy";
// One mebibyte, 2^20 bytes, used to build file sizes that match the "MB" figures in the results.
constexpr std::size_t kMiB = 1048576;

class TempCleanup : public ::testing::Test {
protected:
    // Each test builds its files inside its own sandbox under the profile folder.
    TempCleanup() : box(win_test::profile_folder(), "qv-storage") {}
    win_test::Sandbox box;
};

TEST_F(TempCleanup, DeletesOnlyInsideTheDedicatedTemporaryFolder) {
    const std::string temp = box.folder("Temp");
    box.file("Temp\\a.log", 1000);
    box.folder("Temp\\sub");
    for (int i = 0; i < 3; ++i) box.file("Temp\\sub\\part" + std::to_string(i), kMiB);
    const std::string read_only = box.file("Temp\\locked.txt", 10);
    SetFileAttributesW(win_test::wide(read_only).c_str(), FILE_ATTRIBUTE_READONLY);
    box.file("beside-temp.txt", 5);
    win_test::Sandbox outside(win_test::profile_folder(), "qv-storage-outside");
    outside.file("precious.txt", 7);
    // The junction points to a second sandbox, to check that deletion does not follow a link out
    // of TEMP. Creating a junction can fail, so the check on it runs only when linked is true.
    const bool linked = box.junction("Temp\\link", outside.path());

    // TEMP points at the sandbox's Temp folder only for this scope, and clean_user_temp works from
    // TEMP.
    win_test::ScopedEnv env(L"TEMP", temp);
    auto result = clean_user_temp();
    ASSERT_TRUE(result) << result.error();
    // a.log, three parts, their folder, the read-only file (and the junction is left alone).
    EXPECT_EQ(result.value(), "Deleted 6 items and freed 3.0 MB");
    EXPECT_TRUE(win_test::exists(temp));
    EXPECT_FALSE(win_test::exists(box.at("Temp\\sub")));
    EXPECT_FALSE(win_test::exists(read_only));
    EXPECT_TRUE(win_test::exists(box.at("beside-temp.txt")));
    EXPECT_TRUE(win_test::exists(outside.at("precious.txt")));
    if (linked) EXPECT_TRUE(win_test::exists(box.at("Temp\\link")));
}

TEST_F(TempCleanup, RefusesEveryOtherFolderAndTouchesNothing) {
    box.file("keep.txt", 5);
    box.folder("Documents");
    box.folder("Documents\\Temp");
    box.file("Documents\\Temp\\keep.txt", 5);
    // Named Temp, but below the Windows folder.
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::string system_temp = win_test::narrow(windows) + "\\Temp";

    struct Case {
        const char* what;
        std::optional<std::string> temp;
        std::string sentence;
    };
    // Each case sets TEMP, or unsets it for nullopt. A folder not named Temp, the profile root,
    // the Windows Temp folder and a drive root all give kInvalidUserTemp. An unset TEMP gives its
    // own sentence.
    const Case cases[] = {
        {"unset", std::nullopt, "TEMP is unavailable"},
        {"not a Temp folder", box.path(), kInvalidUserTemp},
        {"the profile", win_test::profile_folder(), kInvalidUserTemp},
        {"the Windows temporary folder", system_temp, kInvalidUserTemp},
        {"a drive root", std::string("C:\\"), kInvalidUserTemp},
    };
    for (const auto& c : cases) {
        win_test::ScopedEnv env(L"TEMP", c.temp);
        auto result = clean_user_temp();
        ASSERT_FALSE(result) << c.what;
        EXPECT_EQ(result.error(), c.sentence) << c.what;
    }
    {
        // A relative TEMP that names an existing Temp folder from the current folder.
        box.folder("Temp");
        box.file("Temp\\keep.txt", 5);
        // The current directory belongs to the whole process, so it is restored right after the
        // call, before any assertion can leave the block.
        wchar_t previous[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, previous);
        SetCurrentDirectoryW(win_test::wide(box.path()).c_str());
        win_test::ScopedEnv env(L"TEMP", std::string("Temp"));
        auto result = clean_user_temp();
        SetCurrentDirectoryW(previous);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), kInvalidUserTemp);
        EXPECT_TRUE(win_test::exists(box.at("Temp\\keep.txt")));
    }
    {
        // A TEMP inside a folder that does not exist fails while the path is being resolved, and
        // the error ends with the OS error number in parentheses.
        win_test::ScopedEnv env(L"TEMP", box.at("missing\\Temp"));
        auto result = clean_user_temp();
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().starts_with("Could not resolve TEMP: ")) << result.error();
        EXPECT_TRUE(result.error().ends_with("(os error 3)")) << result.error();
    }
    EXPECT_TRUE(win_test::exists(box.at("keep.txt")));
    EXPECT_TRUE(win_test::exists(box.at("Documents\\Temp\\keep.txt")));
}

TEST_F(TempCleanup, WalkHonoursItsBudgetAndNeverEntersTheTopWhenItIsALink) {
    for (int i = 0; i < 10; ++i) box.file("f" + std::to_string(i), 100);
    // The budget is passed by reference and reduced by one for each item counted. Four of ten
    // 100-byte files use up a budget of 4, giving 400 bytes. A full walk takes 100 down to 90.
    std::uint64_t budget = 4;
    FolderWalk some = walk_folder_size(box.path(), budget, std::nullopt, false);
    EXPECT_EQ(budget, 0u);
    EXPECT_EQ(some.items, 4u);
    EXPECT_EQ(some.bytes, 400u);

    budget = 100;
    // A deadline of now stops the walk before its first item and leaves the budget unchanged.
    FolderWalk none = walk_folder_size(box.path(), budget, std::chrono::steady_clock::now(), false);
    EXPECT_EQ(none.items, 0u);
    EXPECT_EQ(budget, 100u);

    budget = 100;
    FolderWalk all = walk_folder_size(box.path(), budget, std::nullopt, false);
    EXPECT_EQ(all.items, 10u);
    EXPECT_EQ(budget, 90u);

    budget = 100;
    // When the start path is a plain file and the last flag is true, the walk counts nothing and
    // leaves the file in place.
    FolderWalk file_not_folder = walk_folder_size(box.at("f0"), budget, std::nullopt, true);
    EXPECT_EQ(file_not_folder.items, 0u);
    EXPECT_TRUE(win_test::exists(box.at("f0")));
}

TEST_F(TempCleanup, SummaryMeasuresTheTemporaryFolder) {
    const std::string temp = box.folder("Temp");
    // 3.5 MiB plus 1 MiB in a nested folder is 4.5 MiB, which is expected to be reported as 4.
    // With TEMP unset the figure is 0 rather than an error.
    box.file("Temp\\big", 3 * kMiB + kMiB / 2);
    box.folder("Temp\\nested");
    box.file("Temp\\nested\\more", kMiB);
    StorageSummary summary;
    {
        win_test::ScopedEnv env(L"TEMP", temp);
        summary = read_storage_summary();
    }
    EXPECT_EQ(summary.user_temp_mb, 4u);
    win_test::ScopedEnv unset(L"TEMP", std::nullopt);
    EXPECT_EQ(read_storage_summary().user_temp_mb, 0u);
}

TEST(RecycleBin, AnEmptyBinIsLeftAloneAndReportedAsSuch) {
    // Under Wine the Recycle Bin is the desktop's own trash, so this runs only when it is empty:
    // then the operation must not try to empty it at all.
    SHQUERYRBINFO bin{};
    // SHQueryRecycleBinW requires cbSize to be set before the call.
    bin.cbSize = sizeof bin;
    if (FAILED(SHQueryRecycleBinW(nullptr, &bin)) || bin.i64NumItems != 0)
        GTEST_SKIP() << "the Recycle Bin is not known to be empty; nothing of the user's is emptied by a test";
    auto result = empty_recycle_bin();
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result.value(), "Recycle Bin is already empty");
}

// The switch is restored to what it was before the test.
class StorageSenseValue {
public:
    // Reads "01" with any type, but only when the policy key exists. existed_ records that, so the
    // destructor knows whether to delete the whole key.
    StorageSenseValue() {
        auto key = reg_open_key(HKEY_CURRENT_USER, kPolicyKey, KEY_READ);
        if (key && key.value()) {
            existed_ = true;
            old_ = reg_query_value(*key.value(), "01", RRF_RT_ANY);
        }
    }
    // A key the test created is deleted outright. Otherwise the saved data is written back as
    // REG_DWORD, or "01" is deleted when it had no value before.
    ~StorageSenseValue() {
        if (!existed_) {
            RegDeleteKeyW(HKEY_CURRENT_USER, to_wide(kPolicyKey).c_str());
            return;
        }
        auto key = reg_create_key(HKEY_CURRENT_USER, kPolicyKey);
        if (!key) return;
        if (old_.ok()) {
            RegSetValueExW(key.value(), L"01", 0, REG_DWORD, old_.data.data(), static_cast<DWORD>(old_.data.size()));
        } else {
            RegDeleteValueW(key.value(), L"01");
        }
    }

private:
    bool existed_ = false;
    // Starts as a not-found read, so a value that never existed is deleted during cleanup.
    RegValueRead old_{ERROR_FILE_NOT_FOUND, {}};
};

TEST(StorageSense, SwitchReadsBackThroughTheSummary) {
    StorageSenseValue restore;
    ASSERT_TRUE(set_storage_sense(1));
    EXPECT_TRUE(read_storage_summary().storage_sense_enabled);
    ASSERT_TRUE(set_storage_sense(0));
    EXPECT_FALSE(read_storage_summary().storage_sense_enabled);

    auto key = reg_create_key(HKEY_CURRENT_USER, kPolicyKey);
    ASSERT_TRUE(key);
    // A string "1" in place of a DWORD is expected not to read as enabled.
    ASSERT_TRUE(reg_set_string(key.value(), "01", "1", REG_SZ));
    EXPECT_FALSE(read_storage_summary().storage_sense_enabled);
}

}  // namespace
