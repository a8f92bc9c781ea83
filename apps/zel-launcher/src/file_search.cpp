// Name search over the file index (part of the `files` module).
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core_model/text.h"
#include "core_model/winpath.h"
#include "engine.h"
#include "files.h"

namespace zel_launcher {
namespace {

constexpr std::uint32_t kBlock = 4096;

constexpr std::size_t kChunk = 64;

// Bits at and above `from` (0 to 64).
std::uint64_t from_bit(std::size_t from) { return from >= 64 ? 0 : ~0ull << from; }

// NUL bytes in p[from, to): the number of folded names that end there.
std::size_t count_nuls(const char* p, std::size_t from, std::size_t to) {
  std::size_t n = 0;
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= to; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    n += static_cast<std::size_t>(__builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, zero)))));
  }
#endif
  for (; i < to; ++i) n += p[i] == '\0';
  return n;
}

// Walks the folded names of one block, [begin, end) holding entries from `first_entry` on, and
// calls visit(entry, name start, name end) in index order for every name that holds the needle
// (each name once), or, when `after_nul`, for every name that the needle (a NUL and the query)
// shows to start with the query. Only the folded bytes are read. Each 64-byte chunk is tested for
// positions where the needle's first and last bytes agree; a chunk without one costs nothing more.
// Name ends are counted only up to chunks with a candidate, so the entry of a hit is the count of
// name ends before it.
template <class Visit>
void scan_block(const char* p, std::size_t begin, std::size_t end, std::uint32_t first_entry,
                std::string_view needle, bool after_nul, Visit&& visit) {
  const std::size_t k = needle.size();
  std::uint32_t counted_entry = first_entry;  // the entry holding the byte at `counted_to`
  std::size_t counted_to = begin;
  std::size_t name_floor = begin;  // a name starts here, at or before `counted_to`
  std::size_t skip_until = begin;  // hits before this lie in names already visited
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(needle.front());
  const __m128i last = _mm_set1_epi8(needle.back());
#endif
  for (std::size_t o = begin; o < end; o += kChunk) {
    std::uint64_t hits = 0;
#if defined(__SSE2__)
    if (o + kChunk + k - 1 <= end) {
      __m128i m[4];
      for (int j = 0; j < 4; ++j) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + o + 16 * j));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + o + 16 * j + k - 1));
        m[j] = _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last));
      }
      if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(m[0], m[1]), _mm_or_si128(m[2], m[3]))) == 0) continue;
      for (int j = 0; j < 4; ++j)
        hits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m[j]))) << (16 * j);
    } else
#endif
    {
      const std::size_t stop = std::min(o + kChunk, end);
      for (std::size_t i = o; i < stop; ++i)
        if (i + k <= end && p[i] == needle.front() && p[i + k - 1] == needle.back()) hits |= 1ull << (i - o);
    }
    if (skip_until > o) hits &= from_bit(skip_until - o);
    // Candidates whose middle bytes differ are dropped before anything is counted.
    const auto holds_needle = [&](std::size_t at) {
      return k <= 2 || std::memcmp(p + at + 1, needle.data() + 1, k - 2) == 0;
    };
    while (hits != 0 && !holds_needle(o + static_cast<std::size_t>(__builtin_ctzll(hits)))) hits &= hits - 1;
    if (hits == 0) continue;
    // A chunk with a candidate: count the name ends up to it, then read its own from a mask.
    if (counted_to < o) {
      counted_entry += static_cast<std::uint32_t>(count_nuls(p, counted_to, o));
      counted_to = o;
    }
    const std::size_t stop = std::min(o + kChunk, end);
    std::uint64_t nul = 0;
#if defined(__SSE2__)
    if (stop == o + kChunk) {
      const __m128i zero = _mm_setzero_si128();
      for (int j = 0; j < 4; ++j) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + o + 16 * j));
        nul |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, zero)))) << (16 * j);
      }
    } else
#endif
    {
      for (std::size_t i = o; i < stop; ++i)
        if (p[i] == '\0') nul |= 1ull << (i - o);
    }
    while (hits != 0) {
      const std::size_t bit = static_cast<std::size_t>(__builtin_ctzll(hits));
      const std::size_t at = o + bit;
      if (!holds_needle(at)) {
        hits &= hits - 1;
        continue;
      }
      // Name ends from `counted_to` up to the hit (and the hit itself when it is a name's end).
      const std::size_t from = counted_to - o;
      const std::uint64_t passed = nul & from_bit(from) & ~from_bit(after_nul ? bit + 1 : bit);
      const std::uint32_t entry = counted_entry + static_cast<std::uint32_t>(__builtin_popcountll(passed));
      std::size_t start;
      if (after_nul) {
        start = at + 1;
      } else if (passed != 0) {
        start = o + 64 - static_cast<std::size_t>(__builtin_clzll(passed));
      } else {
        // The name began before the counted position: at it when that is a name's start.
        start = counted_to;
        while (start > name_floor && p[start - 1] != '\0') --start;
      }
      const std::uint64_t ends = nul & from_bit(after_nul ? bit + 1 : bit);
      const std::size_t name_end =
          ends != 0 ? o + static_cast<std::size_t>(__builtin_ctzll(ends))
                    : static_cast<std::size_t>(static_cast<const char*>(std::memchr(p + stop, 0, end - stop)) - p);
      visit(entry, start, name_end);
      counted_entry = entry + 1;
      counted_to = name_floor = name_end + 1;
      // The NUL that ends this name may start the next hit after a name.
      skip_until = after_nul ? name_end : name_end + 1;
      hits = skip_until >= o + kChunk ? 0 : hits & from_bit(skip_until - o);
    }
  }
}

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

std::optional<MatchKind> match_kind(const FileSearchState& s, std::uint32_t e) {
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

}  // namespace

FileSearchState::FileSearchState(const FileIndex& i, std::string_view q, std::size_t limit)
    : index(i),
      query(q),
      segments(split_segments(q)),
      tokens(split_white_space(q)),
      path_form(q.find('\\') != std::string_view::npos && !segments.empty()),
      heap_limit(limit > std::numeric_limits<std::size_t>::max() / 3 ? std::numeric_limits<std::size_t>::max()
                                                                   : std::max<std::size_t>(24, 3 * limit)) {}

namespace {

constexpr std::size_t kFolderMemo = 4096;

// Noise anywhere on the chain wins, then Boost anywhere, else Neutral.
FolderClass combine(FolderClass a, FolderClass b) {
  if (a == FolderClass::Noise || b == FolderClass::Noise) return FolderClass::Noise;
  if (a == FolderClass::Boost || b == FolderClass::Boost) return FolderClass::Boost;
  return FolderClass::Neutral;
}

// The class of `folder` and every folder above it, as the walk from an entry's parent to its root
// decides it; remembered per folder for the rest of the search.
FolderClass chain_class(FileSearchState& s, std::uint32_t folder) {
  const FileIndex& index = s.index;
  if (s.folder_classes.empty()) s.folder_classes.assign(kFolderMemo, {kNoEntry, FolderClass::Neutral});
  s.chain.clear();
  FolderClass above = FolderClass::Neutral;
  for (std::uint32_t at = folder; at != kNoEntry; at = index.entries[at].parent) {
    const auto& slot = s.folder_classes[at % kFolderMemo];
    if (slot.first == at) {
      above = slot.second;
      break;
    }
    s.chain.push_back(at);
  }
  for (auto it = s.chain.rbegin(); it != s.chain.rend(); ++it) {
    above = combine(classify_folder_name(entry_folded_name(index, *it)), above);
    s.folder_classes[*it % kFolderMemo] = {*it, above};
  }
  return above;
}

}  // namespace

void match_entry(FileSearchState& s, std::uint32_t e) {
  const auto kind = match_kind(s, e);
  if (!kind) return;
  const FileIndex& index = s.index;
  const bool full = s.heap.size() >= s.heap_limit;
  FileMatch m{*kind, FolderClass::Boost, entry_folded_name(index, e).size(), e};
  // Even the best folder class could not get in: skip the ancestor walk.
  if (full && !(m < s.heap.front())) return;
  const std::uint32_t parent = index.entries[e].parent;
  m.folder = parent == kNoEntry ? FolderClass::Neutral : chain_class(s, parent);
  if (full && !(m < s.heap.front())) return;
  if (counts_removed(index, e)) return;
  if (full) {
    std::pop_heap(s.heap.begin(), s.heap.end());
    s.heap.pop_back();
  }
  s.heap.push_back(m);
  std::push_heap(s.heap.begin(), s.heap.end());
}

FolderClass classify_folder_name(std::string_view name) {
  static constexpr std::array<std::string_view, 6> boost = {"music",     "videos",    "desktop",
                                                            "pictures",  "documents", "downloads"};
  static constexpr std::array<std::string_view, 12> noise = {
      ".git",         "winsxs",       ".cargo",        "target",        "appdata",       "windows",
      "programdata",  "__pycache__",  "node_modules",  "$recycle.bin",  "program files", "program files (x86)"};
  if (name.size() < 4 || name.size() > 19) return FolderClass::Neutral;
  // Most names differ from every listed one in their first byte.
  const char first = name.front();
  for (std::string_view n : noise)
    if (n.front() == first && n == name) return FolderClass::Noise;
  for (std::string_view n : boost)
    if (n.front() == first && n == name) return FolderClass::Boost;
  return FolderClass::Neutral;
}

int folder_score(std::string_view path) {
  const auto parent = core_model::win_path_parent(path);
  if (!parent) return 0;
  bool boost = false;
  for (const core_model::WinComponent& c : core_model::win_path_components(*parent)) {
    if (c.kind != core_model::WinComponentKind::Normal) continue;
    const std::string text = core_model::utf16_to_utf8_lossy(core_model::wtf8_to_utf16(c.text));
    const FolderClass folder = classify_folder_name(core_model::to_lower(text));
    if (folder == FolderClass::Noise) return -120;
    boost = boost || folder == FolderClass::Boost;
  }
  return boost ? 60 : 0;
}

std::string normalize_file_query(std::string_view query) {
  std::string_view trimmed = core_model::trim(query);
  while (!trimmed.empty() && trimmed.front() == '"') trimmed.remove_prefix(1);
  while (!trimmed.empty() && trimmed.back() == '"') trimmed.remove_suffix(1);
  std::string slashed(trimmed);
  std::replace(slashed.begin(), slashed.end(), '/', '\\');
  return core_model::to_lower(slashed);
}

std::optional<std::vector<std::string>> search_files(const SharedFileIndex& shared, std::string_view query,
                                                     std::size_t limit, const StaleTest& is_stale,
                                                     FileSystem& fs) {
  if (is_stale()) return std::nullopt;
  const std::string q = normalize_file_query(query);
  if (q.empty() || q.find('\0') != std::string::npos || limit == 0) return std::vector<std::string>{};

  std::vector<std::string> paths;
  {
    std::shared_lock guard(shared.lock);
    const FileIndex& index = shared.index;
    FileSearchState s(index, q, limit);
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
    const std::string_view folded = index.folded;
    // A name can only get in when its best possible candidate beats the worst one kept; the
    // records of the others are never read.
    const auto visit = [&](std::uint32_t entry, std::size_t start, std::size_t name_end) {
      if (s.heap.size() >= s.heap_limit) {
        const std::string_view name = folded.substr(start, name_end - start);
        MatchKind best = MatchKind::Exact;  // a path query matches exactly or not at all
        if (!s.path_form)
          best = !name.starts_with(q) ? MatchKind::Contains
                                      : (name.size() == q.size() ? MatchKind::Exact : MatchKind::Prefix);
        if (!(FileMatch{best, FolderClass::Boost, name.size(), entry} < s.heap.front())) return;
      }
      match_entry(s, entry);
    };
    // Once the kept candidates are all exact or prefix matches, only names that start with the
    // query can still get in: from the next block on the scan looks for the query right after the
    // end of a name.
    const std::string after_name = std::string(1, '\0') + q;
    bool prefix_only = false;
    // A path query can rule out none of its hits from the name alone: each needs its record and its
    // parent's, scattered over the entries. The hits of a block are gathered first and those records
    // fetched ahead, so that their reads overlap instead of each waiting for memory in turn.
    struct Hit {
      std::uint32_t entry;
      std::size_t start, name_end;
    };
    std::vector<Hit> pending;
    const auto gather = [&](std::uint32_t entry, std::size_t start, std::size_t name_end) {
      __builtin_prefetch(&index.entries[entry]);
      pending.push_back({entry, start, name_end});
    };
    for (std::uint32_t block = 0; block < count; block += kBlock) {
      if (is_stale()) return std::nullopt;
      const std::uint32_t block_end = count - block > kBlock ? block + kBlock : count;
      const std::size_t begin = index.entries[block].folded_offset;
      const std::size_t end = block_end < count ? index.entries[block_end].folded_offset : folded.size();
      if (s.path_form) {
        pending.clear();
        scan_block(folded.data(), begin, end, block, needle, false, gather);
        for (const Hit& h : pending)
          if (const std::uint32_t parent = index.entries[h.entry].parent; parent != kNoEntry)
            __builtin_prefetch(&index.entries[parent]);
        for (const Hit& h : pending) visit(h.entry, h.start, h.name_end);
        continue;
      }
      if (!prefix_only) {
        scan_block(folded.data(), begin, end, block, needle, false, visit);
        prefix_only = !s.path_form && s.heap.size() >= s.heap_limit && s.heap.front().kind <= MatchKind::Prefix;
        continue;
      }
      // The block's first name follows no name end inside the block.
      if (folded.compare(begin, q.size(), q) == 0) {
        const auto name_end = folded.find('\0', begin);
        visit(block, begin, name_end);
      }
      scan_block(folded.data(), begin, end, block, after_name, true, visit);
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

std::optional<std::vector<std::string>> search_files(const SharedFileIndex& shared, std::string_view query,
                                                     std::size_t limit, const StaleTest& is_stale) {
  return search_files(shared, query, limit, is_stale, default_file_system());
}

}  // namespace zel_launcher
