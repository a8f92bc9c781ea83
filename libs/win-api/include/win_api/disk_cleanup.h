#pragma once
// Disk usage: a scan of one folder or drive on a thread of its own, recycling of chosen files
// with every file checked again, and the JSON report of a scan.
//
// Paths come in two forms. A path value is the exact UTF-16 that Windows returned, held as WTF-8
// text (an unpaired surrogate survives the round trip); scan paths are always in the resolved
// "\\?\" form. A display text is UTF-8 with every ill-formed sequence shown as U+FFFD
// (core_model::display_path gives it, without the "\\?\" prefix).
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "ui/channel.h"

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

}  // namespace win_api
