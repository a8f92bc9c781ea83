// Name search over the file index (part of the `files` module).
#include <algorithm>
#include <array>
#include <limits>

#include "core_model/text.h"
#include "engine.h"
#include "files.h"

namespace zel_launcher {
namespace {

constexpr std::uint32_t kBlock = 4096;

struct SearchState {
  SearchState(const FileIndex& i, std::string_view q) : index(i), query(q) {}
  const FileIndex& index;
  std::string_view query;
  std::vector<std::string_view> segments;  // path form only
  std::vector<std::string_view> tokens;
  bool path_form = false;
  std::size_t heap_limit = 0;
  std::vector<FileMatch> heap;  // max-heap: front is the worst kept
};

std::vector<std::string_view> split_segments(std::string_view q) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= q.size()) {
    std::size_t end = q.find('\\', start);
    if (end == std::string_view::npos) end = q.size();
    if (end > start) out.push_back(q.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::optional<MatchKind> match_kind(const SearchState& s, std::uint32_t e) {
  const FileIndex& index = s.index;
  if (s.path_form) {
    std::uint32_t at = e;
    for (std::size_t k = s.segments.size(); k-- > 0;) {
      if (at == kNoEntry) return std::nullopt;  // segments left above a root
      if (entry_folded_name(index, at).find(s.segments[k]) == std::string_view::npos) return std::nullopt;
      at = index.entries[at].parent;
    }
    return MatchKind::Exact;
  }
  const std::string_view name = entry_folded_name(index, e);
  if (name == s.query) return MatchKind::Exact;
  if (name.starts_with(s.query)) return MatchKind::Prefix;
  if (name.find(s.query) != std::string_view::npos) return MatchKind::Contains;
  if (s.tokens.size() >= 2 &&
      std::all_of(s.tokens.begin(), s.tokens.end(),
                  [&](std::string_view t) { return name.find(t) != std::string_view::npos; }))
    return MatchKind::AllTokens;
  return std::nullopt;
}

void match_entry(SearchState& s, std::uint32_t e) {
  const auto kind = match_kind(s, e);
  if (!kind) return;
  const FileIndex& index = s.index;
  const bool full = s.heap.size() >= s.heap_limit;
  FileMatch m{*kind, FolderClass::Boost, entry_folded_name(index, e).size(), e};
  // Even the best folder class could not get in: skip the ancestor walk.
  if (full && !(m < s.heap.front())) return;
  m.folder = FolderClass::Neutral;
  for (std::uint32_t at = index.entries[e].parent; at != kNoEntry; at = index.entries[at].parent) {
    const FolderClass c = classify_folder_name(entry_folded_name(index, at));
    if (c == FolderClass::Noise) {
      m.folder = c;
      break;
    }
    if (c == FolderClass::Boost) m.folder = c;
  }
  if (full && !(m < s.heap.front())) return;
  if (counts_removed(index, e)) return;
  if (full) {
    std::pop_heap(s.heap.begin(), s.heap.end());
    s.heap.pop_back();
  }
  s.heap.push_back(m);
  std::push_heap(s.heap.begin(), s.heap.end());
}

// Lower-cased names of the parent folders of a Windows path (the drive prefix and root excluded).
template <class F>
void for_each_parent_folder(std::string_view path, F&& f) {
  const auto is_sep = [](char c) { return c == '\\' || c == '/'; };
  std::size_t at = 0;
  if (path.size() >= 2 && is_sep(path[0]) && is_sep(path[1])) {
    // \\server\share, \\?\C: and \\.\device: the prefix holds no folder names.
    at = 2;
    const bool verbatim = path.size() >= 4 && (path[2] == '?' || path[2] == '.') && is_sep(path[3]);
    int parts = verbatim ? 1 : 2;
    if (verbatim) {
      at = 4;
      const std::string_view rest = path.substr(at);
      if (rest.starts_with("UNC\\") || rest.starts_with("unc\\")) {
        at += 4;
        parts = 2;
      }
    }
    for (int p = 0; p < parts && at < path.size(); ++p) {
      while (at < path.size() && !is_sep(path[at])) ++at;
      if (p + 1 < parts && at < path.size()) ++at;
    }
  } else if (path.size() >= 2 && path[1] == ':') {
    at = 2;
  }
  std::vector<std::string_view> names;
  std::size_t start = at;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !is_sep(path[end])) ++end;
    const std::string_view c = path.substr(start, end - start);
    if (!c.empty() && c != "." && c != "..") names.push_back(c);
    start = end + 1;
  }
  if (!names.empty()) names.pop_back();  // the item's own name
  for (std::string_view name : names) {
    const std::string text = core_model::utf16_to_utf8_lossy(core_model::wtf8_to_utf16(name));
    if (f(core_model::to_lower(text))) return;
  }
}

}  // namespace

FolderClass classify_folder_name(std::string_view name) {
  static constexpr std::array<std::string_view, 6> boost = {"music",     "videos",    "desktop",
                                                            "pictures",  "documents", "downloads"};
  static constexpr std::array<std::string_view, 12> noise = {
      ".git",         "winsxs",       ".cargo",        "target",        "appdata",       "windows",
      "programdata",  "__pycache__",  "node_modules",  "$recycle.bin",  "program files", "program files (x86)"};
  if (name.size() < 4 || name.size() > 19) return FolderClass::Neutral;
  for (std::string_view n : noise)
    if (n == name) return FolderClass::Noise;
  for (std::string_view n : boost)
    if (n == name) return FolderClass::Boost;
  return FolderClass::Neutral;
}

int folder_score(std::string_view path) {
  bool boost = false;
  bool noise = false;
  for_each_parent_folder(path, [&](const std::string& name) {
    const FolderClass c = classify_folder_name(name);
    if (c == FolderClass::Noise) noise = true;
    if (c == FolderClass::Boost) boost = true;
    return noise;
  });
  return noise ? -120 : boost ? 60 : 0;
}

std::optional<std::vector<std::string>> search_files(const SharedFileIndex& shared, std::string_view query,
                                                     std::size_t limit, const StaleTest& is_stale,
                                                     FileSystem& fs) {
  if (is_stale()) return std::nullopt;
  std::string_view trimmed = core_model::trim(query);
  while (!trimmed.empty() && trimmed.front() == '"') trimmed.remove_prefix(1);
  while (!trimmed.empty() && trimmed.back() == '"') trimmed.remove_suffix(1);
  std::string slashed(trimmed);
  std::replace(slashed.begin(), slashed.end(), '/', '\\');
  const std::string q = core_model::to_lower(slashed);
  if (q.empty() || q.find('\0') != std::string::npos || limit == 0) return std::vector<std::string>{};

  std::vector<std::string> paths;
  {
    std::shared_lock guard(shared.lock);
    const FileIndex& index = shared.index;
    SearchState s(index, q);
    s.heap_limit = limit > std::numeric_limits<std::size_t>::max() / 3 ? std::numeric_limits<std::size_t>::max()
                                                                       : std::max<std::size_t>(24, 3 * limit);
    s.segments = split_segments(q);
    s.tokens = split_white_space(q);
    s.path_form = q.find('\\') != std::string::npos && !s.segments.empty();
    std::string_view needle = q;
    if (s.path_form) {
      needle = s.segments.back();
    } else if (!s.tokens.empty()) {
      needle = s.tokens.front();
      for (std::string_view t : s.tokens)
        if (t.size() >= needle.size()) needle = t;
    }
    s.heap.reserve(std::min<std::size_t>(s.heap_limit, 4096) + 1);

    const auto count = static_cast<std::uint32_t>(index.entries.size());
    if (needle.size() < 3) {
      for (std::uint32_t e = 0; e < count; ++e) {
        if (e % kBlock == 0 && is_stale()) return std::nullopt;
        match_entry(s, e);
      }
    } else {
      const std::string_view folded = index.folded;
      for (std::uint32_t block = 0; block < count; block += kBlock) {
        if (is_stale()) return std::nullopt;
        const std::uint32_t block_end = count - block > kBlock ? block + kBlock : count;
        const std::size_t begin = index.entries[block].folded_offset;
        const std::size_t end = block_end < count ? index.entries[block_end].folded_offset : folded.size();
        const std::string_view bytes = folded.substr(0, end);
        std::uint32_t first = block;  // entries before this one are done
        for (std::size_t at = bytes.find(needle, begin); at != std::string_view::npos;
             at = bytes.find(needle, at)) {
          // The last entry of the block whose name starts at or before the occurrence.
          std::uint32_t lo = first;
          std::uint32_t hi = block_end;
          while (hi - lo > 1) {
            const std::uint32_t mid = lo + (hi - lo) / 2;
            if (index.entries[mid].folded_offset <= at) lo = mid; else hi = mid;
          }
          match_entry(s, lo);
          first = lo + 1;
          if (first >= block_end) break;
          at = index.entries[first].folded_offset;
        }
      }
    }
    std::sort_heap(s.heap.begin(), s.heap.end());
    paths.reserve(s.heap.size());
    for (const FileMatch& m : s.heap) paths.push_back(entry_path(index, m.entry));
  }

  std::vector<std::string> found;
  for (std::string& path : paths) {
    if (found.size() >= limit) break;
    if (is_stale()) return std::nullopt;
    if (!fs.is_available(path)) continue;
    found.push_back(std::move(path));
  }
  return found;
}

}  // namespace zel_launcher
