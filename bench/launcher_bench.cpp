// Figures of the launcher's engine over a synthetic index of 1,000,000 names.
// Targets on the reference machine: adding all entries <= 1.0 s; save <= 0.5 s and load <= 0.3 s
// with a pass-through protector and within 1.3x of filling the memory it holds; loaded index
// <= 60 MB; every file search within 3x of a tight scan of the same folded names (a query that
// matches nothing within one pass) and misses no slower than the previous search loop; a keystroke to
// the first published batch <= 20 ms and to the final batch <= 60 ms (1,000,000 files, 300 apps,
// 40 windows, three-letter queries); 10,000 watcher events applied <= 50 ms; match_score
// >= 5 M calls/s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <malloc.h>
#include <mutex>
#include <shared_mutex>
#include <random>
#include <thread>
#include <unordered_set>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core_model/settings_catalog.h"
#include "engine.h"
#include "file_ops.h"
#include "files.h"
#include "indexer.h"
#include "launcher_engine.h"
#include "ranking.h"

namespace zel_launcher {
namespace {

constexpr std::size_t kEntries = 1'000'000;

struct Item {
  std::uint32_t parent;
  std::string name;
};

// Folders a few levels deep (up to about 12), names of 3 to 30 bytes from a word list with
// extensions, about 2% of the names with non-ASCII letters.
const std::vector<Item>& synthetic_items() {
  static const std::vector<Item> items = [] {
    static const char* words[] = {"report", "budget", "photo", "invoice", "notes", "project", "setup", "draft",
                                  "summary", "backup", "final", "image", "data", "config", "readme", "music",
                                  "video", "scan", "letter", "plan", "archive", "test", "build", "source",
                                  "module", "index", "client", "server", "assets", "cache", "logs", "temp"};
    static const char* exts[] = {".txt", ".docx", ".pdf", ".jpg", ".png", ".cpp", ".h", ".json", ".xml",
                                 ".dll", ".exe", ".mp3", ".zip", ".log", ".dat", ""};
    static const char* accented[] = {"résumé", "Ünterlagen", "naïve", "Ελληνικά", "Мой", "café", "日本語"};
    std::mt19937 rng(20261214);
    std::vector<Item> out;
    out.reserve(kEntries);
    out.push_back({kNoEntry, "C:\\"});
    out.push_back({kNoEntry, "D:\\"});
    std::vector<std::uint32_t> folders = {0, 1};
    std::vector<int> depth = {0, 0};
    while (out.size() < kEntries) {
      // Mostly recent folders, as a directory walk adds them.
      const std::size_t span = std::min<std::size_t>(folders.size(), 200);
      const std::size_t pick = folders.size() - 1 - rng() % span;
      const std::uint32_t parent = folders[pick];
      std::string name = words[rng() % std::size(words)];
      if (rng() % 3 == 0) name += std::string(rng() % 2 ? "-" : " ") + words[rng() % std::size(words)];
      if (rng() % 2 == 0) name.append("_").append(std::to_string(rng() % 1000));
      if (rng() % 50 == 0) name = std::string(accented[rng() % std::size(accented)]) + " " + name;
      if (rng() % 4 == 0) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
      const bool folder = rng() % 7 == 0 && depth[pick] < 12;
      if (!folder) name += exts[rng() % std::size(exts)];
      out.push_back({parent, name});
      if (folder) {
        folders.push_back(static_cast<std::uint32_t>(out.size() - 1));
        depth.push_back(depth[pick] + 1);
      }
    }
    return out;
  }();
  return items;
}

FileIndex build_index() {
  FileIndex index;
  for (const Item& item : synthetic_items()) add_entry(index, item.parent, item.name);
  return index;
}

ProtectResult pass_through(std::string_view bytes, bool) { return {true, std::string(bytes), 0}; }

std::string scratch_file() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / "qv-launcher-bench" / "file-index-v2.dat").string();
  return path;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double index_megabytes(const FileIndex& index) {
  std::size_t bytes = sizeof(FileIndex) + index.entries.capacity() * sizeof(IndexEntry) +
                      index.names.capacity() + index.folded.capacity();
  // Hash nodes: key, value, next pointer and the bucket array.
  for (const auto& [i, name] : index.exact_names) bytes += 48 + name.capacity();
  bytes += index.exact_names.bucket_count() * sizeof(void*);
  bytes += index.removed.size() * 16 + index.removed.bucket_count() * sizeof(void*);
  return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

class AlwaysAvailable final : public FileSystem {
 public:
  std::unique_ptr<OutputFile> create(const std::string&) override { return nullptr; }
  std::unique_ptr<InputFile> open(const std::string&) override { return nullptr; }
  bool replace(const std::string&, const std::string&) override { return false; }
  void remove(const std::string&) override {}
  bool create_directories(const std::string&) override { return false; }
  bool is_available(const std::string&) override { return true; }
  std::optional<std::string> delete_matching(const std::string&,
                                             const std::function<bool(std::string_view)>&) override {
    return std::nullopt;
  }
};

void BM_AddMillionEntries(benchmark::State& state) {
  synthetic_items();
  for (auto _ : state) {
    FileIndex index = build_index();
    benchmark::DoNotOptimize(index.entries.data());
  }
  state.counters["entries"] = static_cast<double>(kEntries);
}
BENCHMARK(BM_AddMillionEntries)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveIndex(benchmark::State& state) {
  const FileIndex index = build_index();
  for (auto _ : state) {
    if (!write_file_index(index, scratch_file(), standard_file_system(), pass_through))
      state.SkipWithError("save failed");
  }
  state.counters["file_MB"] =
      static_cast<double>(std::filesystem::file_size(scratch_file())) / (1024.0 * 1024.0);
}
BENCHMARK(BM_SaveIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

// The bytes a loaded index holds (what its load writes), and what its buffers have room for.
std::size_t index_bytes(const FileIndex& index) {
  std::size_t bytes = index.entries.size() * sizeof(IndexEntry) + index.names.size() + index.folded.size();
  for (const auto& [i, name] : index.exact_names) bytes += name.size();
  return bytes;
}

// Reads the file and passes each chunk through the protector as the loader does, without parsing:
// the share of a load that is the file itself.
std::size_t read_chunks_only(const std::string& path) {
  auto file = standard_file_system().open(path);
  std::string blob;
  std::size_t plain = 0;
  char head[8];
  if (!file || file->read(head, 8) != std::optional<std::size_t>(8)) return 0;
  for (;;) {
    char length_bytes[4];
    if (file->read(length_bytes, 4) != std::optional<std::size_t>(4)) return 0;
    std::uint32_t length = 0;
    for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(length_bytes[i]);
    if (length == 0) return plain;
    blob.resize(length);
    if (file->read(blob.data(), length) != std::optional<std::size_t>(length)) return 0;
    plain += pass_through(blob, false).bytes.size();
  }
}

// Each round loads the index, fills as much fresh memory as the loaded index holds (the floor: the
// page faults and stores any load must pay) and reads the file without parsing it, in turn, so
// the machine's load weighs on all three alike; the medians and their ratio are printed.
void BM_LoadIndex(benchmark::State& state) {
  // A launcher loads its index once, into memory it has never touched. Without a fixed threshold
  // the C library would serve later rounds from memory the previous round freed, which is already
  // faulted in and would make the load look cheaper than it is; with it every large buffer of every
  // round (and the floor's) is fresh memory from the system.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 20);
  {
    const FileIndex index = build_index();
    write_file_index(index, scratch_file(), standard_file_system(), pass_through);
  }
  double megabytes = 0, capacity_megabytes = 0;
  std::size_t bytes = 0;
  std::vector<double> load_ms, fill_ms, read_ms, warm_ms;
  const auto timed_load = [&](std::vector<double>& into) {
    const auto start = std::chrono::steady_clock::now();
    auto loaded = load_file_index(scratch_file(), standard_file_system(), pass_through);
    into.push_back(ms_since(start));
    if (!loaded) return false;
    bytes = index_bytes(*loaded);
    megabytes = static_cast<double>(bytes) / (1024.0 * 1024.0);
    capacity_megabytes = index_megabytes(*loaded);
    return true;
  };
  const auto timed_fill = [&] {
    const auto start = std::chrono::steady_clock::now();
    {
      std::string fresh(bytes, 'x');
      benchmark::DoNotOptimize(fresh.data());
    }
    fill_ms.push_back(ms_since(start));
  };
  for (auto _ : state) {
    if (!timed_load(load_ms)) {
      state.SkipWithError("load failed");
      return;
    }
    load_ms.clear();
    // The floor goes first in every other round, so neither side always follows the other.
    for (int round = 0; round < 21; ++round) {
      if (round % 2 == 1) timed_fill();
      if (!timed_load(load_ms)) {
        state.SkipWithError("load failed");
        return;
      }
      if (round % 2 == 0) timed_fill();
      const auto start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(read_chunks_only(scratch_file()));
      read_ms.push_back(ms_since(start));
    }
    // The load's own work apart from taking fresh pages: loads into memory an earlier load freed,
    // which the C library keeps (no separate mappings, nothing given back).
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    for (int round = 0; round < 8; ++round) timed_load(warm_ms);
    warm_ms.erase(warm_ms.begin());
    mallopt(M_MMAP_MAX, 65536);
  }
  const double ratio = median(load_ms) / median(fill_ms);
  state.counters["index_MB"] = megabytes;
  state.counters["capacity_MB"] = capacity_megabytes;
  state.counters["load_median_ms"] = median(load_ms);
  state.counters["fill_median_ms"] = median(fill_ms);
  state.counters["read_median_ms"] = median(read_ms);
  state.counters["warm_load_median_ms"] = median(warm_ms);
  state.counters["load_per_fill"] = ratio;
  std::printf("\nloading 1,000,000 entries (%.1f MB held, %.1f MB reserved): median %.2f ms; filling %.1f MB of "
              "fresh memory: median %.2f ms; load/fill %.2f (aim <= 1.30) over %zu rounds each\n"
              "phases: reading the file alone %.2f ms; loading into memory already taken %.2f ms\n",
              megabytes, capacity_megabytes, median(load_ms), megabytes, median(fill_ms), ratio, load_ms.size(),
              median(read_ms), median(warm_ms));
}
BENCHMARK(BM_LoadIndex)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SearchThreeLetters(benchmark::State& state) {
  static SharedFileIndex shared;
  if (shared.index.entries.empty()) {
    shared.index = build_index();
    shrink_index(shared.index);
  }
  AlwaysAvailable fs;
  const char* needles[] = {"rep", "dat", "img", "caf", "ort"};
  std::vector<double> ms;
  std::size_t n = 0;
  for (auto _ : state) {
    const char* q = needles[n++ % std::size(needles)];
    const auto start = std::chrono::steady_clock::now();
    auto hits = search_files(shared, q, 24, [] { return false; }, fs);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    benchmark::DoNotOptimize(hits);
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
}
BENCHMARK(BM_SearchThreeLetters)->Unit(benchmark::kMillisecond)->Iterations(50);

SharedFileIndex& shared_million() {
  static SharedFileIndex shared;
  if (shared.index.entries.empty()) {
    shared.index = build_index();
    shrink_index(shared.index);
  }
  return shared;
}

// The reference a search is held against: every folded name that contains the needle found by a
// plain substring search over the buffer, one name at a time after each hit.
std::size_t tight_scan(const std::string& folded, std::string_view needle) {
  std::size_t names = 0;
  const char* p = folded.data();
  const char* end = p + folded.size();
  while (p < end) {
    const void* hit = needle.size() == 1 ? std::memchr(p, needle[0], static_cast<std::size_t>(end - p))
                                         : memmem(p, static_cast<std::size_t>(end - p), needle.data(), needle.size());
    if (!hit) break;
    ++names;
    const void* nul = std::memchr(hit, 0, static_cast<std::size_t>(end - static_cast<const char*>(hit)));
    p = nul ? static_cast<const char*>(nul) + 1 : end;
  }
  return names;
}

// Today's results, by the rule itself: every entry tested in index order.
std::vector<std::string> reference_search(const FileIndex& index, const std::string& q, std::size_t limit) {
  FileSearchState s(index, q, limit);
  for (std::uint32_t e = 0; e < index.entries.size(); ++e) match_entry(s, e);
  std::sort_heap(s.heap.begin(), s.heap.end());
  std::vector<std::string> out;
  for (const FileMatch& m : s.heap) {
    if (out.size() >= limit) break;
    out.push_back(entry_path(index, m.entry));
  }
  return out;
}

// The file search as it was before its bit-mask block scan, kept as the reference that misses
// are held against: a first-and-last-byte vector search for the needle, then the name ends counted
// from the last hit to find the entry.
namespace previous {

std::size_t find_needle(std::string_view hay, std::size_t from, std::size_t end, std::string_view needle) {
  const std::size_t k = needle.size();
  if (end < k || from > end - k) return std::string_view::npos;
  const char* p = hay.data();
  const std::size_t last_start = end - k;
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

std::size_t count_nuls(const char* p, std::size_t from, std::size_t to) {
  std::size_t n = 0;
  std::size_t i = from;
#if defined(__SSE2__)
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

std::optional<std::vector<std::string>> search_files(const SharedFileIndex& shared, std::string_view query,
                                                     std::size_t limit, FileSystem& fs) {
  constexpr std::uint32_t kBlock = 4096;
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
    if (needle.size() < 3) {
      for (std::uint32_t e = 0; e < count; ++e) match_entry(s, e);
    } else {
      const std::string_view folded = index.folded;
      for (std::uint32_t block = 0; block < count; block += kBlock) {
        const std::uint32_t block_end = count - block > kBlock ? block + kBlock : count;
        const std::size_t begin = index.entries[block].folded_offset;
        const std::size_t end = block_end < count ? index.entries[block_end].folded_offset : folded.size();
        std::uint32_t entry = block;
        std::size_t entry_start = begin;
        for (std::size_t at = find_needle(folded, entry_start, end, needle); at != std::string_view::npos;
             at = find_needle(folded, entry_start, end, needle)) {
          entry += static_cast<std::uint32_t>(count_nuls(folded.data(), entry_start, at));
          match_entry(s, entry);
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
    if (!fs.is_available(path)) continue;
    found.push_back(std::move(path));
  }
  return found;
}

}  // namespace previous

// Each query's median search time beside the median times of the previous search loop and of a
// tight scan for its needle, all three taken in turn within each round of the same run, and
// whether the results equal the rule's. Misses are held against the previous loop (aim: no
// slower), every query against the tight scan (aim: within 3x).
void BM_FileSearchAgainstScan(benchmark::State& state) {
  SharedFileIndex& shared = shared_million();
  AlwaysAvailable fs;
  struct Query {
    const char* text;
    bool miss;
  };
  const Query queries[] = {{"rep", false},  {"dat", false},          {"img", true},       {"caf", false},
                           {"ort", false},  {"re", false},           {"da", false},       {"note", false},
                           {"plan", false}, {"zq", false},           {"e", false},        {"a", false},
                           {"s", false},    {"x", false},            {"report final", false}, {"data\\rep", false},
                           {"budget report", false}, {"final draft", false},
                           // A path whose folder part many folders hold: every name with the needle is
                           // looked up with its parent.
                           {"backup\\data", false},
                           {"photo_12.jpg", true}, {"quarterly", true}, {"qzxw", true}};
  double worst_scan_ratio = 0, worst_miss_ratio = 0;
  for (auto _ : state) {
    std::printf("\n%-14s %10s %10s %10s %9s %9s %9s\n", "query", "search ms", "prev ms", "scan ms", "/scan", "/prev",
                "identical");
    for (const Query& query_case : queries) {
      const std::string query(query_case.text);
      std::string_view needle = query;
      if (const auto sep = query.rfind('\\'); sep != std::string::npos) needle = needle.substr(sep + 1);
      if (const auto sp = needle.find(' '); sp != std::string::npos) needle = needle.substr(0, sp);
      std::vector<double> search_ms, previous_ms, scan_ms;
      std::optional<std::vector<std::string>> hits, previous_hits;
      for (int i = 0; i < 21; ++i) {
        auto start = std::chrono::steady_clock::now();
        hits = search_files(shared, query, 24, [] { return false; }, fs);
        search_ms.push_back(ms_since(start));
        start = std::chrono::steady_clock::now();
        previous_hits = previous::search_files(shared, query, 24, fs);
        previous_ms.push_back(ms_since(start));
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(tight_scan(shared.index.folded, needle));
        scan_ms.push_back(ms_since(start));
      }
      const bool identical = hits && *hits == reference_search(shared.index, query, 24) && hits == previous_hits;
      const double scan_ratio = median(search_ms) / median(scan_ms);
      const double previous_ratio = median(search_ms) / median(previous_ms);
      worst_scan_ratio = std::max(worst_scan_ratio, scan_ratio);
      if (query_case.miss) worst_miss_ratio = std::max(worst_miss_ratio, previous_ratio);
      std::printf("%-14s %10.2f %10.2f %10.2f %9.2f %8.2f%s %9s\n", query_case.text, median(search_ms),
                  median(previous_ms), median(scan_ms), scan_ratio, previous_ratio, query_case.miss ? "*" : " ",
                  identical ? "yes" : "NO");
      if (!identical) state.SkipWithError("results differ from the rule's");
    }
    std::printf("worst search/scan %.2f (aim <= 3.00); worst search/previous over the misses (*) %.2f (aim <= 1.00)\n",
                worst_scan_ratio, worst_miss_ratio);
  }
  state.counters["worst_scan_ratio"] = worst_scan_ratio;
  state.counters["worst_miss_per_previous"] = worst_miss_ratio;
}
BENCHMARK(BM_FileSearchAgainstScan)->Unit(benchmark::kMillisecond)->Iterations(1);

// A keystroke through the search thread: from handing the query over to the fast batch and to the
// final batch, with 1,000,000 indexed files, 300 apps and 40 windows.
void BM_KeystrokeToBatches(benchmark::State& state) {
  auto files = std::make_shared<SharedFileIndex>();
  files->index = build_index();
  shrink_index(files->index);
  files->status = IndexStatus::Ready;
  static const char* app_words[] = {"Studio", "Office", "Player", "Viewer", "Editor", "Manager", "Tools", "Center",
                                    "Browser", "Terminal", "Notes", "Mail", "Photos", "Maps", "Code", "Paint"};
  std::mt19937 rng(7);
  std::vector<AppEntry> apps;
  for (int i = 0; i < 300; ++i) {
    const std::string name = std::string(app_words[rng() % 16]) + " " + app_words[rng() % 16] + " " + std::to_string(i);
    apps.push_back(make_app_entry(name, "App · Start menu shortcut", AppTarget::path("C:\\P\\" + name + ".lnk"), 12));
  }
  std::vector<WindowEntry> windows;
  for (int i = 0; i < 40; ++i)
    windows.push_back({std::string(app_words[rng() % 16]) + " - document " + std::to_string(i) + ".txt",
                       static_cast<std::uintptr_t>(i + 1), 1, 1});
  static AlwaysAvailable fs;
  SearchEnvironment env;
  env.enumerate_windows = [windows] { return windows; };
  env.is_directory = [](const std::string&) { return false; };
  env.file_checks = &fs;
  const LauncherEngine engine =
      make_engine(std::move(apps), core_model::build_settings_catalog(), files, MruStore{}, std::move(env));

  auto slot = std::make_shared<ResultSlot>();
  auto generation = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::mutex lock;
  std::condition_variable done;
  std::optional<std::chrono::steady_clock::time_point> fast_at, final_at;
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    search_worker(slot, generation, engine, [&] {
      if (stop) return false;
      auto batch = take_batch(*slot);
      std::lock_guard guard(lock);
      if (batch && !batch->final) fast_at = std::chrono::steady_clock::now();
      if (batch && batch->final) final_at = std::chrono::steady_clock::now();
      done.notify_all();
      return true;
    });
  });
  const char* queries[] = {"rep", "not", "pla", "dat", "sto", "cod", "edi", "fin"};
  std::vector<double> first_ms, full_ms;
  std::uint64_t g = 0;
  for (auto _ : state) {
    for (int round = 0; round < 5; ++round) {
      for (const char* q : queries) {
        {
          std::lock_guard guard(lock);
          fast_at.reset();
          final_at.reset();
        }
        const auto start = std::chrono::steady_clock::now();
        generation->store(++g);
        hand_over_query(*slot, g, q);
        std::unique_lock guard(lock);
        done.wait(guard, [&] { return final_at.has_value(); });
        if (fast_at) first_ms.push_back(std::chrono::duration<double, std::milli>(*fast_at - start).count());
        full_ms.push_back(std::chrono::duration<double, std::milli>(*final_at - start).count());
      }
    }
  }
  stop = true;
  generation->store(++g);
  hand_over_query(*slot, g, "end");
  worker.join();
  state.counters["first_batch_median_ms"] = median(first_ms);
  state.counters["final_batch_median_ms"] = median(full_ms);
  std::printf("\nkeystroke to first batch: median %.2f ms; to final batch: median %.2f ms (%zu queries)\n",
              median(first_ms), median(full_ms), full_ms.size());
}
BENCHMARK(BM_KeystrokeToBatches)->Unit(benchmark::kMillisecond)->Iterations(1);

// Items that exist: the files named by added events; everything else asked about is a folder.
class EventFiles final : public IndexerFileSystem {
 public:
  std::unordered_set<std::string> files;
  bool list_directory(const std::string&, const std::function<void(std::string_view, std::uint32_t)>&) override {
    return true;
  }
  std::optional<std::uint32_t> attributes(const std::string& path) override {
    return files.contains(path) ? 0x20u : kAttributeDirectory;
  }
};

// 10,000 changes reported by the watchers: half new files in existing folders, half removals of
// indexed items, applied one by one as the indexer thread does.
void BM_ApplyWatcherEvents(benchmark::State& state) {
  double ms = 0;
  for (auto _ : state) {
    SharedFileIndex shared;
    shared.index = build_index();
    shrink_index(shared.index);
    // The indexer prepares the child table when it loads or builds an index, before any event.
    const auto table_start = std::chrono::steady_clock::now();
    enable_child_lookup(shared.index);
    const double table_ms = ms_since(table_start);
    state.counters["child_table_ms"] = table_ms;
    std::printf("\nchild table for 1,000,000 entries built in %.2f ms\n", table_ms);
    EventFiles fs;
    std::mt19937 rng(11);
    std::vector<WatchEvent> events;
    const auto c_root = std::make_shared<const WatchedRoot>(WatchedRoot{"C:\\"});
    const auto d_root = std::make_shared<const WatchedRoot>(WatchedRoot{"D:\\"});
    const auto relative_of = [&](std::uint32_t e) {
      const std::string path = entry_path(shared.index, e);
      return path.substr(3);  // below "C:\\" or "D:\\"
    };
    const auto root_of = [&](std::uint32_t e) {
      while (shared.index.entries[e].parent != kNoEntry) e = shared.index.entries[e].parent;
      return e == 0 ? c_root : d_root;
    };
    const auto count = static_cast<std::uint32_t>(shared.index.entries.size());
    for (int i = 0; i < 5000; ++i) {
      const std::uint32_t folder_child = 2 + rng() % (count - 2);
      const std::uint32_t parent = shared.index.entries[folder_child].parent;
      const std::string name = "new file " + std::to_string(i) + ".txt";
      const std::string rel = parent <= 1 ? name : relative_of(parent) + "\\" + name;
      fs.files.insert(join_windows_path(root_of(parent)->path, rel));
      events.push_back({rel, root_of(parent), true});
      const std::uint32_t gone = 2 + rng() % (count - 2);
      events.push_back({relative_of(gone), root_of(gone), false});
    }
    const auto start = std::chrono::steady_clock::now();
    int changed = 0;
    for (const WatchEvent& e : events) changed += apply_watch_event(shared, e, fs) == EventOutcome::Changed;
    ms = ms_since(start);
    state.counters["changed"] = changed;
  }
  state.counters["apply_ms"] = ms;
  std::printf("\n10,000 watcher events applied to 1,000,000 entries: %.2f ms\n", ms);
}
BENCHMARK(BM_ApplyWatcherEvents)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MatchScore(benchmark::State& state) {
  const std::vector<std::string> texts = {"visual studio code", "microsoft edge", "notepad", "windows terminal",
                                          "settings · display", "file explorer", "control panel",
                                          "bluetooth & devices", "paint 3d", "snipping tool", "calculator",
                                          "task manager", "x-ray viewer", "wi-fi settings", "über café"};
  const std::vector<std::string> queries = {"vis cod", "note", "studio", "set", "tool", "wi fi", "xyz", "ca"};
  std::vector<std::vector<std::string_view>> tokens;
  for (const auto& q : queries) tokens.push_back(split_white_space(q));
  std::size_t calls = 0;
  for (auto _ : state) {
    for (std::size_t qi = 0; qi < queries.size(); ++qi)
      for (const auto& t : texts) benchmark::DoNotOptimize(match_score(t, queries[qi], tokens[qi]));
    calls += queries.size() * texts.size();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(calls));
  state.counters["calls_per_s"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MatchScore);

}  // namespace
}  // namespace zel_launcher

BENCHMARK_MAIN();
