#pragma once
// The app catalogue: launchable apps from the Start menu, the Apps folder, the App Paths registry
// keys and the launcher's own entry, each with the lower-case texts the scorer compares, its
// keywords, its launch target and its score adjustment. The rules are portable functions; the
// Windows walks that feed them live in src/win.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include "win_api/com.h"
#endif

namespace zel_launcher {

// What activating an app opens: a file path (WTF-8, since Windows paths may hold unpaired
// surrogates) or a shell parsing name of an Apps-folder item.
struct AppTarget {
  enum class Kind : std::uint8_t { Path, Shell };
  Kind kind = Kind::Path;
  std::string text;

  static AppTarget path(std::string p) { return {Kind::Path, std::move(p)}; }
  static AppTarget shell(std::string s) { return {Kind::Shell, std::move(s)}; }
  bool operator==(const AppTarget&) const = default;
};

struct AppEntry {
  std::string name;         // as the source gives it
  std::string name_lower;   // trimmed, full Unicode lower case; never empty in a finished catalogue
  std::string subtitle;     // names the source
  std::string search_text;  // "{folder} {name}" for Start-menu shortcuts in a subfolder, else ""
  std::string short_name;   // name_lower without one leading vendor word
  std::vector<std::string> keywords;  // non-empty, lower-case, unique, in the order added
  std::string folder_lower;           // Start-menu folder relative to its root; only for duplicates
  AppTarget target;
  std::int32_t score_adjust = 0;

  bool operator==(const AppEntry&) const = default;
};

inline constexpr std::int32_t kNoiseAdjust = -28;

AppEntry make_app_entry(std::string_view name, std::string_view subtitle, AppTarget target,
                        std::int32_t score_adjust);
// Keywords from a lower-case name and a source id ("" when there is none): the id's executable
// stem or package name segment, then the alias row that matches.
std::vector<std::string> app_keywords(std::string_view name_lower, std::string_view source_id);
void push_unique_keyword(std::vector<std::string>& keywords, std::string_view word);

// ---- Path text helpers (Windows paths, either separator) ---------------------------------------

// The final component: text after the last '\' or '/'.
std::string_view path_file_name(std::string_view path);
// The text after the last '.' of the final component (none when the only '.' leads).
std::optional<std::string_view> path_extension(std::string_view path);
// The final component without its extension.
std::string_view path_stem(std::string_view path);
// The WTF-8 text with unpaired surrogates shown as U+FFFD.
std::string lossy_text(std::string_view wtf8);
// Holds no unpaired surrogate.
bool is_valid_text(std::string_view wtf8);

// ---- Start menu ---------------------------------------------------------------------------------

// One file met by the Start-menu walk.
struct StartMenuFile {
  std::string path;             // full path (WTF-8)
  std::string relative_folder;  // its folder relative to the Programs root, '\' between ("" at the root)
  // Reads the raw target of an "lnk" file (GetPath with SLGP_RAWPATH, up to its first NUL);
  // nothing when it cannot be read. Called only for a shortcut the scan keeps.
  std::function<std::optional<std::string>()> link_target;
};

// Whether the walk takes a file with this name ("lnk", "url", "exe", "appref-ms").
bool is_start_menu_file(std::string_view file_name);
// Adds one file to the entries made by this scan, unless its name is blank or an entry of this
// scan has the same name, folder and extension; returns whether an entry was added.
bool add_start_menu_file(std::vector<AppEntry>& scanned, const StartMenuFile& file);
// The keyword of the file's executable, when it has one.
std::optional<std::string> start_menu_executable_keyword(const StartMenuFile& file);

// ---- Apps folder --------------------------------------------------------------------------------

struct AppsFolderItem {
  std::string name;                   // SIGDN_NORMALDISPLAY
  std::string parsing_name;           // SIGDN_PARENTRELATIVEPARSING
  std::optional<std::string> absolute_parsing_name;  // SIGDN_DESKTOPABSOLUTEPARSING, when read
};

bool is_package_app(std::string_view parsing_name);
// Merges one item into the catalogue: its keywords go to the entries it matches, else it is
// appended as an entry of its own.
void merge_apps_folder_item(std::vector<AppEntry>& catalogue, const AppsFolderItem& item);

// ---- App Paths ----------------------------------------------------------------------------------

// The candidate name of a subkey ("{stem}" lower-cased), or nothing when the subkey does not name
// an executable or names an installer, updater and the like.
std::optional<std::string> app_paths_candidate(std::string_view subkey_name);
// Some entry already has this name as its name, short name or keyword.
bool catalogue_covers(const std::vector<AppEntry>& catalogue, std::string_view name);
// The registered default value as a path: up to its first NUL, trimmed, quotes removed.
std::string app_paths_value_path(std::string_view value);
// Appends the App Paths entry when the path is an absolute "exe" path that `is_file` accepts.
bool add_app_paths_entry(std::vector<AppEntry>& catalogue, std::string_view candidate, std::string_view path,
                         const std::function<bool(const std::string&)>& is_file);

// ---- The launcher's own entry -------------------------------------------------------------------

// Appends the entry of "zel-app.exe" beside `launcher_path` when `is_file` says it exists.
void add_own_app_entry_for(std::vector<AppEntry>& list, const std::optional<std::string>& launcher_path,
                           const std::function<bool(const std::string&)>& is_file);

#ifdef _WIN32
// ---- Windows (src/win/app_search.cpp) -----------------------------------------------------------
// A single-threaded apartment for the calling thread; one in another mode is accepted and left alone.
win_api::Result<win_api::ComApartment> enter_com_apartment();
std::vector<AppEntry> scan_start_menu();
// Walks one Programs root (tests point it at fixture folders); appends to `scanned`.
void scan_start_menu_root(const std::string& root, std::vector<AppEntry>& scanned);
void enumerate_apps_folder(std::vector<AppEntry>& catalogue);
void add_own_app_entry(std::vector<AppEntry>& list);
void scan_app_paths(std::vector<AppEntry>& catalogue);
// Reads App Paths below `key_path` of the given roots and views (tests use a fixture key).
void scan_app_paths_under(std::vector<AppEntry>& catalogue, std::string_view key_path);
#endif

}  // namespace zel_launcher
