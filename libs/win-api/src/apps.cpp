// Portable decisions of the installed-apps list and of uninstall and modify: which Uninstall
// entries are shown, how their fields read, package names, and what a command line starts.
#include "win_api/apps.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <variant>

#include "core_model/shared_rules.h"
#include "core_model/text.h"
#include "core_model/winpath.h"
#include "win_api/process_runner.h"
#include "worker_thread.h"

namespace win_api {

namespace {

using core_model::trim;

// An optional text counts only when it holds more than white space; the stored text is kept.
std::optional<std::string> non_blank(const std::optional<std::string>& text) {
    // The untrimmed original text is returned, so callers keep any surrounding white space.
    if (!text || trim(*text).empty()) return std::nullopt;
    return text;
}

// An empty view gives true; install_date_text pairs this with a length check of 8.
bool all_ascii_digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An optional sign followed by digits, within the range of a signed 32-bit number.
bool parses_as_i32(std::string_view text) {
    // from_chars does not accept a leading '+', so one is removed here first; "+-5" is refused,
    // "-5" is accepted, and "2147483648" fails as out of range.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    if (text.empty() || (plus && text.front() == '-')) return false;
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Requiring ptr to reach the end refuses trailing text, so "12a" does not parse.
    return ec == std::errc() && ptr == end;
}

bool contains_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace

// ---- Installed apps ----------------------------------------------------------------------------

bool is_listed_uninstall_entry(const UninstallValues& values) {
    // An entry is hidden when SystemComponent is 1, when it has a parent key name, or when its
    // display name is missing or blank.
    if (values.system_component == 1u) return false;
    if (values.has_parent_key_name) return false;
    return values.display_name && !trim(*values.display_name).empty();
}

// Blank text gives nothing; exactly eight ASCII digits are split 4-2-2 with dashes ("12345678"
// becomes "1234-56-78"); any other text is returned as stored.
std::optional<std::string> install_date_text(const std::optional<std::string>& raw) {
    if (!non_blank(raw)) return std::nullopt;
    const std::string& text = *raw;
    if (text.size() == 8 && all_ascii_digits(text)) {
        return text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2);
    }
    return text;
}

// For a quoted icon, the text between the quotes is returned and anything after the closing quote
// is dropped; an unclosed quote gives nothing.
std::optional<std::string> display_icon_file(std::string_view expanded_icon) {
    std::string_view text = trim(expanded_icon);
    if (!text.empty() && text.front() == '"') {
        const std::size_t close = text.find('"', 1);
        if (close == std::string_view::npos) return std::nullopt;
        return std::string(text.substr(1, close - 1));
    }
    // Only the last comma is tested; "C:\x.exe, -3" gives "C:\x.exe", while "C:\a,b\x.dll" is kept
    // whole because "b\x.dll" is not a number.
    const std::size_t comma = text.rfind(',');
    if (comma != std::string_view::npos && parses_as_i32(trim(text.substr(comma + 1)))) {
        return std::string(core_model::trim_end(text.substr(0, comma)));
    }
    return std::string(text);
}

std::string app_identity_key(std::string_view trimmed_name, std::string_view version, std::string_view publisher) {
    // A NUL cannot occur in registry text read up to its first NUL, so it separates the parts.
    std::string key = core_model::to_lower(trimmed_name);
    // Lower-casing each part makes two entries that differ only in letter case map to one key, so
    // add_program keeps just the first.
    key += '\0';
    key += core_model::to_lower(version);
    key += '\0';
    key += core_model::to_lower(publisher);
    return key;
}

InstalledApp app_from_uninstall_entry(std::string_view hive_label, std::string_view subkey,
                                      const UninstallValues& values, const AppPathProbe& probe) {
    InstalledApp app;
    // The id is the hive label and subkey joined by a colon; publisher and version are copied
    // untrimmed.
    app.id = std::string(hive_label) + ":" + std::string(subkey);
    app.display_name = std::string(trim(values.display_name.value_or("")));
    app.publisher = values.publisher.value_or("");
    app.display_version = values.display_version.value_or("");
    app.install_date = install_date_text(values.install_date);
    app.estimated_size_kb = values.estimated_size;
    // A non-blank InstallLocation is used after expansion; otherwise the folder holding the
    // expanded icon file is used.
    if (non_blank(values.install_location)) {
        app.install_location = probe.expand(*values.install_location);
    } else if (values.display_icon) {
        if (auto file = display_icon_file(probe.expand(*values.display_icon))) {
            auto parent = core_model::win_path_parent(*file);
            // The icon's parent is used only when it is non-empty and the probe reports it as a
            // folder; otherwise the location stays unset.
            if (parent && !parent->empty() && probe.is_folder(*parent)) app.install_location = std::string(*parent);
        }
    }
    app.url_info_about = non_blank(values.url_info_about);
    app.modify_path = non_blank(values.modify_path);
    app.uninstall_target = non_blank(values.uninstall_string);
    app.kind = AppKind::Win32;
    app.is_protected = false;
    return app;
}

// The name is split at every underscore and must have exactly five parts, for example
// "A_1.0_x64__abc" gives A, 1.0, x64, an empty resource part and abc; four or six parts give
// nothing.
std::optional<PackageNameParts> listed_package_parts(std::string_view full_name) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t underscore = full_name.find('_', start);
        // For the last part the search gives npos, and npos minus start still exceeds the
        // remaining length, so substr takes the rest of the name.
        parts.push_back(full_name.substr(start, underscore - start));
        if (underscore == std::string_view::npos) break;
        start = underscore + 1;
    }
    if (parts.size() != 5) return std::nullopt;
    // Resource packages carry a resource id; main packages have none and bundles have "~".
    if (!parts[3].empty() && parts[3] != "~") return std::nullopt;
    return PackageNameParts{std::string(parts[0]), std::string(parts[1]), std::string(parts[2]),
                            std::string(parts[3]), std::string(parts[4])};
}

InstalledApp app_from_package(std::string_view full_name, const PackageNameParts& parts,
                              std::optional<std::string> root_folder) {
    InstalledApp app;
    app.id = "msix:" + parts.family();
    app.display_name = parts.name;
    app.publisher = parts.publisher_id;
    app.display_version = parts.version;
    app.install_location = non_blank(root_folder);
    // The full package name is kept as the uninstall target, which plan_uninstall passes on
    // unchanged for packages.
    app.uninstall_target = std::string(full_name);
    app.kind = AppKind::Msix;
    app.is_protected = core_model::is_system_package(parts.name, true);
    return app;
}

void sort_installed_apps(std::vector<InstalledApp>& apps) {
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(apps.size());
    // Each name is lower-cased once here, rather than in every comparison, and the index records
    // the original position.
    for (std::size_t i = 0; i < apps.size(); ++i) keys.emplace_back(core_model::to_lower(apps[i].display_name), i);
    // A stable sort keeps apps with equal lower-cased names in the order they were added.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<InstalledApp> sorted;
    sorted.reserve(apps.size());
    // Apps are moved out by index into the new vector, so the old entries are left moved-from
    // until the assignment below replaces them.
    for (const auto& key : keys) sorted.push_back(std::move(apps[key.second]));
    apps = std::move(sorted);
}

bool InstalledAppsCollector::add_program(std::string_view hive_label, std::string_view subkey,
                                         const UninstallValues& values) {
    // Returns false for an entry that is not listed or whose identity key was already seen, so the
    // first entry added in call order wins.
    if (!is_listed_uninstall_entry(values)) return false;
    std::string key = app_identity_key(trim(*values.display_name), values.display_version.value_or(""),
                                       values.publisher.value_or(""));
    if (!programs_.insert(std::move(key)).second) return false;
    apps_.push_back(app_from_uninstall_entry(hive_label, subkey, values, probe_));
    return true;
}

std::optional<PackageNameParts> InstalledAppsCollector::claim_package(std::string_view full_name) {
    auto parts = listed_package_parts(full_name);
    if (!parts) return std::nullopt;
    // Families are de-duplicated ASCII case-insensitively; only the first claim returns parts, and
    // the caller is then expected to call add_package, which does no check of its own.
    if (!families_.insert(core_model::ascii_lower(parts->family())).second) return std::nullopt;
    return parts;
}

void InstalledAppsCollector::add_package(std::string_view full_name, const PackageNameParts& parts,
                                         std::optional<std::string> root_folder) {
    apps_.push_back(app_from_package(full_name, parts, std::move(root_folder)));
}

// This is callable only on an rvalue, so the collector must be moved from, which fits with apps_
// being moved out after sorting.
std::vector<InstalledApp> InstalledAppsCollector::finish() && {
    sort_installed_apps(apps_);
    return std::move(apps_);
}

// ---- Uninstall and modify ------------------------------------------------------------------------

std::string protected_app_text(std::string_view display_name) {
    return std::string(display_name) + " is a protected Windows app";
}

Result<UninstallLaunch> plan_uninstall(const InstalledApp& app, const ExpandFn& expand) {
    const bool package = app.kind == AppKind::Msix;
    // An app is refused when it is marked protected, or when it is a package whose display name is
    // a system package.
    if (app.is_protected || (package && core_model::is_system_package(app.display_name, true))) {
        return fail(protected_app_text(app.display_name));
    }
    // A missing or blank target, or one holding a NUL, gives kNoUninstallCommand.
    if (!app.uninstall_target || trim(*app.uninstall_target).empty() || contains_nul(*app.uninstall_target)) {
        return fail(kNoUninstallCommand);
    }
    const std::string& target = *app.uninstall_target;
    if (package) {
        // The package full name is checked again as a system package before it is passed on
        // unchanged as the launch target.
        if (core_model::is_system_package(target, true)) return fail(protected_app_text(app.display_name));
        return UninstallLaunch{AppKind::Msix, target, {}};
    }
    auto parsed = core_model::parse_uninstall_command(target);
    // A parse failure's text becomes the failure message.
    if (auto* error = std::get_if<std::string>(&parsed)) return fail(*error);
    const auto& command = std::get<core_model::UninstallCommand>(parsed);
    // The program and each argument are expanded after parsing; each expanded argument is quoted,
    // and all are joined with single spaces.
    UninstallLaunch launch{AppKind::Win32, expand(command.program), {}};
    for (const std::string& argument : command.arguments) {
        if (!launch.parameters.empty()) launch.parameters += ' ';
        launch.parameters += quote_windows_argument(expand(argument));
    }
    return launch;
}

// Returns what follows the program on the line: "\"C:\p.exe\" /x" with program C:\p.exe gives
// "/x"; a quoted line naming another program gives the text after its first closing quote; an
// unclosed quote or an unquoted line not starting with the program gives an empty text.
std::string command_line_rest(std::string_view expanded_line, std::string_view program) {
    std::string_view line = trim(expanded_line);
    std::string_view rest;
    if (!line.empty() && line.front() == '"') {
        std::string_view after = line.substr(1);
        // Checking that the size is greater first keeps the index at program.size() inside the
        // view.
        if (after.size() > program.size() && after.substr(0, program.size()) == program &&
            after[program.size()] == '"') {
            rest = after.substr(program.size() + 1);
        } else if (const std::size_t close = after.find('"'); close != std::string_view::npos) {
            rest = after.substr(close + 1);
        }
    } else if (line.substr(0, program.size()) == program) {
        rest = line.substr(program.size());
    }
    // Leading white space of the rest is trimmed; the trailing end was already trimmed with the
    // whole line.
    return std::string(core_model::trim_start(rest));
}

// Unlike an uninstall, the whole line is expanded before parsing, and the parameters are the rest
// of the expanded line, passed on without re-quoting.
Result<ModifyLaunch> plan_modify(const InstalledApp& app, const ExpandFn& expand) {
    if (!app.modify_path || contains_nul(*app.modify_path)) return fail(kNoModifyCommand);
    const std::string line = expand(*app.modify_path);
    auto parsed = core_model::parse_uninstall_command(line);
    if (auto* error = std::get_if<std::string>(&parsed)) return fail(*error);
    std::string program = std::get<core_model::UninstallCommand>(parsed).program;
    std::string parameters = command_line_rest(line, program);
    return ModifyLaunch{std::move(program), std::move(parameters)};
}

bool names_executable_file(std::string_view path) {
    auto name = core_model::win_path_file_name(path);
    // The name must be longer than ".exe" itself, so a bare ".exe" is refused; the extension test
    // ignores ASCII case.
    return name && name->size() > 4 && core_model::ends_with_ignore_ascii_case(*name, ".exe");
}

ProgramForm launch_program_form(std::string_view program) {
    // Empty text, an embedded NUL or any quote character refuses the program outright.
    if (program.empty() || contains_nul(program) || program.find('"') != std::string_view::npos) {
        return ProgramForm::Refused;
    }
    // "x:" alone, stream names and URLs ("https://...") are no program files.
    if (core_model::win_path_is_absolute(program)) {
        // An absolute path is accepted only when it names a file ending in .exe.
        return names_executable_file(program) ? ProgramForm::FullPath : ProgramForm::Refused;
    }
    return is_plain_tool_name(program) ? ProgramForm::BareName : ProgramForm::Refused;
}

// ---- Consumer app removal ------------------------------------------------------------------------

std::optional<core_model::RemovableApp> find_removable_app(std::string_view package_family) {
    // A linear, ASCII case-insensitive search; a copy of the first matching catalogue entry is
    // returned.
    for (const auto& app : core_model::removable_apps()) {
        if (core_model::eq_ignore_ascii_case(app.package_family, package_family)) return app;
    }
    return std::nullopt;
}

Result<std::string> remove_user_package(std::string_view package_family, std::string_view display_name,
                                        const PackageFinder& find, const PackageRemover& remove) {
    // A finder failure fails with the app name as context; finding no package is a success
    // carrying an explanatory message, not a failure.
    auto found = find(package_family);
    if (!found) return fail("Could not inspect " + std::string(display_name) + ": " + found.error());
    if (!found->has_value()) {
        return "No removable " + std::string(display_name) + " package is installed for the current user.";
    }
    auto removed = remove(**found);
    // The remover's own error text is returned unchanged.
    if (!removed) return fail(removed.error());
    return "Removed " + std::string(display_name) + " for the current user.";
}

Result<std::string> remove_catalog_package(std::string_view package_family, const PackageFinder& find,
                                           const PackageRemover& remove) {
    auto entry = find_removable_app(package_family);
    // Only families in the catalogue may be removed; any other family fails with
    // kOutsideCuratedList before any lookup.
    if (!entry) return fail(kOutsideCuratedList);
    // The catalogue's own spelling is what gets queried and named.
    return run_on_worker_thread<std::string>(
        [&] { return remove_user_package(entry->package_family, entry->display_name, find, remove); },
        kRemovalThreadFault, kRemovalThreadNotStarted);
}

}  // namespace win_api
