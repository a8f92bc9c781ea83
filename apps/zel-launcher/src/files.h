#pragma once
// The launcher's own index of file and folder names: an append-only tree of compact records over
// two shared byte buffers, its protected file "file-index-v2.dat", and the name search over it.
#include <atomic>
#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "file_ops.h"

namespace zel_launcher {

inline constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

struct IndexEntry {
  std::uint32_t parent = kNoEntry;
  std::uint32_t name_offset = 0;    // display name in `names`
  std::uint32_t folded_offset = 0;  // folded name in `folded` (NUL-terminated)
  std::uint32_t first_child = kNoEntry;  // newest child
  std::uint32_t next_sibling = kNoEntry; // next older sibling

  bool operator==(const IndexEntry&) const = default;
};

// Children by (parent, exact name): an open-addressing table of entry indices that add_entry keeps
// once it is enabled, so that applying watcher events does not walk folders of many thousands of
// items. Not part of what an index holds: saving, loading and comparing ignore it.
struct ChildLookup {
  std::vector<std::uint32_t> slots;  // kNoEntry when free; the size is a power of two
  std::size_t used = 0;
  bool enabled() const { return !slots.empty(); }
};

struct FileIndex {
  std::vector<IndexEntry> entries;
  std::string names;   // display names back to back
  std::string folded;  // lower-cased display names, each followed by a NUL byte
  std::unordered_map<std::uint32_t, std::string> exact_names;  // only names that are not valid UTF-8 (WTF-8)
  std::unordered_set<std::uint32_t> removed;
  std::uint64_t live_count = 0;
  ChildLookup child_lookup;
};

enum class IndexStatus : std::uint8_t { Indexing = 0, Ready = 1, Refreshing = 2, Unavailable = 3 };

struct SharedFileIndex {
  mutable std::shared_mutex lock;  // guards `index`
  FileIndex index;
  std::atomic<IndexStatus> status{IndexStatus::Indexing};  // written by the indexer only
};

std::shared_ptr<SharedFileIndex> create_shared_index();

// Appends an entry under `parent` (kNoEntry for a root) with its exact name (WTF-8). Refuses, leaving
// the index unchanged, when a 32-bit index or offset would overflow or the parent does not exist.
std::pair<bool, std::uint32_t> add_entry(FileIndex& index, std::uint32_t parent, std::string_view exact_name);
std::string_view entry_name(const FileIndex& index, std::uint32_t i);
std::string_view entry_display_name(const FileIndex& index, std::uint32_t i);
// The lower-cased name (without its NUL); inline, since every search reads it for many entries.
inline std::string_view entry_folded_name(const FileIndex& index, std::uint32_t i) {
  const std::size_t begin = index.entries[i].folded_offset;
  const std::size_t end = i + 1 < index.entries.size() ? index.entries[i + 1].folded_offset : index.folded.size();
  return std::string_view(index.folded).substr(begin, end - begin - 1);
}
std::string entry_path(const FileIndex& index, std::uint32_t i);
std::pair<bool, std::uint32_t> find_child(const FileIndex& index, std::uint32_t parent, std::string_view exact_name);
std::pair<bool, std::uint32_t> find_entry(const FileIndex& index, std::string_view root_path,
                                          std::string_view relative_path);
// Marks an entry (and so everything below it) removed and lowers live_count accordingly; false when
// it already counted as removed.
bool remove_entry(FileIndex& index, std::uint32_t i);
// The entry or one of its ancestors was removed.
bool counts_removed(const FileIndex& index, std::uint32_t i);
std::uint64_t live_count(const FileIndex& index);
// Gives unused capacity back after a build or load, keeping some room for later additions.
void shrink_index(FileIndex& index);
// Builds the child table; from then on add_entry keeps it and find_child uses it.
void enable_child_lookup(FileIndex& index);

// ---- The index file -----------------------------------------------------------------------------

// Protection of a chunk's bytes for the current Windows user (CryptProtectData when `protect`,
// CryptUnprotectData otherwise); `error` is the Windows error code on failure.
struct ProtectResult {
  bool ok = false;
  std::string bytes;
  std::uint32_t error = 0;
};
using ProtectBytes = std::function<ProtectResult(std::string_view bytes, bool protect)>;
#ifdef _WIN32
ProtectResult protect_bytes(std::string_view bytes, bool protect);  // src/win
#endif

inline constexpr std::string_view kIndexMagic = "QVFIDX02";
inline constexpr std::size_t kChunkPlainBytes = 0x20000;
inline constexpr std::uint32_t kChunkLimit = 0x60000;

// %LOCALAPPDATA%\Quorvane\file-index-v2.dat when the value is an absolute Windows path.
std::optional<std::string> index_file_path_from(std::optional<std::string_view> local_app_data);
std::optional<std::string> index_file_path();

// Writes through a temporary file beside `path`; failures leave the previous file in place.
void save_file_index(const SharedFileIndex& shared, const std::optional<std::string>& path,
                     FileSystem& fs, const ProtectBytes& protect);
bool write_file_index(const FileIndex& index, const std::string& path, FileSystem& fs,
                      const ProtectBytes& protect);
// A complete index, or nothing when the file is missing, unreadable or invalid in any way.
std::optional<FileIndex> load_file_index(const std::string& path, FileSystem& fs, const ProtectBytes& protect);
#ifdef _WIN32
// The same on the Windows files and the current user's data protection.
void save_file_index(const SharedFileIndex& shared, const std::optional<std::string>& path);
std::optional<FileIndex> load_file_index(const std::string& path);
#endif

// The launcher's stored files (index versions, their temporaries, the recently used list).
bool is_launcher_data_file_name(std::string_view name);
std::optional<std::string> delete_index_files_in(const std::string& folder, FileSystem& fs);
// Nothing on success, else the error text. Without a valid LOCALAPPDATA nothing is deleted.
std::optional<std::string> delete_index_files(FileSystem& fs);
std::optional<std::string> delete_index_files();  // on default_file_system()

// ---- File search --------------------------------------------------------------------------------

enum class MatchKind : std::uint8_t { Exact = 0, Prefix = 1, Contains = 2, AllTokens = 3 };
enum class FolderClass : std::uint8_t { Boost = 0, Neutral = 1, Noise = 2 };

struct FileMatch {
  MatchKind kind;
  FolderClass folder;
  std::uint64_t name_length;
  std::uint32_t entry;
  auto operator<=>(const FileMatch&) const = default;  // smaller is better
};

// One search over an index: the normalised query (trimmed, unquoted, "/" as "\", lower-cased), its
// path segments and words, and the bounded max-heap of the best candidates so far (its front is
// the worst one kept).
struct FileSearchState {
  FileSearchState(const FileIndex& index, std::string_view normalized_query, std::size_t limit);
  const FileIndex& index;
  std::string_view query;
  std::vector<std::string_view> segments;  // pieces between "\", empty ones left out
  std::vector<std::string_view> tokens;    // pieces between white space, empty ones left out
  bool path_form = false;                  // the query holds "\" and at least one segment
  std::size_t heap_limit = 0;              // max(24, 3 * limit), saturating
  std::vector<FileMatch> heap;
  // The folder class of a folder's chain of names, remembered per folder for this search (siblings
  // share it): a small direct-mapped table of (folder, class).
  std::vector<std::pair<std::uint32_t, FolderClass>> folder_classes;
  std::vector<std::uint32_t> chain;  // scratch for the folders still to be classed
};
// Tests one entry against the query and keeps it among the best candidates when it matches well
// enough and is not removed.
void match_entry(FileSearchState& state, std::uint32_t entry);

FolderClass classify_folder_name(std::string_view lower_name);
int folder_score(std::string_view path);

// The query as the file search reads it: trimmed, unquoted, "/" as "\", lower-cased.
std::string normalize_file_query(std::string_view query);

using StaleTest = std::function<bool()>;
// Full paths of the best matching entries that still exist and sit in a listable folder, at most
// `limit`, best first; nothing when the stale test cancelled the search.
std::optional<std::vector<std::string>> search_files(const SharedFileIndex& shared, std::string_view query,
                                                     std::size_t limit, const StaleTest& is_stale,
                                                     FileSystem& fs);
// The same with the existence checks on default_file_system().
std::optional<std::vector<std::string>> search_files(const SharedFileIndex& shared, std::string_view query,
                                                     std::size_t limit, const StaleTest& is_stale);

}  // namespace zel_launcher
