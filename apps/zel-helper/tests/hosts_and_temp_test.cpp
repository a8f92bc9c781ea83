// The hosts write's temporary names and the Temp clean-up's text, counts and entry decisions.
#include "hosts_and_temp.h"

#include <gtest/gtest.h>

#include <limits>

namespace zel_helper {
namespace {

// These are the Windows file attribute bits that the functions under test inspect.
constexpr std::uint32_t kDirectory = 0x10;
constexpr std::uint32_t kReadOnly = 0x1;
constexpr std::uint32_t kArchive = 0x20;
constexpr std::uint32_t kReparse = 0x400;
// One hour expressed in file-time ticks.
constexpr FileTicks kHour = 3600 * kTicksPerSecond;
constexpr FileTicks kNow = 133'800'000'000'000'000;  // early 2025

TEST(HostsWrite, TemporaryNames) {
    // The name is built as hosts.zel.<process id>.<counter>.tmp, and the largest 32-bit ID is
    // printed in full.
    EXPECT_EQ(hosts_temp_name(4242, 0), "hosts.zel.4242.0.tmp");
    EXPECT_EQ(hosts_temp_name(4294967295u, 99), "hosts.zel.4294967295.99.tmp");
}

TEST(TempCleanup, TextAndCounts) {
    // Megabytes are bytes divided by 1048576, shown with one decimal: 2621440 gives 2.5, and
    // 157284 stays just under 0.15, so it shows as 0.1. The word "items" is used even for a count
    // of 1.
    EXPECT_EQ(temp_cleanup_text({}), "Deleted 0 items and freed 0.0 MB");
    EXPECT_EQ(temp_cleanup_text({2621440, 3}), "Deleted 3 items and freed 2.5 MB");
    EXPECT_EQ(temp_cleanup_text({157284, 1}), "Deleted 1 items and freed 0.1 MB");  // 0.14999 MB

    // Bytes saturate instead of wrapping: 10 plus (max − 5) would exceed the maximum and stops at
    // it. Items sum to 1 + 4 + 1 = 6.
    CleanupTally tally;
    tally.add_removed(10);
    CleanupTally inner{std::numeric_limits<std::uint64_t>::max() - 5, 4};
    tally.add(inner);
    tally.add(CleanupTally{0, 1});  // the emptied folder itself
    EXPECT_EQ(tally, (CleanupTally{std::numeric_limits<std::uint64_t>::max(), 6}));
}

TEST(TempCleanup, ListedEntries) {
    EXPECT_EQ(listed_entry_kind(kArchive), ListedEntry::File);
    EXPECT_EQ(listed_entry_kind(kReadOnly), ListedEntry::File);
    EXPECT_EQ(listed_entry_kind(kDirectory), ListedEntry::Folder);
    // Junctions, symbolic links and mount points are never entered, whatever they point to.
    EXPECT_EQ(listed_entry_kind(kDirectory | kReparse), ListedEntry::Skip);
    EXPECT_EQ(listed_entry_kind(kArchive | kReparse), ListedEntry::Skip);
}

// A file or folder is removable only when both its creation and write times are at least 24 hours
// old, with exactly 24 counting. A recent or future time on either keeps it. The kind seen now
// must match the kind that was listed, and reparse points are never removed.
TEST(TempCleanup, RemovalByKindReparseAndAge) {
    struct Case {
        const char* what;
        std::uint32_t attributes;
        bool folder_expected;
        FileTicks created;
        FileTicks written;
        bool removable;
    };
    const Case cases[] = {
        {"old file", kArchive, false, kNow - 48 * kHour, kNow - 30 * kHour, true},
        {"exactly a day old", kArchive, false, kNow - 24 * kHour, kNow - 24 * kHour, true},
        {"written an hour ago", kArchive, false, kNow - 48 * kHour, kNow - kHour, false},
        {"old content unpacked an hour ago", kArchive, false, kNow - kHour, kNow - 400 * kHour, false},
        {"dated in the future", kArchive, false, kNow + kHour, kNow + kHour, false},
        {"old folder", kDirectory, true, kNow - 48 * kHour, kNow - 48 * kHour, true},
        {"folder where a file was listed", kDirectory, false, 0, 0, false},
        {"file where a folder was listed", kArchive, true, 0, 0, false},
        {"old junction", kDirectory | kReparse, true, 0, 0, false},
        {"old file link", kArchive | kReparse, false, 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entry_removable(c.attributes, c.folder_expected, c.created, c.written, kNow), c.removable) << c.what;
}

}  // namespace
}  // namespace zel_helper
