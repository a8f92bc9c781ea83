// The disk usage view's state: its 21 messages as one transition table, then the path rules.
#include <gtest/gtest.h>

#include <limits>

#include "harness.h"

using namespace zel_app;
using namespace zel_test;

namespace {

// Builds a scan entry; files are recyclable unless a case passes false, so only the protected
// entry spells it out.
win_api::ScannedFile file(std::string path, std::uint64_t bytes, bool can_recycle = true) {
    win_api::ScannedFile f;
    f.path = std::move(path);
    f.bytes = bytes;
    f.can_recycle = can_recycle;
    return f;
}

// One fixed scan of the extended-length root used by most rows: four largest files, two temporary
// files and one folder.
win_api::DiskScanResult result() {
    win_api::DiskScanResult r;
    r.root = "\\\\?\\C:\\Data";
    // both.tmp appears in the largest list and the temporary list, so cleanup must treat the two
    // entries as one file; system.sys is the only entry that cannot be recycled.
    r.largest_files = {file("\\\\?\\C:\\Data\\big.iso", 900), file("\\\\?\\C:\\Data\\both.tmp", 500),
                       file("\\\\?\\C:\\Data\\locked.bin", 400), file("\\\\?\\C:\\Data\\system.sys", 300, false)};
    r.temporary_files = {file("\\\\?\\C:\\Data\\both.tmp", 500), file("\\\\?\\C:\\Data\\old.log", 10)};
    r.folders = {win_api::FolderUsage{"\\\\?\\C:\\Data\\Videos", 900, 1}};
    return r;
}

// A scan has finished: result shown, nothing selected.
void scanned(DiskCleanupState& d) { d.result = result(); }
// Selects three recyclable files by their keys, leaving system.sys and old.log unselected; "review
// needs a selection" and the failure rows compare against this count of 3.
void selected(DiskCleanupState& d) {
    scanned(d);
    d.selection.insert(scan_path_key("\\\\?\\C:\\Data\\big.iso"));
    d.selection.insert(scan_path_key("\\\\?\\C:\\Data\\both.tmp"));
    d.selection.insert(scan_path_key("\\\\?\\C:\\Data\\locked.bin"));
}
// The review dialog is open over the three-file selection, which is the state that ConfirmCleanup
// and CancelCleanup act on.
void reviewing(DiskCleanupState& d) {
    selected(d);
    d.review_open = true;
}
void running(Harness& h) {
    // Starts a scan through the fake backend so scan_cancels[0] and scan_senders[0] belong to it;
    // rows that call this can then check the cancel flag or push events for this scan.
    h.app->disk_scan.running = RunningScan{h.backend().spawn_disk_scan("\\\\?\\C:\\Data"), "\\\\?\\C:\\Data", {}, 0, 0, 0};
}

}  // namespace

// Each row runs on a fresh Harness: setup, then one message, then checks against the view state
// that message left behind.
TEST(DiskCleanupState, MessageTransitions) {
    using Setup = std::function<void(Harness&)>;
    using Check = std::function<void(Harness&, const DiskCleanupState&)>;
    struct Row {
        const char* name;
        Setup setup;
        Message message;
        Check check;
    };
    // none leaves the default state; with adapts a state builder such as scanned or selected into
    // a Setup that acts on the app's disk_scan.
    auto none = [](Harness&) {};
    auto with = [](void (*f)(DiskCleanupState&)) { return [f](Harness& h) { f(h.app->disk_scan); }; };
    const Row rows[] = {
        {"path typed", none, Message::ScanPathChanged{" D:\\x "},
         [](Harness&, const DiskCleanupState& d) { EXPECT_EQ(d.path_text, " D:\\x "); }},
        {"folder picker opens", none, Message::ChooseScanFolder{},
         [](Harness& h, const DiskCleanupState& d) {
             // The fake picker returns D:\Media, set before every row, so choosing a folder goes
             // straight on to a scan and the dialog flag is already down again.
             EXPECT_EQ(h.backend().count("pick_folder"), 1u);
             EXPECT_TRUE(d.running);  // the fake's folder was chosen and scanned
             EXPECT_FALSE(d.dialog_open);
         }},
        {"no picker while a dialog is open", [](Harness& h) { h.app->disk_scan.dialog_open = true; },
         Message::ChooseScanFolder{}, [](Harness& h, const DiskCleanupState&) { EXPECT_EQ(h.backend().count("pick_folder"), 0u); }},
        {"picker error goes to the view's status", none,
         Message::ScanFolderChosen{win_api::fail("The file dialog stopped unexpectedly.")},
         [](Harness& h, const DiskCleanupState& d) {
             EXPECT_EQ(d.status, (DiskStatus{"The file dialog stopped unexpectedly.", true}));
             // A picker error stays in the disk view's own status and is not written to the
             // window-wide status text.
             EXPECT_EQ(status_text(*h.app), "");
         }},
        {"picker cancelled", [](Harness& h) { h.app->disk_scan.dialog_open = true; },
         Message::ScanFolderChosen{std::optional<std::string>()},
         [](Harness&, const DiskCleanupState& d) {
             EXPECT_FALSE(d.dialog_open);
             EXPECT_FALSE(d.running);
         }},
        {"typed relative path is refused", [](Harness& h) { h.app->disk_scan.path_text = "Temp"; },
         Message::StartDiskScan{std::nullopt},
         [](Harness&, const DiskCleanupState& d) {
             // "Temp" has no drive or share, so no scan starts and the reason goes to the view's
             // status as an error.
             EXPECT_EQ(d.status, (DiskStatus{"Enter an absolute drive or folder path.", true}));
             EXPECT_FALSE(d.running);
         }},
        {"typed path is trimmed and scanned", [](Harness& h) { h.app->disk_scan.path_text = "  C:\\Temp  "; },
         Message::StartDiskScan{std::nullopt},
         [](Harness& h, const DiskCleanupState& d) {
             // Both the root passed to the scanner and the text box hold the trimmed path, not the
             // typed "  C:\Temp  ".
             EXPECT_EQ(h.backend().scanned_roots, std::vector<std::string>{"C:\\Temp"});
             EXPECT_EQ(d.path_text, "C:\\Temp");
         }},
        {"a new scan stops the old one and keeps the old result", [](Harness& h) {
             running(h);
             selected(h.app->disk_scan);
         },
         Message::StartDiskScan{std::string("D:\\")},
         [](Harness& h, const DiskCleanupState& d) {
             EXPECT_TRUE(h.backend().scan_cancels[0]->load());
             EXPECT_EQ(d.running->root, "D:\\");
             EXPECT_TRUE(d.result);
             EXPECT_EQ(d.selection.size(), 3u);
         }},
        {"cancel sets the flag", [](Harness& h) { running(h); }, Message::CancelDiskScan{},
         [](Harness& h, const DiskCleanupState& d) {
             EXPECT_TRUE(h.backend().scan_cancels[0]->load());
             EXPECT_TRUE(d.running);
         }},
        {"tick keeps the newest progress and stores a finished result", [](Harness& h) {
             running(h);
             reviewing(h.app->disk_scan);
             h.app->disk_scan.status = DiskStatus{"kept", false};
             // Two progress events are queued before one tick; the checks show that the tick reads
             // both and keeps only the second.
             auto& tx = h.backend().scan_senders[0];
             tx.send(win_api::DiskScanEvent::Progress{"C:\\Data\\a", 1, 10, 0});
             tx.send(win_api::DiskScanEvent::Progress{"C:\\Data\\b", 2, 20, 1});
         },
         Message::DiskScanTick{},
         [](Harness& h, const DiskCleanupState& d) {
             // After the first tick the newest event wins: folder "C:\Data\b" and 1 skipped entry,
             // not "a" and 0.
             ASSERT_TRUE(d.running);
             EXPECT_EQ(d.running->current_folder, "C:\\Data\\b");
             EXPECT_EQ(d.running->skipped_entries, 1u);
             auto finished = result();
             // A finished result with an extended UNC root; after the second tick the text box
             // shows it as \\srv\share\x.
             finished.root = "\\\\?\\UNC\\srv\\share\\x";
             h.backend().scan_senders[0].send(win_api::DiskScanEvent::Finished{finished});
             h.send(Message::DiskScanTick{});
             const auto& after = h.app->disk_scan;
             EXPECT_FALSE(after.running);
             EXPECT_EQ(after.path_text, "\\\\srv\\share\\x");
             EXPECT_TRUE(after.selection.empty());
             EXPECT_FALSE(after.review_open);
             // A new result clears the selection and closes the review, but the status set during
             // setup is left as it was.
             EXPECT_EQ(after.status, (DiskStatus{"kept", false}));
         }},
        {"a worker gone without a final event", [](Harness& h) {
             running(h);
             // Dropping every sender the fake holds leaves the tick with a closed channel and no
             // Finished event, which the view reports as an error and stops the scan.
             h.backend().scan_senders.clear();
         },
         Message::DiskScanTick{},
         [](Harness&, const DiskCleanupState& d) {
             EXPECT_FALSE(d.running);
             EXPECT_EQ(d.status, (DiskStatus{"The disk scan worker stopped unexpectedly.", true}));
         }},
        {"view chosen shows 60 rows again", [](Harness& h) { h.app->disk_scan.visible_rows = 600; },
         Message::ScanViewSelected{2},
         [](Harness&, const DiskCleanupState& d) {
             // View index 2 is OldTempFiles, and changing view resets the row limit from 600 back
             // to 60.
             EXPECT_EQ(d.view, ScanResultView::OldTempFiles);
             EXPECT_EQ(d.visible_rows, 60u);
         }},
        {"filter typed shows 60 rows again", [](Harness& h) { h.app->disk_scan.visible_rows = 120; },
         Message::ScanFilterChanged{"TEMP "},
         [](Harness&, const DiskCleanupState& d) {
             EXPECT_EQ(d.filter_text, "TEMP ");
             EXPECT_EQ(d.visible_rows, 60u);
         }},
        {"show more saturates", [](Harness& h) { h.app->disk_scan.visible_rows = std::numeric_limits<std::uint64_t>::max() - 10; },
         Message::ShowMoreScanRows{},
         [](Harness&, const DiskCleanupState& d) { EXPECT_EQ(d.visible_rows, std::numeric_limits<std::uint64_t>::max()); }},
        {"toggling a recyclable file", with(scanned), Message::ToggleScanSelection{"\\\\?\\c:\\Data\\big.iso"},
         [](Harness&, const DiskCleanupState& d) { EXPECT_TRUE(scan_path_selected(d, "\\\\?\\C:\\Data\\big.iso")); }},
        {"protected files and folders are never selected", with(scanned),
         Message::ToggleScanSelection{"\\\\?\\C:\\Data\\system.sys"},
         [](Harness& h, const DiskCleanupState& d) {
             // d refers to the live disk_scan, so this second toggle, of a folder, is also covered
             // by the empty-selection check.
             h.send(Message::ToggleScanSelection{"\\\\?\\C:\\Data\\Videos"});
             EXPECT_TRUE(d.selection.empty());
         }},
        {"no toggling while the review is open", with(reviewing), Message::ToggleScanSelection{"\\\\?\\C:\\Data\\big.iso"},
         [](Harness&, const DiskCleanupState& d) { EXPECT_EQ(d.selection.size(), 3u); }},
        {"clear empties the selection and closes the review", with(reviewing), Message::ClearScanSelection{},
         [](Harness&, const DiskCleanupState& d) {
             EXPECT_TRUE(d.selection.empty());
             EXPECT_FALSE(d.review_open);
         }},
        {"review needs a selection", with(scanned), Message::ReviewCleanup{},
         [](Harness&, const DiskCleanupState& d) { EXPECT_FALSE(d.review_open); }},
        {"review opens", with(selected), Message::ReviewCleanup{},
         [](Harness&, const DiskCleanupState& d) { EXPECT_TRUE(d.review_open); }},
        {"cancel closes the review unless recycling runs", with(reviewing), Message::CancelCleanup{},
         [](Harness&, const DiskCleanupState& d) { EXPECT_FALSE(d.review_open); }},
        {"confirm recycles each selected file once, then reloads the figures", with(reviewing),
         Message::ConfirmCleanup{},
         [](Harness& h, const DiskCleanupState& d) {
             // The fake logs the root and the file count: 3 recycled files, with both.tmp counted
             // once despite being in two lists.
             EXPECT_EQ(h.backend().count("recycle_scanned_files \\\\?\\C:\\Data 3"), 1u);
             EXPECT_FALSE(d.cleanup_running);
             EXPECT_FALSE(d.review_open);
             ASSERT_TRUE(d.last_report);
             // Of the three files, big.iso and both.tmp are moved; locked.bin stays.
             EXPECT_EQ(d.last_report->moved.size(), 2u);
             // Moved files leave both lists and the selection; the one that stayed is still selected.
             EXPECT_EQ(d.result->largest_files.size(), 2u);
             EXPECT_EQ(d.result->temporary_files.size(), 1u);
             EXPECT_EQ(d.selection, std::set<std::string>{scan_path_key("\\\\?\\C:\\Data\\locked.bin")});
             EXPECT_EQ(d.result->folders.size(), 1u);
             // The storage summary is read again once after recycling, so the figures shown
             // elsewhere reflect the freed space.
             EXPECT_EQ(h.backend().count("bridge_read_storage_summary"), 1u);
         }},
        {"confirm without the review does nothing", with(selected), Message::ConfirmCleanup{},
         [](Harness& h, const DiskCleanupState&) { EXPECT_EQ(h.backend().count("recycle_scanned_files"), 0u); }},
        {"a failed cleanup keeps the selection", [](Harness& h) {
             reviewing(h.app->disk_scan);
             h.app->disk_scan.cleanup_running = true;
         },
         Message::CleanupFinished{win_api::fail("This path is no longer available.")},
         [](Harness& h, const DiskCleanupState& d) {
             EXPECT_FALSE(d.review_open);
             EXPECT_FALSE(d.cleanup_running);
             EXPECT_EQ(d.selection.size(), 3u);
             EXPECT_EQ(d.status, (DiskStatus{"This path is no longer available.", true}));
             // The storage summary is read again after a failed cleanup too.
             EXPECT_EQ(h.backend().count("bridge_read_storage_summary"), 1u);
         }},
        {"export writes the report", [](Harness& h) {
             scanned(h.app->disk_scan);
             h.backend().exported_report = std::optional<std::string>("\\\\?\\D:\\reports\\scan.json");
         },
         Message::ExportScanReport{},
         [](Harness& h, const DiskCleanupState& d) {
             EXPECT_EQ(h.backend().count("export_disk_report \\\\?\\C:\\Data"), 1u);
             EXPECT_EQ(d.status, (DiskStatus{"Report saved to D:\\reports\\scan.json", false}));
             EXPECT_FALSE(d.dialog_open);
         }},
        {"no export while recycling", [](Harness& h) {
             reviewing(h.app->disk_scan);
             h.app->disk_scan.cleanup_running = true;
         },
         Message::ExportScanReport{},
         [](Harness& h, const DiskCleanupState&) { EXPECT_EQ(h.backend().count("export_disk_report"), 0u); }},
        {"export cancelled", [](Harness& h) { h.app->disk_scan.dialog_open = true; },
         Message::ScanExportFinished{std::optional<std::string>()},
         [](Harness&, const DiskCleanupState& d) { EXPECT_EQ(d.status, (DiskStatus{"Export cancelled.", false})); }},
        {"reveal", none, Message::RevealScanEntry{"\\\\?\\C:\\Data\\big.iso"},
         [](Harness& h, const DiskCleanupState& d) {
             EXPECT_EQ(h.backend().count("reveal_in_explorer \\\\?\\C:\\Data\\big.iso"), 1u);
             EXPECT_EQ(d.status, DiskStatus{});
         }},
        {"copy puts the shown path on the clipboard", none, Message::CopyScanEntryPath{"\\\\?\\C:\\Temp\\a.txt"},
         [](Harness& h, const DiskCleanupState& d) {
             EXPECT_EQ(h.backend().clipboard, "C:\\Temp\\a.txt");
             EXPECT_EQ(d.status, (DiskStatus{"Path copied to clipboard.", false}));
         }},
        {"open the Recycle Bin", none, Message::OpenRecycleBin{},
         [](Harness& h, const DiskCleanupState&) { EXPECT_EQ(h.backend().count("open_recycle_bin_folder"), 1u); }},
        {"an action's failure", none, Message::DiskActionFinished{win_api::fail("This path is no longer available.")},
         [](Harness&, const DiskCleanupState& d) {
             EXPECT_EQ(d.status, (DiskStatus{"This path is no longer available.", true}));
         }},
    };
    // SCOPED_TRACE puts the row name on every failure, so a failed check names its row.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Harness h;
        // Set before setup so any row that opens the picker, directly or through setup, gets
        // D:\Media.
        h.backend().picked_folder = std::optional<std::string>("D:\\Media");
        row.setup(h);
        // Calls made during setup are discarded, so each count(...) in a check sees only calls
        // caused by this row's message.
        h.backend().clear_calls();
        h.send(row.message);
        row.check(h, h.app->disk_scan);
        // Every message here leaves the app's busy flag unset, including those that start scans or
        // recycling.
        EXPECT_FALSE(h.app->busy);  // no disk message holds up the window
    }
}

TEST(DiskCleanupState, PathsAsShownAndFiltered) {
    struct Case {
        const char* path;
        const char* shown;
    };
    // Extended drive paths lose the prefix and extended UNC paths become \\server\share; a volume
    // path and paths already in plain form stay as they are, including forward slashes.
    const Case cases[] = {
        {"\\\\?\\UNC\\fs1\\share\\x", "\\\\fs1\\share\\x"},
        {"\\\\?\\D:\\data", "D:\\data"},
        {"\\\\?\\Volume{1234}\\x", "\\\\?\\Volume{1234}\\x"},
        {"C:\\Temp", "C:\\Temp"},
        {"\\\\srv\\share", "\\\\srv\\share"},
        {"D:/x", "D:/x"},
    };
    for (const auto& c : cases) EXPECT_EQ(cleanup_path_key(c.path), c.shown) << c.path;
    // Matching ignores case ("temp" finds "Temp") and an empty filter matches every path.
    EXPECT_TRUE(scan_path_matches("C:\\Users\\a\\AppData\\Local\\Temp\\x.log", "temp"));
    EXPECT_TRUE(scan_path_matches("C:\\x", ""));
    EXPECT_FALSE(scan_path_matches("C:\\x", "temp"));
    // One selection key per file: a repeated separator, a "." or the drive letter's case change nothing.
    EXPECT_EQ(scan_path_key("\\\\?\\C:\\Data\\big.iso"), scan_path_key("\\\\?\\c:\\Data\\\\big.iso"));
    EXPECT_EQ(scan_path_key("C:\\Data\\big.iso"), scan_path_key("c:/Data/./big.iso"));
    // Only the drive letter's case is folded: big.iso and BIG.iso give different keys.
    EXPECT_NE(scan_path_key("\\\\?\\C:\\Data\\big.iso"), scan_path_key("\\\\?\\C:\\Data\\BIG.iso"));
    // The extended prefix is kept in the key, so \\?\C:\Data and C:\Data count as two selections.
    EXPECT_NE(scan_path_key("\\\\?\\C:\\Data"), scan_path_key("C:\\Data"));
}
