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

// First occurrence of `needle` (at least 2 bytes) in hay[from, end), or npos. Compares the needle's
// first and last bytes at 16 positions at once and checks the middle only where both agree, which
// beats a byte-wise first-character scan on names full of common letters.
std::size_t find_needle(std::string_view hay, std::size_t from, std::size_t end, std::string_view needle) {
  const std::size_t k = needle.size();
  if (end < k || from > end - k) return std::string_view::npos;
  const char* p = hay.data();
  const std::size_t last_start = end - k;  // last position where the needle still fits
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(needle.front());
  const __m128i last = _mm_set1_epi8(needle.back());
  for (; i + 15 <= last_start; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + k - 1));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
    while (mask != 0) {
      const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
      if (std::memcmp(p + i + bit + 1, needle.data() + 1, k - 2) == 0) return i + bit;
      mask &= mask - 1;
    }
  }
#endif
  for (; i <= last_start; ++i)
    if (p[i] == needle.front() && p[i + k - 1] == needle.back() && std::memcmp(p + i + 1, needle.data() + 1, k - 2) == 0)
      return i;
  return std::string_view::npos;
}

// NUL bytes in p[from, to): the number of folded names that end there.
std::size_t count_nuls(const char* p, std::size_t from, std::size_t to) {
  std::size_t n = 0;
  std::size_t i = from;
#if defined(__SSE2__)
  // Each NUL becomes a 1 byte; _mm_sad_epu8 adds the bytes of each half into 64-bit lanes.
  const __m128i zero = _mm_setzero_si128();
  const __m128i one = _mm_set1_epi8(1);
  __m128i sums = zero;
  for (; i + 16 <= to; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_and_si128(_mm_cmpeq_epi8(a, zero), one), zero));
  }
  n = static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
      static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
#endif
  for (; i < to; ++i) n += p[i] == '\0';
  return n;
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

void match_entry(FileSearchState& s, std::uint32_t e) {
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
        // The scan moves forward through the block; the entry holding an occurrence is found by
        // counting the name ends (NUL bytes) passed since the last one, which stays in the cache
        // lines just scanned instead of bisecting over the records.
        std::uint32_t entry = block;
        std::size_t entry_start = begin;
        for (std::size_t at = find_needle(folded, entry_start, end, needle); at != std::string_view::npos;
             at = find_needle(folded, entry_start, end, needle)) {
          entry += static_cast<std::uint32_t>(count_nuls(folded.data(), entry_start, at));
          match_entry(s, entry);
          // Later occurrences in the same name are passed over.
          const void* nul = std::memchr(folded.data() + at, 0, end - at);
          entry_start = static_cast<std::size_t>(static_cast<const char*>(nul) - folded.data()) + 1;
          ++entry;
          if (entry >= block_end) break;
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

std::optional<std::vector<std::string>> search_files(const SharedFileIndex& shared, std::string_view query,
                                                     std::size_t limit, const StaleTest& is_stale) {
  return search_files(shared, query, limit, is_stale, default_file_system());
}

}  // namespace zel_launcher
