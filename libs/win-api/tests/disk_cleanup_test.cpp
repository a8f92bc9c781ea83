// Rules of the disk scan: what is never scanned, what is never offered for recycling, the age of an
// old temporary file, the order and bounds of the result lists, and the JSON report.
#include "win_api/disk_cleanup.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core_model/text.h"

namespace win_api {
namespace {

// The name holds an unpaired surrogate, so this string is WTF-8, not valid UTF-8. It shows that
// such paths are not protected and that they are replaced when written into the report.
const std::string kLoneSurrogate = core_model::utf16_to_wtf8(u"bad\xD800name.txt");

TEST(DiskScanRules, ExcludedLocations) {
    const std::optional<std::string> windows = "C:\\Windows";
    struct Case {
        const char* path;
        std::optional<std::string> system_root;
        bool excluded;
    };
    const Case cases[] = {
        {"\\\\?\\C:\\System Volume Information", windows, true},
        {"\\\\?\\D:\\$RECYCLE.BIN", std::nullopt, true},
        {"\\\\?\\C:\\System Volume Information\\inner", std::nullopt, false},  // only the last name counts
        {"\\\\?\\C:\\Windows", windows, true},
        {"\\\\?\\c:\\windows\\System32\\drivers", windows, true},
        {"C:/WINDOWS/Temp", windows, true},
        {"\\\\?\\C:\\Windows", std::string("c:/windows"), true},
        {"\\\\?\\C:\\WindowsApps", windows, false},
        {"\\\\?\\C:\\Users\\ann\\Windows", windows, false},
        {"\\\\?\\C:\\Windows", std::nullopt, false},
        {"\\\\?\\D:\\Windows", windows, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_excluded_scan_path(c.path, c.system_root), c.excluded) << c.path;
    }
}

// A path is protected when it lies below any given root, again by whole component and ignoring
// case. It is also protected when its last name is pagefile.sys or hiberfil.sys, or when a folder
// on it is .git, Recovery or $Windows.~BT. FilesX, pagefile.sys.old and recovery.txt do not match.
TEST(DiskScanRules, ProtectedLocations) {
    const std::vector<std::string> roots = {"C:\\Windows", "C:\\Program Files", "C:\\Program Files (x86)",
                                            "C:\\ProgramData"};
    struct Case {
        std::string path;
        bool protected_;
    };
    const Case cases[] = {
        {"\\\\?\\C:\\Program Files\\App\\app.dll", true},
        {"\\\\?\\c:\\program files (x86)", true},
        {"\\\\?\\C:\\ProgramData\\cache.bin", true},
        {"\\\\?\\C:\\Program FilesX\\tool.exe", false},
        {"\\\\?\\C:\\pagefile.sys", true},
        {"\\\\?\\D:\\HIBERFIL.SYS", true},
        {"\\\\?\\D:\\backup\\pagefile.sys.old", false},
        {"\\\\?\\D:\\repo\\.git\\objects\\ab", true},
        {"\\\\?\\D:\\Recovery\\image.wim", true},
        {"\\\\?\\D:\\$Windows.~BT\\setup.exe", true},
        {"\\\\?\\D:\\notes\\recovery.txt", false},
        {"\\\\?\\D:\\data\\video.mkv", false},
        {"\\\\?\\D:\\data\\" + kLoneSurrogate, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_protected_path(c.path, roots), c.protected_) << c.path;
    }
    // Unset variables protect nothing.
    EXPECT_FALSE(is_protected_path("\\\\?\\C:\\Program Files\\App\\app.dll", {}));
}

TEST(DiskScanRules, OldTemporaryFileIsStrictlyOlderThanADay) {
    const std::uint64_t written = 133'000'000'000'000'000ull;  // a FILETIME in 2022
    // Write times are in 100 ns units while the current time is in nanoseconds, hence the factor
    // of 100.
    const std::uint64_t written_ns = written * 100;
    const std::uint64_t day = 86400ull * 1'000'000'000ull;
    // A file exactly one day old is not yet old; one nanosecond more makes it old.
    EXPECT_FALSE(is_older_than_a_day(written, written_ns + day));
    EXPECT_TRUE(is_older_than_a_day(written, written_ns + day + 1));
    EXPECT_TRUE(is_older_than_a_day(written, written_ns + 3 * day));
    EXPECT_FALSE(is_older_than_a_day(written, written_ns - 1));  // written in the future
    // A write time with every bit set never counts as old.
    EXPECT_FALSE(is_older_than_a_day(~0ull, written_ns));
}

ScannedFile file(std::uint64_t bytes, std::string path) {
    ScannedFile f;
    f.bytes = bytes;
    f.path = std::move(path);
    return f;
}

// Fields compare in turn: bytes, path, modified, identity, temporary, then can_recycle. Paths
// compare by component, so "a\b\c" comes before "a b" because "a" is a prefix of "a b". A raw byte
// compare would put the space (0x20) before the backslash (0x5C). Case is kept, so 'B' sorts
// before 'b'. Absent values come first, identities compare their first field first, and false
// comes before true.
TEST(DiskScanRules, ListOrderComparesEveryFieldInTurn) {
    ScannedFile base = file(10, "\\\\?\\C:\\a\\b");
    auto with = [&](auto change) {
        ScannedFile f = base;
        change(f);
        return f;
    };
    struct Case {
        const char* what;
        ScannedFile smaller;
        ScannedFile larger;
    };
    const Case cases[] = {
        {"bytes", with([](ScannedFile& f) { f.bytes = 9; }), base},
        {"path component before longer name", with([](ScannedFile& f) { f.path = "\\\\?\\C:\\a\\b\\c"; }),
         with([](ScannedFile& f) { f.path = "\\\\?\\C:\\a b"; })},
        {"path letter case", with([](ScannedFile& f) { f.path = "\\\\?\\C:\\a\\B"; }), base},
        {"modified absent first", base, with([](ScannedFile& f) { f.modified = 0; })},
        {"identity absent first", base, with([](ScannedFile& f) { f.identity = FileIdentity{0, 0}; })},
        {"identity by volume", with([](ScannedFile& f) { f.identity = FileIdentity{1, 9}; }),
         with([](ScannedFile& f) { f.identity = FileIdentity{2, 1}; })},
        {"temporary", base, with([](ScannedFile& f) { f.temporary = true; })},
        {"can_recycle", base, with([](ScannedFile& f) { f.can_recycle = true; })},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(scanned_file_less(c.smaller, c.larger)) << c.what;
        EXPECT_FALSE(scanned_file_less(c.larger, c.smaller)) << c.what;
    }
    // The order is strict, so nothing is less than itself.
    EXPECT_FALSE(scanned_file_less(base, base));
}

// The list is a min-heap under scanned_file_less, so front() holds the smallest file. A size is
// admitted while there is room, or when it is strictly larger than the front.
TEST(DiskScanRules, BoundedListAdmitsAndEvictsAtCapacity) {
    std::vector<ScannedFile> heap;
    for (std::uint64_t bytes = 1; bytes <= kLargestFilesCapacity; ++bytes) {
        ASSERT_TRUE(bounded_list_admits(heap, bytes, kLargestFilesCapacity));
        // Out of order, so the heap has to work.
        const std::uint64_t size = (bytes * 7919) % kLargestFilesCapacity + 1;
        push_bounded_largest(heap, file(size, "\\\\?\\C:\\f" + std::to_string(size)), kLargestFilesCapacity);
    }
    ASSERT_EQ(heap.size(), kLargestFilesCapacity);
    EXPECT_EQ(heap.front().bytes, 1u);  // the next to be evicted
    EXPECT_FALSE(bounded_list_admits(heap, 1, kLargestFilesCapacity));  // a tie does not displace
    EXPECT_FALSE(bounded_list_admits(heap, 0, kLargestFilesCapacity));
    ASSERT_TRUE(bounded_list_admits(heap, 2, kLargestFilesCapacity));

    // 5000 beats the front size of 1, so that file is evicted and the size-2 file becomes the
    // front.
    push_bounded_largest(heap, file(5000, "\\\\?\\C:\\big"), kLargestFilesCapacity);
    EXPECT_EQ(heap.size(), kLargestFilesCapacity);
    EXPECT_EQ(heap.front().bytes, 2u);
    EXPECT_TRUE(std::none_of(heap.begin(), heap.end(), [](const ScannedFile& f) { return f.bytes == 1; }));
    EXPECT_TRUE(std::is_heap(heap.begin(), heap.end(),
                             [](const ScannedFile& a, const ScannedFile& b) { return scanned_file_less(b, a); }));
}

// With equal bytes the path decides, and "a" sorts before "b". So when size 11 arrives at capacity
// 2, the "a" file is evicted and "b" is left as the smallest.
TEST(DiskScanRules, EqualSizesEvictTheSmallerPathFirst) {
    std::vector<ScannedFile> heap;
    push_bounded_largest(heap, file(10, "\\\\?\\C:\\b"), 2);
    push_bounded_largest(heap, file(10, "\\\\?\\C:\\a"), 2);
    push_bounded_largest(heap, file(11, "\\\\?\\C:\\c"), 2);
    ASSERT_EQ(heap.size(), 2u);
    EXPECT_EQ(heap.front().path, "\\\\?\\C:\\b");
}

TEST(DiskScanRules, LocalDrivePaths) {
    EXPECT_TRUE(is_local_drive_path("\\\\?\\C:\\data\\a.txt"));
    EXPECT_TRUE(is_local_drive_path("d:\\a.txt"));
    EXPECT_FALSE(is_local_drive_path("\\\\?\\UNC\\server\\share\\a.txt"));
    EXPECT_FALSE(is_local_drive_path("\\\\?\\Volume{0b1c2d3e-0000-0000-0000-100000000000}\\a.txt"));
    EXPECT_FALSE(is_local_drive_path("\\\\.\\PhysicalDrive0"));
}

// Keys are written in sorted order with a two-space indent, and backslashes and quotes are
// escaped. The lone surrogate becomes U+FFFD, and neither modified nor identity is written out.
TEST(DiskReport, WritesSortedKeysWithTwoSpaceIndentAndDisplayPaths) {
    DiskScanResult result;
    result.root = "\\\\?\\D:\\data";
    result.files_scanned = 3;
    result.logical_bytes = 4096;
    result.skipped_entries = 1;
    result.seconds = 0.25;
    result.cancelled = true;
    ScannedFile big = file(4000, "\\\\?\\D:\\data\\" + kLoneSurrogate);
    big.modified = 1;
    big.identity = FileIdentity{7, 8};
    big.temporary = true;
    result.largest_files = {big};
    result.folders = {FolderUsage{"\\\\?\\D:\\data\\sub \"q\"", 96, 2}};

    const std::string expected = R"({
  "cancelled": true,
  "files_scanned": 3,
  "folders": [
    {
      "bytes": 96,
      "files": 2,
      "path": "\\\\?\\D:\\data\\sub \"q\""
    }
  ],
  "largest_files": [
    {
      "bytes": 4000,
      "can_recycle": false,
      "path": "\\\\?\\D:\\data\\bad)" "\xEF\xBF\xBD" R"(name.txt",
      "temporary": true
    }
  ],
  "logical_bytes": 4096,
  "notes": "Logical sizes; protected, inaccessible, cloud and linked entries may be excluded. Largest list capped at 3000 and old temporary files at 10000. Paths are display strings: invalid Unicode is replaced, and such files cannot be recycled in this app. No files deleted by this report.",
  "root": "\\\\?\\D:\\data",
  "seconds": 0.25,
  "skipped_entries": 1,
  "temporary_files": []
})";
    EXPECT_EQ(disk_report_text(result), expected);
    // A copy gives the same text, so the report depends only on the value.
    EXPECT_EQ(disk_report_text(result), disk_report_text(DiskScanResult(result)));
}

// Empty lists are written as [] on one line, and a whole number of seconds keeps ".0". NaN seconds
// become null, and the text ends at '}' with no newline.
TEST(DiskReport, EmptyScanAndUnusualSeconds) {
    DiskScanResult result;
    result.root = "\\\\?\\C:\\";
    result.seconds = 2.0;
    const std::string text = disk_report_text(result);
    EXPECT_NE(text.find("  \"folders\": [],\n"), std::string::npos);
    EXPECT_NE(text.find("  \"largest_files\": [],\n"), std::string::npos);
    EXPECT_NE(text.find("  \"seconds\": 2.0,\n"), std::string::npos);
    EXPECT_NE(text.find("  \"cancelled\": false,\n"), std::string::npos);
    EXPECT_EQ(text.back(), '}');
    result.seconds = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(disk_report_text(result).find("  \"seconds\": null,\n"), std::string::npos);
}

}  // namespace
}  // namespace win_api
