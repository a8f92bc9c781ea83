/*
 * Tests the atomic JSON store writer, the per-user data folder lookup and the store lock, against
 * the real disk and against store_test's in-memory file system and fault injector. The write tests
 * run write_json_atomically through a FaultInjector that asks a callback before each file step and
 * fails the step named there. Each test then checks the returned error text and what is left on
 * disk: the store, its .tmp and its .bak. The crash test first counts the steps of a clean write
 * with a dry run. It then fails every step from a chosen index onward and simulates a power loss.
 * The lock tests hold one lock, time a second attempt that must give up, then release the lock
 * while another thread waits for it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "core_model/atomic_file.h"
#include "core_model/data_dir.h"
#include "store_test_support.h"

using namespace core_model;
using store_test::FaultInjector;
using store_test::injected_error;
using store_test::read_bytes;
using store_test::TempDir;
namespace fs = std::filesystem;

namespace {

// A null value removes the variable. On Windows this passes an empty string, because _putenv_s
// deletes a variable set to empty; elsewhere it calls unsetenv.
void set_env(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value ? value : "");
#else
    if (value) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
#endif
}

// Saves the variable's value when constructed and restores it when destroyed, or unsets it if it
// was not set before. name_ is kept as a raw pointer, so the name must outlive the guard; string
// literals do.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) saved_ = value;
    }
    ~EnvGuard() { set_env(name_, saved_ ? saved_->c_str() : nullptr); }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

}  // namespace

// data_dir_from takes the LOCALAPPDATA value, or nullopt when it is absent, plus the temp folder.
// It appends the app folder to the first of the two that is present. The live path functions are
// then checked with the variable set to a temp dir and with it removed.
TEST(DataDir, LocalAppDataOrElseTheTemporaryFolder) {
    EXPECT_EQ(data_dir_from(fs::path("C:/Users/a/AppData/Local"), "C:/Temp"),
              fs::path("C:/Users/a/AppData/Local") / "Quorvane");
    EXPECT_EQ(data_dir_from(std::nullopt, "C:/Temp"), fs::path("C:/Temp") / "Quorvane");

    EnvGuard guard("LOCALAPPDATA");
    TempDir dir;
    set_env("LOCALAPPDATA", dir.path().string().c_str());
    EXPECT_EQ(undo_history_path(), dir.path() / "Quorvane" / "undo_history.json");
    EXPECT_EQ(controller_deadzones_path(), dir.path() / "Quorvane" / "controller_deadzones.json");
    EXPECT_EQ(streamline_baseline_path(), dir.path() / "Quorvane" / "streamline_baseline.json");
    // With LOCALAPPDATA unset, every store path falls back to the system temp folder.
    set_env("LOCALAPPDATA", nullptr);
    EXPECT_EQ(undo_history_path(), fs::temp_directory_path() / "Quorvane" / "undo_history.json");
    EXPECT_EQ(controller_deadzones_path().parent_path(), fs::temp_directory_path() / "Quorvane");
}

// The first write must create the two missing parent folders and leave no .bak, since there was no
// earlier store. The second write moves the first content into .bak.
TEST(WriteJsonAtomically, FirstWriteCreatesFolderSecondKeepsBackup) {
    TempDir dir;
    const fs::path store = dir.path() / "profile" / "Quorvane" / "undo_history.json";
    ASSERT_EQ(write_json_atomically(store, "{\n  \"v\": 1\n}"), std::nullopt);
    EXPECT_EQ(read_bytes(store), "{\n  \"v\": 1\n}");
    EXPECT_FALSE(fs::exists(store.parent_path() / "undo_history.json.bak"));
    EXPECT_FALSE(fs::exists(store.parent_path() / "undo_history.json.tmp"));

    ASSERT_EQ(write_json_atomically(store, "{\n  \"v\": 2\n}"), std::nullopt);
    EXPECT_EQ(read_bytes(store), "{\n  \"v\": 2\n}");
    EXPECT_EQ(read_bytes(store.parent_path() / "undo_history.json.bak"), "{\n  \"v\": 1\n}");
    EXPECT_FALSE(fs::exists(store.parent_path() / "undo_history.json.tmp"));
}

// Each row names a step as the injector sees it (operation plus file names), the expected return,
// the store content afterwards, and whether the .tmp remains. If creating the temp file fails, no
// temp file exists. If a later write, flush or close fails, the partial temp file stays. Failed
// backup and replace steps still end with the new content in the store.
TEST(WriteJsonAtomically, EachFailingStepGivesItsTextAndKeepsTheStore) {
    struct Case {
        const char* failing_step;
        std::optional<std::string> expected;  // nullopt: the write still succeeds
        const char* store_after;
        bool temp_left;
    };
    const std::string failure = injected_error().text();
    const Case cases[] = {
        {"create_directories Quorvane", "create dir failed: " + failure, "old", false},
        {"create_file s.json.tmp", "write temp file failed: " + failure, "old", false},
        {"write_all s.json.tmp", "write temp file failed: " + failure, "old", true},
        {"flush_to_disk s.json.tmp", "write temp file failed: " + failure, "old", true},
        {"close s.json.tmp", "write temp file failed: " + failure, "old", true},
        {"copy_file s.json s.json.bak", std::nullopt, "new", false},  // a missing backup does not stop it
        {"replace_file s.json.tmp s.json", std::nullopt, "new", false},  // committed by copying instead
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing_step);
        TempDir dir;
        const fs::path store = dir.path() / "Quorvane" / "s.json";
        fs::create_directories(store.parent_path());
        store_test::write_bytes(store, "old");
        // The callback returns an error only for the step that matches this row. Every other step
        // goes through to the real file system unchanged.
        FaultInjector injector(system_file_system(), [&](const std::string& step) -> std::optional<FileError> {
            if (step == c.failing_step) return injected_error();
            return std::nullopt;
        });
        EXPECT_EQ(write_json_atomically(store, "new", injector), c.expected);
        EXPECT_EQ(read_bytes(store), c.store_after);
        EXPECT_EQ(fs::exists(dir.path() / "Quorvane" / "s.json.tmp"), c.temp_left);
    }
}

// Both ways of committing fail here: the replace and the copy fallback. The store keeps the old
// bytes, the new bytes survive in .tmp, and the backup taken before the commit is kept.
TEST(WriteJsonAtomically, FailedCommitKeepsTheTemporaryFileAndTheBackup) {
    TempDir dir;
    const fs::path store = dir / "s.json";
    store_test::write_bytes(store, "old");
    FaultInjector injector(system_file_system(), [](const std::string& step) -> std::optional<FileError> {
        if (step == "replace_file s.json.tmp s.json" || step == "copy_file s.json.tmp s.json") return injected_error();
        return std::nullopt;
    });
    EXPECT_EQ(write_json_atomically(store, "new", injector), "commit file failed: " + injected_error().text());
    EXPECT_EQ(read_bytes(store), "old");
    EXPECT_EQ(read_bytes(dir / "s.json.tmp"), "new");
    EXPECT_EQ(read_bytes(dir / "s.json.bak"), "old");
}

// A power loss right after a write, or a crash at any step of it followed by a power loss, leaves the
// store with the old or the new content: never empty, never partial.
TEST(WriteJsonAtomically, CrashAndPowerLossAtEveryStepLeaveOldOrNew) {
    // This path is only a key in MemoryFileSystem; no real disk is touched.
    const fs::path store = "C:/data/Quorvane/undo_history.json";
    const std::string old_bytes = "{\n  \"entries\": []\n}";
    const std::string new_bytes = "{\n  \"entries\": [\n    1\n  ]\n}";

    store_test::MemoryFileSystem dry;
    dry.put(store, old_bytes);
    // Without a callback the injector fails nothing and just records each step in log. steps is
    // therefore the step count of one complete write.
    FaultInjector counter(dry);
    ASSERT_EQ(write_json_atomically(store, new_bytes, counter), std::nullopt);
    const std::size_t steps = counter.log.size();
    ASSERT_GE(steps, 5u);

    for (bool had_store : {true, false}) {
        // crash_at runs up to and including steps. At crash_at == steps no step fails, so the new
        // content must be there. For crash_at = 2, the first two steps succeed and every later
        // step fails, like a process that has stopped.
        for (std::size_t crash_at = 0; crash_at <= steps; ++crash_at) {
            SCOPED_TRACE((had_store ? "existing store, crash at step " : "first write, crash at step ") +
                         std::to_string(crash_at));
            store_test::MemoryFileSystem disk;
            if (had_store) disk.put(store, old_bytes);
            std::size_t seen = 0;
            FaultInjector crashing(disk, [&](const std::string&) -> std::optional<FileError> {
                if (seen++ >= crash_at) return injected_error("power lost");
                return std::nullopt;
            });
            (void)write_json_atomically(store, new_bytes, crashing);
            // The content is read with disk.live only after power_loss, so it reflects what
            // MemoryFileSystem keeps across the loss, not what the write had in progress.
            disk.power_loss();
            const auto after = disk.live(store);
            if (crash_at == steps) {
                EXPECT_EQ(after, new_bytes);
            } else if (had_store) {
                EXPECT_TRUE(after == old_bytes || after == new_bytes) << after.value_or("<missing>");
            } else {
                // On a first write there was no old content, so the store may be missing or hold
                // the new bytes, never partial ones.
                EXPECT_TRUE(!after || after == new_bytes) << *after;
            }
        }
    }
}

// The first lock uses the default arguments. The second gets a 150 ms timeout, must wait at least
// that long, and then fails at stage TimedOut with the fixed sentence asserted below.
TEST(StoreLock, SecondHolderWaitsThenGivesUpWithASentence) {
    TempDir dir;
    const fs::path lock_path = dir / "s.lock";
    auto first = acquire_store_lock(lock_path);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<FileLock>>(first));

    const auto start = std::chrono::steady_clock::now();
    auto second = acquire_store_lock(lock_path, system_file_system(), std::chrono::milliseconds(150));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    ASSERT_TRUE(std::holds_alternative<LockFailure>(second));
    EXPECT_EQ(std::get<LockFailure>(second).stage, LockFailure::Stage::TimedOut);
    EXPECT_EQ(std::get<LockFailure>(second).text(),
              "the file stayed locked by another Quorvane window or task for 30 seconds; try again when it has "
              "finished");

    // Released while another thread waits for it: the waiter gets it.
    store_test::LockWatcher watcher(system_file_system());
    // third starts as a LockFailure so that the waiter thread can assign the result to it.
    std::variant<std::unique_ptr<FileLock>, LockFailure> third = LockFailure{};
    std::thread waiter([&] { third = acquire_store_lock(lock_path, watcher, std::chrono::seconds(60)); });
    // Blocks until the watcher sees the waiter trying, so the release below happens while it waits
    // rather than before.
    watcher.wait_until_busy();
    // Assigning a LockFailure destroys the held unique_ptr<FileLock>, which releases the first
    // lock.
    first = LockFailure{};
    waiter.join();
    EXPECT_TRUE(std::holds_alternative<std::unique_ptr<FileLock>>(third));
    // Taking the lock writes nothing into the lock file.
    EXPECT_EQ(read_bytes(lock_path), "");
}

// The parent folder does not exist, so the lock file cannot be opened. The failure is at stage
// Open with not_found set.
TEST(StoreLock, OpenFailureIsReported) {
    TempDir dir;
    auto result = acquire_store_lock(dir / "missing-folder" / "s.lock");
    ASSERT_TRUE(std::holds_alternative<LockFailure>(result));
    EXPECT_EQ(std::get<LockFailure>(result).stage, LockFailure::Stage::Open);
    EXPECT_TRUE(std::get<LockFailure>(result).error.not_found);
}
