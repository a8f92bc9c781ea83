#include "files.h"

#include <gtest/gtest.h>

#include <random>

#include "core_model/text.h"
#include "test_support.h"

namespace zel_launcher {
namespace {

using testing::fake_protect;
using testing::read_all;
using testing::ScratchDir;
using testing::write_all;

// A name with an unpaired high surrogate, in WTF-8.
const std::string kLoneSurrogate = core_model::utf16_to_wtf8(u"bad\xD800name.txt");

std::uint32_t add(FileIndex& index, std::uint32_t parent, std::string_view name) {
  const auto [ok, i] = add_entry(index, parent, name);
  EXPECT_TRUE(ok) << name;
  return i;
}


TEST(FileIndex, AddNameAndPath) {
  FileIndex index;
  const auto c = add(index, kNoEntry, "C:\\");
  const auto users = add(index, c, "Users");
  const auto me = add(index, users, "Me");
  const auto doc = add(index, me, "Report.DOCX");
  const auto greek = add(index, me, "ΣΟΦΟΣ.txt");
  const auto odd = add(index, me, kLoneSurrogate);
  EXPECT_EQ(entry_path(index, doc), "C:\\Users\\Me\\Report.DOCX");
  EXPECT_EQ(entry_path(index, c), "C:\\");
  EXPECT_EQ(entry_folded_name(index, doc), "report.docx");
  EXPECT_EQ(entry_folded_name(index, greek), core_model::to_lower("ΣΟΦΟΣ.txt"));
  // Unpaired surrogates: exact name kept aside, display and folded forms show U+FFFD.
  EXPECT_EQ(entry_name(index, odd), kLoneSurrogate);
  EXPECT_EQ(entry_display_name(index, odd), "bad\xEF\xBF\xBDname.txt");
  EXPECT_EQ(entry_path(index, odd), "C:\\Users\\Me\\" + kLoneSurrogate);
  // Children are listed newest first.
  EXPECT_EQ(index.entries[me].first_child, odd);
  EXPECT_EQ(index.entries[odd].next_sibling, greek);
  EXPECT_EQ(live_count(index), 6u);
  // A parent that does not exist is refused and changes nothing.
  EXPECT_FALSE(add_entry(index, 99, "x").first);
  EXPECT_EQ(index.entries.size(), 6u);
}

TEST(FileIndex, FindEntryRules) {
  FileIndex index;
  const auto c = add(index, kNoEntry, "C:\\");
  const auto d = add(index, kNoEntry, "D:\\");
  const auto users = add(index, c, "Users");
  const auto me = add(index, users, "me");
  const auto file = add(index, me, "a.txt");
  const auto work = add(index, d, "work");
  EXPECT_EQ(find_entry(index, "C:\\", ""), std::make_pair(true, c));
  EXPECT_EQ(find_entry(index, "C:\\", "Users\\me\\a.txt"), std::make_pair(true, file));
  EXPECT_EQ(find_entry(index, "C:\\", "Users\\\\me"), std::make_pair(true, me));
  EXPECT_EQ(find_entry(index, "D:\\", "work"), std::make_pair(true, work));
  const std::pair<const char*, const char*> missing[] = {
      {"C:\\", "users"},           // case-sensitive
      {"c:\\", ""},                // root compared byte for byte
      {"C:\\", "Users\\..\\Users"}, {"C:\\", ".\\Users"}, {"C:\\", "\\Users"}, {"C:\\", "D:\\work"},
      {"E:\\", ""},
  };
  for (const auto& [root, rel] : missing) EXPECT_FALSE(find_entry(index, root, rel).first) << root << rel;
  remove_entry(index, users);
  EXPECT_FALSE(find_entry(index, "C:\\", "Users\\me").first);
  EXPECT_FALSE(find_child(index, c, "Users").first);
  // A root past the first 26 entries is not looked at.
  FileIndex late;
  for (int i = 0; i < 26; ++i) add(late, kNoEntry, std::string("R").append(std::to_string(i)));
  add(late, kNoEntry, "Z:\\");
  EXPECT_FALSE(find_entry(late, "Z:\\", "").first);
  EXPECT_TRUE(find_entry(late, "R25", "").first);
}

// The child table answers exactly as the walk over a folder's children does: the newest child of
// that name, removed children skipped, later additions included.
TEST(FileIndex, ChildLookupAnswersLikeTheWalk) {
  FileIndex index;
  const auto c = add(index, kNoEntry, "C:\\");
  const auto big = add(index, c, "big");
  for (int i = 0; i < 3000; ++i) add(index, big, std::string("f").append(std::to_string(i % 1000)));  // each name 3 times
  const auto odd = add(index, big, kLoneSurrogate);
  remove_entry(index, 2 + 2999);  // the newest "f999"
  FileIndex walked = index;
  enable_child_lookup(index);
  const auto later = add(index, big, "late");
  add(walked, big, "late");
  remove_entry(index, 2 + 2000);  // the newest "f0"
  remove_entry(walked, 2 + 2000);
  ASSERT_TRUE(index.child_lookup.enabled());
  for (const std::string& name : {std::string("f0"), std::string("f1"), std::string("f999"), std::string("late"),
                                  std::string("missing"), std::string("big"), kLoneSurrogate}) {
    EXPECT_EQ(find_child(index, big, name), find_child(walked, big, name)) << name;
    EXPECT_EQ(find_child(index, c, name), find_child(walked, c, name)) << name;
  }
  EXPECT_EQ(find_child(index, big, "f0").second, 2u + 1000);
  EXPECT_EQ(find_child(index, big, "late").second, later);
  EXPECT_EQ(find_child(index, big, kLoneSurrogate).second, odd);
  EXPECT_EQ(find_entry(index, "C:\\", "big\\f999"), find_entry(walked, "C:\\", "big\\f999"));
}

TEST(FileIndex, RemovalCountsLiveEntriesOnce) {
  FileIndex index;
  const auto c = add(index, kNoEntry, "C:\\");
  const auto a = add(index, c, "a");
  const auto b = add(index, a, "b");
  add(index, b, "x");
  add(index, a, "y");
  add(index, c, "z");
  EXPECT_EQ(live_count(index), 6u);
  remove_entry(index, b);  // b and x
  EXPECT_EQ(live_count(index), 4u);
  remove_entry(index, a);  // a and y; b's subtree was already counted off
  EXPECT_EQ(live_count(index), 2u);
  remove_entry(index, b);  // already removed through a
  EXPECT_EQ(live_count(index), 2u);
  EXPECT_TRUE(counts_removed(index, b + 1));
}

class IndexFile : public ::testing::Test {
 protected:
  std::string path() const { return dir_.file("Quorvane/file-index-v2.dat"); }
  std::optional<FileIndex> load() { return load_file_index(path(), standard_file_system(), fake_protect); }
  bool save(const FileIndex& index) { return write_file_index(index, path(), standard_file_system(), fake_protect); }
  // Saves the index and loads it back: the same records, names, folded names and live count.
  void expect_round_trip(const FileIndex& index) {
    ASSERT_TRUE(save(index));
    const auto loaded = load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->entries, index.entries);
    EXPECT_EQ(loaded->names, index.names);
    EXPECT_EQ(loaded->folded, index.folded);
    EXPECT_EQ(loaded->exact_names, index.exact_names);
    EXPECT_EQ(live_count(*loaded), index.entries.size());
  }
  ScratchDir dir_;
};

TEST_F(IndexFile, AsciiRoundTripGivesIdenticalIndex) {
  FileIndex index;
  const auto c = add(index, kNoEntry, "C:\\");
  for (int i = 0; i < 20000; ++i) add(index, i % 7 == 0 ? c : static_cast<std::uint32_t>(i), "Folder Name " + std::to_string(i));
  expect_round_trip(index);
  // The records span several chunks, and no plain name is in the file.
  const std::string bytes = read_all(path());
  EXPECT_GT(bytes.size(), 2 * kChunkPlainBytes);
  EXPECT_EQ(bytes.find("Folder Name"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(temporary_path_for(path(), current_process_id())));
}

TEST_F(IndexFile, BothEncodingsAndRemovalsRenumbered) {
  FileIndex index;
  const auto c = add(index, kNoEntry, "C:\\");
  const auto gone = add(index, c, "gone");
  add(index, gone, "child of gone");
  const auto keep = add(index, c, "Ünïcödé");
  const auto odd = add(index, keep, kLoneSurrogate);
  add(index, odd, "below odd");
  remove_entry(index, gone);
  ASSERT_TRUE(save(index));
  const auto loaded = load();
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->entries.size(), 4u);
  EXPECT_EQ(live_count(*loaded), 4u);
  EXPECT_EQ(entry_path(*loaded, 3), "C:\\Ünïcödé\\" + kLoneSurrogate + "\\below odd");
  EXPECT_EQ(entry_display_name(*loaded, 2), "bad\xEF\xBF\xBDname.txt");
  EXPECT_EQ(loaded->entries[1].parent, 0u);
  EXPECT_EQ(loaded->exact_names.size(), 1u);
  // The surrogate name went out as UTF-16LE: bit 15 of its length word is set.
  std::string plain;
  const std::string bytes = read_all(path());
  plain = fake_protect(std::string_view(bytes).substr(12, bytes.size() - 16), false).bytes;
  const std::u16string units = core_model::wtf8_to_utf16(kLoneSurrogate);
  std::string record = std::string("\x01\x00\x00\x00", 4);
  record.push_back(static_cast<char>(units.size()));
  record.push_back('\x80');
  EXPECT_NE(plain.find(record), std::string::npos);
}

// The loader copies and folds names 16 bytes at a time: names of every length around those steps,
// capitals and the bytes just outside A to Z, non-ASCII letters at any position (one whose lower
// case is longer), names stored as UTF-16 and names at the ends of chunks load exactly as
// add_entry builds them.
TEST_F(IndexFile, LoadedNamesEqualAddedOnes) {
  FileIndex index;
  const auto c = add(index, kNoEntry, "C:\\");
  const std::string letters = "AZaz@[`{09 .-_Mq";
  std::mt19937 rng(3);
  for (int i = 0; i < 8000; ++i) {
    std::string name;
    for (int n = 1 + i % 70; n > 0; --n) name.push_back(letters[rng() % letters.size()]);
    if (i % 7 == 0) name.insert(rng() % name.size(), "Ü");
    if (i % 11 == 0) name = "İ" + name;
    if (i % 97 == 0) name = kLoneSurrogate + name;
    add(index, i % 5 == 0 ? c : static_cast<std::uint32_t>(rng() % index.entries.size()), name);
  }
  expect_round_trip(index);
}

// The loader reserves its buffers from the file's size; plain bytes far larger than the file (a
// protection that shrinks what it stores) make the buffers grow instead, with the same result.
TEST_F(IndexFile, PlainBytesBeyondTheFileSizeStillLoad) {
  FileIndex index;
  const auto c = add(index, kNoEntry, "C:\\");
  for (int i = 0; i < 30000; ++i) add(index, c, "A Rather Long Folder Name Number " + std::to_string(i));
  std::vector<std::string> stored;
  const auto by_token = [&](std::string_view bytes, bool protect) {
    if (protect) {
      stored.emplace_back(bytes);
      return ProtectResult{true, "#" + std::to_string(stored.size() - 1), 0};
    }
    return ProtectResult{true, stored.at(std::stoul(std::string(bytes.substr(1)))), 0};
  };
  ASSERT_TRUE(write_file_index(index, path(), standard_file_system(), by_token));
  ASSERT_LT(read_all(path()).size(), 1000u);
  const auto loaded = load_file_index(path(), standard_file_system(), by_token);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->entries, index.entries);
  EXPECT_EQ(loaded->names, index.names);
  EXPECT_EQ(loaded->folded, index.folded);
}

// Builds a file from plain records with the fake protection, one chunk per element.
std::string file_of(const std::vector<std::string>& plain_chunks, bool end_mark = true) {
  std::string out(kIndexMagic);
  const auto put = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  for (const auto& chunk : plain_chunks) {
    const std::string blob = fake_protect(chunk, true).bytes;
    put(static_cast<std::uint32_t>(blob.size()));
    out += blob;
  }
  if (end_mark) put(0);
  return out;
}

std::string record(std::uint32_t parent, std::uint16_t word, const std::string& name) {
  std::string r;
  for (int i = 0; i < 4; ++i) r.push_back(static_cast<char>((parent >> (8 * i)) & 0xFF));
  r.push_back(static_cast<char>(word & 0xFF));
  r.push_back(static_cast<char>(word >> 8));
  return r + name;
}

TEST_F(IndexFile, DamagedFilesAreRefused) {
  const std::string root = record(0xFFFFFFFF, 3, "C:\\");
  const std::string good = file_of({root, record(0, 1, "a")});
  std::filesystem::create_directories(std::filesystem::path(path()).parent_path());
  write_all(path(), good);
  ASSERT_TRUE(load());
  write_all(path(), good + "trailing bytes are ignored");
  ASSERT_TRUE(load());

  std::string wrong_magic = good;
  wrong_magic[7] = '3';
  std::string foreign = good;
  foreign[12] = 'X';  // the blob's tag: another user's or damaged data
  std::string huge_chunk(kIndexMagic);
  huge_chunk += std::string("\x01\x00\x06\x00", 4);  // 0x60001
  huge_chunk += std::string(0x60001, 'P');
  const std::pair<const char*, std::string> bad[] = {
      {"wrong magic", wrong_magic},
      {"foreign chunk", foreign},
      {"no end mark", file_of({root}, false)},
      {"truncated chunk", good.substr(0, good.size() - 6)},
      {"short magic", "QVFI"},
      {"chunk over the limit", huge_chunk},
      {"own parent", file_of({root + record(1, 1, "a")})},
      {"later parent", file_of({root + record(2, 1, "a") + record(0, 1, "b")})},
      {"length 0", file_of({root + record(0, 0, "")})},
      {"length 0x8000", file_of({root + record(0, 0x8000, "")})},
      {"name past chunk", file_of({root + record(0, 9, "abc")})},
      {"partial header", file_of({root + std::string("\x00\x00\x00", 3)})},
      {"parent only", file_of({root + std::string("\x00\x00\x00\x00\x01", 5)})},
      {"invalid UTF-8", file_of({root + record(0, 2, "\xC3\x28")})},
      {"surrogate as UTF-8", file_of({root + record(0, 3, "\xED\xA0\x80")})},
  };
  for (const auto& [what, bytes] : bad) {
    write_all(path(), bytes);
    EXPECT_FALSE(load()) << what;
  }
  EXPECT_FALSE(load_file_index(dir_.file("missing.dat"), standard_file_system(), fake_protect));
}

// Declared name lengths must never size memory: a file of tiny chunks whose records each claim the
// longest name loads as nothing, and quickly, instead of failing to allocate.
TEST_F(IndexFile, DeclaredLengthsNeverSizeBuffers) {
  std::filesystem::create_directories(std::filesystem::path(path()).parent_path());
  std::string chunks(kIndexMagic);
  const std::string blob = fake_protect(record(0xFFFFFFFF, 0x7FFF, ""), true).bytes;
  std::string one;
  one.push_back(static_cast<char>(blob.size()));
  one.append(3, '\0');
  one += blob;
  while (chunks.size() < 10 * 1024 * 1024) chunks += one;
  chunks.append(4, '\0');
  write_all(path(), chunks);
  std::optional<FileIndex> loaded;
  EXPECT_NO_THROW(loaded = load());
  EXPECT_FALSE(loaded);
  // Nothing the protector or the buffers throw for lack of memory leaves the loader either.
  const auto starved = [](std::string_view, bool) -> ProtectResult { throw std::bad_alloc(); };
  FileIndex index;
  add(index, kNoEntry, "C:\\");
  ASSERT_TRUE(save(index));
  EXPECT_NO_THROW(loaded = load_file_index(path(), standard_file_system(), starved));
  EXPECT_FALSE(loaded);
}

// Each chunk is read and decrypted exactly once.
TEST_F(IndexFile, EachChunkIsDecryptedOnce) {
  FileIndex index;
  const auto c = add(index, kNoEntry, "C:\\");
  for (int i = 0; i < 30000; ++i) add(index, c, "name number " + std::to_string(i));
  ASSERT_TRUE(save(index));
  int protected_chunks = 0;
  const std::string bytes = read_all(path());
  for (std::size_t at = kIndexMagic.size();;) {
    std::uint32_t length = 0;
    for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(bytes[at + i]);
    if (length == 0) break;
    ++protected_chunks;
    at += 4 + length;
  }
  ASSERT_GT(protected_chunks, 2);
  int calls = 0;
  const auto counting = [&](std::string_view blob, bool protect) {
    ++calls;
    return fake_protect(blob, protect);
  };
  const auto loaded = load_file_index(path(), standard_file_system(), counting);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->entries, index.entries);
  EXPECT_EQ(loaded->folded, index.folded);
  EXPECT_EQ(calls, protected_chunks);
}

TEST_F(IndexFile, FailedSaveKeepsPreviousFile) {
  FileIndex index;
  add(index, kNoEntry, "C:\\");
  ASSERT_TRUE(save(index));
  const std::string before = read_all(path());
  add(index, 0, std::string(0x8000, 'n'));  // too long for a record
  EXPECT_FALSE(save(index));
  EXPECT_EQ(read_all(path()), before);
  const auto refuse = [](std::string_view, bool) { return ProtectResult{false, {}, 5}; };
  EXPECT_FALSE(write_file_index(index, path(), standard_file_system(), refuse));
  EXPECT_EQ(read_all(path()), before);
  EXPECT_FALSE(std::filesystem::exists(temporary_path_for(path(), current_process_id())));
}

TEST(IndexFilePath, NeedsAnAbsoluteWindowsFolder) {
  EXPECT_EQ(index_file_path_from("C:\\Users\\me\\AppData\\Local"),
            "C:\\Users\\me\\AppData\\Local\\Quorvane\\file-index-v2.dat");
  EXPECT_EQ(index_file_path_from("\\\\server\\share\\"), "\\\\server\\share\\Quorvane\\file-index-v2.dat");
  for (const char* bad : {"", "C:", "C:relative", "relative\\path", "\\rooted-no-drive"})
    EXPECT_EQ(index_file_path_from(bad), std::nullopt) << bad;
  EXPECT_EQ(index_file_path_from(std::nullopt), std::nullopt);
}

TEST(DeleteIndexFiles, RemovesStoredFilesOnly) {
  ScratchDir dir;
  const char* gone[] = {"file-index-v2.dat", "file-index-v1.dat", "file-index-v2.4711.tmp", "file-index-v1.1.tmp",
                        "launcher-mru.tsv", "launcher-mru.5120.tmp"};
  const char* kept[] = {"file-index-v2.tmp", "file-index-v2.x1.tmp", "file-index-v3.dat", "launcher-setup.lock",
                        "file-index-v2..tmp", "launcher-mru.tsv.bak"};
  for (const char* n : gone) write_all(dir.file(n), "x");
  for (const char* n : kept) write_all(dir.file(n), "x");
  EXPECT_EQ(delete_index_files_in(dir.path().string(), standard_file_system()), std::nullopt);
  for (const char* n : gone) EXPECT_FALSE(std::filesystem::exists(dir.file(n))) << n;
  for (const char* n : kept) EXPECT_TRUE(std::filesystem::exists(dir.file(n))) << n;
  EXPECT_EQ(delete_index_files_in(dir.file("no-such-folder"), standard_file_system()), std::nullopt);
}

}  // namespace
}  // namespace zel_launcher
