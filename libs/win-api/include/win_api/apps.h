#pragma once
// Installed programs and app packages, startup entries and the changes made to them, as the
// Apps & Startup page and Streamline see them.
//
// Uninstall commands, modify commands and install folders are written into the registry by other
// programs. They are never handed to the shell to "open" as they are: a command runs only as the
// executable program it names, with its arguments, and a folder or file is only ever shown in
// File Explorer.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "core_model/admin_command.h"
#include "core_model/streamline_tweaks.h"
#include "win_api/result.h"

namespace win_api {

enum class AppKind : std::uint8_t {
    Win32 = 0,  // a program registered under an Uninstall key
    Msix = 1,   // an app package of the current user
};

// One installed desktop program or app package of the current user.
struct InstalledApp {
    std::string id;  // "{hive}:{subkey}" or "msix:{package family}"
    std::string display_name;
    std::string publisher;
    std::string display_version;
    std::optional<std::string> install_date;  // "YYYY-MM-DD" when Windows stored YYYYMMDD
    std::optional<std::uint32_t> estimated_size_kb;
    std::optional<std::string> install_location;
    std::optional<std::string> url_info_about;
    std::optional<std::string> modify_path;
    std::optional<std::string> uninstall_target;  // uninstall command, or the package full name
    AppKind kind = AppKind::Win32;
    bool is_protected = false;  // a package of Windows itself: never removed

    bool operator==(const InstalledApp&) const = default;
};

// One program Windows starts at sign-in.
struct StartupEntry {
    std::string id;        // "{location}:{name}"
    std::string name;      // the Run value name or the Startup-folder file name
    std::string command;   // the Run value as stored, or the file's full path
    std::string location;  // "HKCU", "HKLM", "HKLM32", "StartupFolder" or "CommonStartup"
    std::optional<std::string> executable_path;
    bool enabled = true;
    bool machine_wide = false;  // changed only with administrator approval
    bool executable_found = false;

    bool operator==(const StartupEntry&) const = default;
};

// The action of a startup change; the byte travels in requests and the undo journal.
enum class StartupChange : std::uint8_t {
    Disable = 0,
    Enable = 1,
    Remove = 2,
};

// Environment variables expanded (the text unchanged when that fails).
using ExpandFn = std::function<std::string(std::string_view)>;

// ---- Installed apps ----------------------------------------------------------------------------

inline constexpr char kUninstallKeyPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr char kPackageRepositoryKeyPath[] =
    "Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\CurrentVersion\\AppModel\\Repository\\Packages";

// The values of one Uninstall subkey that the list reads; absent when missing or of another type.
struct UninstallValues {
    std::optional<std::uint32_t> system_component;  // a 4-byte DWORD only
    bool has_parent_key_name = false;                // a string value, whatever its content
    std::optional<std::string> display_name;
    std::optional<std::string> display_version;
    std::optional<std::string> publisher;
    std::optional<std::string> install_date;
    std::optional<std::uint32_t> estimated_size;  // a 4-byte DWORD only
    std::optional<std::string> install_location;
    std::optional<std::string> display_icon;
    std::optional<std::string> url_info_about;
    std::optional<std::string> modify_path;
    std::optional<std::string> uninstall_string;
};

// False for Windows' own components, updates filed under a parent program and entries without a
// name: they are not shown.
bool is_listed_uninstall_entry(const UninstallValues& values);
// Eight ASCII digits YYYYMMDD become "YYYY-MM-DD"; any other non-blank text stays as stored.
std::optional<std::string> install_date_text(const std::optional<std::string>& raw);
// The file a "DisplayIcon" value names (already expanded): the quoted part, or the text without
// a trailing ",<icon index>". None for an unclosed quote.
std::optional<std::string> display_icon_file(std::string_view expanded_icon);
// Name, version and publisher lower-cased: one program registered twice is listed once.
std::string app_identity_key(std::string_view trimmed_name, std::string_view version, std::string_view publisher);

// What the list asks Windows while it reads Uninstall entries.
struct AppPathProbe {
    ExpandFn expand;
    std::function<bool(std::string_view)> is_folder;  // an existing folder, not a link
};

// The record of a listed Uninstall entry.
InstalledApp app_from_uninstall_entry(std::string_view hive_label, std::string_view subkey,
                                      const UninstallValues& values, const AppPathProbe& probe);

// The five underscore-separated parts of a package full name.
struct PackageNameParts {
    std::string name;
    std::string version;
    std::string architecture;
    std::string resource_id;
    std::string publisher_id;
    std::string family() const { return name + "_" + publisher_id; }
};
// The parts of a main package or bundle; none for resource packages and malformed names.
std::optional<PackageNameParts> listed_package_parts(std::string_view full_name);
InstalledApp app_from_package(std::string_view full_name, const PackageNameParts& parts,
                              std::optional<std::string> root_folder);

// Stable, by display name lower-cased (each key computed once).
void sort_installed_apps(std::vector<InstalledApp>& apps);

// Gathers programs and packages in discovery order with the skip rules and the de-duplication;
// one collector serves one listing.
class InstalledAppsCollector {
public:
    explicit InstalledAppsCollector(AppPathProbe probe) : probe_(std::move(probe)) {}
    // True when the entry was listed (not skipped, not a repeat of an earlier program).
    bool add_program(std::string_view hive_label, std::string_view subkey, const UninstallValues& values);
    // The parts of a package to list, or none for a resource package or a family already listed.
    std::optional<PackageNameParts> claim_package(std::string_view full_name);
    void add_package(std::string_view full_name, const PackageNameParts& parts, std::optional<std::string> root_folder);
    std::vector<InstalledApp> finish() &&;

private:
    AppPathProbe probe_;
    std::vector<InstalledApp> apps_;
    std::unordered_set<std::string> programs_;
    std::unordered_set<std::string> families_;
};

// ---- Uninstall, modify, open location ------------------------------------------------------------

inline constexpr char kNoUninstallCommand[] = "The app has no valid uninstall command";
inline constexpr char kNoModifyCommand[] = "The app has no valid modify command";
inline constexpr char kMsixWorkerFault[] = "The MSIX removal worker stopped unexpectedly";
inline constexpr char kMsixWorkerNotStarted[] = "The MSIX removal worker could not be started";

// "{} is a protected Windows app".
std::string protected_app_text(std::string_view display_name);

// What uninstalling one app starts: a package removal, or a program with its parameter text.
struct UninstallLaunch {
    AppKind kind = AppKind::Win32;
    std::string target;      // the package full name, or the program (expanded, not yet searched)
    std::string parameters;  // each argument expanded and quoted; empty for a package
    bool operator==(const UninstallLaunch&) const = default;
};
Result<UninstallLaunch> plan_uninstall(const InstalledApp& app, const ExpandFn& expand);

// A modify command: the program and the rest of the expanded line as written.
struct ModifyLaunch {
    std::string program;
    std::string parameters;
    bool operator==(const ModifyLaunch&) const = default;
};
Result<ModifyLaunch> plan_modify(const InstalledApp& app, const ExpandFn& expand);
// The text after the program in an expanded command line, leading white space removed.
std::string command_line_rest(std::string_view expanded_line, std::string_view program);

// How a registered command's program may be started: only an executable named by its full path,
// or by a bare file name found on the search path; never a document, link, folder or URL that
// the shell would open with some other program.
enum class ProgramForm { FullPath, BareName, Refused };
ProgramForm launch_program_form(std::string_view program);
bool names_executable_file(std::string_view path);

// ---- Startup entries -----------------------------------------------------------------------------

inline constexpr char kRunKeyPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char kStartupApprovedKeyPath[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved";
inline constexpr char kInvalidStartupId[] = "Invalid startup entry ID";
inline constexpr char kUnknownStartupLocation[] = "Unknown startup location";
inline constexpr char kStartupEntryGone[] = "Startup entry no longer exists";
inline constexpr char kInvalidStartupFileName[] = "Invalid startup file name";
inline constexpr char kStartupFileGone[] = "Startup file no longer exists";

// A StartupApproved value: enabled when it is missing or empty or bit 0 of its first byte is clear.
bool startup_approved_enabled(std::optional<std::span<const std::uint8_t>> data);
// The 12 bytes written for enable (02) or disable (03), no time stamp.
std::array<std::uint8_t, 12> startup_approved_state(bool enabled);
// A Startup-folder file name the program lists and changes.
bool is_valid_startup_file_name(std::string_view name);

struct StartupEntryRef {
    std::string location;
    std::string name;  // everything after the first colon, possibly empty
    bool operator==(const StartupEntryRef&) const = default;
};
std::string startup_entry_id(std::string_view location, std::string_view name);
Result<StartupEntryRef> parse_startup_entry_id(std::string_view id);
bool is_machine_startup_location(std::string_view location);

// The program of an expanded Run command, before any search; none when it cannot be split.
std::optional<std::string> startup_command_program(std::string_view expanded_command);
// A single path component: searched for on the path when it is not in the current folder.
bool is_bare_program_name(std::string_view program);

// Sends one machine-wide change to the elevation helper and reads its answer.
using AdminRunner = std::function<Result<core_model::AdminResponse>(core_model::AdminCommand)>;
core_model::AdminCommand machine_startup_command(const StartupEntryRef& entry, StartupChange change);
Status run_machine_startup_change(const StartupEntryRef& entry, StartupChange change, const AdminRunner& run);

// ---- Consumer app removal ------------------------------------------------------------------------

inline constexpr char kOutsideCuratedList[] = "Package family is outside the curated consumer-app list";
inline constexpr char kRemovalThreadFault[] = "Package removal thread stopped unexpectedly";
inline constexpr char kRemovalThreadNotStarted[] = "Package removal thread could not be started";

// The curated entry of a family name (ASCII case ignored).
std::optional<core_model::RemovableApp> find_removable_app(std::string_view package_family);

// The package query and removal of the current user, as seams for the decisions above them.
using PackageFinder = std::function<Result<std::optional<std::string>>(std::string_view family)>;
using PackageRemover = std::function<Status(std::string_view full_name)>;
Result<std::string> remove_user_package(std::string_view package_family, std::string_view display_name,
                                        const PackageFinder& find, const PackageRemover& remove);
Result<std::string> remove_catalog_package(std::string_view package_family, const PackageFinder& find,
                                           const PackageRemover& remove);

#ifdef _WIN32
// ---- Windows -------------------------------------------------------------------------------------

Result<std::vector<InstalledApp>> list_installed_apps();
Result<std::string> uninstall_app(const InstalledApp& app);
Result<std::string> modify_installed_app(const InstalledApp& app);
// A folder is opened in File Explorer; a file is shown selected in its folder.
Status open_item_location(std::string_view path);
// ShellExecuteW "open" on our own arguments (never third-party text as the file).
Status shell_open(std::string_view file, std::string_view parameters);

Result<std::vector<StartupEntry>> list_startup_entries();
Result<std::string> known_folder_path(const GUID& folder_id);
Status update_startup_entry(std::string_view entry_id, StartupChange change);

Result<std::string> remove_user_package(std::string_view package_family, std::string_view display_name);
Result<std::string> remove_catalog_package(std::string_view package_family);
#endif

}  // namespace win_api
