// The disk scan, the report file, recycling and the dialog threads on a real file system.
#include "win_api/disk_cleanup.h"

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "disk_access.h"
#include "disk_sandbox.h"
#include "scan_job_wait.h"
#include "win/recycle_sink.h"
#include "win_api/com.h"
#include "win_api/error_text.h"
#include "win_api/file_dialogs.h"
#include "win_test_util.h"

namespace {

using namespace win_api;
using win_api::testing::drain;

Result<DiskScanResult> scan_now(DiskAccess& access, const std::string& folder, const std::atomic<bool>& cancel) {
    auto [tx, rx] = ui::unbounded_channel<DiskScanEvent>();
    return scan_folder_with(access, folder, cancel, tx);
}

const ScannedFile* find(const std::vector<ScannedFile>& files, const std::string& path) {
    for (const auto& f : files) {
        if (f.path == path) return &f;
    }
    return nullptr;
}

class DiskScanOnDisk : public ::testing::Test {
protected:
    DiskScanOnDisk() : box(win_test::profile_folder(), "qv-disk-scan") {}
    win_test::Sandbox box;
};

TEST_F(DiskScanOnDisk, NestedFoldersTotalsAndIdentities) {
    box.file("top.bin", 5000);
    box.folder("music");
    box.file("music\\a.mp3", 3000);
    box.folder("music\\live");
    box.file("music\\live\\b.mp3", 7000);
    box.folder("docs");
    box.file("docs\\note.txt", 10);
    box.folder("empty");
    box.folder("empty\\inner");

    DiskScanJob job = spawn_disk_scan(box.path());
    auto events = drain(job);
    ASSERT_FALSE(events.empty());
    const auto* done = std::get_if<DiskScanEvent::Finished>(&events.back().value);
    ASSERT_NE(done, nullptr);
    for (std::size_t i = 0; i + 1 < events.size(); ++i)
        EXPECT_TRUE(std::holds_alternative<DiskScanEvent::Progress>(events[i].value));
    const DiskScanResult& r = done->result;

    const std::string root = win_test::resolved(box.path());
    EXPECT_EQ(r.root, root);
    EXPECT_TRUE(r.root.starts_with("\\\\?\\"));
    EXPECT_EQ(r.files_scanned, 4u);
    EXPECT_EQ(r.logical_bytes, 15010u);
    EXPECT_EQ(r.skipped_entries, 0u);
    EXPECT_FALSE(r.cancelled);
    EXPECT_GE(r.seconds, 0.0);
    ASSERT_EQ(r.largest_files.size(), 4u);
    EXPECT_EQ(r.largest_files[0].path, root + "\\music\\live\\b.mp3");
    EXPECT_EQ(r.largest_files[3].path, root + "\\docs\\note.txt");
    for (const auto& f : r.largest_files) {
        EXPECT_TRUE(f.identity) << f.path;
        EXPECT_TRUE(f.can_recycle) << f.path;
        EXPECT_TRUE(f.modified) << f.path;
    }
    EXPECT_EQ(r.folders, (std::vector<FolderUsage>{{root + "\\music", 10000, 2}, {root + "\\docs", 10, 1}}));

    // The identity is the one Windows reports for the file.
    auto identity = windows_disk_access().file_identity(root + "\\top.bin");
    ASSERT_TRUE(identity) << identity.error();
    EXPECT_EQ(find(r.largest_files, root + "\\top.bin")->identity, identity->identity);
}

TEST_F(DiskScanOnDisk, StartChecksOnRealPaths) {
    const std::string file = box.file("plain.txt", 1);
    DiskScanJob on_file = spawn_disk_scan(file);
    auto events = drain(on_file);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<DiskScanEvent::Failed>(events[0].value).message,
              "Choose an ordinary folder or drive, not a link or junction.");

    DiskScanJob missing = spawn_disk_scan(box.at("missing"));
    events = drain(missing);
    ASSERT_EQ(events.size(), 1u);
    const std::string& message = std::get<DiskScanEvent::Failed>(events[0].value).message;
    EXPECT_TRUE(message.starts_with("Cannot open " + box.at("missing") + ": ")) << message;
    EXPECT_TRUE(message.ends_with(" (os error 2)")) << message;

    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    DiskScanJob system = spawn_disk_scan(win_test::narrow(windows) + "\\system32");
    events = drain(system);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<DiskScanEvent::Failed>(events[0].value).message,
              "This Windows system location is excluded from scanning.");
}

TEST_F(DiskScanOnDisk, JunctionIsSkippedAndNotFollowed) {
    win_test::Sandbox outside(win_test::profile_folder(), "qv-disk-outside");
    outside.file("huge.bin", 100000);
    box.file("kept.bin", 10);
    if (!box.junction("link", outside.path())) {
        GTEST_SKIP() << "this file system cannot hold a junction (Wine); the scripted scan test covers links";
    }
    std::atomic<bool> cancel{false};
    auto result = scan_now(windows_disk_access(), box.path(), cancel);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->files_scanned, 1u);
    EXPECT_EQ(result->skipped_entries, 1u);
    EXPECT_EQ(result->logical_bytes, 10u);

    DiskScanJob on_link = spawn_disk_scan(box.at("link"));
    auto events = drain(on_link);
    EXPECT_EQ(std::get<DiskScanEvent::Failed>(events.at(0).value).message,
              "Choose an ordinary folder or drive, not a link or junction.");
}

TEST_F(DiskScanOnDisk, UnpairedSurrogateNameIsShownReplacedAndNotRecyclable) {
    const std::string odd = box.file(win_test::narrow(L"odd\xD800.bin"), 20);
    if (odd.empty()) GTEST_SKIP() << "this file system cannot name a file with an unpaired surrogate (Wine)";
    std::atomic<bool> cancel{false};
    auto result = scan_now(windows_disk_access(), box.path(), cancel);
    ASSERT_TRUE(result) << result.error();
    ASSERT_EQ(result->largest_files.size(), 1u);
    const ScannedFile& f = result->largest_files[0];
    EXPECT_FALSE(f.can_recycle);
    EXPECT_TRUE(display_text(f.path).ends_with("odd\xEF\xBF\xBD.bin"));
    // The exact name survives: the file can be opened again from the path value.
    EXPECT_TRUE(windows_disk_access().file_identity(f.path));
}

// Cancels the walk once a given number of entries has been listed.
class CancellingAccess : public DiskAccess {
public:
    CancellingAccess(std::atomic<bool>& cancel, int after) : cancel_(cancel), left_(after) {}
    Result<EntryMetadata> read_metadata(const std::string& path) override {
        if (--left_ == 0) cancel_ = true;
        return real().read_metadata(path);
    }
    Result<std::string> resolve_final_path(const std::string& path) override { return real().resolve_final_path(path); }
    Result<std::unique_ptr<FolderListing>> open_listing(const std::string& folder) override {
        return real().open_listing(folder);
    }
    Result<IdentityRead> file_identity(const std::string& path) override { return real().file_identity(path); }
    std::optional<std::string> temp_folder() override { return real().temp_folder(); }
    std::optional<std::string> environment(const char* name) override { return real().environment(name); }
    std::uint64_t system_time_ns() override { return real().system_time_ns(); }
    std::chrono::nanoseconds monotonic_now() override { return real().monotonic_now(); }

private:
    static DiskAccess& real() { return windows_disk_access(); }
    std::atomic<bool>& cancel_;
    int left_;
};

TEST_F(DiskScanOnDisk, CancellationKeepsSortedPartialLists) {
    for (int d = 0; d < 4; ++d) {
        char name[32];
        std::snprintf(name, sizeof name, "d%d", d);
        box.folder(name);
        for (int f = 0; f < 10; ++f) {
            std::snprintf(name, sizeof name, "d%d\\f%d", d, f);
            box.file(name, static_cast<std::size_t>((f * 7 + d * 3) % 13));
        }
    }
    std::atomic<bool> cancel{false};
    CancellingAccess access(cancel, 20);
    auto result = scan_now(access, box.path(), cancel);
    ASSERT_TRUE(result) << result.error();
    EXPECT_TRUE(result->cancelled);
    EXPECT_GT(result->files_scanned, 0u);
    EXPECT_LT(result->files_scanned, 40u);
    EXPECT_EQ(result->largest_files.size(), result->files_scanned);
    EXPECT_TRUE(std::is_sorted(result->largest_files.begin(), result->largest_files.end(),
                               [](const ScannedFile& a, const ScannedFile& b) { return a.bytes > b.bytes; }));
}

TEST_F(DiskScanOnDisk, OldFilesOfTheTemporaryFolderAreListed) {
    const std::string temp = box.folder("Temp");
    win_test::ScopedEnv env_temp(L"TEMP", temp);
    win_test::ScopedEnv env_tmp(L"TMP", temp);
    box.file("Temp\\old.tmp", 300, 3 * 86400);
    box.file("Temp\\new.tmp", 200);
    box.file("old-outside.bin", 100, 3 * 86400);
    std::atomic<bool> cancel{false};
    auto result = scan_now(windows_disk_access(), box.path(), cancel);
    ASSERT_TRUE(result) << result.error();
    ASSERT_EQ(result->temporary_files.size(), 1u);
    EXPECT_EQ(result->temporary_files[0].path, win_test::resolved(box.at("Temp\\old.tmp")));
    EXPECT_TRUE(result->temporary_files[0].temporary);
    EXPECT_EQ(result->largest_files.size(), 3u);
}

TEST_F(DiskScanOnDisk, ReportIsWrittenOnlyAsANewFile) {
    DiskScanResult result;
    result.root = win_test::resolved(box.path());
    result.files_scanned = 1;
    result.largest_files = {ScannedFile{42, result.root + "\\a.bin", 1, std::nullopt, false, true}};
    const std::string target = box.at("report.json");
    ASSERT_TRUE(write_disk_report(result, target));

    HANDLE h = CreateFileW(win_test::wide(target).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buffer[8192];
    DWORD read = 0;
    ReadFile(h, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(h);
    EXPECT_EQ(std::string(buffer, read), disk_report_text(result));

    result.files_scanned = 2;
    auto again = write_disk_report(result, target);
    ASSERT_FALSE(again);
    EXPECT_TRUE(again.error().ends_with(" (os error 80)")) << again.error();
    h = CreateFileW(win_test::wide(target).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ReadFile(h, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(h);
    EXPECT_NE(std::string(buffer, read).find("\"files_scanned\": 1,"), std::string::npos);
}

// ---- Recycling -------------------------------------------------------------------------------

class RecycleOnDisk : public DiskScanOnDisk {
protected:
    // Scans the sandbox and returns its result.
    DiskScanResult scanned() {
        std::atomic<bool> cancel{false};
        auto result = scan_now(windows_disk_access(), box.path(), cancel);
        EXPECT_TRUE(result) << result.error();
        return result ? result.value() : DiskScanResult{};
    }
};

TEST_F(RecycleOnDisk, ChangedFilesAreRefusedAndLeftInPlace) {
    box.file("grows.bin", 100);
    box.file("stays.bin", 50);
    DiskScanResult scan = scanned();
    ASSERT_EQ(scan.largest_files.size(), 2u);
    box.file("grows.bin", 101);

    RecycleReport report = recycle_scanned_files(scan.root, {scan.largest_files[0], scan.largest_files[0]});
    EXPECT_TRUE(report.moved.empty());
    ASSERT_EQ(report.failed.size(), 1u);  // the repeated target is handled once
    EXPECT_EQ(report.failed[0].message, kRecycleChanged);
    EXPECT_TRUE(win_test::exists(box.at("grows.bin")));

    EXPECT_EQ(recycle_scanned_files(scan.root, {}), RecycleReport{});
}

TEST_F(RecycleOnDisk, ShellRecyclingMovesOrLeavesTheFileButNeverReportsOneForTheOther) {
    box.file("victim.bin", 64);
    DiskScanResult scan = scanned();
    ASSERT_EQ(scan.largest_files.size(), 1u);
    RecycleReport report = recycle_scanned_files(scan.root, scan.largest_files);
    if (report.moved.empty()) {
        // Wine's shell file operation is not implemented: the failure is reported, the file stays.
        ASSERT_EQ(report.failed.size(), 1u);
        EXPECT_TRUE(win_test::exists(box.at("victim.bin"))) << report.failed[0].message;
        EXPECT_EQ(report.moved_bytes, 0u);
    } else {
        EXPECT_FALSE(win_test::exists(box.at("victim.bin")));
        EXPECT_EQ(report.moved_bytes, 64u);
    }
}

struct ShellItem {
    IShellItem* item = nullptr;
    explicit ShellItem(const std::string& path) {
        SHCreateItemFromParsingName(win_test::wide(path).c_str(), nullptr, IID_IShellItem, reinterpret_cast<void**>(&item));
    }
    ~ShellItem() {
        if (item) item->Release();
    }
};

TEST_F(RecycleOnDisk, SinkRefusesAnythingButACheckedRecycle) {
    auto apartment = ComApartment::enter(ComThreading::ApartmentThreaded);
    ASSERT_TRUE(apartment);
    box.file("target.bin", 64);
    box.file("other.bin", 64);
    DiskScanResult scan = scanned();
    const ScannedFile target = *find(scan.largest_files, scan.root + "\\target.bin");
    RecycleSinkState state{scan.root, target, std::make_shared<OutcomeSlot>()};
    ShellItem item(box.at("target.bin"));
    ShellItem other(box.at("other.bin"));
    ASSERT_NE(item.item, nullptr);

    constexpr DWORD kRecycle = 0x80;
    EXPECT_EQ(sink_pre_delete_item(state, 0, item.item), E_ABORT);  // a permanent delete
    // The refusal carries its sentence to whoever reads the error next.
    EXPECT_EQ(com_error_text(E_ABORT), std::string(kRecycleNotRecycling) + " (0x80004004)");
    EXPECT_EQ(sink_pre_delete_item(state, kRecycle, nullptr), E_POINTER);
    EXPECT_EQ(sink_pre_delete_item(state, kRecycle, other.item), E_ABORT);
    EXPECT_EQ(sink_pre_delete_item(state, kRecycle, item.item), S_OK);

    auto wrong = check_resolved_item_path(other.item, target.path);
    ASSERT_TRUE(wrong);
    EXPECT_EQ(hresult_error_text(*wrong), std::string(kRecycleOtherPath) + " (0x80004004)");
    EXPECT_FALSE(check_resolved_item_path(item.item, target.path));

    // What PostDeleteItem notes, the last call winning.
    EXPECT_EQ(sink_post_delete_item(state, kRecycle, item.item, S_OK, nullptr), S_OK);
    EXPECT_EQ(state.slot->note->failure, kRecycleNoBinItem);
    EXPECT_EQ(sink_post_delete_item(state, kRecycle, item.item, HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), nullptr), S_OK);
    EXPECT_TRUE(state.slot->note->failure.ends_with("(0x80070005)")) << state.slot->note->failure;
    EXPECT_EQ(sink_post_delete_item(state, kRecycle, item.item, S_OK, other.item), S_OK);
    EXPECT_TRUE(state.slot->note->success);

    // The sink is agile and answers only its own interfaces.
    IFileOperationProgressSink* sink = new_recycle_progress_sink(state);
    IUnknown* answered = nullptr;
    const IID agile = {0x94EA2B94, 0xE9CC, 0x49E0, {0xC0, 0xFF, 0xEE, 0x64, 0xCA, 0x8F, 0x5B, 0x90}};
    EXPECT_EQ(sink->QueryInterface(agile, reinterpret_cast<void**>(&answered)), S_OK);
    answered->Release();
    EXPECT_EQ(sink->QueryInterface(IID_IShellItem, reinterpret_cast<void**>(&answered)), E_NOINTERFACE);
    EXPECT_EQ(sink->UpdateProgress(1, 2), S_OK);
    sink->Release();
}

// ---- Dialog threads --------------------------------------------------------------------------

DialogResult throwing_body() { throw std::runtime_error("dialog broke"); }
DialogResult cancelled_body() { return std::optional<std::string>(); }
DialogResult apartment_body() {
    // The body runs in its own apartment, whatever the caller's.
    auto apartment = ComApartment::enter(ComThreading::ApartmentThreaded);
    if (!apartment || !apartment->initialised_here()) return fail("not a fresh thread");
    return std::optional<std::string>("C:\\chosen");
}

TEST(DialogThreads, BodiesRunOnTheirOwnThread) {
    auto stopped = run_dialog_thread(throwing_body, "The file dialog stopped unexpectedly.");
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error(), "The file dialog stopped unexpectedly.");

    auto cancelled = run_dialog_thread(cancelled_body, "unused");
    ASSERT_TRUE(cancelled);
    EXPECT_FALSE(cancelled.value());

    // A caller already in the multi-threaded apartment.
    auto mta = ComApartment::enter(ComThreading::MultiThreaded);
    ASSERT_TRUE(mta);
    auto chosen = run_dialog_thread(apartment_body, "unused");
    ASSERT_TRUE(chosen) << chosen.error();
    EXPECT_EQ(chosen.value(), std::optional<std::string>("C:\\chosen"));
}

}  // namespace
