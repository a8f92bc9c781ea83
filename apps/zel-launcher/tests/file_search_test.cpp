#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "core_model/text.h"

#include "files.h"

namespace zel_launcher {
namespace {

// Every path is available except the ones listed as gone (deleted, or in a folder we may not list).
class FakeFs final : public FileSystem {
 public:
  std::set<std::string> gone;
  std::unique_ptr<OutputFile> create(const std::string& p) override { return standard_file_system().create(p); }
  std::unique_ptr<InputFile> open(const std::string& p) override { return standard_file_system().open(p); }
  bool replace(const std::string& a, const std::string& b) override { return standard_file_system().replace(a, b); }
  void remove(const std::string& p) override { standard_file_system().remove(p); }
  bool create_directories(const std::string& p) override { return standard_file_system().create_directories(p); }
  bool is_available(const std::string& p) override { return !gone.contains(p); }
  std::optional<std::string> delete_matching(const std::string& f,
                                             const std::function<bool(std::string_view)>& m) override {
    return standard_file_system().delete_matching(f, m);
  }
};

class FileSearch : public ::testing::Test {
 protected:
  std::uint32_t add(std::uint32_t parent, std::string_view name) {
    return add_entry(shared_.index, parent, name).second;
  }
  std::vector<std::string> search(std::string_view q, std::size_t k = 24) {
    auto r = search_files(shared_, q, k, [] { return false; }, fs_);
    EXPECT_TRUE(r);
    return r.value_or(std::vector<std::string>{});
  }
  // What testing every entry in index order gives.
  std::vector<std::string> every_entry(const std::string& q, std::size_t k) {
    FileSearchState st(shared_.index, q, k);
    for (std::uint32_t e = 0; e < shared_.index.entries.size(); ++e) match_entry(st, e);
    std::sort_heap(st.heap.begin(), st.heap.end());
    std::vector<std::string> out;
    for (const FileMatch& m : st.heap)
      if (out.size() < k) out.push_back(entry_path(shared_.index, m.entry));
    return out;
  }
  SharedFileIndex shared_;
  FakeFs fs_;
};

TEST_F(FileSearch, MatchKindsThenFolderClassThenLengthThenAge) {
  const auto c = add(kNoEntry, "C:\\");
  const auto plain = add(c, "plain");
  const auto docs = add(c, "Documents");
  const auto nm = add(add(c, "node_modules"), "pkg");
  const auto boost_under_noise = add(add(c, "AppData"), "Music");
  add(plain, "annual-report.pdf");
  add(plain, "report.pdf");
  add(plain, "Report");
  add(docs, "report.pdf");
  add(nm, "report.pdf");
  add(boost_under_noise, "report.pdf");
  add(plain, "report.txt");  // same kind, class and length as plain\report.pdf but newer
  const std::vector<std::string> expected = {
      "C:\\plain\\Report",                       // exact
      "C:\\Documents\\report.pdf",               // prefix, boost
      "C:\\plain\\report.pdf",                   // prefix, neutral, indexed earlier
      "C:\\plain\\report.txt",                   //
      "C:\\node_modules\\pkg\\report.pdf",       // prefix, noise
      "C:\\AppData\\Music\\report.pdf",          // noise above boost still noise; indexed later
      "C:\\plain\\annual-report.pdf",            // contains
  };
  EXPECT_EQ(search("report"), expected);
  EXPECT_EQ(search("  \"REPORT\" "), expected);
  EXPECT_EQ(search("Report.PDF"), search("report.pdf"));
}

TEST_F(FileSearch, PathFormAndTokens) {
  const auto c = add(kNoEntry, "C:\\");
  const auto users = add(c, "Users");
  const auto me = add(users, "me");
  add(me, "mydocs");
  add(add(c, "other"), "docs");
  add(me, "annual-report-final.docx");
  const std::vector<std::string> docs = {"C:\\Users\\mydocs"};
  EXPECT_TRUE(search("users\\docs").empty());  // one entry per segment, none skipped
  EXPECT_EQ(search("me\\docs"), (std::vector<std::string>{"C:\\Users\\me\\mydocs"}));
  EXPECT_EQ(search("users\\\\me\\docs"), (std::vector<std::string>{"C:\\Users\\me\\mydocs"}));
  EXPECT_EQ(search("c:/users/me"), (std::vector<std::string>{"C:\\Users\\me"}));
  EXPECT_TRUE(search("x:\\c:\\users").empty());  // segments left above a root
  EXPECT_EQ(search("annual report"), (std::vector<std::string>{"C:\\Users\\me\\annual-report-final.docx"}));
}

TEST_F(FileSearch, BlockScanAgreesWithFullScan) {
  // Several blocks of 4096 with names of varying length; compare the needle scan with the one-letter scan.
  const auto c = add(kNoEntry, "C:\\");
  std::uint32_t folder = c;
  for (int i = 0; i < 20000; ++i) {
    if (i % 50 == 0) folder = add(c, std::string("dir").append(std::to_string(i)));
    std::string name = std::string("f").append(std::to_string(i * 7919 % 10007));
    if (i % 13 == 0) name += "abc";
    if (i % 17 == 0) name.insert(0, "abc");
    add(folder, name);
  }
  const auto hits = search("abc", 1000);
  std::size_t expected = 0;
  for (int i = 0; i < 20000; ++i) expected += (i % 13 == 0 || i % 17 == 0);
  EXPECT_EQ(hits.size(), std::min<std::size_t>(expected, 1000));
  for (const auto& p : hits) EXPECT_NE(p.find("abc"), std::string::npos);
  // Prefix matches come first.
  EXPECT_NE(hits.front().find("\\abc"), std::string::npos);
  // Every entry holding the needle anywhere (any alignment, any block) is found, and nothing else.
  for (const char* needle : {"f12", "123", "7ab", "bcf", "99abc"}) {
    std::set<std::string> expected_paths;
    for (std::uint32_t e = 0; e < shared_.index.entries.size(); ++e)
      if (entry_folded_name(shared_.index, e).find(needle) != std::string_view::npos)
        expected_paths.insert(entry_path(shared_.index, e));
    const auto found = search(needle, 100000);
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), expected_paths) << needle;
  }
}

// The scan only skips entries the rule would reject, so it returns exactly what testing every
// entry in index order gives, whatever the query's length, form and the candidates kept so far.
TEST_F(FileSearch, ScanGivesWhatTestingEveryEntryGives) {
  std::mt19937 rng(5);
  const char* parts[] = {"re", "port", "a", "e", "dat", "Ü", "note", " ", "-", "x", "rep", "documents", "node_modules"};
  const auto c = add(kNoEntry, "C:\\");
  std::vector<std::uint32_t> folders = {c};
  for (int i = 0; i < 30000; ++i) {
    std::string name;
    for (std::size_t n = 1 + rng() % 3; n > 0; --n) name.append(std::string_view(parts[rng() % std::size(parts)]));
    if (core_model::trim(name).empty()) name.assign(1, 'z');
    const std::uint32_t e = add(folders[rng() % folders.size()], name);
    if (rng() % 9 == 0) folders.push_back(e);
  }
  for (int i = 0; i < 40; ++i) remove_entry(shared_.index, folders[1 + rng() % (folders.size() - 1)]);
  for (const char* q : {"e", "a", "x", "re", "rep", "report", "port", "dat", "note", "zq", "ü", "rep ort", "a e",
                        "documents\\rep", "c:\\re", "re-", "repre"}) {
    for (std::size_t k : {1u, 24u, 100u}) EXPECT_EQ(search(q, k), every_entry(q, k)) << q << " " << k;
  }
}

// Names longer than the 64-byte steps of the scan, and hits that straddle those steps or a name's
// end, are found as testing every entry finds them, in every block.
TEST_F(FileSearch, LongNamesAcrossChunksGiveWhatTestingEveryEntryGives) {
  std::mt19937 rng(9);
  const auto c = add(kNoEntry, "C:\\");
  const std::string letters = "aeoprtx-";
  for (int i = 0; i < 9000; ++i) {
    std::string name(1 + rng() % 150, 'x');
    for (char& ch : name) ch = letters[rng() % letters.size()];
    add(c, name);
  }
  for (const char* q : {"e", "xx", "por", "port", "report", "aeo", "x-x-x", "qzxw", "e\\x", "eport x"})
    for (std::size_t k : {1u, 24u, 100u}) EXPECT_EQ(search(q, k), every_entry(q, k)) << q << " " << k;
}

TEST_F(FileSearch, RemovedVanishedAndLimits) {
  const auto c = add(kNoEntry, "C:\\");
  const auto old = add(c, "old");
  add(old, "note1.txt");
  add(c, "note2.txt");
  add(c, "note3.txt");
  add(c, "note4.txt");
  remove_entry(shared_.index, old);
  fs_.gone.insert("C:\\note3.txt");
  EXPECT_EQ(search("note"), (std::vector<std::string>{"C:\\note2.txt", "C:\\note4.txt"}));
  EXPECT_EQ(search("note", 1), (std::vector<std::string>{"C:\\note2.txt"}));
  EXPECT_TRUE(search("note", 0).empty());
  EXPECT_TRUE(search(" \"\" ").empty());
  EXPECT_TRUE(search(std::string("no\0te", 5)).empty());
}

TEST_F(FileSearch, StaleSearchReturnsNothing) {
  const auto c = add(kNoEntry, "C:\\");
  for (int i = 0; i < 10000; ++i) add(c, std::string("file").append(std::to_string(i)));
  for (int stale_after : {0, 1, 2, 3}) {
    int calls = 0;
    const auto r = search_files(shared_, "file", 24, [&] { return calls++ >= stale_after; }, fs_);
    EXPECT_FALSE(r) << stale_after;
  }
  int calls = 0;  // overtaken while checking the candidate paths
  EXPECT_FALSE(search_files(shared_, "fi", 24, [&] { return calls++ > 5; }, fs_));
}

// A full heap admits only a better candidate and then drops its worst; removed entries never get in.
TEST_F(FileSearch, MatchEntryKeepsTheBestWithinTheHeapLimit) {
  const auto c = add(kNoEntry, "C:\\");
  std::vector<std::uint32_t> contains;
  for (int i = 0; i < 24; ++i) contains.push_back(add(c, std::string("my-note-").append(std::to_string(i))));
  const auto exact = add(c, "note");
  const auto gone = add(c, "note.txt");
  const auto other = add(c, "unrelated");
  remove_entry(shared_.index, gone);

  FileSearchState state(shared_.index, "note", 1);
  EXPECT_EQ(state.heap_limit, 24u);
  EXPECT_FALSE(state.path_form);
  for (auto e : contains) match_entry(state, e);
  match_entry(state, other);
  ASSERT_EQ(state.heap.size(), 24u);
  // The worst kept is the longest, newest "contains" match.
  EXPECT_EQ(state.heap.front().entry, contains.back());
  match_entry(state, gone);
  EXPECT_EQ(state.heap.size(), 24u);
  EXPECT_EQ(state.heap.front().entry, contains.back());
  match_entry(state, exact);
  ASSERT_EQ(state.heap.size(), 24u);
  EXPECT_TRUE(std::any_of(state.heap.begin(), state.heap.end(), [&](const FileMatch& m) {
    return m.entry == exact && m.kind == MatchKind::Exact;
  }));
  EXPECT_TRUE(std::none_of(state.heap.begin(), state.heap.end(),
                           [&](const FileMatch& m) { return m.entry == contains.back(); }));

  const FileSearchState path_state(shared_.index, "users\\\\docs", 100);
  EXPECT_TRUE(path_state.path_form);
  EXPECT_EQ(path_state.segments, (std::vector<std::string_view>{"users", "docs"}));
  EXPECT_EQ(path_state.heap_limit, 300u);
}

TEST(FolderScore, ParentFoldersOnly) {
  const std::pair<const char*, int> cases[] = {
      {"C:\\Users\\me\\Documents\\a.txt", 60},
      {"C:\\Users\\me\\AppData\\Local\\Temp\\b.txt", -120},
      {"D:\\work\\c.txt", 0},
      {"C:\\Users\\me\\Documents\\node_modules\\x", -120},  // noise wins over boost
      {"C:\\Users\\me\\node_modules", 0},                   // its own name does not count
      {"C:\\", 0},
      {"\\\\server\\documents\\a.txt", 0},                  // share names are not folders
      {"\\\\?\\C:\\Downloads\\a.txt", 60},
      {"C:\\PROGRAM FILES (X86)\\app\\a.exe", -120},
  };
  for (const auto& [path, score] : cases) EXPECT_EQ(folder_score(path), score) << path;
}

}  // namespace
}  // namespace zel_launcher
