// Figures of the launcher's engine over a synthetic index of 1,000,000 names.
// Targets on the reference machine: adding all entries <= 1.0 s; save <= 0.5 s and load <= 0.3 s
// with a pass-through protector; loaded index <= 60 MB; every file search within 3x of a tight
// scan of the same folded names (a query that matches nothing within one pass); a keystroke to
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
#include <mutex>
#include <random>
#include <thread>
#include <unordered_set>
#include <string>
#include <vector>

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

void BM_LoadIndex(benchmark::State& state) {
  {
    const FileIndex index = build_index();
    write_file_index(index, scratch_file(), standard_file_system(), pass_through);
  }
  double megabytes = 0;
  std::vector<double> load_ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto loaded = load_file_index(scratch_file(), standard_file_system(), pass_through);
    load_ms.push_back(ms_since(start));
    if (!loaded) {
      state.SkipWithError("load failed");
      break;
    }
    megabytes = index_megabytes(*loaded);
  }
  // What merely taking the same amount of fresh memory costs on this machine, for comparison.
  const auto start = std::chrono::steady_clock::now();
  {
    std::string fresh(static_cast<std::size_t>(megabytes * 1024 * 1024), 'x');
    benchmark::DoNotOptimize(fresh.data());
  }
  const double touch_ms = ms_since(start);
  state.counters["index_MB"] = megabytes;
  state.counters["load_median_ms"] = median(load_ms);
  std::printf("\nloading 1,000,000 entries: median %.1f ms; filling %.1f MB of fresh memory alone: %.1f ms\n",
              median(load_ms), megabytes, touch_ms);
}
BENCHMARK(BM_LoadIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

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

// Each query's median search time beside the median time of a tight scan for its needle in the
// same run, and whether the results equal the rule's.
void BM_FileSearchAgainstScan(benchmark::State& state) {
  SharedFileIndex& shared = shared_million();
  AlwaysAvailable fs;
  const char* queries[] = {"rep", "dat", "img", "caf", "ort", "re", "da", "note", "plan", "zq", "e", "a", "s", "x",
                           "report final", "data\\rep"};
  double worst_ratio = 0;
  for (auto _ : state) {
    std::printf("\n%-14s %10s %10s %7s %9s\n", "query", "search ms", "scan ms", "ratio", "identical");
    for (const char* q : queries) {
      const std::string query(q);
      std::string_view needle = query;
      if (const auto sep = query.rfind('\\'); sep != std::string::npos) needle = needle.substr(sep + 1);
      if (const auto sp = needle.find(' '); sp != std::string::npos) needle = needle.substr(0, sp);
      std::vector<double> search_ms, scan_ms;
      std::optional<std::vector<std::string>> hits;
      for (int i = 0; i < 15; ++i) {
        auto start = std::chrono::steady_clock::now();
        hits = search_files(shared, query, 24, [] { return false; }, fs);
        search_ms.push_back(ms_since(start));
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(tight_scan(shared.index.folded, needle));
        scan_ms.push_back(ms_since(start));
      }
      const bool identical = hits && *hits == reference_search(shared.index, query, 24);
      const double ratio = median(search_ms) / median(scan_ms);
      worst_ratio = std::max(worst_ratio, ratio);
      std::printf("%-14s %10.2f %10.2f %7.2f %9s\n", q, median(search_ms), median(scan_ms), ratio,
                  identical ? "yes" : "NO");
      if (!identical) state.SkipWithError("results differ from the rule's");
    }
  }
  state.counters["worst_ratio"] = worst_ratio;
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
