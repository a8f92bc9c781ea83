/*
 * Tests the launcher's candidate scoring and ranking. Separate checks cover apps, MRU bonuses,
 * running windows, files, settings and the final sort. A fixture then runs whole searches against
 * an engine built from fixed apps, settings, windows and a small file index. Expected scores are
 * written as sums of their parts, so each rule's contribution can be read off the case. The
 * fixture's stale callbacks let the tests count how often a search checks whether it has been
 * overtaken, and so tell whether the file pass ran.
 */
#include "ranking.h"

#include <gtest/gtest.h>

#include <set>

#include "core_model/settings_search.h"
#include "core_model/text.h"
#include "test_support.h"

namespace zel_launcher {
namespace {

using core_model::SettingEntry;
using testing::add_path;
using testing::AvailableFiles;

AppEntry start_menu_app(const char* name, const char* folder = "") {
  std::vector<AppEntry> scanned;
  const std::string folder_text(folder);
  StartMenuFile file{"C:\\P\\" + (folder_text.empty() ? "" : folder_text + "\\") + name + ".lnk", folder_text, nullptr};
  add_start_menu_file(scanned, file);
  return scanned.at(0);
}

// Parses the raw query and scores a single app against it. Returns nullopt when the app is not a
// candidate at all.
std::optional<std::int32_t> app_score(const AppEntry& app, std::string_view raw, const std::vector<MruEntry>& mru = {}) {
  const std::string text(raw);
  const ParsedQuery q = parse_query(text);
  // Apps built by start_menu_app carry an adjustment of 12, or 4 when they sit in a subfolder, as
  // the expected sums below show.
  const auto r = app_candidate(CandidateContext(q, mru), app);
  if (!r) return std::nullopt;
  return r->score;
}

TEST(AppCandidate, LargestOfTheFiveTextRules) {
  const AppEntry code = start_menu_app("Visual Studio Code");
  const AppEntry edge = start_menu_app("Microsoft Edge");
  const AppEntry nested_edge = start_menu_app("Microsoft Edge", "Internet");
  const AppEntry regedit = make_app_entry("Registry Editor", "s", AppTarget::path("C:\\r.lnk"), 12);
  const AppEntry noisy = make_app_entry("Uninstall Foo", "s", AppTarget::path("C:\\u.lnk"), 12);
  const AppEntry pdf = make_app_entry("report.pdf", "s", AppTarget::path("C:\\r.lnk"), 12);
  struct Case {
    const AppEntry* app;
    const char* query;
    std::optional<std::int32_t> score;  // text + adjust + 600 (300 when file-like)
  };
  const Case cases[] = {
      {&code, "code", 292 + 12 + 600},          // keyword equal (300 -> 292) beats the segment (216)
      {&code, "vsc", 238 + 12 + 600},           // keyword prefix (255 -> 238) beats the acronym (195)
      {&code, "stu", 179 + 12 + 600},           // segment prefix of the name
      {&code, "visual studio code", 300 + 612}, // exact name
      {&edge, "edge", 295 + 12 + 600},          // short name exact, capped at 295
      {&nested_edge, "internet", 160 + 4 + 600},  // folder text, capped at 160
      {&regedit, "gedi", std::nullopt},         // keyword containment alone does not count
      {&noisy, "foo", 210 + 30 * 3 / 13 - 28 + 600},
      {&pdf, "report.pdf", 300 + 12 + 300},     // file-like queries favour files
      {&code, "xyz", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(app_score(*c.app, c.query), c.score) << c.app->name << " / " << c.query;
}

TEST(AppCandidate, AcronymsNeedTwoAlphanumericCharacters) {
  // The acronym of the three words is "sqo".
  const AppEntry app = make_app_entry("Snake Quest Online", "s", AppTarget::path("C:\\s.lnk"), 0);
  EXPECT_EQ(app_score(app, "sqo"), 195 + 600);
  // A two-letter prefix of the acronym scores lower (150) than the full acronym (195). A longer
  // query or a reordered one does not match.
  EXPECT_EQ(app_score(app, "sq"), 150 + 600);
  EXPECT_EQ(app_score(app, "sqox"), std::nullopt);
  EXPECT_EQ(app_score(app, "s-q"), std::nullopt);  // not every character is alphanumeric
  EXPECT_EQ(app_score(app, "qs"), std::nullopt);
}

TEST(MruBonus, SameQueryDecidesElseUsesAddUp) {
  const std::vector<MruEntry> entries = {
      {"other", "k", 2, 50}, {"code", "k", 3, 40}, {"code", "k", 9, 30}, {"x", "k", 7, 20}, {"code", "z", 1, 10}};
  // Of the two "code" entries for key "k", the one with recency 40 wins: 80 + 5 × its 3 uses = 95.
  EXPECT_EQ(mru_bonus(entries, "k", "code"), 80 + 5 * 3);  // the newest entry for this query alone
  EXPECT_EQ(mru_bonus(entries, "k", "new"), 3 * 10);       // 2+3+9+7 uses, at most 10 counted
  EXPECT_EQ(mru_bonus({{"a", "k", 2, 1}}, "k", "b"), 6);
  // 80 + 5 × 100 is capped at 120.
  EXPECT_EQ(mru_bonus({{"q", "k", 100, 1}}, "k", "q"), 120);
  EXPECT_EQ(mru_bonus(entries, "K", "code"), 0);  // keys compare byte for byte
  // Summing two maximal uint32 counts would overflow. Instead the result stays at the cap of 10
  // uses × 3 = 30.
  EXPECT_EQ(mru_bonus({{"a", "k", 4294967295u, 1}, {"b", "k", 4294967295u, 1}}, "k", "c"), 30);  // saturates

  const AppEntry code = start_menu_app("Visual Studio Code");
  const std::string key = "app:visual studio code|app · start menu shortcut";
  // The query "Code" still meets the MRU query "code", so query text is compared
  // case-insensitively, unlike keys. The bonus is 95.
  EXPECT_EQ(app_score(code, "Code", {{"code", key, 3, 1}}), 292 + 12 + 600 + 95);
  EXPECT_EQ(app_score(code, "vsc", {{"code", key, 3, 1}}), 238 + 12 + 600 + 9);
}

TEST(WindowCandidate, TitleScoreAndKey) {
  const std::string text = "inbox";
  const ParsedQuery q = parse_query(text);
  const std::vector<MruEntry> mru = {{"inbox", "window:  inbox - mail  ", 1, 1}};
  // The window title is kept untouched in the result. Its key is "window:" plus the lower-cased
  // title, with the spaces kept.
  const auto r = window_candidate(CandidateContext(q, mru), WindowEntry{"  Inbox - Mail  ", 0x10, 3, 4});
  ASSERT_TRUE(r);
  // 85 is the MRU bonus: 80 + 5 × 1 use of the same query.
  EXPECT_EQ(r->score, 219 + 520 + 85);
  EXPECT_EQ(r->result.title, "  Inbox - Mail  ");
  EXPECT_EQ(r->result.subtitle, "Running window · Switch to window");
  EXPECT_EQ(r->result.key, "window:  inbox - mail  ");
  EXPECT_EQ(r->result.kind.value, (decltype(r->result.kind.value){ResultKind::Window{0x10, 3, 4}}));
  // A title that does not match gives no candidate at all.
  EXPECT_FALSE(window_candidate(CandidateContext(q, mru), WindowEntry{"Calendar", 1, 1, 1}));
}

TEST(FileCandidate, NameParentFolderClassAndKind) {
  const std::set<std::string> folders = {"C:\\Users\\me\\AppData\\x\\reporting"};
  const auto is_directory = [&](const std::string& p) { return folders.contains(p); };
  struct Case {
    const char* query;
    const char* path;
    std::optional<std::int32_t> score;
    const char* subtitle;
  };
  const Case cases[] = {
      {"report", "C:\\Users\\me\\Documents\\report.pdf", 258 + 60 + 220, "File · C:\\Users\\me\\Documents\\report.pdf"},
      {"report", "C:\\Users\\me\\AppData\\x\\reporting", 260 - 120 + 220, "Folder · C:\\Users\\me\\AppData\\x\\reporting"},
      {"report", "C:\\report\\zzz.txt", 230 + 220, "File · C:\\report\\zzz.txt"},  // the parent matched
      {"qqq", "C:\\abc\\xyz.txt", 110 + 220, "File · C:\\abc\\xyz.txt"},           // the index matched it
      {"report.pdf", "C:\\Users\\me\\Documents\\report.pdf", 300 + 60 + 650, nullptr},
      {"node_modules", "C:\\src\\node_modules", 300 + 220, nullptr},  // its own noise name does not count
      {"c:", "C:\\", std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    const std::string text = c.query;
    const ParsedQuery q = parse_query(text);
    const auto r = file_candidate(CandidateContext(q, {}), c.path, is_directory);
    ASSERT_EQ(r.has_value(), c.score.has_value()) << c.path;
    if (!r) continue;
    EXPECT_EQ(r->score, *c.score) << c.path;
    if (c.subtitle) {
      EXPECT_EQ(r->result.subtitle, c.subtitle);
    }
    // The key is "file:" plus the lower-cased path, whether the candidate is a file or a folder.
    EXPECT_EQ(r->result.key, "file:" + core_model::to_lower(c.path));
  }
}

SettingEntry setting(const char* id, const char* title, const char* description,
                     std::initializer_list<std::string_view> keywords) {
  return core_model::new_setting_entry(id, title, description, core_model::Section::Overview, std::nullopt, keywords,
                                       false);
}

// Runs the settings source alone on a parsed query.
std::vector<ScoredResult> settings_for(std::string_view raw, const std::vector<SettingEntry>& settings) {
  const std::string text(raw);
  return setting_candidates(parse_query(text), settings);
}

// Finds a row by exact title and reports a test failure, without aborting, when it is missing.
std::int32_t score_of(const std::vector<ScoredResult>& rows, std::string_view title) {
  for (const ScoredResult& r : rows)
    if (r.result.title == title) return r.score;
  ADD_FAILURE() << "no row " << title;
  return 0;
}

TEST(SettingCandidates, KeywordTitleAndScaledScores) {
  const std::vector<SettingEntry> settings = {
      setting("devices.bluetooth", "Bluetooth & devices", "Pair and manage", {"bluetooth", "pair"}),
      setting("display.main", "Display", "Screens, resolution", {"display", "monitor"}),
      setting("display.night", "Night light", "Warmer display colours at night", {"blue light"}),
  };
  const auto bluetooth = settings_for("Bluetooth", settings);
  EXPECT_EQ(score_of(bluetooth, "Bluetooth & devices"), 885);  // a keyword equal to the query
  const auto display = settings_for("Display", settings);
  EXPECT_EQ(score_of(display, "Display"), 890);                // exact title, keyword or not
  const auto blue = settings_for("Blue", settings);
  // 30 * 4 / 19 is integer division, giving 6.
  EXPECT_EQ(score_of(blue, "Bluetooth & devices"), 590 + 240 + 30 * 4 / 19);  // title prefix

  // Everything else is scaled against the best hit's score (at least 100).
  const auto hits = core_model::search_settings(settings, "display");
  ASSERT_GE(hits.size(), 2u);
  // Scores other than the fixed cases are scaled against the best hit, floored at 100 so a weak
  // best hit does not inflate them. They then map into the range 420 to 560.
  const std::int32_t best = std::max<std::int32_t>(hits.front().score, 100);
  for (const auto& hit : hits)
    if (hit.entry.title == "Night light") {
      EXPECT_EQ(score_of(display, "Night light"), hit.score * 140 / best + 420);
    }

  const ScoredResult& row = bluetooth.front();
  EXPECT_EQ(row.result.subtitle, "Setting · Pair and manage");
  EXPECT_EQ(row.result.key, "setting:devices.bluetooth");
  EXPECT_EQ(row.result.kind.value, (decltype(row.result.kind.value){ResultKind::Setting{"devices.bluetooth"}}));
}

// Without a scope only twelve settings hits are kept. The "settings:" scope lifts that limit, so
// all 30 come back.
TEST(SettingCandidates, OnlyTheFirstTwelveHitsWithoutAScope) {
  std::vector<SettingEntry> settings;
  for (int i = 0; i < 30; ++i)
    settings.push_back(setting("zap.id", ("Item " + std::to_string(100 + i)).c_str(), "zap the thing", {}));
  EXPECT_EQ(settings_for("zap", settings).size(), 12u);
  EXPECT_EQ(settings_for("settings: zap", settings).size(), 30u);
}

// Builds a bare scored row for the ranking tests, with only score, title and subtitle set.
ScoredResult row(std::int32_t score, const char* title, const char* subtitle = "") {
  ScoredResult r;
  r.score = score;
  r.result.title = title;
  r.result.subtitle = subtitle;
  return r;
}

TEST(Ranking, ScoreThenTitleBytesThenSubtitleStable) {
  std::vector<ScoredResult> rows = {row(500, "zip"), row(500, "Zoom"),   row(900, "top"),
                                    row(500, "Zoom", "b"), row(500, "Zoom", "a"), row(500, "zip")};
  rows[0].result.key = "first zip";
  rows[5].result.key = "second zip";
  // rank_results sorts by score descending, then by title bytes, then by subtitle, keeps equal
  // rows in order, and cuts the list to the given count.
  const auto ranked = rank_results(rows, 5);
  ASSERT_EQ(ranked.size(), 5u);
  EXPECT_EQ(ranked[0].title, "top");
  // The comparison works on bytes, so 'Z' (0x5A) sorts before 'z' (0x7A).
  EXPECT_EQ(ranked[1].title, "Zoom");  // capitals sort first
  EXPECT_EQ(ranked[1].subtitle, "");
  EXPECT_EQ(ranked[2].subtitle, "a");
  EXPECT_EQ(ranked[3].subtitle, "b");
  EXPECT_EQ(ranked[4].key, "first zip");  // equal rows keep their gathering order
  // A negative result means the first row ranks ahead.
  EXPECT_LT(compare_results(row(2, "a"), row(1, "a")), 0);
  EXPECT_EQ(compare_results(row(1, "a"), row(1, "a")), 0);
}

// An engine over a few apps, two windows, two settings and a small file index.
class Search : public ::testing::Test {
 protected:
  // All members are initialised in declaration order before this body runs. That lets the window
  // callback read `windows` and count `enumerations` through `this`, and lets the engine keep a
  // pointer to `checks`.
  Search() {
    std::vector<AppEntry> apps = {start_menu_app("Visual Studio Code"), start_menu_app("Calculator"),
                                  start_menu_app("Abacus Tools")};
    std::vector<SettingEntry> settings = {setting("display", "Display", "Screens", {"display"}),
                                          setting("sound", "Sound", "Speakers and abacus volume", {})};
    auto files = create_shared_index();
    add_path(files->index, "C:\\Users\\me\\Documents\\abacus notes.txt");
    add_path(files->index, "C:\\Users\\me\\Documents\\code review.docx");
    add_path(files->index, "C:\\ab\\ab.txt");
    SearchEnvironment env;
    // Each call counts one enumeration, so the tests can see which searches ask for windows.
    env.enumerate_windows = [this] {
      ++enumerations;
      return windows;
    };
    env.is_directory = [](const std::string&) { return false; };
    env.file_checks = &checks;
    engine = make_engine(std::move(apps), std::move(settings), files, MruStore{}, std::move(env));
  }

  std::vector<std::string> titles(const std::vector<LauncherResult>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.title);
    return out;
  }
  std::vector<LauncherResult> full(std::string_view q) {
    // The stale callback always answers false, so the search is never treated as overtaken and
    // should return a list.
    auto r = search_full(engine, q, [] { return false; });
    EXPECT_TRUE(r);
    return r.value_or(std::vector<LauncherResult>{});
  }

  std::vector<WindowEntry> windows = {{"Abacus - Visual Studio Code", 1, 2, 3}, {"Inbox", 4, 5, 6}};
  int enumerations = 0;
  AvailableFiles checks;
  LauncherEngine engine;
};

TEST_F(Search, CalculatorFirstOnlyWithoutAScope) {
  const auto rows = search_fast(engine, "2*3");
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].title, "6");
  EXPECT_EQ(rows[0].subtitle, "Calculator · Copy result");
  EXPECT_EQ(rows[0].key, "copy:6");
  // Kind index 4 is the variant the calculator row uses. No scoped search may produce it.
  for (const char* scoped : {"apps: 2*3", "settings: 2*3", "windows: 2*3"})
    for (const auto& r : search_fast(engine, scoped)) EXPECT_NE(r.kind.index(), 4u) << scoped;
}

TEST_F(Search, SourcesAndScopes) {
  EXPECT_EQ(titles(search_fast(engine, "abacus")),
            (std::vector<std::string>{"Abacus Tools", "Abacus - Visual Studio Code", "Sound"}));
  // The description-only setting hit scores below the file under Documents (531).
  EXPECT_EQ(titles(full("abacus")), (std::vector<std::string>{"Abacus Tools", "Abacus - Visual Studio Code",
                                                              "abacus notes.txt", "Sound"}));
  EXPECT_EQ(titles(search_fast(engine, "apps: abacus")), (std::vector<std::string>{"Abacus Tools"}));
  EXPECT_EQ(titles(search_fast(engine, "windows: abacus")), (std::vector<std::string>{"Abacus - Visual Studio Code"}));
  EXPECT_EQ(titles(search_fast(engine, "settings: abacus")), (std::vector<std::string>{"Sound"}));
  // Files come only from the full pass.
  EXPECT_TRUE(search_fast(engine, "files: abacus").empty());
  EXPECT_EQ(titles(full("files: abacus")), (std::vector<std::string>{"abacus notes.txt"}));
  EXPECT_TRUE(full("files:").empty());
  EXPECT_TRUE(search_fast(engine, "files:").empty());
  EXPECT_TRUE(full("windows: nothing here").empty());
  // Windows are enumerated anew by every search that includes them, and only then.
  const int before = enumerations;
  search_fast(engine, "apps: code");
  EXPECT_EQ(enumerations, before);
  search_fast(engine, "code");
  EXPECT_EQ(enumerations, before + 1);
}

TEST_F(Search, ShortQueriesSearchFilesOnlyWhenFileLike) {
  struct Case {
    const char* query;
    bool files_searched;
  };
  // Two ASCII letters are too short. A drive or backslash makes a query file-like. "é" counts as
  // one character even though it takes two UTF-8 bytes, while three such characters are long
  // enough.
  const Case cases[] = {{"ab", false}, {"abc", true}, {"c:", true}, {"a\\b", true}, {"é", false}, {"ééé", true}};
  for (const Case& c : cases) {
    // The pass itself asks the stale test twice; the file search asks it again at its checkpoints.
    int asked = 0;
    EXPECT_TRUE(search_full(engine, c.query, [&] { return ++asked, false; }));
    EXPECT_EQ(asked > 2, c.files_searched) << c.query;
  }
  // "c:" finds the folder below drive C by its parent path.
  const auto rows = full("c:\\ab");
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back().kind.index(), 3u);
}

TEST_F(Search, CapsWithAndWithoutScope) {
  std::vector<AppEntry> many;
  for (int i = 0; i < 150; ++i) many.push_back(make_app_entry("Zeta " + std::to_string(1000 + i), "s", AppTarget::path("C:\\z.lnk"), 0));
  {
    // The app list is shared and guarded by the lock, so it is swapped only while the lock is
    // held.
    std::unique_lock guard(engine.apps->lock);
    engine.apps->apps = many;
  }
  // Without a scope the list stops at 36 rows. The "apps:" scope allows 100, and the full pass
  // keeps the same 36 cap.
  EXPECT_EQ(search_fast(engine, "zeta").size(), 36u);
  EXPECT_EQ(search_fast(engine, "apps: zeta").size(), 100u);
  EXPECT_EQ(full("zeta").size(), 36u);
}

TEST_F(Search, StaleRequestsGiveNoList) {
  // A request that is already stale returns nullopt rather than an empty list.
  EXPECT_FALSE(search_full(engine, "abacus", [] { return true; }));
  int asked = 0;
  // Overtaken while the file search checks its candidates.
  const auto later = [&] { return ++asked > 3; };
  EXPECT_FALSE(search_full(engine, "abacus", later));
}

}  // namespace
}  // namespace zel_launcher
