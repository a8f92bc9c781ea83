#pragma once
// Handing work to Windows' own shell: opening a Windows page or System32 tool, the Recycle Bin,
// showing a file in File Explorer, and putting text on the clipboard.
#include <cstddef>
#include <string>
#include <string_view>

#include "win_api/result.h"

namespace win_api {

inline constexpr char kUnsupportedWindowsLink[] = "Unsupported Windows link";
inline constexpr char kPathUnavailable[] = "This path is no longer available.";
inline constexpr char kClipboardNul[] = "Clipboard text cannot contain a NUL character.";

enum class WindowsLinkKind {
    Uri,         // a Settings, Windows Security or Store product page, opened as given
    SystemTool,  // a file name in the System32 folder
};

// Which of the accepted forms a link has, or "Unsupported Windows link": "ms-settings:" and
// "windowsdefender:" URIs (scheme in any letter case), a Store product page
// ("ms-windows-store://pdp/?ProductId=" and letters and digits), or a bare System32 tool name
// ending in ".msc", ".exe" or ".cpl".
Result<WindowsLinkKind> classify_windows_link(std::string_view link);

// Explorer's argument that selects one item: "/select," and the path in quotes, so that a comma in
// the path cannot split it. A leading "\\?\" is dropped ("\\?\UNC\" becomes "\\").
std::string explorer_select_argument(std::string_view path);
// Explorer's argument that opens one folder, in quotes (trailing separators dropped; a root as is).
std::string explorer_folder_argument(std::string_view folder);

#ifdef _WIN32
Status open_windows_link(std::string_view link);
Status open_recycle_bin_folder();
Status reveal_in_explorer(std::string_view path);
Status copy_text_to_clipboard(std::string_view text);
// Puts one block of data in a clipboard format (CF_…) on the clipboard, replacing its contents.
Status copy_data_to_clipboard(unsigned format, const void* data, std::size_t size);
Result<std::string> explorer_exe_path();
#endif

}  // namespace win_api
