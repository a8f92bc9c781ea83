/*
 * Tests the file indexer against an in-memory file system and a fake clock. The tests cover the
 * priority scan queue, the user folder list, full rebuilds and their batching, single watch
 * events, the parsing of raw change-notification buffers, watcher retries, drive selection and
 * status text. FakeTree implements IndexerFileSystem and records every folder it lists, so tests
 * can check scan order and count rescans. machine() builds one shared sample tree. The Events
 * fixture rebuilds it into a SharedFileIndex and then applies events to it. The Loop fixture wires
 * an IndexerEnvironment to the fake tree and clock, and keeps the channel and rescan flag handed
 * to watchers so tests can inject events.
 */
#include "indexer.h"

#include <gtest/gtest.h>

#include <map>

#include "core_model/text.h"

namespace zel_launcher {
namespace {

constexpr std::uint32_t kFile = 0x20;
constexpr std::uint32_t kFolder = kAttributeDirectory;
// Carries both the directory and reparse bits: list_directory checks only the folder bits, so
// FakeTree would list it, and the tests expect the indexer not to descend into it.
constexpr std::uint32_t kJunction = kAttributeDirectory | kAttributeReparsePoint;

// A file system of Windows paths held in memory; folders list their items in the order added.
class FakeTree final : public IndexerFileSystem {
 public:
  // A root gets attributes but no parent entry, so it shows up in no other folder's listing.
  void root(const std::string& path) { attributes_[path] = kFolder; }
  // Splits at the last backslash, so "C:\\Users" gives parent "C:" and child "Users". Adding the
  // same path twice lists the name twice, and the parent need not exist.
  void add(const std::string& path, std::uint32_t attributes = kFile) {
    const std::size_t sep = path.rfind('\\');
    std::string parent = path.substr(0, sep);
    // Drive roots keep their separator, so the child list is filed under the same key that
    // list_directory is called with.
    if (parent.size() == 2) parent += '\\';  // "C:" is the root "C:\"
    children_[parent].push_back(path.substr(sep + 1));
    attributes_[path] = attributes;
  }
  // Undoes add for one path. The children_ entries of a removed folder stay, but they are
  // unreachable once the folder's attributes are gone.
  void remove(const std::string& path) {
    attributes_.erase(path);
    const std::size_t sep = path.rfind('\\');
    std::string parent = path.substr(0, sep);
    if (parent.size() == 2) parent += '\\';
    auto& list = children_[parent];
    list.erase(std::remove(list.begin(), list.end(), path.substr(sep + 1)), list.end());
  }
  void unreadable(const std::string& path) { unreadable_.insert(path); }

  // Fails for unknown paths, for paths without the folder bits and for paths marked unreadable.
  // Only successful listings are recorded in `listed`.
  bool list_directory(const std::string& path,
                      const std::function<void(std::string_view, std::uint32_t)>& item) override {
    const auto found = attributes_.find(path);
    if (found == attributes_.end() || !(found->second & kFolder) || unreadable_.contains(path)) return false;
    listed.push_back(path);
    // Copies the child list, so a callback that adds or removes items cannot invalidate the loop.
    // operator[] yields an empty list for a folder with no children.
    const auto kids = children_[path];
    for (std::size_t i = 0; i < kids.size(); ++i) {
      // Gives a test a point between items at which to inspect the index while the rebuild is
      // still listing this folder.
      if (before_item) before_item(path, i);
      // Relies on join_windows_path building the same key that add stored; at() throws if it does
      // not.
      item(kids[i], attributes_.at(join_windows_path(path, kids[i])));
    }
    return true;
  }
  std::optional<std::uint32_t> attributes(const std::string& path) override {
    const auto found = attributes_.find(path);
    if (found == attributes_.end()) return std::nullopt;
    return found->second;
  }

  // Every successful listing in call order; tests compare it to expected scan orders or compare
  // its size across rescans.
  std::vector<std::string> listed;
  std::function<void(const std::string&, std::size_t)> before_item;

 private:
  std::map<std::string, std::uint32_t> attributes_;
  std::map<std::string, std::vector<std::string>> children_;
  std::set<std::string> unreadable_;
};

// Paths are normalised to lower case and backslashes, with "." steps and trailing separators
// dropped except on roots. Each ancestor up to the drive or share root maps to false and each
// priority folder to true.
TEST(ScanQueue, PriorityFoldersAndTheirAncestors) {
  const ScanQueue q = new_scan_queue({"C:\\Users\\Me\\Desktop", "c:/Users/Me/./Documents/", "C:\\Users\\Me",
                                      "\\\\server\\share\\Docs", "D:\\Ünï\\"});
  const std::map<std::string, bool> expected = {
      {"c:\\", false},           {"c:\\users", false},           {"c:\\users\\me", true},  // entered twice: true wins
      {"c:\\users\\me\\desktop", true}, {"c:\\users\\me\\documents", true},
      {"\\\\server\\share\\", false}, {"\\\\server\\share\\docs", true}, {"d:\\", false}, {"d:\\ünï", true}};
  // Copied into a std::map so the comparison does not depend on the order or container type of
  // priority_map.
  const std::map<std::string, bool> got(q.priority_map.begin(), q.priority_map.end());
  EXPECT_EQ(got, expected);
}

// The lookup answers only the two variables in env and returns nullopt for any other name. Each
// profile yields Desktop, Documents and Downloads, and the extra path is appended last exactly as
// given.
TEST(ScanQueue, UserFolderPaths) {
  const std::map<std::string, std::string> env = {{"USERPROFILE", "C:\\Users\\me"}, {"OneDriveCommercial", "D:\\OD"}};
  const auto lookup = [&](const char* name) -> std::optional<std::string> {
    const auto found = env.find(name);
    if (found == env.end()) return std::nullopt;
    return found->second;
  };
  EXPECT_EQ(user_folder_paths(lookup, std::string("C:\\Temp\\")),
            (std::vector<std::string>{"C:\\Users\\me\\Desktop", "C:\\Users\\me\\Documents", "C:\\Users\\me\\Downloads",
                                      "D:\\OD\\Desktop", "D:\\OD\\Documents", "D:\\OD\\Downloads", "C:\\Temp\\"}));
}

// A small machine: two drives, a profile with priority folders, system folders and a junction.
FakeTree machine() {
  FakeTree t;
  t.root("C:\\");
  t.root("D:\\");
  // Nine folders: with the two roots, six files and one junction the index holds 18 entries.
  for (const char* folder : {"C:\\Users", "C:\\Users\\Me", "C:\\Users\\Me\\Desktop", "C:\\Users\\Me\\Documents",
                             "C:\\Users\\Me\\Documents\\Sub", "C:\\Users\\Me\\Other", "C:\\Windows",
                             "C:\\Windows\\System32", "D:\\data"})
    t.add(folder, kFolder);
  for (const char* file : {"C:\\pagefile.sys", "C:\\Users\\Me\\Desktop\\d1.txt", "C:\\Users\\Me\\Documents\\Sub\\x.txt",
                           "C:\\Users\\Me\\Other\\o.txt", "C:\\Windows\\System32\\s.dll", "D:\\data\\f.bin"})
    t.add(file);
  t.add("C:\\Users\\Me\\My Music", kJunction);  // indexed by name, never entered
  // The file exists inside the junction, so its absence from the index shows the junction was
  // skipped and not merely empty.
  t.add("C:\\Users\\Me\\My Music\\through.mp3");
  return t;
}

const std::vector<std::string> kRoots = {"C:\\", "D:\\"};
const std::vector<std::string> kPriority = {"C:\\Users\\Me\\Desktop", "C:\\Users\\Me\\Documents"};

TEST(Rebuild, UserFoldersFirstThenBelowThemThenTheRest) {
  FakeTree t = machine();
  FileIndex index;
  ASSERT_TRUE(rebuild_file_index(ScanTarget::only(index), kRoots, kPriority, t));
  // Drive root, then the ancestors of the priority folders, then the priority folders themselves
  // (Documents before Desktop here), then what lies below them, then the rest of C:, then D:.
  EXPECT_EQ(t.listed, (std::vector<std::string>{"C:\\", "C:\\Users", "C:\\Users\\Me", "C:\\Users\\Me\\Documents",
                                                "C:\\Users\\Me\\Desktop", "C:\\Users\\Me\\Documents\\Sub",
                                                "C:\\Users\\Me\\Other", "C:\\Windows", "C:\\Windows\\System32", "D:\\",
                                                "D:\\data"}));
  // The roots come first, the lowest letter last.
  EXPECT_EQ(entry_name(index, 0), "D:\\");
  // Entries 0 and 1 are the roots in reverse letter order.
  EXPECT_EQ(entry_name(index, 1), "C:\\");
  // 2 roots + 9 folders + 6 files + 1 junction = 18; through.mp3 is not counted.
  EXPECT_EQ(live_count(index), 2u + 9 + 6 + 1);
  EXPECT_TRUE(find_entry(index, "C:\\", "Users\\Me\\My Music").first);
  EXPECT_FALSE(find_entry(index, "C:\\", "Users\\Me\\My Music\\through.mp3").first);
  // Hidden folders that cannot be listed are passed over, not fatal.
  FakeTree locked = machine();
  // Windows still gets an entry from the listing of C:\\; only its own contents are lost, and the
  // scan goes on to D:.
  locked.unreadable("C:\\Windows");
  FileIndex partial;
  ASSERT_TRUE(rebuild_file_index(ScanTarget::only(partial), kRoots, kPriority, locked));
  EXPECT_TRUE(find_entry(partial, "C:\\", "Windows").first);
  EXPECT_FALSE(find_entry(partial, "C:\\", "Windows\\System32").first);
  EXPECT_TRUE(find_entry(partial, "D:\\", "data\\f.bin").first);
}

// C:\\big holds 601 items: 600 files and zsub.
TEST(Rebuild, AddsInBatchesOf256) {
  FakeTree t;
  t.root("C:\\");
  t.add("C:\\big", kFolder);
  for (int i = 0; i < 600; ++i) t.add("C:\\big\\f" + std::to_string(i));
  t.add("C:\\big\\zsub", kFolder);
  t.add("C:\\big\\zsub\\inner");
  SharedFileIndex shared;
  std::vector<std::size_t> seen;
  t.before_item = [&](const std::string& folder, std::size_t i) {
    if (folder != "C:\\big") return;
    // Taking a shared lock here would block if the rebuild held the write lock while listing, so
    // reaching the next line shows the lock is released between batches.
    std::shared_lock guard(shared.lock);  // the write lock is not held between batches
    seen.push_back(shared.index.entries.size());
  };
  ASSERT_TRUE(rebuild_file_index(ScanTarget::shared(shared), {"C:\\"}, {}, t));
  ASSERT_EQ(seen.size(), 601u);
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], 2 + (i / 256) * 256) << i;
  EXPECT_TRUE(find_entry(shared.index, "C:\\", "big\\zsub\\inner").first);
  EXPECT_EQ(live_count(shared.index), 2u + 601 + 1);
}

// ---- Events -------------------------------------------------------------------------------------

class Events : public ::testing::Test {
 protected:
  // Each test starts from a full rebuild of machine(); the return value is not checked here.
  Events() : tree(machine()) { rebuild_file_index(ScanTarget::shared(shared), kRoots, kPriority, tree); }
  EventOutcome apply(const char* root, const std::string& relative, bool added) {
    // Each event gets its own WatchedRoot naming the drive; added is true for a creation and false
    // for a removal.
    return apply_watch_event(shared, WatchEvent{relative, std::make_shared<WatchedRoot>(WatchedRoot{root}), added}, tree);
  }
  bool indexed(const char* root, const std::string& relative) { return find_entry(shared.index, root, relative).first; }

  FakeTree tree;
  SharedFileIndex shared;
};

TEST_F(Events, AddedItemsAndFolders) {
  const auto count = live_count(shared.index);
  tree.add("C:\\Users\\Me\\Desktop\\new.txt");
  EXPECT_EQ(apply("C:\\", "Users\\Me\\Desktop\\new.txt", true), EventOutcome::Changed);
  EXPECT_TRUE(indexed("C:\\", "Users\\Me\\Desktop\\new.txt"));
  // A second add of an indexed item leaves the index as it is and reports NoChange.
  EXPECT_EQ(apply("C:\\", "Users\\Me\\Desktop\\new.txt", true), EventOutcome::NoChange);  // already there

  tree.add("C:\\Project", kFolder);  // a folder with files in it, added at the root
  tree.add("C:\\Project\\src", kFolder);
  tree.add("C:\\Project\\src\\main.cpp");
  // An added folder is listed at once, so its whole subtree is indexed: Project, src and main.cpp,
  // plus new.txt from above, makes count + 4.
  EXPECT_EQ(apply("C:\\", "Project", true), EventOutcome::Changed);
  EXPECT_TRUE(indexed("C:\\", "Project\\src\\main.cpp"));
  EXPECT_EQ(live_count(shared.index), count + 4);

  tree.add("D:\\data\\link", kJunction);
  tree.add("D:\\data\\link\\inside");
  // The junction itself is indexed, but its contents are not.
  EXPECT_EQ(apply("D:\\", "data\\link", true), EventOutcome::Changed);
  EXPECT_FALSE(indexed("D:\\", "data\\link\\inside"));
}

TEST_F(Events, AddedEventsThatChangeNothingOrAreLost) {
  const struct {
    const char* what;
    std::string relative;
    EventOutcome outcome;
  } cases[] = {
      {"already gone again", "Users\\Me\\Desktop\\gone.txt", EventOutcome::NoChange},
      {"parent not indexed", "Unknown\\a.txt", EventOutcome::NoChange},
      {"parent is a file", "pagefile.sys\\a.txt", EventOutcome::NoChange},
      {"parent is a junction", "Users\\Me\\My Music\\x", EventOutcome::NoChange},
      {"no name", "", EventOutcome::Lost},
  };
  // Puts each case on disk so that only the parent's state decides the outcome; gone.txt is never
  // added, so that case finds nothing on disk.
  tree.add("C:\\Unknown", kFolder);  // on disk but never indexed
  tree.add("C:\\Unknown\\a.txt");
  tree.add("C:\\Users\\Me\\My Music\\x");
  tree.add("C:\\pagefile.sys\\a.txt");
  // Every case except the empty path reports NoChange; only the empty name is Lost.
  for (const auto& c : cases) EXPECT_EQ(apply("C:\\", c.relative, true), c.outcome) << c.what;
}

TEST_F(Events, RemovalsCountTheSubtreeOnce) {
  const auto count = live_count(shared.index);
  // Removing a folder drops its subtree, so Documents, Sub and x.txt make three entries.
  EXPECT_EQ(apply("C:\\", "Users\\Me\\Documents", false), EventOutcome::Changed);  // folder, Sub, x.txt
  EXPECT_EQ(live_count(shared.index), count - 3);
  EXPECT_FALSE(indexed("C:\\", "Users\\Me\\Documents\\Sub"));
  // Repeating the removal, removing a child that is already gone or removing an unknown name
  // changes nothing and is not Lost.
  EXPECT_EQ(apply("C:\\", "Users\\Me\\Documents", false), EventOutcome::NoChange);
  EXPECT_EQ(apply("C:\\", "Users\\Me\\Documents\\Sub", false), EventOutcome::NoChange);
  EXPECT_EQ(apply("C:\\", "Nothing", false), EventOutcome::NoChange);
  EXPECT_EQ(live_count(shared.index), count - 3);
}

// A removal that resolves to no item below the root is lost, not a removal of the whole drive.
TEST_F(Events, RemovalOfNoPathIsLostAndKeepsTheDrive) {
  const auto count = live_count(shared.index);
  // Each spelling resolves to the drive root itself, so none of them removes anything.
  for (const char* nothing : {"", "\\", ".", "\\\\"}) {
    EXPECT_EQ(apply("C:\\", nothing, false), EventOutcome::Lost) << nothing;
    EXPECT_EQ(apply("D:\\", nothing, false), EventOutcome::Lost) << nothing;
  }
  EXPECT_EQ(live_count(shared.index), count);
  EXPECT_TRUE(indexed("C:\\", "Users\\Me\\Desktop\\d1.txt"));
}

TEST_F(Events, RenameIsARemovalAndAnAddition) {
  // The tree is updated first, so the addition finds d2.txt on disk and the removal finds d1.txt
  // gone.
  tree.remove("C:\\Users\\Me\\Desktop\\d1.txt");
  tree.add("C:\\Users\\Me\\Desktop\\d2.txt");
  EXPECT_EQ(apply("C:\\", "Users\\Me\\Desktop\\d1.txt", false), EventOutcome::Changed);
  EXPECT_EQ(apply("C:\\", "Users\\Me\\Desktop\\d2.txt", true), EventOutcome::Changed);
  EXPECT_FALSE(indexed("C:\\", "Users\\Me\\Desktop\\d1.txt"));
  EXPECT_TRUE(indexed("C:\\", "Users\\Me\\Desktop\\d2.txt"));
}

// ---- Notifications and watchers -----------------------------------------------------------------

std::string record(std::uint32_t next, std::uint32_t action, std::u16string name, std::uint32_t length_bytes = ~0u) {
  // Writes each 32-bit field little-endian: the next-record offset, the action, the name length in
  // bytes (2 per UTF-16 unit unless length_bytes overrides it), then the name as UTF-16LE.
  std::string r;
  const auto put = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) r.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  put(next);
  put(action);
  put(length_bytes == ~0u ? static_cast<std::uint32_t>(2 * name.size()) : length_bytes);
  for (char16_t u : name) {
    r.push_back(static_cast<char>(u & 0xFF));
    r.push_back(static_cast<char>(u >> 8));
  }
  return r;
}

// Pads a record to a multiple of 4 bytes; a one-unit name gives 12 + 2 = 14 bytes, padded to 16.
std::string padded(std::string r) {
  while (r.size() % 4) r.push_back('\0');
  return r;
}

struct Read {
  std::vector<std::pair<std::string, bool>> events;
  bool rescan = false;
};

// Parses one buffer into a channel of the given capacity for root C:\\, then drains the channel
// and reports whether a rescan was asked for.
Read read(const std::string& buffer, std::size_t capacity = 100) {
  EventChannel channel(capacity);
  std::atomic<bool> rescan{false};
  const auto root = std::make_shared<const WatchedRoot>(WatchedRoot{"C:\\"});
  read_notifications(reinterpret_cast<const std::uint8_t*>(buffer.data()), buffer.size(), root, channel, rescan);
  Read out;
  while (auto e = channel.try_receive()) out.events.emplace_back(e->relative_path, e->added);
  out.rescan = rescan;
  return out;
}

TEST(Notifications, ActionsBecomeEvents) {
  std::string buffer;
  const std::pair<std::uint32_t, std::u16string> records[] = {
      {kActionAdded, u"a\\new.txt"}, {kActionModified, u"a\\new.txt"}, {kActionRenamedOld, u"old"},
      {kActionRenamedNew, u"neu"},   {kActionRemoved, u"x\xD800y"},    {9, u"other"}};
  for (std::size_t i = 0; i < std::size(records); ++i) {
    // Built once with offset 0 to learn its padded size, then rebuilt pointing at the next record.
    // The last record keeps offset 0, which ends the chain.
    std::string r = padded(record(0, records[i].first, records[i].second));
    if (i + 1 < std::size(records)) r = padded(record(static_cast<std::uint32_t>(r.size()), records[i].first, records[i].second));
    buffer += r;
  }
  const Read got = read(buffer);
  // Modified records and the unknown action 9 produce no event. A renamed-old name becomes a
  // removal and a renamed-new name an addition. The lone surrogate is converted with utf16_to_wtf8
  // rather than dropped.
  const std::vector<std::pair<std::string, bool>> expected = {
      {"a\\new.txt", true}, {"old", false}, {"neu", true}, {core_model::utf16_to_wtf8(u"x\xD800y"), false}};
  EXPECT_EQ(got.events, expected);
  EXPECT_FALSE(got.rescan);
}

TEST(Notifications, MalformedRecordsAndAFullChannelAskForARescan) {
  const std::string good = padded(record(0, kActionAdded, u"a"));
  struct Case {
    const char* what;
    std::string buffer;
    std::size_t events;
    bool rescan;
    std::size_t capacity = 100;
  };
  // The first record points 16 bytes on, exactly to the start of good.
  const std::string two = padded(record(16, kActionAdded, u"a")) + good;
  // A name longer than the buffer loses the record and asks for a rescan. A next offset past the
  // end keeps the record read so far but asks for a rescan. Fewer than 12 header bytes after an
  // offset end the chain quietly. A full channel keeps one event and asks for a rescan.
  const Case cases[] = {
      {"one record", good, 1, false},
      {"name longer than what is left", record(0, kActionAdded, u"abc", 400), 0, true},
      {"next record beyond the buffer", padded(record(64, kActionAdded, u"a")), 1, true},
      {"fewer than 12 bytes left", padded(record(16, kActionAdded, u"a")) + "12345678", 1, false},
      {"odd name length loses its last byte", record(0, kActionAdded, u"ab", 3), 1, false},
      {"channel full", two, 1, true, 1},
  };
  for (const Case& c : cases) {
    const Read got = read(c.buffer, c.capacity);
    EXPECT_EQ(got.events.size(), c.events) << c.what;
    EXPECT_EQ(got.rescan, c.rescan) << c.what;
  }
  // A byte length of 3 covers one whole unit, so only "a" survives.
  EXPECT_EQ(read(record(0, kActionAdded, u"ab", 3)).events[0].first, "a");
}

// After a watch that ran ends, the watcher watches again at once (so nothing created meanwhile is
// missed) and asks for a rescan; it pauses only when the root could not be watched at all.
TEST(Watcher, ReopensAtOnceAndPausesOnlyAfterAFailedOpen) {
  // true stands for a watch that opened, ran and ended, false for a failed open; the keep-going
  // predicate stops after all six.
  const std::vector<bool> outcomes = {true, true, false, true, false, false};
  std::size_t at = 0;
  std::string log;
  std::atomic<bool> rescan{false};
  run_watcher(
      [&] {
        log += outcomes[at] ? "ran " : "failed ";
        return outcomes[at++];
      },
      [&](std::chrono::seconds pause) {
        EXPECT_EQ(pause, std::chrono::seconds(60));
        log += "sleep ";
      },
      rescan, [&] { return at < outcomes.size(); });
  // The 60 s pause follows each failure only; each run is followed straight away by the next
  // attempt.
  EXPECT_EQ(log, "ran ran failed sleep ran failed sleep failed sleep ");
  EXPECT_TRUE(rescan);

  std::atomic<bool> untouched{false};
  // at == 2 allows exactly one attempt, and that attempt fails.
  at = 2;  // only failures: no rescan is asked for
  run_watcher([&] { return outcomes[at++]; }, [](std::chrono::seconds) {}, untouched, [&] { return at == 2; });
  EXPECT_FALSE(untouched);
}

TEST(Watcher, RootsAreStartedOnceAndRetriedAfterAFailure) {
  std::set<std::string> watched;
  std::vector<std::string> started;
  bool fail_d = true;
  const auto start = [&](const std::string& root) {
    started.push_back(root);
    return !(root == "D:\\" && fail_d);
  };
  // A root is added to watched only when start succeeds, so D: is tried again on the next call
  // while C: is not.
  start_root_watchers({"C:\\", "D:\\"}, watched, start);
  fail_d = false;
  start_root_watchers({"C:\\", "D:\\", "E:\\"}, watched, start);
  EXPECT_EQ(started, (std::vector<std::string>{"C:\\", "D:\\", "D:\\", "E:\\"}));
  EXPECT_EQ(watched, (std::set<std::string>{"C:\\", "D:\\", "E:\\"}));
}

TEST(Drives, FixedRootsInLetterOrder) {
  // Bit n stands for drive letter 'A' + n. A and E are rejected by the fixed predicate, and bit
  // 26, past Z, gives no root.
  const std::uint32_t mask = (1u << 0) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 25) | (1u << 26);
  const auto fixed = [](const std::string& root) { return root != "A:\\" && root != "E:\\"; };
  EXPECT_EQ(fixed_drive_roots(mask, fixed), (std::vector<std::string>{"C:\\", "D:\\", "Z:\\"}));
}

TEST(StatusText, EveryPhase) {
  SharedFileIndex shared;
  add_entry(shared.index, kNoEntry, "C:\\");
  add_entry(shared.index, 0, "a");
  // A fresh SharedFileIndex reports the indexing phase, and the count comes from the two live
  // entries.
  EXPECT_EQ(index_status_text(shared), "Indexing files and folders\u2026 2 found");
  shared.status = IndexStatus::Ready;
  EXPECT_EQ(index_status_text(shared), "2 files and folders indexed");
  shared.status = IndexStatus::Refreshing;
  EXPECT_EQ(index_status_text(shared), "Refreshing 2 indexed files and folders\u2026");
  shared.status = IndexStatus::Unavailable;
  EXPECT_EQ(index_status_text(shared), "File indexing is unavailable");
}

// ---- The clocked loop ---------------------------------------------------------------------------

// Time moves only when the indexer waits for an event and none comes.
class FakeClock final : public IndexerClock {
 public:
  IndexerTime now() override { return now_; }
  // A queued event returns at once without moving time. Otherwise time jumps by the whole timeout,
  // so tests move time forward by stepping.
  std::optional<WatchEvent> wait_event(EventChannel& channel, std::chrono::milliseconds timeout) override {
    if (auto e = channel.try_receive()) return e;
    now_ += timeout;
    return std::nullopt;
  }
  std::chrono::seconds elapsed() const { return std::chrono::duration_cast<std::chrono::seconds>(now_ - IndexerTime{}); }

 private:
  IndexerTime now_{};
};

class Loop : public ::testing::Test {
 protected:
  Loop() : tree(machine()) {}

  // load returns the given index or nothing. save records the clock second and the live count.
  // start_watcher always succeeds and keeps the channel and flag of the most recent watcher, which
  // send and *rescan then use.
  IndexerEnvironment environment(std::optional<FileIndex> saved) {
    IndexerEnvironment env;
    env.fs = &tree;
    env.clock = &clock;
    env.read_roots = [this] { return roots; };
    env.priority_folders = [] { return kPriority; };
    env.load = [saved] { return saved; };
    env.save = [this](const SharedFileIndex& s) {
      saves.push_back(clock.elapsed().count());
      saved_count = live_count(s.index);
    };
    env.start_watcher = [this](const std::string& root, std::shared_ptr<EventChannel> c, std::shared_ptr<std::atomic<bool>> r) {
      watchers.push_back(root);
      channel = c;
      rescan = r;
      return true;
    };
    return env;
  }
  // Steps until the clock reached `seconds` (each idle step waits one second).
  void run_until(Indexer& indexer, long seconds) {
    while (clock.elapsed().count() < seconds) indexer.step();
  }
  // ASSERT_TRUE fails the test if the watcher's channel has no room for the event.
  void send(const char* root, const std::string& relative, bool added) {
    ASSERT_TRUE(channel->try_send(WatchEvent{relative, std::make_shared<WatchedRoot>(WatchedRoot{root}), added}));
  }

  FakeTree tree;
  FakeClock clock;
  std::vector<std::string> roots = kRoots;
  std::vector<long> saves;
  std::uint64_t saved_count = 0;
  std::vector<std::string> watchers;
  std::shared_ptr<EventChannel> channel;
  std::shared_ptr<std::atomic<bool>> rescan;
  std::shared_ptr<SharedFileIndex> shared = create_shared_index();
};

// start() starts the watchers, builds the index and saves it before returning; a full rescan
// follows at 7200 s.
TEST_F(Loop, FirstStartBuildsSavesAndRescansEveryTwoHours) {
  Indexer indexer(shared, environment(std::nullopt));
  indexer.start();
  EXPECT_EQ(watchers, kRoots);  // watching before anything is built
  EXPECT_EQ(shared->status.load(), IndexStatus::Ready);
  EXPECT_EQ(saves, (std::vector<long>{0}));  // saved at once
  EXPECT_TRUE(find_entry(shared->index, "C:\\", "Users\\Me\\Desktop\\d1.txt").first);
  const auto listings = tree.listed.size();
  run_until(indexer, 7199);
  // A second full rescan lists exactly as many folders as the first, which is how the rescan is
  // detected here.
  EXPECT_EQ(tree.listed.size(), listings);  // no rescan before the deadline
  run_until(indexer, 7201);
  EXPECT_EQ(tree.listed.size(), 2 * listings);
  EXPECT_EQ(saves.size(), 1u);  // the file system had not changed: nothing to save
}

// The saved index is built before while-away.txt exists, so only a rescan can find it.
TEST_F(Loop, SavedIndexIsRescannedAfterFiveSecondsAndSwappedOnlyWhenDifferent) {
  FileIndex saved;
  rebuild_file_index(ScanTarget::only(saved), kRoots, kPriority, tree);
  tree.listed.clear();
  tree.add("C:\\Users\\Me\\Desktop\\while-away.txt");  // changed while the launcher was not running
  Indexer indexer(shared, environment(saved));
  indexer.start();
  // Starting from a saved index lists nothing and saves nothing until the five-second rescan.
  EXPECT_TRUE(tree.listed.empty());
  EXPECT_TRUE(saves.empty());
  EXPECT_FALSE(find_entry(shared->index, "C:\\", "Users\\Me\\Desktop\\while-away.txt").first);
  run_until(indexer, 5);
  EXPECT_TRUE(find_entry(shared->index, "C:\\", "Users\\Me\\Desktop\\while-away.txt").first);
  // The swapped-in index differs from the saved one, so it stays pending until the 900 s save.
  EXPECT_TRUE(indexer.pending());
  EXPECT_EQ(shared->status.load(), IndexStatus::Ready);
  run_until(indexer, 899);
  EXPECT_TRUE(saves.empty());
  run_until(indexer, 901);  // saved once 900 s passed since the load
  EXPECT_EQ(saves, (std::vector<long>{900}));
  EXPECT_EQ(saved_count, live_count(shared->index));
}

TEST_F(Loop, EventsMarkPendingAndLostOnesBringARescanWithinAMinute) {
  Indexer indexer(shared, environment(std::nullopt));
  indexer.start();
  tree.add("C:\\Users\\Me\\Desktop\\new.txt");
  send("C:\\", "Users\\Me\\Desktop\\new.txt", true);
  // One step applies one queued event without advancing the clock.
  indexer.step();
  EXPECT_TRUE(indexer.pending());
  EXPECT_TRUE(find_entry(shared->index, "C:\\", "Users\\Me\\Desktop\\new.txt").first);

  const auto listings = tree.listed.size();
  run_until(indexer, 100);
  send("C:\\", "", false);  // lost: a rescan follows no later than 60 s after
  indexer.step();
  // The lost event arrives at second 100, so the rescan deadline is 100 + 60 = 160.
  EXPECT_EQ(indexer.rescan_deadline(), IndexerTime{} + std::chrono::seconds(160));
  run_until(indexer, 159);
  EXPECT_EQ(tree.listed.size(), listings);
  run_until(indexer, 161);
  EXPECT_GT(tree.listed.size(), listings);

  // A watcher's own request works the same way.
  *rescan = true;
  indexer.step();
  // The deadline lands 60 s after the clock time of the step that sees the watcher's flag.
  EXPECT_EQ(indexer.rescan_deadline(), IndexerTime{} + std::chrono::seconds(222));
}

TEST_F(Loop, NewDrivesAreWatchedAndRescannedRemovedOnesDropped) {
  Indexer indexer(shared, environment(std::nullopt));
  indexer.start();
  tree.root("E:\\");
  tree.add("E:\\games", kFolder);
  roots = {"C:\\", "D:\\", "E:\\"};
  // Roots are read again about once a minute: not yet at 59 s, and by 61 s E: is watched and
  // scanned.
  run_until(indexer, 59);
  EXPECT_FALSE(find_entry(shared->index, "E:\\", "games").first);
  run_until(indexer, 61);
  EXPECT_EQ(watchers, (std::vector<std::string>{"C:\\", "D:\\", "E:\\"}));
  EXPECT_TRUE(find_entry(shared->index, "E:\\", "games").first);
  roots = {"C:\\", "E:\\"};
  run_until(indexer, 121);
  // Once D: leaves the root list, even its root entry is gone from the index.
  EXPECT_FALSE(find_entry(shared->index, "D:\\", "").first);
  EXPECT_EQ(watchers.size(), 3u);  // a drive that comes back finds its watcher still running
}

}  // namespace
}  // namespace zel_launcher
