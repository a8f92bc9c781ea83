#pragma once
// Keeps the file index in step with the fixed drives: the scan that builds it (the user's own
// folders first, in batches of 256 under the write lock), the changes that one watcher thread per
// drive reports through a bounded channel, periodic and on-demand rescans, drives coming and going,
// and saving at most every 15 minutes. The decisions are portable; src/win supplies the listing,
// the watches and the threads. Paths here are Windows paths ('\' separators), WTF-8.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "files.h"

namespace zel_launcher {

inline constexpr std::uint32_t kAttributeDirectory = 0x10;
inline constexpr std::uint32_t kAttributeReparsePoint = 0x400;
inline constexpr std::size_t kScanBatch = 256;
inline constexpr std::size_t kEventCapacity = 8192;

// "Indexing files and folders… {} found" and the other status lines of the palette.
std::string index_status_text(const SharedFileIndex& shared);

// A folder the scan enters: a directory that is not a reparse point (junctions and links are
// indexed by name only).
constexpr bool is_descendable(std::uint32_t attributes) {
  return (attributes & kAttributeDirectory) != 0 && (attributes & kAttributeReparsePoint) == 0;
}
// `folder` + '\' + `name`, without doubling a separator ("C:\" + "a" is "C:\a").
std::string join_windows_path(std::string_view folder, std::string_view name);

// What the indexer reads of the file system.
class IndexerFileSystem {
 public:
  virtual ~IndexerFileSystem() = default;
  // Calls `item` for every entry of the folder (hidden and system ones included, "." and ".."
  // not); false when the folder cannot be listed.
  virtual bool list_directory(const std::string& path,
                              const std::function<void(std::string_view name, std::uint32_t attributes)>& item) = 0;
  // The item's attributes, links not followed; nothing when they cannot be read.
  virtual std::optional<std::uint32_t> attributes(const std::string& path) = 0;
};

// ---- The scan -----------------------------------------------------------------------------------

struct ScanDir {
  std::string path;
  std::uint32_t entry = kNoEntry;
  bool inside = false;  // a priority folder or below one
};

struct ScanQueue {
  std::vector<ScanDir> priority;
  std::vector<ScanDir> inside;
  std::vector<ScanDir> other;
  // Lower-cased path -> whether it is a priority folder itself (true) or an ancestor of one.
  std::unordered_map<std::string, bool> priority_map;
};

// The user's Desktop, Documents and Downloads under each of USERPROFILE, OneDrive,
// OneDriveConsumer and OneDriveCommercial that is set, then the temporary folder.
std::vector<std::string> user_folder_paths(const std::function<std::optional<std::string>(const char*)>& environment,
                                           const std::optional<std::string>& temp_folder);
// Separators unified to '\', "." parts and trailing separators dropped.
std::string normalize_folder_path(std::string_view path);
ScanQueue new_scan_queue(const std::vector<std::string>& priority_folders);
void push_scan_dir(ScanQueue& queue, std::string path, std::uint32_t entry, bool inside, bool look_up);

// Where a scan adds entries: the shared index (the write lock is taken per batch) or a private one.
struct ScanTarget {
  FileIndex& index;
  std::shared_mutex* lock = nullptr;
  static ScanTarget shared(SharedFileIndex& s) { return {s.index, &s.lock}; }
  static ScanTarget only(FileIndex& i) { return {i, nullptr}; }
};

struct ScanItem {
  std::string name;
  bool descend = false;
};

// Adds one batch of a folder's items and queues the subfolders among them.
void flush_scan_batch(ScanTarget target, ScanQueue& queue, const ScanDir& folder, bool from_priority,
                      std::vector<ScanItem>& batch);
void drain_scan_queue(ScanTarget target, ScanQueue& queue, IndexerFileSystem& fs);
// Adds the roots (the last first) and scans everything below them; false when a root could not be
// added (the index is full).
bool rebuild_file_index(ScanTarget target, const std::vector<std::string>& roots,
                        const std::vector<std::string>& priority_folders, IndexerFileSystem& fs);
// The comparison of a rescan with the index searches see.
bool same_index(const FileIndex& a, const FileIndex& b);

// ---- Watch events -------------------------------------------------------------------------------

struct WatchedRoot {
  std::string path;  // "C:\"
};

struct WatchEvent {
  std::string relative_path;  // as Windows reported it, WTF-8
  std::shared_ptr<const WatchedRoot> root;
  bool added = false;  // added or renamed to; else removed or renamed from
};

// Bounded multi-producer channel: senders never block, the receiver waits with a time-out.
class EventChannel {
 public:
  explicit EventChannel(std::size_t capacity = kEventCapacity) : capacity_(capacity) {}
  // False (the event dropped) when the channel is full.
  bool try_send(WatchEvent event);
  std::optional<WatchEvent> try_receive();
  std::optional<WatchEvent> receive_for(std::chrono::milliseconds timeout);
  std::size_t size() const;

 private:
  const std::size_t capacity_;
  mutable std::mutex lock_;
  std::condition_variable ready_;
  std::deque<WatchEvent> queue_;
};

enum class EventOutcome { NoChange, Changed, Lost };

EventOutcome apply_watch_event(SharedFileIndex& shared, const WatchEvent& event, IndexerFileSystem& fs);

inline constexpr std::uint32_t kActionAdded = 1;
inline constexpr std::uint32_t kActionRemoved = 2;
inline constexpr std::uint32_t kActionModified = 3;
inline constexpr std::uint32_t kActionRenamedOld = 4;
inline constexpr std::uint32_t kActionRenamedNew = 5;
inline constexpr std::size_t kNotifyBufferBytes = 65536;

// Turns one filled notification buffer into events; malformed records and a full channel set the
// rescan flag.
void read_notifications(const std::uint8_t* buffer, std::size_t size, const std::shared_ptr<const WatchedRoot>& root,
                        EventChannel& channel, std::atomic<bool>& rescan);

inline constexpr std::chrono::seconds kWatchRetry{60};

// The watcher loop of one root: `watch` runs a watch and says whether it had been running; a watch
// that ran and ended asks for a rescan and is reopened at once, one that could not be opened is
// tried again after a pause. Runs while `keep_going` says so (forever when it is empty).
void run_watcher(const std::function<bool()>& watch, const std::function<void(std::chrono::seconds)>& sleep,
                 std::atomic<bool>& rescan, const std::function<bool()>& keep_going = {});

// Starts a watcher for every root not yet watched; a root whose watcher could not start is tried
// again at the next change of the roots.
void start_root_watchers(const std::vector<std::string>& roots, std::set<std::string>& watched,
                         const std::function<bool(const std::string& root)>& start_watcher);

// The fixed drives of a GetLogicalDrives mask, in letter order ("C:\").
std::vector<std::string> fixed_drive_roots(std::uint32_t drive_mask,
                                           const std::function<bool(const std::string& root)>& is_fixed);

// ---- The indexer thread -------------------------------------------------------------------------

using IndexerTime = std::chrono::steady_clock::time_point;

// The indexer's monotonic clock and its wait for the next event (tests drive both).
class IndexerClock {
 public:
  virtual ~IndexerClock() = default;
  virtual IndexerTime now() = 0;
  virtual std::optional<WatchEvent> wait_event(EventChannel& channel, std::chrono::milliseconds timeout) = 0;
};
IndexerClock& steady_indexer_clock();

struct IndexerEnvironment {
  IndexerFileSystem* fs = nullptr;
  IndexerClock* clock = nullptr;
  std::function<std::vector<std::string>()> read_roots;
  std::function<std::vector<std::string>()> priority_folders;
  std::function<std::optional<FileIndex>()> load;
  std::function<void(const SharedFileIndex&)> save;
  // Starts the watcher thread of a root, sending into the channel and setting the flag.
  std::function<bool(const std::string& root, std::shared_ptr<EventChannel> channel,
                     std::shared_ptr<std::atomic<bool>> rescan)>
      start_watcher;
};

inline constexpr std::chrono::seconds kRescanAfterLoad{5};
inline constexpr std::chrono::seconds kRescanInterval{7200};
inline constexpr std::chrono::seconds kRescanAfterLoss{60};
inline constexpr std::chrono::seconds kRootsInterval{60};
inline constexpr std::chrono::seconds kSaveInterval{900};
inline constexpr std::chrono::milliseconds kEventWait{1000};

// The state of the thread "Quorvane file index".
class Indexer {
 public:
  Indexer(std::shared_ptr<SharedFileIndex> shared, IndexerEnvironment environment);
  // Watchers first, then the saved index or a full build, then Ready.
  void start();
  // One turn of the loop: at most one event, then the roots, rescan and save deadlines.
  void step();

  const std::shared_ptr<EventChannel>& channel() const { return channel_; }
  std::atomic<bool>& rescan_flag() { return *rescan_; }
  const std::vector<std::string>& roots() const { return roots_; }
  bool pending() const { return pending_; }
  IndexerTime rescan_deadline() const { return rescan_deadline_; }
  IndexerTime save_deadline() const { return save_deadline_; }

 private:
  void rescan();

  std::shared_ptr<SharedFileIndex> shared_;
  IndexerEnvironment env_;
  std::shared_ptr<EventChannel> channel_;
  std::shared_ptr<std::atomic<bool>> rescan_;
  std::set<std::string> watched_;
  std::vector<std::string> roots_;
  IndexerTime rescan_deadline_{};
  IndexerTime roots_deadline_{};
  IndexerTime save_deadline_{};
  bool pending_ = false;
};

// The body of "Quorvane file index": never returns.
[[noreturn]] void index_thread_main(std::shared_ptr<SharedFileIndex> shared, IndexerEnvironment environment);

#ifdef _WIN32
// ---- Windows (src/win/indexer.cpp) --------------------------------------------------------------
IndexerFileSystem& windows_indexer_file_system();
// The real environment: drives, the user's folders, the index file, one thread per watched root.
IndexerEnvironment windows_indexer_environment();
// Watches one root until the watch ends; whether at least one wait for changes succeeded.
bool watch_root(const std::shared_ptr<const WatchedRoot>& root, EventChannel& channel, std::atomic<bool>& rescan);
// The shared index and its thread; the status is Unavailable when the thread cannot start.
std::shared_ptr<SharedFileIndex> start_file_indexer();
#endif

}  // namespace zel_launcher
