/*
 * Builds the name of the temporary hosts file, adds up what the temp clean-up removed, formats the
 * summary text, and decides for each listed or opened entry whether to skip it, descend into it or
 * delete it. All decisions work on raw attribute bits and tick counts passed in by the caller,
 * including `now`, so none of them reads the clock or calls Windows.
 */
#include "hosts_and_temp.h"

#include <charconv>
#include <limits>

namespace zel_helper {

namespace {
// Bits tested against the raw attribute word that Windows reports for a listed or opened entry.
constexpr std::uint32_t kAttributeDirectory = 0x10;     // FILE_ATTRIBUTE_DIRECTORY
constexpr std::uint32_t kAttributeReparsePoint = 0x400;  // FILE_ATTRIBUTE_REPARSE_POINT
}  // namespace

// For example, process 4242 on attempt 3 gives "hosts.zel.4242.3.tmp".
std::string hosts_temp_name(std::uint32_t process_id, std::uint32_t attempt) {
    return "hosts.zel." + std::to_string(process_id) + "." + std::to_string(attempt) + ".tmp";
}

void CleanupTally::add_removed(std::uint64_t bytes) {
    // Goes through add so that the byte total saturates here as well.
    add(CleanupTally{bytes, 1});
}

void CleanupTally::add(const CleanupTally& inner) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    // Compares against the headroom left before the maximum, so the sum cannot wrap around. Once
    // the sum would pass 2^64-1, bytes_freed stays pinned at that maximum.
    bytes_freed = inner.bytes_freed > kMax - bytes_freed ? kMax : bytes_freed + inner.bytes_freed;
    items_removed += inner.items_removed;
}

std::string temp_cleanup_text(const CleanupTally& tally) {
    char megabytes[64];
    // For example, 1572864 bytes divided by 1048576 gives 1.5, which prints as "1.5" with one
    // fixed decimal.
    const double value = static_cast<double>(tally.bytes_freed) / 1048576.0;
    // to_chars rounds the exact binary value the same way on every platform.
    auto end = std::to_chars(megabytes, megabytes + sizeof megabytes, value, std::chars_format::fixed, 1).ptr;
    return "Deleted " + std::to_string(tally.items_removed) + " items and freed " + std::string(megabytes, end) +
           " MB";
}

bool entry_old_enough(FileTicks created, FileTicks written, FileTicks now) {
    const FileTicks newest = created > written ? created : written;
    const FileTicks minimum = static_cast<FileTicks>(
        std::chrono::duration_cast<std::chrono::seconds>(kCleanupMinimumAge).count()) * kTicksPerSecond;
    // The `newest <= now` test comes first because the subtraction is unsigned. A time later than
    // `now` (for example, 10 s ahead) is therefore "not old enough" rather than wrapping into a
    // huge age.
    return newest <= now && now - newest >= minimum;
}

ListedEntry listed_entry_kind(std::uint32_t attributes) {
    // The reparse bit is checked before the directory bit. A folder that is also a reparse point
    // is skipped and never walked into.
    if (attributes & kAttributeReparsePoint) return ListedEntry::Skip;
    return (attributes & kAttributeDirectory) ? ListedEntry::Folder : ListedEntry::File;
}

bool entry_removable(std::uint32_t attributes, bool folder_expected, FileTicks created, FileTicks written,
                     FileTicks now) {
    if (attributes & kAttributeReparsePoint) return false;
    // The entry's kind when opened must match what the listing said. If a file was swapped for a
    // folder, or the other way round, after listing, the entry is refused.
    if (((attributes & kAttributeDirectory) != 0) != folder_expected) return false;
    return entry_old_enough(created, written, now);
}

}  // namespace zel_helper
