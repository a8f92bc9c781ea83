#pragma once
// What the palette shows for a query and in which order: candidates from the calculator, the app
// catalogue, the open windows, the settings index and the file index, each with one integer
// score, sorted and capped.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine.h"
#include "launcher_engine.h"

namespace zel_launcher {

struct ScoredResult {
  LauncherResult result;
  std::int32_t score = 0;
};

// Caps: published rows, setting hits scored and file hits asked for, without and with a scope.
inline constexpr std::size_t kResultCap = 36;
inline constexpr std::size_t kScopedResultCap = 100;
inline constexpr std::size_t kSettingHits = 12;
inline constexpr std::size_t kScopedSettingHits = 100;
inline constexpr std::size_t kFileHits = 24;
inline constexpr std::size_t kScopedFileHits = 100;

// One query as the candidate rules see it: the parsed query, its words and the recently used list
// (read under the store's lock by the caller).
struct CandidateContext {
  const ParsedQuery& query;
  std::vector<std::string_view> tokens;
  const std::vector<MruEntry>& mru;
  CandidateContext(const ParsedQuery& q, const std::vector<MruEntry>& entries);
};

std::optional<ScoredResult> app_candidate(const CandidateContext& ctx, const AppEntry& app);
std::optional<ScoredResult> window_candidate(const CandidateContext& ctx, const WindowEntry& window);
std::optional<ScoredResult> file_candidate(const CandidateContext& ctx, const std::string& path,
                                           const std::function<bool(const std::string&)>& is_directory);
// The setting rows for the query, from the engine's settings index.
std::vector<ScoredResult> setting_candidates(const ParsedQuery& query,
                                             const std::vector<core_model::SettingEntry>& settings);

std::int32_t mru_bonus(const std::vector<MruEntry>& entries, std::string_view key, std::string_view mru_query);
// Negative when a ranks before b: higher score, then title bytes, then subtitle bytes.
int compare_results(const ScoredResult& a, const ScoredResult& b);
// Stable sort by compare_results, cut to `cap`, scores dropped.
std::vector<LauncherResult> rank_results(std::vector<ScoredResult> results, std::size_t cap);

// Calculator, apps, windows and settings, in gathering order, unsorted.
std::vector<ScoredResult> gather_results(const LauncherEngine& engine, const ParsedQuery& query);
std::vector<LauncherResult> search_fast(const LauncherEngine& engine, std::string_view raw_query);
// The same plus files; nothing when the stale test reports the request overtaken.
std::optional<std::vector<LauncherResult>> search_full(const LauncherEngine& engine, std::string_view raw_query,
                                                       const StaleTest& is_stale);

}  // namespace zel_launcher
