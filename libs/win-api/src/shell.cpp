// Portable half of the shell helpers: the Windows-link allow-list and Explorer's arguments.
#include "win_api/shell.h"

#include <algorithm>
#include <array>

#include "core_model/text.h"
#include "core_model/winpath.h"

namespace win_api {

namespace {

constexpr std::string_view kStoreProductPrefix = "ms-windows-store://pdp/?ProductId=";

bool is_ascii_alphanumeric(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The prefix match is case-sensitive, unlike the scheme checks in classify_windows_link. The
// product id must be non-empty and made only of ASCII letters and digits.
bool is_store_product_link(std::string_view link) {
    if (link.substr(0, kStoreProductPrefix.size()) != kStoreProductPrefix) return false;
    const std::string_view id = link.substr(kStoreProductPrefix.size());
    return !id.empty() && std::all_of(id.begin(), id.end(), is_ascii_alphanumeric);
}

// The name must end in one of three extensions (ignoring case) and hold only letters, digits,
// dots, hyphens and underscores. No separator, colon or space can get through, and "cmd" fails for
// lack of an extension.
bool is_system_tool_name(std::string_view link, std::string_view lower) {
    if (link.size() <= 3) return false;
    if (!lower.ends_with(".msc") && !lower.ends_with(".exe") && !lower.ends_with(".cpl")) return false;
    return std::all_of(link.begin(), link.end(),
                       [](char c) { return is_ascii_alphanumeric(c) || c == '.' || c == '-' || c == '_'; });
}

std::string without_verbatim_prefix(std::string_view path) {
    // The verbatim UNC form becomes a plain UNC path: \\?\UNC\srv\share turns into \\srv\share.
    if (path.starts_with("\\\\?\\UNC\\")) return "\\\\" + std::string(path.substr(8));
    if (path.starts_with("\\\\?\\")) return std::string(path.substr(4));
    return std::string(path);
}

}  // namespace

Result<WindowsLinkKind> classify_windows_link(std::string_view link) {
    // A NUL anywhere is refused before any other check.
    if (link.find('\0') != std::string_view::npos) return fail(kUnsupportedWindowsLink);
    const std::string lower = core_model::ascii_lower(link);
    // Scheme checks use the lowercased text, so "MS-Settings:" is accepted too. Anything that
    // matches none of the three kinds fails with the same text.
    if (lower.starts_with("ms-settings:") || lower.starts_with("windowsdefender:")) return WindowsLinkKind::Uri;
    if (is_store_product_link(link)) return WindowsLinkKind::Uri;
    if (is_system_tool_name(link, lower)) return WindowsLinkKind::SystemTool;
    return fail(kUnsupportedWindowsLink);
}

std::string explorer_select_argument(std::string_view path) {
    return "/select,\"" + without_verbatim_prefix(path) + "\"";
}

std::string explorer_folder_argument(std::string_view folder) {
    std::string path = without_verbatim_prefix(folder);
    while (!path.empty() && (path.back() == '\\' || path.back() == '/') && core_model::win_path_parent(path)) {
        path.pop_back();
    }
    if (!core_model::win_path_parent(path)) return path;  // a drive or share root
    // Every other folder is wrapped in quotes.
    return "\"" + path + "\"";
}

}  // namespace win_api
