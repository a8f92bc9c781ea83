/*
 * Tests the undo journal store. undo_journal_json writes a fixed, indented JSON text,
 * parse_undo_journal accepts only a whole valid document, and load_undo_journal falls back from
 * the journal to its .bak copy and then to an empty list. append_undo_entry and pop_undo_entry
 * read the journal on disk, change it and write it back, keeping the newest 200 entries, and they
 * refuse to write over a journal they cannot read. A FaultInjector wraps the file system, logs
 * each step and fails the steps its function picks; the crash test combines it with an in-memory
 * file system to stop an append at each step in turn.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "core_model/undo_journal.h"
#include "store_test_support.h"

using namespace core_model;
using store_test::FaultInjector;
using store_test::injected_error;
using store_test::read_bytes;
using store_test::TempDir;
using store_test::write_bytes;
namespace fs = std::filesystem;

namespace {

// Entry n differs from every other entry in both timestamp and description, so order and trimming
// show up in comparisons; the timestamp minus 1700000000 gives back n.
UndoEntry entry(std::uint64_t n) {
    return UndoEntry{1700000000 + n, "privacy.location", "Privacy permission #" + std::to_string(n), "On", "Off"};
}

std::vector<UndoEntry> entries(std::uint64_t count) {
    std::vector<UndoEntry> list;
    for (std::uint64_t i = 0; i < count; ++i) list.push_back(entry(i));
    return list;
}

// The exact bytes the writer must produce for two_entries(): two-space indent, the quote,
// backslash and tab escaped, non-ASCII text kept as UTF-8, and the largest 64-bit timestamp
// written in full.
const char* const two_entries_file = R"({
  "entries": [
    {
      "timestamp_unix": 1700000000,
      "setting_id": "startup.HKCU:OneDrive",
      "description": "OneDrive \"sync\" · Ünïcode",
      "previous_value": "On",
      "new_value": "Off"
    },
    {
      "timestamp_unix": 18446744073709551615,
      "setting_id": "power.active",
      "description": "Active power plan",
      "previous_value": "381b4222-f694-41f0-9685-ff5bb260df2e",
      "new_value": "C:\\Plans\ttab"
    }
  ]
})";

std::vector<UndoEntry> two_entries() {
    return {{1700000000, "startup.HKCU:OneDrive", "OneDrive \"sync\" · Ünïcode", "On", "Off"},
            {18446744073709551615ull, "power.active", "Active power plan", "381b4222-f694-41f0-9685-ff5bb260df2e",
             "C:\\Plans\ttab"}};
}

}  // namespace

TEST(UndoJournal, WritesTheExactFileAndReadsItBack) {
    EXPECT_EQ(undo_journal_json(two_entries()), two_entries_file);
    EXPECT_EQ(parse_undo_journal(two_entries_file), two_entries());
    // An empty list still writes the entries member, as an empty array.
    EXPECT_EQ(undo_journal_json({}), "{\n  \"entries\": []\n}");
}

TEST(UndoJournal, ReaderAcceptsOnlyWholeValidJournals) {
    const std::string one = R"({"timestamp_unix": 5, "setting_id": "a", "description": "b", "previous_value": "On", "new_value": "Off"})";
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::size_t> count;  // nullopt: unreadable
    };
    // The reader is lenient about layout but strict about content. A record, or the whole
    // document, may be an array in member order. A missing, repeated or null member, a time that
    // is not a whole number from 0 to 2^64-1, or any trailing text makes the whole file
    // unreadable.
    const Case cases[] = {
        {"members in any order, unknown skipped, white space around",
         " \r\n\t{\"x\": [1, {\"y\": null}], \"entries\": [" + one + "]} \n", 1},
        {"record as an array", R"({"entries": [[5, "a", "b", "On", "Off"]]})", 1},
        {"document as an array of its members", "[[" + one + "]]", 1},
        {"text after the closing brace", "{\"entries\": []} x", std::nullopt},
        {"cut off", std::string(two_entries_file).substr(0, 120), std::nullopt},
        {"empty file", "", std::nullopt},
        {"byte-order mark", "\xEF\xBB\xBF{\"entries\": []}", std::nullopt},
        {"missing description", R"({"entries": [{"timestamp_unix": 5, "setting_id": "a", "previous_value": "On", "new_value": "Off"}]})", std::nullopt},
        {"member given twice", "{\"entries\": [], \"entries\": []}", std::nullopt},
        {"null text", R"({"entries": [{"timestamp_unix": 5, "setting_id": null, "description": "b", "previous_value": "On", "new_value": "Off"}]})", std::nullopt},
        {"minus zero is zero", R"({"entries": [[-0, "a", "b", "On", "Off"]]})", 1},
        {"negative time", R"({"entries": [[-1, "a", "b", "On", "Off"]]})", std::nullopt},
        {"fractional time", R"({"entries": [[1.5, "a", "b", "On", "Off"]]})", std::nullopt},
        {"time beyond 64 bits", R"({"entries": [[18446744073709551616, "a", "b", "On", "Off"]]})", std::nullopt},
        {"short array record", R"({"entries": [[5, "a", "b", "On"]]})", std::nullopt},
        {"one bad entry among good ones", "{\"entries\": [" + one + ", 7]}", std::nullopt},
        {"no entries member", "{}", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parse_undo_journal(c.text);
        // Whether the text parses must match exactly; the size is compared only when a value is
        // expected.
        ASSERT_EQ(parsed.has_value(), c.count.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->size(), *c.count);
        }
    }
}

TEST(UndoJournal, LoadFallsBackToTheBackupThenToEmpty) {
    TempDir dir;
    const fs::path path = dir / "undo_history.json";
    // With no file yet, the load gives an empty list, not an error.
    EXPECT_TRUE(load_undo_journal(path).empty());
    // One extra brace after the document makes it unreadable, and with no backup the load gives an
    // empty list.
    write_bytes(path, std::string(two_entries_file) + "}");
    EXPECT_TRUE(load_undo_journal(path).empty());
    // The backup path is the journal path with .bak added, and the backup is used only because the
    // journal cannot be read.
    write_bytes(dir / "undo_history.json.bak", undo_journal_json(entries(3)));
    EXPECT_EQ(load_undo_journal(path), entries(3));
    write_bytes(path, two_entries_file);
    // A readable journal wins over the backup.
    EXPECT_EQ(load_undo_journal(path), two_entries());
}

TEST(UndoJournal, AppendKeepsTheNewest200) {
    TempDir dir;
    const fs::path path = dir / "Quorvane" / "undo_history.json";
    std::vector<UndoEntry> list;
    // The Quorvane folder does not exist yet, so the first append must create it.
    ASSERT_EQ(append_undo_entry(list, path, entry(0)), std::nullopt);
    EXPECT_EQ(load_undo_journal(path), entries(1));

    fs::create_directories(path.parent_path());
    write_bytes(path, undo_journal_json(entries(250)));
    list = load_undo_journal(path);
    EXPECT_EQ(list.size(), 250u);  // a longer file is not trimmed by reading
    // 250 entries plus one make 251, so the oldest 51 (entries 0 to 50) are dropped: entry 51
    // comes first and entry 999 last.
    ASSERT_EQ(append_undo_entry(list, path, entry(999)), std::nullopt);
    auto stored = load_undo_journal(path);
    ASSERT_EQ(stored.size(), 200u);
    EXPECT_EQ(stored.front(), entry(51));
    EXPECT_EQ(stored.back(), entry(999));
    // The caller's list is updated to what was stored.
    EXPECT_EQ(list, stored);

    // At the limit each append drops exactly one entry: entry 51 goes and entry 52 comes first.
    ASSERT_EQ(append_undo_entry(list, path, entry(1000)), std::nullopt);
    stored = load_undo_journal(path);
    ASSERT_EQ(stored.size(), 200u);
    EXPECT_EQ(stored.front(), entry(52));
    EXPECT_EQ(stored.back(), entry(1000));
}

// Without a journal file the caller's list is what gets written: 200 entries stay 200.
TEST(UndoJournal, WithoutAFileTheCallersListIsWritten) {
    TempDir dir;
    const fs::path path = dir / "Quorvane" / "undo_history.json";
    auto list = entries(200);
    ASSERT_EQ(append_undo_entry(list, path, entry(999)), std::nullopt);
    ASSERT_EQ(list.size(), 200u);
    // Entries 0 to 199 plus 999 make 201, so entry 0 is dropped.
    EXPECT_EQ(list.front(), entry(1));
    EXPECT_EQ(list.back(), entry(999));
    EXPECT_EQ(load_undo_journal(path), list);

    fs::remove(path);
    list = entries(3);
    // With the file removed, pop starts from the caller's list of three, removes the last entry
    // and writes the remaining two.
    auto popped = pop_undo_entry(list, path);
    EXPECT_EQ(popped.removed, entry(2));
    EXPECT_EQ(popped.error, std::nullopt);
    EXPECT_EQ(load_undo_journal(path), entries(2));
}

// Popping with an empty list returns nothing and touches no file, not even the folder or the lock.
TEST(UndoJournal, PopOfAnEmptyListTouchesNoFile) {
    TempDir dir;
    const fs::path path = dir / "Quorvane" / "undo_history.json";
    // A FaultInjector with no fault function only records each file step in log, so an empty log
    // proves that pop made no call.
    FaultInjector watching(system_file_system());
    std::vector<UndoEntry> list;
    auto popped = pop_undo_entry(list, path, watching);
    EXPECT_FALSE(popped.removed);
    EXPECT_FALSE(popped.error);
    EXPECT_TRUE(watching.log.empty());
    EXPECT_FALSE(fs::exists(dir / "Quorvane"));
}

// Only a missing journal is empty: one that cannot be read or parsed is left as it is, instead of
// being replaced by a journal holding just the new entry.
TEST(UndoJournal, AppendAndPopRefuseToOverwriteAJournalTheyCannotRead) {
    TempDir dir;
    const fs::path path = dir / "undo_history.json";
    // The first 200 bytes of a valid journal, which cannot parse.
    const std::string damaged = std::string(two_entries_file).substr(0, 200);
    write_bytes(path, damaged);
    std::vector<UndoEntry> list;
    auto error = append_undo_entry(list, path, entry(7));
    ASSERT_TRUE(error);
    // rfind at position 0 checks that the error starts with the parse prefix.
    EXPECT_EQ(error->rfind("parse undo failed: ", 0), 0u) << *error;
    EXPECT_EQ(read_bytes(path), damaged);
    EXPECT_EQ(list, std::vector<UndoEntry>{entry(7)});  // the caller keeps its entry

    auto popped = pop_undo_entry(list, path);
    EXPECT_FALSE(popped.removed);
    ASSERT_TRUE(popped.error);
    EXPECT_EQ(popped.error->rfind("parse undo failed: ", 0), 0u);
    EXPECT_EQ(read_bytes(path), damaged);

    write_bytes(path, two_entries_file);
    // Step names are the operation followed by the file name, so only the read of the journal
    // fails, with a sharing violation.
    FaultInjector unreadable(system_file_system(), [](const std::string& step) -> std::optional<FileError> {
        if (step == "read_file undo_history.json") return injected_error("sharing violation");
        return std::nullopt;
    });
    // The read failure is reported under its own prefix, followed by the injected error's text.
    EXPECT_EQ(append_undo_entry(list, path, entry(8), unreadable),
              "read undo failed: " + injected_error("sharing violation").text());
    EXPECT_EQ(read_bytes(path), two_entries_file);
}

TEST(UndoJournal, PopRemovesTheNewestAndLeavesAnEmptyJournalAlone) {
    TempDir dir;
    const fs::path path = dir / "Quorvane" / "undo_history.json";
    std::vector<UndoEntry> list;
    auto popped = pop_undo_entry(list, path);
    EXPECT_FALSE(popped.removed);
    EXPECT_FALSE(popped.error);
    EXPECT_FALSE(fs::exists(path));

    for (std::uint64_t i = 0; i < 3; ++i) ASSERT_EQ(append_undo_entry(list, path, entry(i)), std::nullopt);
    popped = pop_undo_entry(list, path);
    EXPECT_EQ(popped.removed, entry(2));
    EXPECT_EQ(load_undo_journal(path), entries(2));
    EXPECT_EQ(list, entries(2));

    // A failed rewrite returns no entry: the file still holds it.
    FaultInjector failing(system_file_system(), [](const std::string& step) -> std::optional<FileError> {
        // Every step whose name starts with create_file fails, which stops the temp file that the
        // rewrite is written through.
        if (step.rfind("create_file", 0) == 0) return injected_error();
        return std::nullopt;
    });
    popped = pop_undo_entry(list, path, failing);
    EXPECT_FALSE(popped.removed);
    EXPECT_EQ(popped.error, "write temp file failed: " + injected_error().text());
    // The journal still holds both entries, so the entry that pop could not return stays on disk
    // for a later undo.
    EXPECT_EQ(load_undo_journal(path), entries(2));
}

// A crash at any step of an append, followed by a power loss, leaves a journal that loads as the old or
// the new list.
TEST(UndoJournal, AppendSurvivesACrashAtEveryStep) {
    const fs::path path = "C:/Quorvane/undo_history.json";
    // crash_at counts the file steps allowed to succeed: 0 fails the very first step, and from the
    // failing step on every call fails, as if the process had stopped there.
    for (std::size_t crash_at = 0; crash_at < 12; ++crash_at) {
        SCOPED_TRACE(crash_at);
        store_test::MemoryFileSystem disk;
        disk.put(path, undo_journal_json(entries(5)));
        std::size_t seen = 0;
        FaultInjector crashing(disk, [&](const std::string&) -> std::optional<FileError> {
            if (seen++ >= crash_at) return injected_error("power lost");
            return std::nullopt;
        });
        std::vector<UndoEntry> list;
        (void)append_undo_entry(list, path, entry(5), crashing);
        // The check is on what the disk holds after the power loss, not on what the append
        // reported.
        disk.power_loss();
        const auto loaded = load_undo_journal(path, disk);
        EXPECT_TRUE(loaded == entries(5) || loaded == entries(6)) << loaded.size();
    }
}

// Two windows appending at once: every entry of both ends up in the journal.
TEST(UndoJournal, RacingWritersLoseNoEntry) {
    TempDir dir;
    const fs::path path = dir / "Quorvane" / "undo_history.json";
    constexpr int per_writer = 40;
    auto writer = [&](int first) {
        for (int i = 0; i < per_writer; ++i) {
            // Each writer appends to a list it loaded itself, which can be stale once the other
            // thread has written; no entry is lost only if the append works from the journal on
            // disk.
            auto list = load_undo_journal(path);
            auto error = append_undo_entry(list, path, entry(static_cast<std::uint64_t>(first + i)));
            EXPECT_EQ(error, std::nullopt);
        }
    };
    std::thread a(writer, 0);
    // Starting numbers of 0 and 1000 keep the two writers' entries apart.
    std::thread b(writer, 1000);
    a.join();
    b.join();
    std::set<std::uint64_t> seen;
    for (const auto& e : load_undo_journal(path)) seen.insert(e.timestamp_unix - 1700000000);
    // 2 × 40 = 80 entries stay below the 200 limit, so every one of them must be present.
    EXPECT_EQ(seen.size(), 2u * per_writer);
    EXPECT_TRUE(seen.count(0) && seen.count(per_writer - 1) && seen.count(1000) && seen.count(1000 + per_writer - 1));
}
