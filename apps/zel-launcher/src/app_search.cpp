/*
 * Builds the launcher's app catalogue from Start menu files, Apps folder items, App Paths registry
 * subkeys and the launcher's companion app. Every entry goes through make_app_entry, which lowers
 * the name, strips a leading vendor word to make a short name, adds alias keywords and sets the
 * score adjustment. The source-specific functions then add folder text and extra keywords and skip
 * duplicates. merge_apps_folder_item and catalogue_covers look at entries already present, so
 * their outcome depends on what was added before them.
 */
#include "app_search.h"

#include <algorithm>
#include <array>

#include "core_model/text.h"
#include "core_model/winpath.h"

namespace zel_launcher {
namespace {

// Leading words dropped to make the short name. The trailing space means only whole words match,
// so "microsoft edge" shortens to "edge".
constexpr std::array<std::string_view, 9> kVendorWords = {"microsoft ", "google ", "windows ", "mozilla ", "adobe ",
                                                          "apple ",     "nvidia ", "intel ",   "amd "};

// Matched as substrings anywhere in the lowered name; any hit gives the entry kNoiseAdjust instead
// of its source's score.
constexpr std::array<std::string_view, 16> kNoiseWords = {
    "uninstall",  "release notes", "readme",     "help",        "manual", "documentation", "support center", "website",
    "license",    "changelog",     "secure dns", "sdk",         "native tools", "cross tools", "(x86)", "ise "};

// An App Paths subkey whose lowered stem contains any of these is not offered, for example
// "unins000.exe" or "SetupTool.exe".
constexpr std::array<std::string_view, 6> kAppPathsNoise = {"unins", "setup", "update", "helper", "crash", "broker"};

// A row matches by exact package id or by either lowered name; the first matching row adds its
// non-empty keywords.
struct AliasRow {
  std::array<std::string_view, 2> names;  // "" when unused
  std::string_view package;              // "" when the row has no package test
  std::array<std::string_view, 2> keywords;
};

constexpr std::array<AliasRow, 13> kAliasRows = {{
    {{"", ""}, "msedge", {"msedge", "edge"}},
    {{"microsoft edge", ""}, "", {"msedge", "edge"}},
    {{"visual studio code", ""}, "microsoft.visualstudiocode", {"vscode", "code"}},
    {{"windows terminal", "terminal"}, "microsoft.windowsterminal", {"wt", "terminal"}},
    {{"calculator", ""}, "microsoft.windowscalculator", {"calc", ""}},
    {{"paint", ""}, "microsoft.paint", {"mspaint", ""}},
    {{"file explorer", ""}, "microsoft.windows.explorer", {"explorer", ""}},
    {{"control panel", ""}, "microsoft.windows.controlpanel", {"control", ""}},
    {{"task manager", ""}, "", {"taskmgr", ""}},
    {{"powershell 7", "powershell 7 (x64)"}, "", {"pwsh", "powershell"}},
    {{"snipping tool", ""}, "", {"snip", "snippingtool"}},
    {{"command prompt", ""}, "", {"cmd", ""}},
    {{"registry editor", ""}, "", {"regedit", ""}},
}};

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

template <std::size_t N>
bool contains_any(std::string_view text, const std::array<std::string_view, N>& words) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return contains(text, w); });
}

// Counts code points, not bytes: decode_utf8_at moves pos past each character, so a two-byte
// letter counts once.
std::size_t count_chars(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < text.size(); ++n) core_model::decode_utf8_at(text, pos);
  return n;
}

bool has_extension(std::string_view path, std::string_view ext) {
  const auto e = path_extension(path);
  return e && core_model::eq_ignore_ascii_case(*e, ext);
}

// A segment qualifies when it is non-empty and made only of letters, digits and '-'.
bool is_keyword_segment(std::string_view segment) {
  if (segment.empty()) return false;
  for (std::size_t pos = 0; pos < segment.size();) {
    const char32_t c = core_model::decode_utf8_at(segment, pos);
    if (c != U'-' && !core_model::is_alphanumeric(c)) return false;
  }
  return true;
}

std::string lower_trimmed(std::string_view text) { return core_model::to_lower(core_model::trim(text)); }

}  // namespace

// ---- Path text ----------------------------------------------------------------------------------

std::string_view path_file_name(std::string_view path) {
  const std::size_t sep = path.find_last_of("\\/");
  return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

// A dot at the start of the name does not begin an extension, so ".profile" has none. "a.tar.gz"
// gives "gz" and "name." gives an empty extension.
std::optional<std::string_view> path_extension(std::string_view path) {
  const std::string_view name = path_file_name(path);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

std::string_view path_stem(std::string_view path) {
  const std::string_view name = path_file_name(path);
  const auto ext = path_extension(path);
  // Drops the extension and its dot, so "notes.txt" gives "notes"; a name without an extension is
  // returned whole.
  return ext ? name.substr(0, name.size() - ext->size() - 1) : name;
}

bool is_valid_text(std::string_view wtf8) { return core_model::is_valid_utf8(wtf8); }

// Valid UTF-8 is returned unchanged; any other WTF-8 goes through UTF-16 and back with the lossy
// conversion.
std::string lossy_text(std::string_view wtf8) {
  if (core_model::is_valid_utf8(wtf8)) return std::string(wtf8);
  return core_model::utf16_to_utf8_lossy(core_model::wtf8_to_utf16(wtf8));
}

// ---- Entries ------------------------------------------------------------------------------------

void push_unique_keyword(std::vector<std::string>& keywords, std::string_view word) {
  // Empty words are dropped and repeats ignored, so a keyword's first occurrence fixes its
  // position.
  if (word.empty()) return;
  if (std::find(keywords.begin(), keywords.end(), word) != keywords.end()) return;
  keywords.emplace_back(word);
}

std::vector<std::string> app_keywords(std::string_view name_lower, std::string_view source_id) {
  const std::string id = core_model::to_lower(source_id);
  std::vector<std::string> out;
  std::string_view package;
  // An ".exe" id gives its lowered stem. An id with no '/', ':' or '\\' is taken as a package
  // name. Any other id leaves the package empty, so only names can match alias rows.
  if (has_extension(id, "exe") && is_valid_text(path_stem(id))) {
    push_unique_keyword(out, core_model::to_lower(path_stem(id)));
  } else if (id.find_first_of("/:\\") == std::string::npos) {
    package = id;
    // Example: "microsoft.paint_x!app" is cut at '!' and then at '_' to "microsoft.paint". Its
    // last segment "paint" becomes a keyword, and the alias row for that package adds "mspaint".
    const std::size_t bang = package.find('!');
    if (bang != std::string_view::npos) {
      package = package.substr(0, bang);
      const std::size_t underscore = package.find('_');
      if (underscore != std::string_view::npos) package = package.substr(0, underscore);
    }
    const std::size_t dot = package.rfind('.');
    const std::string_view segment = dot == std::string_view::npos ? package : package.substr(dot + 1);
    if (is_keyword_segment(segment)) push_unique_keyword(out, segment);
    // An msedge package returns here with its two keywords, before any alias row is tried by name.
    if (package == "msedge") {
      push_unique_keyword(out, "msedge");
      push_unique_keyword(out, "edge");
      return out;
    }
  }
  // Only the first matching row contributes. A row with no package test can match only by name,
  // because by_package needs a non-empty package.
  for (const AliasRow& row : kAliasRows) {
    const bool by_package = !row.package.empty() && package == row.package;
    const bool by_name = std::any_of(row.names.begin(), row.names.end(),
                                     [&](std::string_view n) { return !n.empty() && n == name_lower; });
    if (!by_package && !by_name) continue;
    for (std::string_view k : row.keywords) push_unique_keyword(out, k);
    break;
  }
  return out;
}

AppEntry make_app_entry(std::string_view name, std::string_view subtitle, AppTarget target,
                        std::int32_t score_adjust) {
  AppEntry e;
  e.name = std::string(name);
  e.name_lower = lower_trimmed(name);
  e.short_name = e.name_lower;
  for (std::string_view vendor : kVendorWords) {
    // Only the first vendor word the name starts with is tried. The rest becomes the short name
    // only if it has at least two characters, so "intel x" keeps its full name.
    if (e.name_lower.size() < vendor.size() || !e.name_lower.starts_with(vendor)) continue;
    const std::string_view rest = std::string_view(e.name_lower).substr(vendor.size());
    if (count_chars(rest) >= 2) e.short_name = std::string(rest);
    break;
  }
  // Keywords here come from the name alone: the empty source id leaves the package empty, so only
  // alias rows matched by name apply.
  e.keywords = app_keywords(e.name_lower, "");
  // A .url target or a name containing a noise word gets kNoiseAdjust in place of the caller's
  // score.
  if (target.kind == AppTarget::Kind::Path && has_extension(target.text, "url"))
    e.score_adjust = kNoiseAdjust;
  else if (contains_any(e.name_lower, kNoiseWords))
    e.score_adjust = kNoiseAdjust;
  else
    e.score_adjust = score_adjust;
  e.subtitle = std::string(subtitle);
  e.target = std::move(target);
  return e;
}

// ---- Start menu ---------------------------------------------------------------------------------

bool is_start_menu_file(std::string_view file_name) {
  const auto ext = path_extension(file_name);
  if (!ext) return false;
  for (std::string_view wanted : {"lnk", "url", "exe", "appref-ms"})
    if (core_model::eq_ignore_ascii_case(*ext, wanted)) return true;
  return false;
}

std::optional<std::string> start_menu_executable_keyword(const StartMenuFile& file) {
  if (has_extension(file.path, "lnk")) {
    // The shortcut target is read only here, and only when a reader was supplied. A target
    // starting with '/' or '\\' is rejected, and only an .exe target gives a keyword, its lowered
    // stem.
    const auto raw = file.link_target ? file.link_target() : std::nullopt;
    if (!raw) return std::nullopt;
    const std::string target = lossy_text(*raw);
    if (target.empty() || target.front() == '/' || target.front() == '\\') return std::nullopt;
    if (!has_extension(target, "exe")) return std::nullopt;
    return core_model::to_lower(path_stem(target));
  }
  if (has_extension(file.path, "exe")) {
    const std::string_view stem = path_stem(file.path);
    if (!is_valid_text(stem)) return std::nullopt;
    return core_model::to_lower(stem);
  }
  return std::nullopt;
}

bool add_start_menu_file(std::vector<AppEntry>& scanned, const StartMenuFile& file) {
  const std::string name = lossy_text(path_stem(file.path));
  const std::string name_lower = lower_trimmed(name);
  if (name_lower.empty()) return false;
  const std::string folder = lossy_text(file.relative_folder);
  const std::string folder_lower = core_model::to_lower(folder);
  const auto extension = path_extension(file.path);
  // A duplicate is a path entry with the same lowered name, folder and extension, so "Tool.lnk"
  // and "Tool.url" in one folder are both kept.
  const bool duplicate = std::any_of(scanned.begin(), scanned.end(), [&](const AppEntry& e) {
    return e.target.kind == AppTarget::Kind::Path && e.name_lower == name_lower && e.folder_lower == folder_lower &&
           path_extension(e.target.text) == extension;
  });
  if (duplicate) return false;
  const std::string subtitle = folder.empty() ? std::string("App · Start menu shortcut") : "App · Start menu · " + folder;
  // Files at the top of the Start menu score 12 and files in a subfolder score 4; for subfolder
  // files the folder also goes before the name in the search text.
  AppEntry e = make_app_entry(name, subtitle, AppTarget::path(file.path), folder_lower.empty() ? 12 : 4);
  e.folder_lower = folder_lower;
  if (!folder_lower.empty()) e.search_text = folder_lower + " " + e.name_lower;
  if (const auto keyword = start_menu_executable_keyword(file)) push_unique_keyword(e.keywords, *keyword);
  scanned.push_back(std::move(e));
  return true;
}

// ---- Apps folder --------------------------------------------------------------------------------

bool is_package_app(std::string_view parsing_name) {
  const std::size_t bang = parsing_name.find('!');
  if (bang == std::string_view::npos) return false;
  const std::string_view before = parsing_name.substr(0, bang);
  const std::string_view after = parsing_name.substr(bang + 1);
  // True for "name_x!App": an underscore before the '!', then a non-empty part with no slash.
  // "tool!" and "a_b!x\\y" are not packages.
  return before.find('_') != std::string_view::npos && !after.empty() &&
         after.find_first_of("\\/") == std::string_view::npos;
}

void merge_apps_folder_item(std::vector<AppEntry>& catalogue, const AppsFolderItem& item) {
  const bool package = is_package_app(item.parsing_name);
  std::string target;
  // The absolute parsing name becomes the target only when it is present, non-empty, valid text
  // and different from the parsing name; otherwise the item is addressed through shell:AppsFolder.
  if (item.absolute_parsing_name && !item.absolute_parsing_name->empty() &&
      is_valid_text(*item.absolute_parsing_name) && *item.absolute_parsing_name != item.parsing_name)
    target = *item.absolute_parsing_name;
  else
    target = "shell:AppsFolder\\" + item.parsing_name;
  const std::string lower = lower_trimmed(item.name);
  if (lower.empty()) return;
  const std::vector<std::string> keywords = app_keywords(lower, item.parsing_name);
  bool matched = false;
  for (AppEntry& e : catalogue) {
    // Shell entries match by target, ignoring ASCII case; path entries match by lowered name.
    // Every match gets the keywords, not just the first.
    const bool same = e.target.kind == AppTarget::Kind::Shell
                          ? core_model::eq_ignore_ascii_case(e.target.text, target)
                          : e.name_lower == lower;
    if (!same) continue;
    matched = true;
    for (const std::string& k : keywords) push_unique_keyword(e.keywords, k);
  }
  // A new entry is added only when nothing matched, so an app already listed from the Start menu
  // gains keywords instead of a second row.
  if (matched) return;
  AppEntry e = make_app_entry(item.name, package ? "App · Installed package" : "App · Installed desktop app",
                              AppTarget::shell(std::move(target)), 12);
  for (const std::string& k : keywords) push_unique_keyword(e.keywords, k);
  catalogue.push_back(std::move(e));
}

// ---- App Paths ----------------------------------------------------------------------------------

std::optional<std::string> app_paths_candidate(std::string_view subkey_name) {
  const std::string name = lossy_text(subkey_name);
  if (!has_extension(name, "exe")) return std::nullopt;
  // "Foo.EXE" gives "foo"; noise words are matched as substrings of that stem.
  std::string candidate = core_model::to_lower(path_stem(name));
  if (contains_any(candidate, kAppPathsNoise)) return std::nullopt;
  return candidate;
}

bool catalogue_covers(const std::vector<AppEntry>& catalogue, std::string_view name) {
  // Only exact matches count, against name, short name or a keyword; a candidate that merely
  // contains one of them is not covered.
  return std::any_of(catalogue.begin(), catalogue.end(), [&](const AppEntry& e) {
    return e.name_lower == name || e.short_name == name ||
           std::find(e.keywords.begin(), e.keywords.end(), name) != e.keywords.end();
  });
}

std::string app_paths_value_path(std::string_view value) {
  // Everything from the first NUL on is dropped, then whitespace, then any number of quotes at
  // either end: "\"C:\\App\\app.exe\"" gives C:\\App\\app.exe.
  value = value.substr(0, value.find('\0'));
  std::string text = lossy_text(value);
  std::string_view path = core_model::trim(text);
  while (!path.empty() && path.front() == '"') path.remove_prefix(1);
  while (!path.empty() && path.back() == '"') path.remove_suffix(1);
  return std::string(path);
}

bool add_app_paths_entry(std::vector<AppEntry>& catalogue, std::string_view candidate, std::string_view path,
                         const std::function<bool(const std::string&)>& is_file) {
  // Relative paths, non-.exe targets and paths that is_file rejects add nothing; the file check
  // runs last.
  if (!core_model::win_path_is_absolute(path) || !has_extension(path, "exe") || !is_file(std::string(path)))
    return false;
  catalogue.push_back(make_app_entry(candidate, "App · Registered command", AppTarget::path(std::string(path)), 6));
  return true;
}

// ---- Own entry ----------------------------------------------------------------------------------

void add_own_app_entry_for(std::vector<AppEntry>& list, const std::optional<std::string>& launcher_path,
                           const std::function<bool(const std::string&)>& is_file) {
  if (!launcher_path || launcher_path->empty()) return;
  const std::string_view file = path_file_name(*launcher_path);
  // The companion app is looked for in the launcher's own folder. An empty or missing launcher
  // path, or a missing file, adds no entry.
  const std::string app = launcher_path->substr(0, launcher_path->size() - file.size()) + "zel-app.exe";
  if (!is_file(app)) return;
  AppEntry e = make_app_entry("Quorvane", "App · Quorvane Control Panel", AppTarget::path(app), 12);
  for (std::string_view k : {"quorvane", "zel", "control panel"}) push_unique_keyword(e.keywords, k);
  list.push_back(std::move(e));
}

}  // namespace zel_launcher
