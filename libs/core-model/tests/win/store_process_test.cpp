// Two zel-app processes sharing the stores: this test program starts copies of itself as the other
// process (the StoreChild test, driven by an environment variable, does nothing on its own).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "core_model/atomic_file.h"
#include "core_model/streamline_baseline.h"
#include "core_model/streamline_tracking.h"
#include "core_model/undo_journal.h"
#include "store_test_support.h"

using namespace core_model;
namespace fs = std::filesystem;

namespace {

// Name of the environment variable that carries the order to a child; any process where it is
// unset skips StoreChild.Run.
constexpr const wchar_t* child_variable = L"QV_STORE_CHILD";

// Starts this program again running only the child test, with `order` in its environment.
HANDLE start_child(const std::wstring& order) {
    // The child is this same executable, found through the module path of the running process.
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(exe) + L"\" --gtest_filter=StoreChild.Run";
    // CreateProcessW gets no environment block, so the child inherits the parent's, including this
    // variable; clearing it right after keeps it out of this process and out of later children.
    SetEnvironmentVariableW(child_variable, order.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // command is passed through data() because CreateProcessW may write into the command-line
    // buffer.
    const BOOL started =
        CreateProcessW(exe, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableW(child_variable, nullptr);
    // Failure gives nullptr; otherwise only the process handle is kept, and the caller must pass
    // it to finish_child.
    if (!started) return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

DWORD finish_child(HANDLE process) {
    DWORD code = 1;
    // Waits up to 120 seconds; on a timeout code stays 1, so a hung child counts as a failure.
    if (WaitForSingleObject(process, 120'000) == WAIT_OBJECT_0) GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}

// The event names carry the parent's process id, so two test runs at the same time do not share
// events.
std::wstring held_event_name(std::uint64_t pid) { return L"QvStoreTestHeld_" + std::to_wstring(pid); }
std::wstring release_event_name(std::uint64_t pid) { return L"QvStoreTestRelease_" + std::to_wstring(pid); }

// The timestamp is n itself, so the timestamps in a journal tell which entries arrived.
UndoEntry numbered(std::uint64_t n) { return UndoEntry{n, "privacy.camera", "Privacy permission", "On", "Off"}; }

}  // namespace

TEST(StoreChild, Run) {
    wchar_t buffer[2048];
    // A return of 0 means the variable is unset, as it is in any run not started by start_child.
    const DWORD length = GetEnvironmentVariableW(child_variable, buffer, 2048);
    if (length == 0) GTEST_SKIP() << "only run as another process by the tests below";
    std::wistringstream order(std::wstring(buffer, length));
    std::wstring verb, path;
    std::uint64_t a = 0, b = 0;
    // The order reads as a verb, two numbers and then the path; getline takes the rest of the
    // line, so a path with spaces stays whole.
    order >> verb >> a >> b;
    std::getline(order >> std::ws, path);
    if (verb == L"append") {
        // Appends b entries numbered from a, reloading the journal each time as a separate window
        // would.
        for (std::uint64_t i = 0; i < b; ++i) {
            std::vector<UndoEntry> list = load_undo_journal(path);
            ASSERT_EQ(append_undo_entry(list, path, numbered(a + i)), std::nullopt);
        }
    } else if (verb == L"hold") {
        // Holds the baseline lock until the parent (process id `a`) says to let go.
        HANDLE held_event = OpenEventW(EVENT_MODIFY_STATE, FALSE, held_event_name(a).c_str());
        HANDLE release_event = OpenEventW(SYNCHRONIZE, FALSE, release_event_name(a).c_str());
        ASSERT_TRUE(held_event && release_event);
        // The lock object lives until the end of this branch, so it is held across the wait below.
        auto held = lock_baseline_store(path);
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<core_model::FileLock>>(held));
        // Set only once the lock is held, which is the moment the parent waits for.
        SetEvent(held_event);
        EXPECT_EQ(WaitForSingleObject(release_event, 120'000), WAIT_OBJECT_0);
        CloseHandle(held_event);
        CloseHandle(release_event);
    }
}

TEST(StoreProcesses, TwoProcessesAppendingLoseNoEntry) {
    store_test::TempDir dir;
    const fs::path path = dir.path() / "Quorvane" / "undo_history.json";
    constexpr std::uint64_t per_process = 30;
    // The two children run at the same time and number from 0 and 1000, so their 30 entries each
    // cannot collide.
    HANDLE first = start_child(L"append 0 " + std::to_wstring(per_process) + L" " + path.wstring());
    HANDLE second = start_child(L"append 1000 " + std::to_wstring(per_process) + L" " + path.wstring());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(finish_child(first), 0u);
    EXPECT_EQ(finish_child(second), 0u);
    std::set<std::uint64_t> seen;
    for (const auto& entry : load_undo_journal(path)) seen.insert(entry.timestamp_unix);
    // 60 distinct timestamps mean every entry from both processes reached the journal.
    EXPECT_EQ(seen.size(), 2 * per_process);
}

TEST(StoreProcesses, TrackingSaveWaitsForAnotherProcessHoldingTheBaselineLock) {
    store_test::TempDir dir;
    const fs::path path = dir.path() / "Quorvane" / "streamline_baseline.json";
    StreamlineBaselineStore store;
    store.records[StreamlineTweakId::AdvertisingId] = {StreamlineTweakId::AdvertisingId, 1,
                                                      StreamlineOriginalValue{StreamlineOriginalValue::RegAbsent{}},
                                                      "a", "b"};
    fs::create_directories(path.parent_path());
    ASSERT_EQ(save_baseline_store(path, store), std::nullopt);

    // Events, not sleeps, order the two processes: a slow machine may take seconds to start the child.
    const std::uint64_t pid = GetCurrentProcessId();
    // Manual-reset events, created unsignalled: once set, they stay set for whoever waits on them.
    HANDLE held_event = CreateEventW(nullptr, TRUE, FALSE, held_event_name(pid).c_str());
    HANDLE release_event = CreateEventW(nullptr, TRUE, FALSE, release_event_name(pid).c_str());
    ASSERT_TRUE(held_event && release_event);
    HANDLE holder = start_child(L"hold " + std::to_wstring(pid) + L" 0 " + path.wstring());
    ASSERT_TRUE(holder);
    ASSERT_EQ(WaitForSingleObject(held_event, 120'000), WAIT_OBJECT_0);
    const fs::path lock_path = dir.path() / "Quorvane" / "streamline_baseline.lock";
    // The zero timeout confirms that the child really holds the lock before the save starts.
    auto attempt = acquire_store_lock(lock_path, system_file_system(), std::chrono::milliseconds(0));
    ASSERT_TRUE(std::holds_alternative<LockFailure>(attempt));

    // The save waits for the other process: it is let go only once the save has found the lock held.
    store_test::LockWatcher watcher(system_file_system());
    // Starts with a value the save never returns, so a save that did not run cannot pass as a
    // success.
    std::optional<std::string> saved = "not run";
    std::thread saver([&] { saved = save_streamline_tracking_at(path, StreamlineTweakId::AdvertisingId, watcher); });
    watcher.wait_until_busy();
    // Checked while the child still holds the lock, so the save cannot have changed the store yet.
    EXPECT_EQ(std::get<StreamlineBaselineStore>(load_baseline_store(path)).records.size(), 1u);
    SetEvent(release_event);
    saver.join();
    EXPECT_EQ(saved, std::nullopt);
    EXPECT_EQ(finish_child(holder), 0u);
    CloseHandle(held_event);
    CloseHandle(release_event);
    // After the release the save went through and removed the advertising record.
    EXPECT_TRUE(std::get<StreamlineBaselineStore>(load_baseline_store(path)).records.empty());
}

TEST(WindowsFileSystem, ErrorsCarryTheSystemMessageAndCode) {
    store_test::TempDir dir;
    auto missing = system_file_system().read_file(dir.path() / "missing.json");
    ASSERT_TRUE(missing.error);
    EXPECT_TRUE(missing.error->not_found);
    EXPECT_EQ(missing.error->code, ERROR_FILE_NOT_FOUND);
    // The text is the system message followed by the code in the os error form, and the message
    // carries no trailing line break.
    EXPECT_EQ(missing.error->text(), missing.error->message + " (os error 2)");
    EXPECT_FALSE(missing.error->message.empty());
    EXPECT_NE(missing.error->message.back(), '\n');

    auto no_folder = system_file_system().read_file(dir.path() / "none" / "missing.json");
    ASSERT_TRUE(no_folder.error);
    EXPECT_TRUE(no_folder.error->not_found);
    EXPECT_EQ(no_folder.error->code, ERROR_PATH_NOT_FOUND);

    // A file held open without sharing cannot be replaced; the write reports it and keeps the store.
    const fs::path store = dir.path() / "s.json";
    store_test::write_bytes(store, "old");
    // Share mode 0 holds the .tmp file the atomic write uses beside the store, so the write cannot
    // open it.
    HANDLE exclusive = CreateFileW((dir.path() / "s.json.tmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    auto error = write_json_atomically(store, "new");
    // Closed before the asserts, so a failing assert still leaves the handle closed.
    CloseHandle(exclusive);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->rfind("write temp file failed: ", 0), 0u) << *error;
    // 32 is the Windows sharing-violation code.
    EXPECT_NE(error->find("(os error 32)"), std::string::npos) << *error;
    EXPECT_EQ(store_test::read_bytes(store), "old");
}

// The reader sizes its buffer from the file and confirms the end with a small read: every length
// around those edges comes back whole and exact.
TEST(WindowsFileSystem, ReadsWholeFilesOfEveryLength) {
    store_test::TempDir dir;
    const fs::path path = dir.path() / "bytes.bin";
    for (const std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4096},
                                     std::size_t{4097}, std::size_t{65536}, std::size_t{300001}}) {
        std::string bytes(length, '\0');
        // The pattern repeats every 251 bytes, which does not divide 4096, so a block read at the
        // wrong offset would not compare equal; lengths of 251 or more also contain NUL bytes.
        for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 131 + 7) % 251);
        store_test::write_bytes(path, bytes);
        auto read = system_file_system().read_file(path);
        ASSERT_FALSE(read.error) << length;
        EXPECT_EQ(read.bytes.size(), length);
        // Compared with EXPECT_TRUE so that a mismatch does not print both strings in full.
        EXPECT_TRUE(read.bytes == bytes) << length;
    }
}
