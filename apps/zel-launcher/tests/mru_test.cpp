/*
 * Checks the tab-separated MRU store: parsing a line, loading with skipping, sorting and a cap of
 * 256 entries, and record_mru_use_at. That function normalizes the query, raises counts and
 * rewrites the file through a temporary path. ScratchDir gives each test a throwaway folder,
 * standard_file_system() is the real file system, and write_all and read_all set up and inspect
 * the files. A loaded store keeps its path even when loading yields nothing, so later records
 * still write; a store without a path lives only in memory.
 */
#include "mru.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace zel_launcher {
namespace {

using testing::read_all;
using testing::ScratchDir;
using testing::write_all;


// A line has exactly four fields: non-empty query, non-empty key, a count from 1 to 4294967295 and
// a time from 0 to 18446744073709551615. One leading plus is allowed. Any sign beyond that,
// spaces, an extra or trailing field, overflow or an empty line is refused.
TEST(ParseMruLine, AcceptedAndRefused) {
  EXPECT_EQ(parse_mru_line("display\tsetting:display\t3\t1700000000"),
            (MruEntry{"display", "setting:display", 3, 1700000000}));
  EXPECT_EQ(parse_mru_line("q\tk\t+3\t+0"), (MruEntry{"q", "k", 3, 0}));
  EXPECT_EQ(parse_mru_line("q\tk\t4294967295\t18446744073709551615"),
            (MruEntry{"q", "k", 4294967295u, 18446744073709551615ull}));
  const char* refused[] = {"q\tk\t1",        "q\tk\t1\t2\t3",   "q\tk\t1\t2\t",     "q\t\t1\t2",
                           "\tk\t1\t2",      "q\tk\t0\t2",      "q\tk\t-1\t2",      "q\tk\t1\t-2",
                           "q\tk\t4294967296\t2", "q\tk\t1\t18446744073709551616", "q\tk\t++1\t2",
                           "q\tk\t+\t2",     "q\tk\t1 \t2",     "q\tk\t\t2",        ""};
  for (const char* line : refused) EXPECT_EQ(parse_mru_line(line), std::nullopt) << line;
}

TEST(MruStore, LoadsSortsAndSkips) {
  ScratchDir dir;
  const std::string path = dir.file("launcher-mru.tsv");
  write_all(path,
            "old\tk1\t1\t100\r\n"
            "bad line\r\n"
            "new\tk2\t2\t300\n"
            "same-a\tk3\t1\t200\n"
            "same-b\tk4\t1\t200");  // last line without a line feed counts
  // Both CRLF and LF end lines and the bad line is skipped. Entries are sorted newest first by the
  // last field, and the sort is stable.
  const MruStore store = load_mru_from(path, standard_file_system());
  ASSERT_EQ(store.entries.size(), 4u);
  EXPECT_EQ(store.entries[0].query, "new");
  EXPECT_EQ(store.entries[1].query, "same-a");  // equal times keep file order
  EXPECT_EQ(store.entries[2].query, "same-b");
  EXPECT_EQ(store.entries[3].query, "old");
}

TEST(MruStore, LoadKeepsTheNewest256) {
  ScratchDir dir;
  const std::string path = dir.file("launcher-mru.tsv");
  std::string text;
  // 300 lines, oldest first in the file; times 1000..1299.
  for (int i = 0; i < 300; ++i)
    text.append("q").append(std::to_string(i)).append("\tk\t1\t").append(std::to_string(1000 + i)).append("\n");
  write_all(path, text);
  // Times 1000..1299 sorted newest first and cut to 256 keep 1299 down to 1299 - 255 = 1044.
  const MruStore store = load_mru_from(path, standard_file_system());
  ASSERT_EQ(store.entries.size(), 256u);
  EXPECT_EQ(store.entries.front(), (MruEntry{"q299", "k", 1, 1299}));
  EXPECT_EQ(store.entries.back(), (MruEntry{"q44", "k", 1, 1044}));
}

TEST(MruStore, InvalidUtf8AndMissingFileLoadEmptyButKeepThePath) {
  ScratchDir dir;
  const std::string path = dir.file("launcher-mru.tsv");
  EXPECT_TRUE(load_mru_from(path, standard_file_system()).entries.empty());
  // A non-UTF-8 byte makes the whole file unreadable, not just that line. The next record
  // overwrites it with the single new entry (count 1, time 5).
  write_all(path, "caf\xE9\tk\t1\t1\n");
  MruStore store = load_mru_from(path, standard_file_system());
  EXPECT_TRUE(store.entries.empty());
  ASSERT_EQ(store.path, path);
  record_mru_use_at(store, "x", "k", 5, standard_file_system());
  EXPECT_EQ(read_all(path), "x\tk\t1\t5\n");
}

// A huge file is not read whole: past the size limit it counts as unreadable, like any other.
TEST(MruStore, OversizedFileLoadsEmpty) {
  ScratchDir dir;
  const std::string path = dir.file("launcher-mru.tsv");
  const std::string line = "q\tk\t1\t1\n";
  std::string text = line;
  // Padding makes the file exactly kMruFileLimit bytes, so the file below is one byte over the
  // limit.
  text.resize(kMruFileLimit, '\n');  // blank lines are skipped
  write_all(path, text);
  EXPECT_EQ(load_mru_from(path, standard_file_system()).entries.size(), 1u);  // at the limit
  write_all(path, text + "\n");
  const MruStore store = load_mru_from(path, standard_file_system());
  EXPECT_TRUE(store.entries.empty());
  EXPECT_EQ(store.path, path);
}

TEST(MruStore, RecordsCountsAndRewritesAtomically) {
  ScratchDir dir;
  const std::string path = dir.file("sub/launcher-mru.tsv");  // missing folder is created
  MruStore store = load_mru_from(path, standard_file_system());
  auto& fs = standard_file_system();
  // Trace: "Display" is stored as "display" with count 1 at time 10, and "other" gets count 1 at
  // time 11. "  DISPLAY " trims and lowers to the same entry, now count 2 at time 12. The blank
  // query and the key with a tab are ignored.
  record_mru_use_at(store, "Display", "setting:display", 10, fs);
  record_mru_use_at(store, "other", "setting:display", 11, fs);
  record_mru_use_at(store, "  DISPLAY ", "setting:display", 12, fs);
  record_mru_use_at(store, "   ", "setting:x", 13, fs);              // blank query
  record_mru_use_at(store, "tab", "window:a\tb", 14, fs);            // key the format cannot hold
  ASSERT_EQ(store.entries.size(), 2u);
  EXPECT_EQ(store.entries[0], (MruEntry{"display", "setting:display", 2, 12}));
  EXPECT_EQ(store.entries[1], (MruEntry{"other", "setting:display", 1, 11}));
  EXPECT_EQ(read_all(path), "display\tsetting:display\t2\t12\nother\tsetting:display\t1\t11\n");
  EXPECT_EQ(load_mru_from(path, fs).entries, store.entries);
  // No temporary file is left beside the store.
  const auto files = std::distance(std::filesystem::directory_iterator(dir.path() / "sub"),
                                   std::filesystem::directory_iterator());
  EXPECT_EQ(files, 1);
}

// A count already at 4294967295 stays there instead of wrapping.
TEST(MruStore, CountSaturatesAndListKeeps256) {
  MruStore store;  // no path: memory only
  store.entries.push_back({"q", "k", 4294967295u, 1});
  record_mru_use_at(store, "q", "k", 2, standard_file_system());
  EXPECT_EQ(store.entries[0].count, 4294967295u);

  ScratchDir dir;
  store = load_mru_from(dir.file("launcher-mru.tsv"), standard_file_system());
  // 257 distinct queries at times 100..356: q0, the oldest, is dropped, and the file matches
  // memory.
  for (int i = 0; i < 257; ++i) record_mru_use_at(store, std::string("q").append(std::to_string(i)), "k", 100 + i, standard_file_system());
  ASSERT_EQ(store.entries.size(), 256u);
  EXPECT_EQ(store.entries.front().query, "q256");
  EXPECT_EQ(store.entries.back().query, "q1");
  const MruStore reloaded = load_mru_from(dir.file("launcher-mru.tsv"), standard_file_system());
  EXPECT_EQ(reloaded.entries, store.entries);
}

// When the write fails, the entry stays in memory and the blocking file keeps its content.
TEST(MruStore, FailedWriteKeepsOldFileAndMemory) {
  ScratchDir dir;
  // The store's folder is a file: nothing can be written below it.
  write_all(dir.file("blocker"), "x");
  MruStore store;
  store.path = dir.file("blocker/launcher-mru.tsv");
  record_mru_use_at(store, "q", "k", 1, standard_file_system());
  EXPECT_EQ(store.entries.size(), 1u);
  EXPECT_EQ(read_all(dir.file("blocker")), "x");
}

TEST(MruStore, WithoutLocalAppDataNothingIsReadOrWritten) {
  // Without a base folder there is no path. With one, path->at(4) is the separator that follows
  // "base".
  EXPECT_EQ(mru_file_path_from(std::nullopt), std::nullopt);
  const auto path = mru_file_path_from(std::string("base"));
  ASSERT_TRUE(path);
  EXPECT_TRUE(path->starts_with("base"));
  EXPECT_TRUE(path->ends_with("Quorvane" + std::string(1, path->at(4)) + "launcher-mru.tsv"));

  MruStore store = load_mru_from(std::nullopt, standard_file_system());
  record_mru_use_at(store, "Display", "setting:display", 1, standard_file_system());
  record_mru_use_at(store, "display", "setting:display", 2, standard_file_system());
  ASSERT_EQ(store.entries.size(), 1u);
  EXPECT_EQ(store.entries[0].count, 2u);  // the bonuses still grow in memory
}

TEST(TemporaryPath, ExtensionReplacedByProcessId) {
  // The last extension of the file name becomes ".<pid>.tmp"; a dot in a folder name is left
  // alone, and a name without an extension just gets the suffix.
  EXPECT_EQ(temporary_path_for("C:\\a\\launcher-mru.tsv", 5120), "C:\\a\\launcher-mru.5120.tmp");
  EXPECT_EQ(temporary_path_for("C:\\a.b\\file-index-v2.dat", 7), "C:\\a.b\\file-index-v2.7.tmp");
  EXPECT_EQ(temporary_path_for("/x/noext", 7), "/x/noext.7.tmp");
}

}  // namespace
}  // namespace zel_launcher
