#pragma once
// Path values (WTF-8) at the Windows boundary, and the resolved "\\?\" form of a path.
#include <windows.h>

#include <string>
#include <string_view>

#include "win_api/result.h"

namespace win_api {

// The exact UTF-16 of a path value, for a Windows call.
std::wstring wide_path(std::string_view wtf8);
// UTF-16 from Windows as a path value (lossless).
std::string path_value(const wchar_t* units, std::size_t count);
std::string path_value(const std::wstring& units);

// The file-system error text of the calling thread's last error: "message (os error N)".
std::string last_os_error_text();

// GetFinalPathNameByHandleW with VOLUME_NAME_DOS.
Result<std::string> final_path_of(HANDLE handle);
// Opens the path (a folder too) and gives its resolved form; with `follow_last_link` false a link
// at the path itself is resolved as the link, not as its target.
Result<std::string> resolve_final_path(const std::string& path, bool follow_last_link = true);

}  // namespace win_api
