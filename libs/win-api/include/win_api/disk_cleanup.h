#pragma once
// Disk usage: a scan of one folder or drive on a thread of its own, recycling of chosen files
// with every file checked again, and the JSON report of a scan.
//
// Paths come in two forms. A path value is the exact UTF-16 that Windows returned, held as WTF-8
// text (an unpaired surrogate survives the round trip); scan paths are always in the resolved
// "\\?\" form. A display text is UTF-8 with every ill-formed sequence shown as U+FFFD
// (display_text below; core_model::display_path gives the same without the "\\?\" prefix).
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core_model/json.h"
#include "ui/channel.h"
#include "win_api/result.h"

namespace win_api {

// A file's identity on its volume, as GetFileInformationByHandle reports it.
struct FileIdentity {
    std::uint64_t volume_serial = 0;  // the 32-bit dwVolumeSerialNumber
    std::uint64_t file_index = 0;     // nFileIndexHigh << 32 | nFileIndexLow
    bool operator==(const FileIdentity&) const = default;
};

// One file kept in a result list.
struct ScannedFile {
    std::uint64_t bytes = 0;                  // logical (end-of-file) size when scanned
    std::string path;                         // path value
    std::optional<std::uint64_t> modified;    // last-write FILETIME when scanned
    std::optional<FileIdentity> identity;     // only when the file could be opened and still matched
    bool temporary = false;                   // an old file of the temporary folder
    bool can_recycle = false;                 // may be offered for recycling
    bool operator==(const ScannedFile&) const = default;
};

// The files below one folder directly under the scanned folder.
struct FolderUsage {
    std::string path;  // path value: the scan root joined with the folder's name
    std::uint64_t bytes = 0;
    std::uint64_t files = 0;
    bool operator==(const FolderUsage&) const = default;
};

struct DiskScanResult {
    std::string root;                          // path value, resolved "\\?\" form
    std::vector<ScannedFile> largest_files;    // at most 3000, largest first
    std::vector<ScannedFile> temporary_files;  // at most 10000, largest first
    std::vector<FolderUsage> folders;          // largest first
    std::string current_path;                  // display text of the last progress event; empty when none
    std::uint64_t files_scanned = 0;
    std::uint64_t logical_bytes = 0;           // saturating sum
    std::uint64_t skipped_entries = 0;
    double seconds = 0.0;
    bool cancelled = false;
    bool operator==(const DiskScanResult&) const = default;
};

// One message of a running scan: progress at most every 150 ms, then exactly one Finished or
// Failed.
struct DiskScanEvent {
    struct Progress {
        std::string current_path;  // display text of the folder or entry being visited
        std::uint64_t files_scanned = 0;
        std::uint64_t logical_bytes = 0;
        std::uint64_t skipped_entries = 0;
        bool operator==(const Progress&) const = default;
    };
    // Also sent for a cancelled scan (the result's `cancelled` is then true).
    struct Finished {
        DiskScanResult result;
        bool operator==(const Finished&) const = default;
    };
    // The scan did not start; the sentence says why.
    struct Failed {
        std::string message;
        bool operator==(const Failed&) const = default;
    };

    using Variant = std::variant<Progress, Finished, Failed>;
    Variant value;

    DiskScanEvent() : value(Progress{}) {}
    template <class T>
        requires std::is_constructible_v<Variant, T&&>
    DiskScanEvent(T&& v) : value(std::forward<T>(v)) {}  // NOLINT: implicit by design

    bool operator==(const DiskScanEvent&) const = default;
};

// What the caller of a scan holds. The scan thread owns the sending end of `events` and a second
// reference to `cancel`; once the final event is sent the channel reports its end.
struct DiskScanJob {
    ui::Receiver<DiskScanEvent> events;
    std::shared_ptr<std::atomic<bool>> cancel;
};

// One file that recycling left in place, with the sentence saying why.
struct RecycleOutcome {
    std::string path;     // the target's path value
    std::string message;
    bool operator==(const RecycleOutcome&) const = default;
};

struct RecycleReport {
    std::vector<std::string> moved;       // path values now in the Recycle Bin, in target order
    std::vector<RecycleOutcome> failed;   // in target order
    std::uint64_t moved_bytes = 0;        // saturating sum of the scanned sizes of the moved files
    bool operator==(const RecycleReport&) const = default;
};

// ---- Rules (portable; the environment values come in as parameters) ------------------------

inline constexpr std::size_t kLargestFilesCapacity = 3000;
inline constexpr std::size_t kTemporaryFilesCapacity = 10000;

// A path value as UTF-8 text, each unpaired surrogate shown as U+FFFD; the prefix stays.
std::string display_text(std::string_view path);
// A path made comparable: display text, "/" as a backslash, lower-cased, without a leading "\\?\".
std::string comparable_path(std::string_view path);
// "System Volume Information" and "$Recycle.Bin" by name anywhere; the Windows folder (the value
// of SystemRoot, when set) and everything below it.
bool is_excluded_scan_path(std::string_view path, const std::optional<std::string>& system_root);
// Never offered for recycling: ".git", "Recovery", "$Recycle.Bin", "$Windows.~BT" and "System
// Volume Information" folders, the page, swap and hibernation files, and anything at or below one
// of `protected_roots` (the set values of SystemRoot, ProgramFiles, ProgramFiles(x86),
// ProgramData, in that order).
bool is_protected_path(std::string_view path, std::span<const std::string> protected_roots);
// Whether a path's text is valid Unicode (no unpaired surrogate in its WTF-8).
bool is_valid_unicode_path(std::string_view path);
// Old temporary file age: strictly more than 86400 s between the last write (a FILETIME) and now
// (ns since 1601); a last write in the future is not old.
bool is_older_than_a_day(std::uint64_t last_write_filetime, std::uint64_t now_ns_since_1601);

// Component-wise order of path values (names by code point, letter case significant).
int compare_path_values(std::string_view a, std::string_view b);
// The order of the bounded lists: bytes, path, modified, identity, temporary, can_recycle.
bool scanned_file_less(const ScannedFile& a, const ScannedFile& b);
// Whether a file of this size enters a min-heap list of this capacity (a tie does not displace).
bool bounded_list_admits(const std::vector<ScannedFile>& heap, std::uint64_t bytes, std::size_t capacity);
// Keeps `heap` a min-heap of at most `capacity` files in scanned_file_less order; when full, the
// smallest is evicted first.
void push_bounded_largest(std::vector<ScannedFile>& heap, ScannedFile file, std::size_t capacity);

// ---- Report --------------------------------------------------------------------------------

core_model::Json disk_report_file_entries(const std::vector<ScannedFile>& files);
core_model::Json disk_report_folder_entries(const std::vector<FolderUsage>& folders);
// The whole report text: keys sorted, two-space indent, no line break at the end.
std::string disk_report_text(const DiskScanResult& result);

// ---- Recycling texts -----------------------------------------------------------------------

inline constexpr const char* kRecycleNotUnicode =
    "This filename cannot be displayed faithfully for review. Manage it in Explorer.";
inline constexpr const char* kRecycleProtected = "Protected location: use Windows or the application's own uninstaller.";
inline constexpr const char* kRecycleNotLocal = "Only files on local drives can be recycled here.";
inline constexpr const char* kRecycleMoved = "File location changed or is outside the scanned folder. Scan again.";
inline constexpr const char* kRecycleLink = "Links, junctions and cloud placeholders cannot be recycled here.";
inline constexpr const char* kRecycleChanged = "File changed since scanning. Scan again before recycling.";
inline constexpr const char* kRecycleOtherPath = "Windows resolved a different file path. Scan again.";
inline constexpr const char* kRecycleNotRecycling = "Windows is not attempting to recycle this file.";
inline constexpr const char* kRecycleNoBinItem =
    "Windows did not return a Recycle Bin item; recycling could not be confirmed.";
inline constexpr const char* kRecycleAborted =
    "Windows cancelled recycling. The file may be in use or recycling may be unavailable.";
inline constexpr const char* kRecycleSlotUnreadable = "Cannot read recycling result.";
inline constexpr const char* kRecycleUnconfirmed = "Windows did not confirm that the file reached the Recycle Bin.";
inline constexpr const char* kRecycleStillThere = "Windows did not remove the original file.";

// A resolved path on a local drive: "\\?\C:" or "C:" at its start.
bool is_local_drive_path(std::string_view resolved);

#ifdef _WIN32
// ---- Windows -------------------------------------------------------------------------------

// Starts a scan of `folder` (a path value, expected absolute) on a detached thread and returns at
// once. A thread that cannot be started leaves its failure event in the channel.
DiskScanJob spawn_disk_scan(std::string folder);
// The body of the scan thread: scan_folder, then exactly one Finished or Failed event.
void disk_scan_thread(ui::Sender<DiskScanEvent> events, std::string folder, std::shared_ptr<std::atomic<bool>> cancel);
Result<DiskScanResult> scan_folder(const std::string& folder, const std::atomic<bool>& cancel,
                                   const ui::Sender<DiskScanEvent>& events);
// The rules with the process's environment.
bool is_excluded_scan_path(std::string_view path);
bool is_protected_path(std::string_view path);

// Moves each target to the Recycle Bin after checking it again against the scan; nothing is ever
// deleted outright.
RecycleReport recycle_scanned_files(const std::string& root, const std::vector<ScannedFile>& targets);
// The file's resolved path when it is still exactly the file the scan saw, else the sentence.
Result<std::string> validate_recycle_target(const std::string& root, const ScannedFile& file);

// Asks for a file name with the report save dialog and writes the report there: the path
// written, nothing when cancelled, or a sentence.
Result<std::optional<std::string>> export_disk_report(const DiskScanResult& result);
// Writes the report to a new file; an existing file or link is never opened or replaced.
Status write_disk_report(const DiskScanResult& result, const std::string& path);
#endif

}  // namespace win_api
