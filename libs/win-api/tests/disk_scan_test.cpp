// The disk scan walk over a scripted file system: what it counts, skips and keeps, its start checks,
// progress, cancellation and its single final event; and the checks recycling repeats.
#include <gtest/gtest.h>


#include "core_model/text.h"
#include "fake_disk.h"
#include "scan_job_wait.h"

namespace win_api {
namespace {

using testing::FakeDisk;
using testing::drain;
using testing::FakeNode;

// Every fixture path is built under this extended-length root, so paths in results compare as
// exact strings.
const std::string kRoot = "\\\\?\\D:\\data";

// Runs a scan on the calling thread and gathers what it sent.
Result<DiskScanResult> scan(FakeDisk& disk, const std::string& folder, std::vector<DiskScanEvent>* sent = nullptr,
                            std::atomic<bool>* cancel = nullptr) {
    // Used when the caller passes no flag, so the scan is never cancelled; it lives until
    // scan_folder_with returns.
    std::atomic<bool> own{false};
    // The channel is unbounded, so a scan on the calling thread never waits on a send. Whatever
    // was queued is drained after the scan returns, and dropped when sent is null.
    auto [tx, rx] = ui::unbounded_channel<DiskScanEvent>();
    auto result = scan_folder_with(disk, folder, cancel ? *cancel : own, tx);
    while (auto e = rx.try_recv()) {
        if (sent) sent->push_back(std::move(*e));
    }
    return result;
}

// Keeps the list order, so tests compare both the sizes and their order.
std::vector<std::uint64_t> sizes(const std::vector<ScannedFile>& files) {
    std::vector<std::uint64_t> out;
    for (const auto& f : files) out.push_back(f.bytes);
    return out;
}

// D:\data with files in the root, nested folders, a junction, a cloud placeholder, excluded and
// unreadable entries, and a protected folder.
FakeDisk sample_disk() {
    FakeDisk disk;
    disk.env["SystemRoot"] = "C:\\Windows";
    // Makes D:\data\apps a protected location, so tool.exe is counted but cannot be recycled.
    disk.env["ProgramFiles"] = "D:\\data\\apps";
    disk.folder("\\\\?\\D:\\");
    disk.folder(kRoot);
    disk.file(kRoot + "\\root.bin", 500);
    disk.folder(kRoot + "\\photos");
    disk.file(kRoot + "\\photos\\a.jpg", 300);
    disk.folder(kRoot + "\\photos\\2024");
    disk.file(kRoot + "\\photos\\2024\\b.jpg", 700);
    disk.file(kRoot + "\\photos\\2024\\empty.txt", 0);
    disk.folder(kRoot + "\\empty");
    disk.folder(kRoot + "\\empty\\nothing");
    // A directory with a reparse point counts as one skipped entry, and its children below are
    // never listed.
    disk.add(kRoot + "\\link", {kAttrDirectory | kAttrReparsePoint, 0, 0});
    disk.folder(kRoot + "\\link\\hidden");  // behind the junction: never reached
    disk.file(kRoot + "\\link\\hidden\\x.bin", 9999);
    // A recall-on-data-access placeholder is skipped, so its 4000 bytes are not added to
    // logical_bytes.
    disk.add(kRoot + "\\cloud.docx", {0x20 | kAttrRecallOnDataAccess, 4000, 0});
    // Excluded by name even inside the scan root, so its 8888-byte file is never counted.
    disk.folder(kRoot + "\\$Recycle.Bin");
    disk.file(kRoot + "\\$Recycle.Bin\\gone.bin", 8888);
    disk.file(kRoot + "\\locked.bin", 10).metadata_fails = true;
    // An empty child name makes the listing return an error for this entry, which is counted as
    // skipped and does not stop the walk.
    disk.nodes[kRoot].children.push_back("");  // one entry the listing reports as an error
    disk.folder(kRoot + "\\apps");
    disk.file(kRoot + "\\apps\\tool.exe", 600);
    // Inside the walk an unreadable folder is only skipped; at the scan root the same failure
    // refuses the scan, as StartChecksRefuseWithTheirSentences shows.
    disk.folder(kRoot + "\\unreadable").listing_fails = true;
    return disk;
}

TEST(DiskScan, CountsNestedFilesAndSkipsLinksPlaceholdersAndExcludedEntries) {
    FakeDisk disk = sample_disk();
    std::vector<DiskScanEvent> sent;
    auto result = scan(disk, kRoot, &sent);
    ASSERT_TRUE(result) << result.error();
    const DiskScanResult& r = result.value();

    EXPECT_EQ(r.root, kRoot);
    EXPECT_EQ(r.files_scanned, 5u);  // root.bin, a.jpg, b.jpg, empty.txt, tool.exe
    // 500 + 300 + 700 + 0 + 600 = 2100.
    EXPECT_EQ(r.logical_bytes, 2100u);
    // link, cloud.docx, $Recycle.Bin, locked.bin, the listing error, the unreadable folder
    EXPECT_EQ(r.skipped_entries, 6u);
    // Sorted largest first; the zero-byte empty.txt is still kept.
    EXPECT_EQ(sizes(r.largest_files), (std::vector<std::uint64_t>{700, 600, 500, 300, 0}));
    EXPECT_TRUE(r.temporary_files.empty());

    // Files directly in the root count in no folder; folders without files have no total.
    ASSERT_EQ(r.folders.size(), 2u);
    // photos totals 300 + 700 + 0 = 1000 bytes over 3 files, so a top-level folder covers its
    // whole subtree, including 2024.
    EXPECT_EQ(r.folders[0], (FolderUsage{kRoot + "\\photos", 1000, 3}));
    EXPECT_EQ(r.folders[1], (FolderUsage{kRoot + "\\apps", 600, 1}));

    for (const auto& f : r.largest_files) {
        ASSERT_TRUE(f.identity) << f.path;
        // False only for tool.exe, because ProgramFiles points at D:\data\apps.
        EXPECT_EQ(f.can_recycle, f.path != kRoot + "\\apps\\tool.exe") << f.path;  // under ProgramFiles
        EXPECT_TRUE(f.modified);
    }
    // A scan that ends within 150 ms sends no progress; the only event left is nothing (the
    // final event belongs to the thread).
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(r.current_path, "");
    EXPECT_FALSE(r.cancelled);
}

TEST(DiskScan, StartChecksRefuseWithTheirSentences) {
    struct Case {
        const char* what;
        std::function<void(FakeDisk&)> setup;
        std::string folder;
        std::string sentence;
    };
    const Case cases[] = {
        {"missing", [](FakeDisk&) {}, kRoot + "\\nope",
         "Cannot open \\\\?\\D:\\data\\nope: The system cannot find the file specified. (os error 2)"},
        {"a file", [](FakeDisk& d) { d.file(kRoot + "\\f.txt", 1); }, kRoot + "\\f.txt",
         "Choose an ordinary folder or drive, not a link or junction."},
        {"a junction", [](FakeDisk& d) { d.add(kRoot + "\\j", {kAttrDirectory | kAttrReparsePoint, 0, 0}); },
         kRoot + "\\j", "Choose an ordinary folder or drive, not a link or junction."},
        {"the Windows folder",
         [](FakeDisk& d) {
             // SystemRoot is given without the extended prefix and in different case, and the
             // folder resolves inside its System32. The check therefore compares resolved paths
             // without regard to case, and covers locations below the Windows folder.
             d.env["SystemRoot"] = "D:\\data\\WINDOWS";
             d.folder(kRoot + "\\w").resolves_to = "\\\\?\\D:\\data\\windows\\System32";
         },
         kRoot + "\\w", "This Windows system location is excluded from scanning."},
        {"a Recycle Bin", [](FakeDisk& d) { d.folder("\\\\?\\D:\\$RECYCLE.BIN"); }, "\\\\?\\D:\\$RECYCLE.BIN",
         "This Windows system location is excluded from scanning."},
        {"unreadable", [](FakeDisk& d) { d.folder(kRoot + "\\locked").listing_fails = true; }, kRoot + "\\locked",
         "Cannot read this folder: Access is denied. (os error 5)"},
    };
    // Each case starts from a fresh disk holding only the drive root and kRoot, plus what its
    // setup adds.
    for (const auto& c : cases) {
        FakeDisk disk;
        disk.folder("\\\\?\\D:\\");
        disk.folder(kRoot);
        c.setup(disk);
        auto result = scan(disk, c.folder);
        ASSERT_FALSE(result) << c.what;
        EXPECT_EQ(result.error(), c.sentence) << c.what;
    }
}

TEST(DiskScan, ScansTheResolvedFolder) {
    FakeDisk disk;
    disk.folder("\\\\?\\D:\\");
    disk.folder(kRoot);
    disk.file(kRoot + "\\a.bin", 5);
    // The scan starts at the resolved folder, so both root and the file paths come back in kRoot
    // form.
    disk.folder("D:\\DATA").resolves_to = kRoot;
    auto result = scan(disk, "D:\\DATA");
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->root, kRoot);
    ASSERT_EQ(result->largest_files.size(), 1u);
    EXPECT_EQ(result->largest_files[0].path, kRoot + "\\a.bin");
}

TEST(DiskScan, OldFilesOfTheTemporaryFolderAreMarked) {
    FakeDisk disk;
    disk.folder("\\\\?\\D:\\");
    disk.folder(kRoot);
    disk.folder(kRoot + "\\Temp");
    // A trailing backslash and no extended prefix; the node under this exact string resolves to
    // kRoot\Temp, which the scan must match.
    disk.temp = "D:\\data\\Temp\\";
    disk.nodes["D:\\data\\Temp\\"].resolves_to = kRoot + "\\Temp";
    // The third argument is the age in seconds; a file is old only beyond 86400 seconds.
    disk.file(kRoot + "\\Temp\\fresh.tmp", 10, 86400);  // exactly a day: not old
    disk.file(kRoot + "\\Temp\\old.tmp", 20, 86401);
    disk.folder(kRoot + "\\Temp\\sub");
    disk.file(kRoot + "\\Temp\\sub\\older.tmp", 30, 10 * 86400);
    disk.file(kRoot + "\\old-elsewhere.bin", 40, 10 * 86400);
    auto result = scan(disk, kRoot);
    ASSERT_TRUE(result) << result.error();
    // Only old files under the temporary folder, sub-folders included, are listed here, largest
    // first; fresh.tmp is not old, and old-elsewhere.bin is outside the folder.
    EXPECT_EQ(sizes(result->temporary_files), (std::vector<std::uint64_t>{30, 20}));
    for (const auto& f : result->temporary_files) EXPECT_TRUE(f.temporary);
    EXPECT_EQ(sizes(result->largest_files), (std::vector<std::uint64_t>{40, 30, 20, 10}));
    EXPECT_FALSE(result->largest_files[0].temporary);
}

TEST(DiskScan, IdentityOnlyWhenTheSecondOpenMatches) {
    FakeDisk disk;
    disk.folder("\\\\?\\D:\\");
    disk.folder(kRoot);
    // The second open reports 101 bytes against 100 from the listing, so no identity is recorded
    // and the file cannot be recycled.
    disk.file(kRoot + "\\grew.bin", 100).identity_meta = EntryMetadata{0x20, 101, 0};
    disk.file(kRoot + "\\same.bin", 50);
    const std::string odd = kRoot + "\\" + core_model::utf16_to_wtf8(u"odd\xDC00.bin");
    disk.file(odd, 10);
    auto result = scan(disk, kRoot);
    ASSERT_TRUE(result) << result.error();
    ASSERT_EQ(result->largest_files.size(), 3u);
    EXPECT_FALSE(result->largest_files[0].identity);
    EXPECT_FALSE(result->largest_files[0].can_recycle);
    EXPECT_TRUE(result->largest_files[1].can_recycle);
    // A name with an unpaired surrogate keeps its exact path but is never offered for recycling.
    EXPECT_EQ(result->largest_files[2].path, odd);
    EXPECT_TRUE(result->largest_files[2].identity);
    EXPECT_FALSE(result->largest_files[2].can_recycle);
    // The stored path keeps the surrogate's exact bytes; display_text writes a replacement
    // character in its place.
    EXPECT_EQ(display_text(odd), "\\\\?\\D:\\data\\odd\xEF\xBF\xBD.bin");
}

TEST(DiskScan, ProgressIsThrottledAndCancellationKeepsSortedPartialLists) {
    FakeDisk disk;
    disk.folder("\\\\?\\D:\\");
    disk.folder(kRoot);
    for (int d = 0; d < 5; ++d) {
        const std::string sub = kRoot + "\\d" + std::to_string(d);
        disk.folder(sub);
        // Sizes fall between 1 and 97, so the partial list has many distinct values to check for
        // sorting.
        for (int f = 0; f < 20; ++f) disk.file(sub + "\\f" + std::to_string(f), (f * 37 + d * 11) % 97 + 1);
    }
    disk.clock_step = std::chrono::milliseconds(60);  // every third reading is a progress event
    std::atomic<bool> cancel{false};
    int listed = 0;
    disk.on_listed = [&](const std::string&) {
        // The flag is set inside the listing callback, so the scan sees it before counting that
        // 45th entry.
        if (++listed == 45) cancel = true;
    };
    std::vector<DiskScanEvent> sent;
    auto result = scan(disk, kRoot, &sent, &cancel);
    ASSERT_TRUE(result) << result.error();
    const DiskScanResult& r = result.value();
    // Listed: the five folders, d4's twenty files, then d3's; the 45th entry is not counted.
    EXPECT_TRUE(r.cancelled);
    // 20 files from d4 plus 19 from d3, the 45th listed entry (the 20th of d3) being uncounted,
    // gives 39.
    EXPECT_EQ(r.files_scanned, 39u);
    EXPECT_TRUE(std::is_sorted(r.largest_files.begin(), r.largest_files.end(),
                               [](const ScannedFile& a, const ScannedFile& b) { return a.bytes > b.bytes; }));
    // Every counted file is kept in largest_files at this count.
    EXPECT_EQ(r.largest_files.size(), r.files_scanned);

    ASSERT_FALSE(sent.empty());
    std::uint64_t previous = 0;
    // Every event sent during the walk is Progress, with non-decreasing file counts.
    for (const auto& e : sent) {
        const auto* p = std::get_if<DiskScanEvent::Progress>(&e.value);
        ASSERT_NE(p, nullptr);
        EXPECT_GE(p->files_scanned, previous);
        previous = p->files_scanned;
    }
    // The result's current_path equals the path in the last progress event.
    EXPECT_EQ(r.current_path, std::get<DiskScanEvent::Progress>(sent.back().value).current_path);
}

TEST(DiskScanThread, EndsWithExactlyOneFinalEvent) {
    auto disk = std::make_shared<FakeDisk>(sample_disk());
    DiskScanJob job = spawn_disk_scan_with(disk, kRoot);
    // The job's shared cancel flag starts unset.
    EXPECT_FALSE(job.cancel->load());
    auto events = drain(job);
    // The sample scan sends no progress, so the one event is Finished.
    ASSERT_EQ(events.size(), 1u);
    const auto* done = std::get_if<DiskScanEvent::Finished>(&events[0].value);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->result.files_scanned, 5u);

    DiskScanJob refused = spawn_disk_scan_with(disk, kRoot + "\\nope");
    events = drain(refused);
    ASSERT_EQ(events.size(), 1u);
    // A refused start produces a single Failed event and no Finished.
    EXPECT_TRUE(std::holds_alternative<DiskScanEvent::Failed>(events[0].value));
}

TEST(DiskScanThread, CancelledBeforeTheWalkStillFinishes) {
    auto disk = std::make_shared<FakeDisk>(sample_disk());
    auto cancel = std::make_shared<std::atomic<bool>>(true);
    auto [tx, rx] = ui::unbounded_channel<DiskScanEvent>();
    // Runs on the calling thread with cancel already set; a Finished event still arrives, with
    // cancelled set and no files.
    disk_scan_thread_with(disk, std::move(tx), kRoot, cancel);
    auto event = rx.try_recv();
    ASSERT_TRUE(event);
    const auto& done = std::get<DiskScanEvent::Finished>(event->value);
    EXPECT_TRUE(done.result.cancelled);
    EXPECT_EQ(done.result.files_scanned, 0u);
    // The sender was moved into the call, so the channel reports finished once the call returns.
    EXPECT_TRUE(rx.is_finished());
}

// ---- The checks recycling repeats ------------------------------------------------------------

struct RecycleFixture {
    FakeDisk disk;
    ScannedFile target;

    RecycleFixture() {
        // Makes kRoot\shared protected, which the "protected now" case relies on.
        disk.env["ProgramData"] = "D:\\data\\shared";
        disk.folder("\\\\?\\D:\\");
        disk.folder(kRoot);
        disk.folder(kRoot + "\\sub");
        disk.folder(kRoot + "\\shared");
        disk.file(kRoot + "\\shared\\x.bin", 9);
        // The target copies the size, last write time and identity that the file holds now, so an
        // untouched fixture passes validation.
        FakeNode& node = disk.file(kRoot + "\\sub\\movie.mkv", 1000, 3600);
        target.bytes = 1000;
        target.path = kRoot + "\\sub\\movie.mkv";
        target.modified = node.meta.last_write;
        target.identity = node.identity;
        target.can_recycle = true;
    }
};

TEST(RecycleChecks, RefusesEveryFileThatIsNoLongerWhatTheScanSaw) {
    struct Case {
        const char* what;
        std::function<void(RecycleFixture&)> change;
        std::string sentence;
    };
    const std::string moved = kRecycleMoved;
    // Each case changes one thing on a fresh fixture, so each expected sentence comes from that
    // change alone.
    const Case cases[] = {
        {"not valid Unicode",
         [](RecycleFixture& f) { f.target.path = kRoot + "\\" + core_model::utf16_to_wtf8(u"\xD800.bin"); },
         kRecycleNotUnicode},
        {"marked not recyclable", [](RecycleFixture& f) { f.target.can_recycle = false; }, kRecycleProtected},
        {"protected now",
         [](RecycleFixture& f) {
             // can_recycle stays true here, so validation checks the protected locations again
             // itself.
             f.target.path = kRoot + "\\shared\\x.bin";
         },
         kRecycleProtected},
        {"root gone", [](RecycleFixture& f) { f.disk.nodes.erase(kRoot); },
         "Scan folder unavailable: The system cannot find the path specified. (os error 3)"},
        {"file gone", [](RecycleFixture& f) { f.disk.nodes.erase(f.target.path); },
         "File unavailable: The system cannot find the path specified. (os error 3)"},
        {"on a network share",
         [](RecycleFixture& f) { f.disk.nodes[f.target.path].resolves_to = "\\\\?\\UNC\\srv\\share\\movie.mkv"; },
         kRecycleNotLocal},
        {"the root itself",
         [](RecycleFixture& f) {
             // The root itself is not a file under the root, so it is refused as moved.
             f.target.path = kRoot;
         },
         moved},
        {"outside the root",
         [](RecycleFixture& f) { f.disk.nodes[f.target.path].resolves_to = "\\\\?\\D:\\other\\movie.mkv"; }, moved},
        {"parent replaced by a junction",
         [](RecycleFixture& f) { f.disk.nodes[f.target.path].resolves_to = kRoot + "\\elsewhere\\movie.mkv"; }, moved},
        {"parent turned into a placeholder",
         [](RecycleFixture& f) { f.disk.nodes[kRoot + "\\sub"].meta.attributes |= kAttrRecallOnDataAccess; },
         kRecycleLink},
        {"file turned into a placeholder",
         [](RecycleFixture& f) { f.disk.nodes[f.target.path].meta.attributes |= kAttrOffline; }, kRecycleLink},
        {"parent unreadable", [](RecycleFixture& f) { f.disk.nodes[kRoot + "\\sub"].metadata_fails = true; },
         "Access is denied. (os error 5)"},
        {"grown", [](RecycleFixture& f) { f.disk.nodes[f.target.path].meta.size = 1001; }, kRecycleChanged},
        {"modified", [](RecycleFixture& f) { f.disk.nodes[f.target.path].meta.last_write += 1; }, kRecycleChanged},
        {"replaced", [](RecycleFixture& f) { f.disk.nodes[f.target.path].identity.file_index += 100; },
         kRecycleChanged},
        {"no identity recorded", [](RecycleFixture& f) { f.target.identity.reset(); }, kRecycleChanged},
        {"no time recorded", [](RecycleFixture& f) { f.target.modified.reset(); }, kRecycleChanged},
    };
    for (const auto& c : cases) {
        RecycleFixture f;
        c.change(f);
        auto checked = validate_recycle_target_with(f.disk, kRoot, f.target);
        ASSERT_FALSE(checked) << c.what;
        EXPECT_EQ(checked.error(), c.sentence) << c.what;
    }
}

TEST(RecycleChecks, AnUnchangedFilePassesWithItsResolvedPath) {
    RecycleFixture f;
    f.disk.folder("D:\\DATA").resolves_to = kRoot;
    // The root is given unresolved; the check returns the target's path, which is already in
    // resolved kRoot form.
    auto checked = validate_recycle_target_with(f.disk, "D:\\DATA", f.target);
    ASSERT_TRUE(checked) << checked.error();
    EXPECT_EQ(checked.value(), f.target.path);
}

}  // namespace
}  // namespace win_api
