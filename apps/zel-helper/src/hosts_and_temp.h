#pragma once
// The hosts file write and the Windows temporary folder clean-up: their names, texts, counts and
// the decisions about each entry that need no Windows call.
#include <chrono>
#include <cstdint>
#include <string>

namespace zel_helper {

inline constexpr char kNoSystemDirectoryText[] = "Could not locate the Windows system directory";
inline constexpr char kNoTemporaryHostsFileText[] = "Could not create a temporary hosts file";
inline constexpr char kNoWindowsDirectoryText[] = "Could not locate the Windows directory";
inline constexpr char kTempCleanupDuringUpdateText[] =
    "Windows Update is installing updates. Clean the Windows Temp folder once it has finished.";
inline constexpr std::uint32_t kHostsTempAttempts = 100;

// "hosts.zel.{pid}.{attempt}.tmp", beside the hosts file.
std::string hosts_temp_name(std::uint32_t process_id, std::uint32_t attempt);

// What the clean-up removed: files plus folders, and the files' bytes (saturating).
struct CleanupTally {
    std::uint64_t bytes_freed = 0;
    std::uint64_t items_removed = 0;
    void add_removed(std::uint64_t bytes);
    void add(const CleanupTally& inner);
    bool operator==(const CleanupTally&) const = default;
};
// "Deleted {} items and freed {:.1} MB" (MB of 1048576 bytes).
std::string temp_cleanup_text(const CleanupTally& tally);

// Entries changed this recently may belong to an installer that is still at work: they stay.
inline constexpr std::chrono::hours kCleanupMinimumAge{24};

// File times as Windows counts them: 100-nanosecond ticks since 1601.
using FileTicks = std::uint64_t;
inline constexpr FileTicks kTicksPerSecond = 10'000'000;

// An entry is old enough when both its creation and its last change lie at least 24 hours before
// `now` (an unpacked file may carry an old change time but was created just now).
bool entry_old_enough(FileTicks created, FileTicks written, FileTicks now);

// What the walk does with a listed entry, by the listing's attributes.
enum class ListedEntry { Skip, Folder, File };
ListedEntry listed_entry_kind(std::uint32_t attributes);

// Whether an entry opened for deletion may be removed: never a reparse point (whatever it points
// to), only the kind the listing promised, and only when old enough.
bool entry_removable(std::uint32_t attributes, bool folder_expected, FileTicks created, FileTicks written,
                     FileTicks now);

}  // namespace zel_helper
