#pragma once
// The Windows side of the apps module, open to the Windows tests: the listing over given roots
// (so fixtures can live in scratch keys), how an Uninstall subkey is read, and how a registered
// command's program is found before anything starts.
#include <windows.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "win_api/apps.h"
#include "win_api/result.h"

namespace win_api {

struct UninstallRoot {
    std::string label;  // "machine", "machine32", "user"
    HKEY root = nullptr;
    std::string path;
    REGSAM view = 0;  // KEY_WOW64_64KEY, KEY_WOW64_32KEY or none
};

// The three Uninstall views in listing order.
std::vector<UninstallRoot> uninstall_roots();
UninstallValues read_uninstall_values(HKEY key);
Result<std::vector<InstalledApp>> list_installed_apps_from(std::span<const UninstallRoot> roots, HKEY package_root,
                                                           std::string_view package_path);

// An existing folder that is not a link or junction.
bool is_plain_folder(std::string_view path);
// The executable a registered command runs: a full ".exe" path as given, or a bare name found on
// the search path (".exe" added when it has no extension) that is an ".exe". Anything else is
// refused with `refusal`.
Result<std::string> resolve_launch_program(std::string_view program, std::string_view refusal);
// SearchPathW in the standard order with the default extension; none when not found.
std::optional<std::string> search_program_path(std::string_view file_name);

}  // namespace win_api
