/*
 * Tests save_streamline_tracking_at, which removes one tweak's record from the baseline store. It
 * locks the store, creating the folder and lock file when they are missing. It then loads the
 * store so that a damaged file is an error and not an empty store. It writes nothing when the
 * tweak has no record; otherwise it saves the remaining records through a temporary file, with
 * every step going through a file-system interface that tests can watch or fail.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core_model/streamline_baseline.h"
#include "core_model/streamline_tracking.h"
#include "store_test_support.h"

using namespace core_model;
using store_test::FaultInjector;
using store_test::injected_error;
using store_test::read_bytes;
using store_test::TempDir;
using store_test::write_bytes;
namespace fs = std::filesystem;
using Id = StreamlineTweakId;
using Value = StreamlineOriginalValue;

namespace {

StreamlineBaselineStore two_records() {
    StreamlineBaselineStore store;
    store.records[Id::AdvertisingId] = {Id::AdvertisingId, 1, Value{Value::RegDword{1}}, "a", "b"};
    store.records[Id::DisableFaxService] = {Id::DisableFaxService, 2, Value{Value::ServiceStartType{3}}, "c", "d"};
    return store;
}

struct Fixture {
    TempDir dir;
    // Built from dir, which is declared first and so initialized first; swapping the two members
    // would read dir before it exists.
    fs::path store = dir.path() / "Quorvane" / "streamline_baseline.json";
    // nullopt leaves the folder in place but with no store file.
    Fixture(std::optional<std::string> content) {
        fs::create_directories(store.parent_path());
        if (content) write_bytes(store, *content);
    }
};

}  // namespace

// Removing one of two records rewrites the file as the writer's form of the one left. Removing the
// last leaves an empty records object, not a deleted file, and the lock file stays behind empty.
TEST(StreamlineTracking, RemovesOneRecordAndKeepsTheRest) {
    Fixture f(baseline_store_json(two_records()));
    ASSERT_EQ(save_streamline_tracking_at(f.store, Id::AdvertisingId), std::nullopt);
    auto expected = two_records();
    expected.records.erase(Id::AdvertisingId);
    EXPECT_EQ(read_bytes(f.store), baseline_store_json(expected));

    ASSERT_EQ(save_streamline_tracking_at(f.store, Id::DisableFaxService), std::nullopt);
    EXPECT_EQ(read_bytes(f.store), "{\n  \"records\": {}\n}");
    EXPECT_FALSE(fs::exists(f.dir.path() / "Quorvane" / "streamline_baseline.json.tmp"));
    EXPECT_EQ(read_bytes(f.dir.path() / "Quorvane" / "streamline_baseline.lock"), "");
}

TEST(StreamlineTracking, NoRecordWritesNothing) {
    Fixture f(baseline_store_json(two_records()));
    const auto before = fs::last_write_time(f.store);
    FaultInjector watching(system_file_system());
    // WidgetsPolicy has no record, so the call succeeds without writing: the modification time is
    // unchanged and no logged step is create_file.
    ASSERT_EQ(save_streamline_tracking_at(f.store, Id::WidgetsPolicy, watching), std::nullopt);
    EXPECT_EQ(read_bytes(f.store), baseline_store_json(two_records()));
    EXPECT_EQ(fs::last_write_time(f.store), before);
    for (const auto& step : watching.log) EXPECT_EQ(step.find("create_file"), std::string::npos) << step;
}

TEST(StreamlineTracking, MissingStoreSucceedsAndCreatesFolderAndLock) {
    TempDir dir;
    const fs::path store = dir.path() / "profile" / "Quorvane" / "streamline_baseline.json";
    // A missing store counts as empty. The folder and the lock are created, but with nothing to
    // remove no store file is written.
    ASSERT_EQ(save_streamline_tracking_at(store, Id::AdvertisingId), std::nullopt);
    EXPECT_TRUE(fs::exists(store.parent_path() / "streamline_baseline.lock"));
    EXPECT_FALSE(fs::exists(store));
}

// A damaged store is reported, not read as empty and answered with success.
TEST(StreamlineTracking, DamagedStoreIsAnErrorAndStaysAsItIs) {
    // The first 60 bytes of a valid store stop partway through the document, so loading fails and
    // the file must stay byte for byte as it was.
    const std::string damaged = baseline_store_json(two_records()).substr(0, 60);
    Fixture f(damaged);
    auto error = save_streamline_tracking_at(f.store, Id::AdvertisingId);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->rfind("Reading Streamline baseline: ", 0), 0u) << *error;
    EXPECT_EQ(read_bytes(f.store), damaged);
}

TEST(StreamlineTracking, FailedWriteLeavesTheStoreAndNoTemporaryFile) {
    // Each step of the write in turn: writing the temporary, flushing it, and replacing the store
    // with it. Any failure gives the tracking prefix, keeps the old store and leaves no temporary.
    for (const char* failing : {"write_all streamline_baseline.json.tmp", "flush_to_disk streamline_baseline.json.tmp",
                                "replace_file streamline_baseline.json.tmp streamline_baseline.json"}) {
        SCOPED_TRACE(failing);
        Fixture f(baseline_store_json(two_records()));
        FaultInjector injector(system_file_system(), [&](const std::string& step) -> std::optional<FileError> {
            if (step == failing) return injected_error();
            return std::nullopt;
        });
        EXPECT_EQ(save_streamline_tracking_at(f.store, Id::AdvertisingId, injector),
                  "Could not save Streamline tracking: " + injected_error().text());
        EXPECT_EQ(read_bytes(f.store), baseline_store_json(two_records()));
        EXPECT_FALSE(fs::exists(f.dir.path() / "Quorvane" / "streamline_baseline.json.tmp"));
    }
}

TEST(StreamlineTracking, WaitsForAnotherHolderButNotForever) {
    Fixture f(baseline_store_json(two_records()));
    auto held = lock_baseline_store(f.store);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<FileLock>>(held));

    // held still owns the lock, so a save given a 100 ms bound gives up with the fixed timeout
    // text and leaves the store untouched.
    EXPECT_EQ(save_streamline_tracking_at(f.store, Id::AdvertisingId, system_file_system(), std::chrono::milliseconds(100)),
              "Locking baseline store: the file stayed locked by another Quorvane window or task for 30 seconds; "
              "try again when it has finished");
    EXPECT_EQ(read_bytes(f.store), baseline_store_json(two_records()));

    // Released while the save waits for it: the save completes.
    store_test::LockWatcher watcher(system_file_system());
    std::optional<std::string> saved = "not run";
    std::thread saver([&] { saved = save_streamline_tracking_at(f.store, Id::AdvertisingId, watcher); });
    // Returns once the saver is blocked on the lock, so the store is checked before any write
    // could happen.
    watcher.wait_until_busy();
    EXPECT_EQ(read_bytes(f.store), baseline_store_json(two_records()));
    // Assigning a string to the variant destroys the held FileLock, which releases the lock and
    // lets the waiting save go on.
    held = std::string();
    saver.join();
    EXPECT_EQ(saved, std::nullopt);
    EXPECT_EQ(std::get<StreamlineBaselineStore>(load_baseline_store(f.store)).records.size(), 1u);
}
