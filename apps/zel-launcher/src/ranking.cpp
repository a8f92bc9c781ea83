/*
 * Scores candidates from the calculator, apps, windows, settings and indexed files against a
 * parsed query, then orders and cuts them into the final list. gather_results collects the
 * candidates other than files under shared locks on the MRU store and the app list. search_fast
 * ranks only those; search_full adds file-index hits and tests is_stale before and after,
 * returning nullopt for an outdated query. A score is a text-match score plus an MRU bonus plus a
 * base per source, so the base largely decides which source leads. Apps get +600, or +300 for a
 * file-like query, and files get +650 then against +220 otherwise. rank_results orders by score,
 * then title, then subtitle.
 */
#include "ranking.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <shared_mutex>

#include "calculator.h"
#include "core_model/settings_search.h"
#include "core_model/text.h"
#include "core_model/winpath.h"

namespace zel_launcher {
namespace {

// A missing score loses to any present one; two missing scores stay missing.
std::optional<int> larger(std::optional<int> a, std::optional<int> b) {
  if (!a) return b;
  if (!b) return a;
  return std::max(*a, *b);
}

std::optional<int> capped(std::optional<int> score, int cap) {
  if (!score) return score;
  return std::min(*score, cap);
}

// decode_utf8_at advances pos, so the loop steps one code point at a time, not one byte.
bool all_alphanumeric(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();)
    if (!core_model::is_alphanumeric(core_model::decode_utf8_at(text, pos))) return false;
  return true;
}

// The query's characters against the name's word initials: 195 when they are the same sequence,
// 150 when the query is a proper prefix of it, nothing otherwise.
std::optional<int> acronym_score(std::string_view query, std::string_view name_lower) {
  // Queries of fewer than two bytes, or with any non-alphanumeric character such as a space or a
  // dot, get no acronym score. Example: with initials "abc", "abc" gives 195, "ab" gives 150, and
  // "abd" or "abcd" give nothing.
  if (query.size() < 2 || !all_alphanumeric(query)) return std::nullopt;
  const std::u32string initials = word_initials(name_lower);
  std::size_t i = 0;
  for (std::size_t pos = 0; pos < query.size(); ++i) {
    const char32_t c = core_model::decode_utf8_at(query, pos);
    if (i >= initials.size() || initials[i] != c) return std::nullopt;
  }
  return i == initials.size() ? 195 : 150;
}

// A path without a last component yields an empty name, which file_candidate rejects.
std::string file_name_text(std::string_view path) {
  const auto name = core_model::win_path_file_name(path);
  if (!name) return {};
  return lossy_text(*name);
}

std::size_t count_chars(std::string_view text) {
  std::size_t n = 0;
  // Counts code points, not bytes, for the three-character threshold in search_full.
  for (std::size_t pos = 0; pos < text.size(); ++n) core_model::decode_utf8_at(text, pos);
  return n;
}

bool has_scope(const ParsedQuery& q) { return q.scope.has_value(); }

}  // namespace

CandidateContext::CandidateContext(const ParsedQuery& q, const std::vector<MruEntry>& entries)
    : query(q), tokens(split_white_space(q.text)), mru(entries) {}

// An entry with the same key and the same query returns at once with 80 plus 5 per use, uses
// capped at 8, so 80 to 120. Otherwise uses under other queries are summed, saturating at the
// uint32 maximum, and give 3 each up to 10, at most 30. Example: counts 2 and 5 under other
// queries give 21.
std::int32_t mru_bonus(const std::vector<MruEntry>& entries, std::string_view key, std::string_view mru_query) {
  std::uint32_t uses = 0;
  for (const MruEntry& e : entries) {
    if (e.key != key) continue;
    if (e.query == mru_query) return 80 + 5 * static_cast<std::int32_t>(std::min<std::uint32_t>(e.count, 8));
    uses = e.count > std::numeric_limits<std::uint32_t>::max() - uses ? std::numeric_limits<std::uint32_t>::max()
                                                                      : uses + e.count;
  }
  return 3 * static_cast<std::int32_t>(std::min<std::uint32_t>(uses, 10));
}

std::optional<ScoredResult> app_candidate(const CandidateContext& ctx, const AppEntry& app) {
  const std::string_view q = ctx.query.text;
  // The best of several matches counts: the short name capped at 295, each keyword (110 skipped,
  // 300 lowered to 292, 240..299 lowered to 238), the acronym, and the search text capped at 160.
  std::optional<int> text = match_score(app.name_lower, q, ctx.tokens);
  text = larger(text, capped(match_score(app.short_name, q, ctx.tokens), 295));
  for (const std::string& keyword : app.keywords) {
    const auto s = match_score(keyword, q, ctx.tokens);
    if (!s || *s == 110) continue;  // containment alone does not count for a keyword
    text = larger(text, *s == 300 ? 292 : (*s >= 240 ? 238 : *s));
  }
  text = larger(text, acronym_score(q, app.name_lower));
  text = larger(text, capped(match_score(app.search_text, q, ctx.tokens), 160));
  if (!text) return std::nullopt;
  ScoredResult r;
  // The key also serves as the MRU lookup key, so it must stay the same across runs for the bonus
  // to apply.
  r.result.key = "app:" + app.name_lower + "|" + core_model::to_lower(app.subtitle);
  // Example: a text score of 300 with no MRU entry and no adjustment scores 900 for a query that
  // is not file-like, and 600 for one that is.
  r.score = *text + mru_bonus(ctx.mru, r.result.key, ctx.query.mru_query) + app.score_adjust +
            (ctx.query.file_like ? 300 : 600);
  r.result.kind.value = ResultKind::App{app.target};
  r.result.title = app.name;
  r.result.subtitle = app.subtitle;
  return r;
}

std::optional<ScoredResult> window_candidate(const CandidateContext& ctx, const WindowEntry& window) {
  const std::string lower = core_model::to_lower(window.title);
  const auto text = match_score(lower, ctx.query.text, ctx.tokens);
  if (!text) return std::nullopt;
  ScoredResult r;
  r.result.key = "window:" + lower;
  // Windows have a fixed base of 520, below apps for ordinary queries and above them for file-like
  // ones. The key is the lowercased title, so windows with equal titles share MRU history.
  r.score = *text + mru_bonus(ctx.mru, r.result.key, ctx.query.mru_query) + 520;
  r.result.kind.value = ResultKind::Window{window.hwnd, window.process_id, window.thread_id};
  r.result.title = window.title;
  r.result.subtitle = "Running window · Switch to window";
  return r;
}

std::optional<ScoredResult> file_candidate(const CandidateContext& ctx, const std::string& path,
                                           const std::function<bool(const std::string&)>& is_directory) {
  const std::string name = file_name_text(path);
  if (name.empty()) return std::nullopt;  // a drive root has no last component
  const std::string_view q = ctx.query.text;
  const auto name_score = match_score(core_model::to_lower(name), q, ctx.tokens);
  std::optional<int> parent_score;
  if (const auto parent = core_model::win_path_parent(path))
    parent_score = capped(match_score(core_model::to_lower(lossy_text(*parent)), q, ctx.tokens), 290);
  const int text = larger(name_score, parent_score).value_or(110);  // the index already matched it
  const std::string shown = lossy_text(path);
  ScoredResult r;
  r.result.key = "file:" + core_model::to_lower(shown);
  r.score = text + folder_score(path) + mru_bonus(ctx.mru, r.result.key, ctx.query.mru_query) +
            (ctx.query.file_like ? 650 : 220);
  r.result.kind.value = ResultKind::File{path};
  r.result.title = name;
  // is_directory may be empty, which gives "File · ". row_look later reads this label to pick the
  // row's kind.
  r.result.subtitle = (is_directory && is_directory(path) ? "Folder · " : "File · ") + shown;
  return r;
}

// Hits arrive already ranked and are cut to kScopedSettingHits under a scope, else kSettingHits.
// best is at least 100, so the scaling below never divides by zero.
std::vector<ScoredResult> setting_candidates(const ParsedQuery& q, const std::vector<core_model::SettingEntry>& settings) {
  // Ranked by position, so only the few hits kept are read, none copied.
  std::vector<core_model::RankedEntry> hits = core_model::rank_settings(settings, q.rest);
  if (hits.empty()) return {};
  hits.resize(std::min(hits.size(), has_scope(q) ? kScopedSettingHits : kSettingHits));
  const std::int32_t best = std::max<std::int32_t>(hits.front().score, 100);
  const std::vector<std::string_view> tokens = split_white_space(q.text);
  std::vector<ScoredResult> out;
  out.reserve(hits.size());
  for (const core_model::RankedEntry& hit : hits) {
    const core_model::SettingEntry& e = settings[hit.index];
    const auto title_score = match_score(core_model::to_lower(e.title), q.text, tokens);
    const bool strong = title_score && *title_score >= 240;
    const bool keyword_hit = std::any_of(e.keywords.begin(), e.keywords.end(), [&](const std::string& k) {
      return core_model::eq_ignore_ascii_case(k, q.rest);
    });
    ScoredResult r;
    // A keyword equal to the query rest, ignoring ASCII case, gives 885 unless the title scores at
    // least 296, which gives 590 + title score. Otherwise a strong title gives 590 + its score,
    // and anything else gets its rank score scaled to best, plus 420. Example: best 200 and hit
    // 100 give 70 + 420 = 490.
    if (keyword_hit)
      r.score = strong && *title_score >= 296 ? 590 + *title_score : 885;
    else
      r.score = strong ? 590 + *title_score : hit.score * 140 / best + 420;
    r.result.kind.value = ResultKind::Setting{e.id};
    r.result.title = e.title;
    r.result.subtitle = "Setting · " + e.description;
    r.result.key = "setting:" + core_model::to_lower(e.id);
    out.push_back(std::move(r));
  }
  return out;
}

// A higher score sorts first; ties compare titles and then subtitles bytewise. It returns 0 only
// when all three match, and stable_sort then keeps the gathering order.
int compare_results(const ScoredResult& a, const ScoredResult& b) {
  if (a.score != b.score) return a.score > b.score ? -1 : 1;
  if (const int t = a.result.title.compare(b.result.title); t != 0) return t < 0 ? -1 : 1;
  if (const int s = a.result.subtitle.compare(b.result.subtitle); s != 0) return s < 0 ? -1 : 1;
  return 0;
}

std::vector<LauncherResult> rank_results(std::vector<ScoredResult> results, std::size_t cap) {
  std::stable_sort(results.begin(), results.end(),
                   [](const ScoredResult& a, const ScoredResult& b) { return compare_results(a, b) < 0; });
  std::vector<LauncherResult> out;
  out.reserve(std::min(cap, results.size()));
  for (std::size_t i = 0; i < results.size() && i < cap; ++i) out.push_back(std::move(results[i].result));
  return out;
}

std::vector<ScoredResult> gather_results(const LauncherEngine& engine, const ParsedQuery& q) {
  std::vector<ScoredResult> out;
  // The MRU lock is held in shared mode for every source here; the app lock is taken inside it.
  std::shared_lock mru_guard(engine.mru->lock);
  const CandidateContext ctx(q, engine.mru->store.entries);
  // No scope means every source. The Files scope takes nothing from this function.
  const bool any = !q.scope;
  if (any) {
    if (auto r = calculate(q.rest)) {
      ScoredResult calc;
      // The calculator's 10000 puts its result above every other candidate.
      calc.score = 10000;
      calc.result.kind.value = ResultKind::Copy{*r};
      calc.result.title = *r;
      calc.result.subtitle = "Calculator · Copy result";
      calc.result.key = "copy:" + *r;
      out.push_back(std::move(calc));
    }
  }
  if (any || q.scope == SearchScope::Apps) {
    std::shared_lock apps_guard(engine.apps->lock);
    for (const AppEntry& app : engine.apps->apps)
      if (auto r = app_candidate(ctx, app)) out.push_back(std::move(*r));
  }
  if ((any || q.scope == SearchScope::Windows) && engine.environment && engine.environment->enumerate_windows) {
    for (const WindowEntry& w : engine.environment->enumerate_windows())
      if (auto r = window_candidate(ctx, w)) out.push_back(std::move(*r));
  }
  if ((any || q.scope == SearchScope::Settings) && engine.settings) {
    for (ScoredResult& r : setting_candidates(q, *engine.settings)) out.push_back(std::move(r));
  }
  return out;
}

std::vector<LauncherResult> search_fast(const LauncherEngine& engine, std::string_view raw_query) {
  const std::string raw(raw_query);
  const ParsedQuery q = parse_query(raw);
  // The fast path gives nothing for an empty rest or the Files scope, because files come only from
  // search_full.
  if (q.rest.empty() || q.scope == SearchScope::Files) return {};
  return rank_results(gather_results(engine, q), has_scope(q) ? kScopedResultCap : kResultCap);
}

std::optional<std::vector<LauncherResult>> search_full(const LauncherEngine& engine, std::string_view raw_query,
                                                       const StaleTest& is_stale) {
  if (is_stale()) return std::nullopt;
  const std::string raw(raw_query);
  const ParsedQuery q = parse_query(raw);
  if (q.rest.empty()) return std::vector<LauncherResult>{};
  std::vector<ScoredResult> results = gather_results(engine, q);
  const bool file_scope = !q.scope || q.scope == SearchScope::Files;
  // Files are searched without a scope or under the Files scope, and only when the query looks
  // like a file name or has at least three code points. Without file checks from the environment,
  // default_file_system is used.
  if (file_scope && (q.file_like || count_chars(q.rest) >= 3) && engine.files) {
    FileSystem& checks = engine.environment && engine.environment->file_checks ? *engine.environment->file_checks
                                                                                : default_file_system();
    const auto hits = search_files(*engine.files, q.rest,
                                   q.scope == SearchScope::Files ? kScopedFileHits : kFileHits, is_stale, checks);
    // search_files returns nothing once the query is stale, and then the whole search returns
    // nullopt.
    if (!hits) return std::nullopt;
    std::function<bool(const std::string&)> is_directory;
    if (engine.environment) is_directory = engine.environment->is_directory;
    // gather_results released its MRU lock on return, so the lock is taken again here, after the
    // file search and not during it.
    std::shared_lock mru_guard(engine.mru->lock);
    const CandidateContext ctx(q, engine.mru->store.entries);
    for (const std::string& path : *hits)
      if (auto r = file_candidate(ctx, path, is_directory)) results.push_back(std::move(*r));
  }
  // The file work can take long, so staleness is tested again before the ranked list is returned.
  if (is_stale()) return std::nullopt;
  return rank_results(std::move(results), has_scope(q) ? kScopedResultCap : kResultCap);
}

}  // namespace zel_launcher
