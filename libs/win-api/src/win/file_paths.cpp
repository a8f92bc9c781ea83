// Path values at the Windows boundary.
#include "file_paths.h"

#include <vector>

#include "core_model/text.h"
#include "win_api/error_text.h"
#include "win_api/handles.h"

namespace win_api {

// WTF-8 keeps unpaired surrogates, so a path taken from Windows through path_value converts back
// to the same UTF-16 units.
std::wstring wide_path(std::string_view wtf8) {
    const std::u16string units = core_model::wtf8_to_utf16(wtf8);
    return std::wstring(units.begin(), units.end());
}

std::string path_value(const wchar_t* units, std::size_t count) {
    return core_model::utf16_to_wtf8(std::u16string_view(reinterpret_cast<const char16_t*>(units), count));
}

std::string path_value(const std::wstring& units) { return path_value(units.data(), units.size()); }

std::string last_os_error_text() { return os_error_text_of(GetLastError()); }

// When the buffer is short, the call returns the size needed including the null, so the buffer
// grows to that plus one and the call repeats. A success returns the length without the null,
// which is always less than the buffer size.
Result<std::string> final_path_of(HANDLE handle) {
    std::vector<wchar_t> buffer(MAX_PATH + 1);
    while (true) {
        DWORD n = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), VOLUME_NAME_DOS);
        if (n == 0) return fail(last_os_error_text());
        if (n < buffer.size()) return path_value(buffer.data(), n);
        buffer.resize(static_cast<std::size_t>(n) + 1);
    }
}

// The file is opened with no access rights, only to read its path. Backup semantics is needed to
// open a folder, and all share modes are allowed so that other opens of the file are not blocked.
Result<std::string> resolve_final_path(const std::string& path, bool follow_last_link) {
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
    if (!follow_last_link) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    OwnedHandle file(CreateFileW(wide_path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, flags, nullptr));
    if (!file) return fail(last_os_error_text());
    return final_path_of(file.get());
}

}  // namespace win_api
