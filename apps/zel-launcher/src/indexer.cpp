/*
 * Builds the shared file index and keeps it current. A full scan of the roots fills it, with the
 * priority folders and everything inside them listed first, and change notifications then add or
 * remove single entries. Watcher threads parse notification buffers into a bounded EventChannel
 * and set a shared rescan flag whenever an event cannot be queued or read. The Indexer thread
 * applies one event per step under the index's write lock, re-reads the roots, rebuilds a fresh
 * index without holding the lock and swaps it in only when it differs, and saves after changes at
 * a limited rate. start must run once before any step.
 */
#include "indexer.h"

#include <algorithm>
#include <thread>

#include "core_model/text.h"
#include "core_model/winpath.h"

namespace zel_launcher {
namespace {

// A case-insensitive key for the priority map. Text that is not valid UTF-8 (WTF-8) goes through
// UTF-16 and a lossy conversion back, so to_lower always receives valid UTF-8.
std::string lower_path_key(std::string_view path) {
  const std::string text = core_model::is_valid_utf8(path)
                               ? std::string(path)
                               : core_model::utf16_to_utf8_lossy(core_model::wtf8_to_utf16(path));
  return core_model::to_lower(text);
}

// True when at least one component is an ordinary name, so "", "." or a bare root count as naming
// nothing.
bool has_plain_component(std::string_view relative) {
  for (const core_model::WinComponent& c : core_model::win_path_components(relative))
    if (c.kind == core_model::WinComponentKind::Normal) return true;
  return false;
}

// Little-endian, whatever the host byte order.
std::uint32_t read_u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

std::string index_status_text(const SharedFileIndex& shared) {
  std::uint64_t count;
  {
    // Only the count needs the lock. The status is atomic and is read after the lock is released,
    // so the two can come from slightly different moments.
    std::shared_lock guard(shared.lock);
    count = live_count(shared.index);
  }
  const std::string n = std::to_string(count);
  switch (shared.status.load()) {
    case IndexStatus::Indexing: return "Indexing files and folders\u2026 " + n + " found";
    case IndexStatus::Ready: return n + " files and folders indexed";
    case IndexStatus::Refreshing: return "Refreshing " + n + " indexed files and folders\u2026";
    case IndexStatus::Unavailable: break;
  }
  return "File indexing is unavailable";
}

// A backslash is added only between a non-empty folder and the name: "C:\" plus "a" gives "C:\a",
// "C:\x" plus "a" gives "C:\x\a", and "" plus "a" gives "a".
std::string join_windows_path(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!out.empty() && out.back() != '\\' && out.back() != '/') out.push_back('\\');
  out.append(name);
  return out;
}

// ---- The scan -----------------------------------------------------------------------------------

std::string normalize_folder_path(std::string_view path) {
  // Rebuilds the path from its components. "." is dropped, ".." is kept as text rather than
  // resolved, and separators go only between names. For example, "C:/x/./y/" becomes "C:\x\y".
  std::string out;
  bool names = false;
  for (const core_model::WinComponent& c : core_model::win_path_components(path)) {
    switch (c.kind) {
      case core_model::WinComponentKind::Prefix:
        out.append(c.text);
        // Only the prefix can still contain forward slashes here, because every later separator is
        // written as a backslash.
        std::replace(out.begin(), out.end(), '/', '\\');
        break;
      case core_model::WinComponentKind::RootDir: out.push_back('\\'); break;
      case core_model::WinComponentKind::CurDir: break;
      case core_model::WinComponentKind::ParentDir:
      case core_model::WinComponentKind::Normal:
        if (names) out.push_back('\\');
        out.append(c.text);
        names = true;
        break;
    }
  }
  return out;
}

// Produces Desktop, Documents and Downloads under each of the four variables that is set, then the
// temp folder: at most 13 paths, and possibly none.
std::vector<std::string> user_folder_paths(const std::function<std::optional<std::string>(const char*)>& environment,
                                           const std::optional<std::string>& temp_folder) {
  std::vector<std::string> out;
  for (const char* variable : {"USERPROFILE", "OneDrive", "OneDriveConsumer", "OneDriveCommercial"}) {
    const auto base = environment(variable);
    if (!base) continue;
    for (const char* folder : {"Desktop", "Documents", "Downloads"}) out.push_back(join_windows_path(*base, folder));
  }
  if (temp_folder) out.push_back(*temp_folder);
  return out;
}

ScanQueue new_scan_queue(const std::vector<std::string>& priority_folders) {
  ScanQueue queue;
  for (const std::string& folder : priority_folders) {
    const std::string normal = normalize_folder_path(folder);
    if (normal.empty()) continue;
    // The folder itself maps to true, meaning everything below it counts as inside. Each ancestor
    // maps to false, so it is listed early but its other children are not promoted. try_emplace
    // never turns an existing true into false, while this assignment does the reverse, so true
    // wins whatever the order of the folders.
    queue.priority_map[lower_path_key(normal)] = true;
    std::optional<std::string_view> at = core_model::win_path_parent(normal);
    while (at && !at->empty()) {
      queue.priority_map.try_emplace(lower_path_key(*at), false);
      at = core_model::win_path_parent(*at);
    }
  }
  return queue;
}

// Three stacks, popped from the back. Only paths found in the priority map go to `priority`, and
// their inside flag becomes true once a priority folder has been reached. Other folders go to
// `inside` or `other`, depending on the parent's flag.
void push_scan_dir(ScanQueue& queue, std::string path, std::uint32_t entry, bool inside, bool look_up) {
  if (look_up && !queue.priority_map.empty()) {
    const auto found = queue.priority_map.find(lower_path_key(path));
    if (found != queue.priority_map.end()) {
      queue.priority.push_back({std::move(path), entry, inside || found->second});
      return;
    }
  }
  if (inside)
    queue.inside.push_back({std::move(path), entry, true});
  else
    queue.other.push_back({std::move(path), entry, false});
}

// The write lock is held for one batch of at most kScanBatch adds rather than for a whole folder,
// so searches can take the shared lock between batches. A target without a lock takes none.
void flush_scan_batch(ScanTarget target, ScanQueue& queue, const ScanDir& folder, bool from_priority,
                      std::vector<ScanItem>& batch) {
  if (batch.empty()) return;
  std::unique_lock<std::shared_mutex> guard;
  if (target.lock) guard = std::unique_lock(*target.lock);
  for (ScanItem& item : batch) {
    const auto [added, index] = add_entry(target.index, folder.entry, item.name);
    if (!added) continue;  // passed over; a later rescan tries again
    // Only children of folders popped from the priority stack are looked up. Every ancestor of a
    // priority folder is in the map, so no folder below a non-priority folder can be a priority
    // folder.
    if (item.descend) push_scan_dir(queue, join_windows_path(folder.path, item.name), index, folder.inside, from_priority);
  }
  batch.clear();
}

void drain_scan_queue(ScanTarget target, ScanQueue& queue, IndexerFileSystem& fs) {
  std::vector<ScanItem> batch;
  batch.reserve(kScanBatch);
  for (;;) {
    // Order of service: priority first, then inside, then other. Each stack is last-in first-out,
    // so a scan goes deep into the newest folder before turning to its siblings.
    ScanDir folder;
    bool from_priority = false;
    if (!queue.priority.empty()) {
      folder = std::move(queue.priority.back());
      queue.priority.pop_back();
      from_priority = true;
    } else if (!queue.inside.empty()) {
      folder = std::move(queue.inside.back());
      queue.inside.pop_back();
    } else if (!queue.other.empty()) {
      folder = std::move(queue.other.back());
      queue.other.pop_back();
    } else {
      return;
    }
    // `folder` stays alive for the whole listing, since batches flushed from inside the callback
    // add entries under folder.entry and join names to folder.path.
    fs.list_directory(folder.path, [&](std::string_view name, std::uint32_t attributes) {
      batch.push_back({std::string(name), is_descendable(attributes)});
      if (batch.size() >= kScanBatch) flush_scan_batch(target, queue, folder, from_priority, batch);
    });
    // The remainder of the batch, which can be empty; flush_scan_batch returns at once in that
    // case.
    flush_scan_batch(target, queue, folder, from_priority, batch);
  }
}

bool rebuild_file_index(ScanTarget target, const std::vector<std::string>& roots,
                        const std::vector<std::string>& priority_folders, IndexerFileSystem& fs) {
  ScanQueue queue = new_scan_queue(priority_folders);
  // Roots are pushed in reverse so that, within one stack, the first root listed is popped and
  // scanned first. A root that cannot be added stops the build with false and leaves the entries
  // added so far in place.
  for (auto root = roots.rbegin(); root != roots.rend(); ++root) {
    std::unique_lock<std::shared_mutex> guard;
    if (target.lock) guard = std::unique_lock(*target.lock);
    const auto [added, index] = add_entry(target.index, kNoEntry, *root);
    if (!added) return false;
    push_scan_dir(queue, *root, index, false, true);
  }
  drain_scan_queue(target, queue, fs);
  return true;
}

// Compares everything an index holds except child_lookup, so a rebuilt index whose child table is
// enabled still compares equal to a loaded one with the same content.
bool same_index(const FileIndex& a, const FileIndex& b) {
  return a.entries == b.entries && a.names == b.names && a.folded == b.folded && a.exact_names == b.exact_names &&
         a.removed == b.removed && a.live_count == b.live_count;
}

// ---- Events -------------------------------------------------------------------------------------

bool EventChannel::try_send(WatchEvent event) {
  {
    // When the queue is at capacity the event is dropped and false is returned. The notify happens
    // after the lock is released, so the woken receiver does not block on it straight away.
    std::lock_guard guard(lock_);
    if (queue_.size() >= capacity_) return false;
    queue_.push_back(std::move(event));
  }
  ready_.notify_one();
  return true;
}

std::optional<WatchEvent> EventChannel::try_receive() {
  std::lock_guard guard(lock_);
  if (queue_.empty()) return std::nullopt;
  WatchEvent e = std::move(queue_.front());
  queue_.pop_front();
  return e;
}

std::optional<WatchEvent> EventChannel::receive_for(std::chrono::milliseconds timeout) {
  std::unique_lock guard(lock_);
  // The predicate guards against spurious wakeups. nullopt means the timeout passed with nothing
  // queued.
  if (!ready_.wait_for(guard, timeout, [&] { return !queue_.empty(); })) return std::nullopt;
  WatchEvent e = std::move(queue_.front());
  queue_.pop_front();
  return e;
}

std::size_t EventChannel::size() const {
  std::lock_guard guard(lock_);
  return queue_.size();
}

EventOutcome apply_watch_event(SharedFileIndex& shared, const WatchEvent& event, IndexerFileSystem& fs) {
  const std::string& root = event.root->path;
  const std::string_view relative = event.relative_path;
  if (!event.added) {
    // A path that names nothing below the root would remove the whole drive: the change is lost
    // instead, and the rescan it asks for settles what really happened.
    if (!has_plain_component(relative)) return EventOutcome::Lost;
    // The child table must exist before find_entry, so that resolving the path does not walk large
    // folders.
    std::unique_lock guard(shared.lock);
    enable_child_lookup(shared.index);
    const auto [found, index] = find_entry(shared.index, root, relative);
    if (!found) return EventOutcome::NoChange;
    return remove_entry(shared.index, index) ? EventOutcome::Changed : EventOutcome::NoChange;
  }

  const std::string full = join_windows_path(root, relative);
  // Both attribute checks run before the lock is taken, so file-system calls never hold up
  // searches.
  const auto attributes = fs.attributes(full);
  if (!attributes) return EventOutcome::NoChange;  // already gone again
  const auto name = core_model::win_path_file_name(relative);
  const auto parent = core_model::win_path_parent(relative);
  if (!name || !parent) return EventOutcome::Lost;
  const auto parent_attributes = fs.attributes(parent->empty() ? root : join_windows_path(root, *parent));
  // A child whose parent is gone or can no longer be descended into is not recorded.
  if (!parent_attributes || !is_descendable(*parent_attributes)) return EventOutcome::NoChange;
  std::uint32_t added_index;
  {
    std::unique_lock guard(shared.lock);
    enable_child_lookup(shared.index);
    const auto [found, parent_index] = find_entry(shared.index, root, *parent);
    if (!found) return EventOutcome::NoChange;
    // The entry may already be present from the scan or from an earlier event, so an existing
    // child means nothing changed.
    if (find_child(shared.index, parent_index, *name).first) return EventOutcome::NoChange;
    const auto [added, index] = add_entry(shared.index, parent_index, *name);
    // add_entry refuses when an index or offset would overflow. The change is then reported as
    // lost, which schedules a rescan.
    if (!added) return EventOutcome::Lost;
    added_index = index;
  }
  if (is_descendable(*attributes)) {
    // A new folder gets a fresh queue with no priority map and no look-up, so its whole subtree
    // goes through the `other` stack. It is scanned one batch at a time under the shared index's
    // lock.
    ScanQueue queue = new_scan_queue({});
    push_scan_dir(queue, full, added_index, false, false);
    drain_scan_queue(ScanTarget::shared(shared), queue, fs);
  }
  return EventOutcome::Changed;
}

void read_notifications(const std::uint8_t* buffer, std::size_t size, const std::shared_ptr<const WatchedRoot>& root,
                        EventChannel& channel, std::atomic<bool>& rescan) {
  std::size_t at = 0;
  std::u16string units;
  // Each record is a 12-byte header (offset to the next record, action, name length in bytes)
  // followed by a UTF-16LE name. For example, with size 40 at offset 0, a name of up to 28 bytes
  // fits. A name or next offset that reaches past the buffer stops parsing and asks for a rescan.
  while (size - at >= 12) {
    const std::uint32_t next = read_u32(buffer + at);
    const std::uint32_t action = read_u32(buffer + at + 4);
    const std::uint32_t name_bytes = read_u32(buffer + at + 8);
    if (name_bytes > size - at - 12) {
      rescan = true;
      return;
    }
    const bool added = action == kActionAdded || action == kActionRenamedNew;
    const bool removed = action == kActionRemoved || action == kActionRenamedOld;
    if (added || removed) {
      // An odd byte count drops its last byte.
      units.resize(name_bytes / 2);
      for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(buffer[at + 12 + 2 * i] | (buffer[at + 13 + 2 * i] << 8));
      // A full channel loses this event. Parsing carries on for the rest, but the rescan flag
      // makes up for the loss.
      if (!channel.try_send(WatchEvent{core_model::utf16_to_wtf8(units), root, added})) rescan = true;
    }
    // A next offset of 0 marks the last record.
    if (next == 0) return;
    if (next > size - at) {
      rescan = true;
      return;
    }
    at += next;
  }
}

void run_watcher(const std::function<bool()>& watch, const std::function<void(std::chrono::seconds)>& sleep,
                 std::atomic<bool>& rescan, const std::function<bool()>& keep_going) {
  // An empty keep_going means the loop runs forever.
  while (!keep_going || keep_going()) {
    if (watch()) {
      // The watch had been running: what changed since it ended is unknown, so ask for a rescan
      // and watch again at once rather than miss the changes of the next minute.
      rescan = true;
      continue;
    }
    sleep(kWatchRetry);  // the root could not be watched (a drive that is gone, say)
  }
}

void start_root_watchers(const std::vector<std::string>& roots, std::set<std::string>& watched,
                         const std::function<bool(const std::string& root)>& start_watcher) {
  for (const std::string& root : roots) {
    // A root is remembered only once its watcher has started, so a failed start is tried again on
    // the next call. Roots that disappear are never removed from `watched`.
    if (watched.contains(root)) continue;
    if (start_watcher(root)) watched.insert(root);
  }
}

std::vector<std::string> fixed_drive_roots(std::uint32_t drive_mask,
                                           const std::function<bool(const std::string& root)>& is_fixed) {
  std::vector<std::string> roots;
  for (int bit = 0; bit < 26; ++bit) {
    if ((drive_mask & (1u << bit)) == 0) continue;
    std::string root{static_cast<char>('A' + bit), ':', '\\'};
    if (is_fixed(root)) roots.push_back(std::move(root));
  }
  return roots;
}

// ---- The indexer thread -------------------------------------------------------------------------

namespace {

class SteadyClock final : public IndexerClock {
 public:
  IndexerTime now() override { return std::chrono::steady_clock::now(); }
  std::optional<WatchEvent> wait_event(EventChannel& channel, std::chrono::milliseconds timeout) override {
    return channel.receive_for(timeout);
  }
};

}  // namespace

IndexerClock& steady_indexer_clock() {
  // One clock shared by every Indexer that is given no clock of its own.
  static SteadyClock clock;
  return clock;
}

// The channel and the rescan flag are shared pointers so that each watcher started with them keeps
// them alive.
Indexer::Indexer(std::shared_ptr<SharedFileIndex> shared, IndexerEnvironment environment)
    : shared_(std::move(shared)),
      env_(std::move(environment)),
      channel_(std::make_shared<EventChannel>(kEventCapacity)),
      rescan_(std::make_shared<std::atomic<bool>>(false)) {
  if (!env_.clock) env_.clock = &steady_indexer_clock();
}

void Indexer::start() {
  roots_ = env_.read_roots ? env_.read_roots() : std::vector<std::string>{};
  const auto start_one = [&](const std::string& root) {
    return env_.start_watcher && env_.start_watcher(root, channel_, rescan_);
  };
  // Watch before loading, so changes made meanwhile queue up instead of being missed.
  start_root_watchers(roots_, watched_, start_one);
  std::optional<FileIndex> loaded = env_.load ? env_.load() : std::nullopt;
  IndexerClock& clock = *env_.clock;
  rescan_deadline_ = clock.now() + kRescanInterval;
  if (loaded) {
    // The table is built before the swap, outside the lock, so the swap itself is brief. The empty
    // index swapped out is destroyed after the lock is released.
    enable_child_lookup(*loaded);  // ready for the first watcher event
    {
      std::unique_lock guard(shared_->lock);
      std::swap(shared_->index, *loaded);
    }
    // A loaded index may be out of date, so it is replaced by the sooner kRescanAfterLoad
    // deadline.
    rescan_deadline_ = clock.now() + kRescanAfterLoad;
  } else {
    const auto priority = env_.priority_folders ? env_.priority_folders() : std::vector<std::string>{};
    // Without a stored index, the scan fills the shared index in place while the status is still
    // Indexing, so the status text shows the count growing. The result is saved straight away.
    rebuild_file_index(ScanTarget::shared(*shared_), roots_, priority, *env_.fs);
    {
      std::unique_lock guard(shared_->lock);
      enable_child_lookup(shared_->index);
    }
    if (env_.save) env_.save(*shared_);
  }
  shared_->status = IndexStatus::Ready;
  roots_deadline_ = clock.now() + kRootsInterval;
  save_deadline_ = clock.now() + kSaveInterval;
  pending_ = false;
}

void Indexer::rescan() {
  shared_->status = IndexStatus::Refreshing;
  // `fresh` has no lock and no readers, so the whole rebuild runs without blocking searches. The
  // shared index is locked only to compare and, when it differs, to swap.
  FileIndex fresh;
  const auto priority = env_.priority_folders ? env_.priority_folders() : std::vector<std::string>{};
  rebuild_file_index(ScanTarget::only(fresh), roots_, priority, *env_.fs);
  shrink_index(fresh);
  enable_child_lookup(fresh);
  bool same;
  {
    std::shared_lock guard(shared_->lock);
    same = same_index(fresh, shared_->index);
  }
  if (!same) {
    std::unique_lock guard(shared_->lock);
    std::swap(shared_->index, fresh);
    // Only a changed index needs saving; the save happens later in step.
    pending_ = true;
  }
  // `fresh` now holds the old index (or the unused new one) and is released outside the lock.
  shared_->status = IndexStatus::Ready;
  rescan_deadline_ = env_.clock->now() + kRescanInterval;
}

void Indexer::step() {
  IndexerClock& clock = *env_.clock;
  // At most one event is applied per step, after waiting up to kEventWait. The deadlines below are
  // then checked whether or not an event arrived.
  if (auto event = clock.wait_event(*channel_, kEventWait)) {
    switch (apply_watch_event(*shared_, *event, *env_.fs)) {
      case EventOutcome::NoChange: break;
      case EventOutcome::Changed: pending_ = true; break;
      case EventOutcome::Lost: *rescan_ = true; break;
    }
  }
  if (clock.now() >= roots_deadline_) {
    std::vector<std::string> roots = env_.read_roots ? env_.read_roots() : std::vector<std::string>{};
    if (roots != roots_) {
      start_root_watchers(roots, watched_, [&](const std::string& root) {
        return env_.start_watcher && env_.start_watcher(root, channel_, rescan_);
      });
      roots_ = std::move(roots);
      // New roots call for a full rescan at once. Watchers are started only for roots that are not
      // yet watched.
      rescan_deadline_ = clock.now();
    }
    roots_deadline_ = clock.now() + kRootsInterval;
  }
  // Clearing the flag and pulling the deadline to within kRescanAfterLoss gathers a burst of lost
  // events into a single rescan. It never pushes a deadline that is already sooner further out.
  if (rescan_->exchange(false)) rescan_deadline_ = std::min(rescan_deadline_, clock.now() + kRescanAfterLoss);
  if (clock.now() >= rescan_deadline_) rescan();
  // Saves run only after a change, and at most once per kSaveInterval, however many events arrive.
  if (pending_ && clock.now() >= save_deadline_) {
    if (env_.save) env_.save(*shared_);
    save_deadline_ = clock.now() + kSaveInterval;
    pending_ = false;
  }
}

void index_thread_main(std::shared_ptr<SharedFileIndex> shared, IndexerEnvironment environment) {
  Indexer indexer(std::move(shared), std::move(environment));
  indexer.start();
  // Never returns; the thread stays in the step loop for as long as the process runs.
  for (;;) indexer.step();
}

}  // namespace zel_launcher
