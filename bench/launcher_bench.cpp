// Figures of the launcher's engine over a synthetic index of 1,000,000 names.
// Targets on the reference machine: adding all entries <= 1.0 s; save and load with a
// pass-through protector <= 0.5 s each; loaded index <= 60 MB; a 3-letter file search
// <= 15 ms median; match_score >= 5 M calls/s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine.h"
#include "file_ops.h"
#include "files.h"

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
  for (auto _ : state) {
    auto loaded = load_file_index(scratch_file(), standard_file_system(), pass_through);
    if (!loaded) {
      state.SkipWithError("load failed");
      break;
    }
    megabytes = index_megabytes(*loaded);
  }
  state.counters["index_MB"] = megabytes;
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
