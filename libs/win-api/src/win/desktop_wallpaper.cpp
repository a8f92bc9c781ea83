// Opening the desktop wallpaper object, and the regular-file test of image paths.
#include "desktop_wallpaper.h"

#include "win_api/error_text.h"
#include "win_api/handles.h"

namespace win_api {

// Follows create_in_process but allows any server context, and reports a creation failure with
// com_error_text, which can add the description COM left on the thread.
Result<DesktopWallpaperSession> open_desktop_wallpaper() {
    auto apartment = ComApartment::enter(ComThreading::MultiThreaded);
    if (!apartment) return Error{apartment.error()};
    // The apartment is moved in first; the object member, declared after it, is released before
    // COM is uninitialised.
    DesktopWallpaperSession session{std::move(*apartment), {}};
    HRESULT hr = CoCreateInstance(CLSID_DesktopWallpaper, nullptr, CLSCTX_ALL, IID_IDesktopWallpaper,
                                  session.wallpaper.put_void());
    if (FAILED(hr)) return fail(com_error_text(hr));
    if (!session.wallpaper) return fail(windows_error_text(E_POINTER));
    return session;
}

bool is_regular_file(const std::wstring& path) {
    if (path.empty() || path.find(L'\0') != std::wstring::npos) return false;
    // Attribute access with every share mode; the reparse-point flag examines a link itself rather
    // than its target, and backup semantics lets folders open too.
    OwnedHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                 nullptr));
    if (!file) return false;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (GetFileInformationByHandleEx(file.get(), FileAttributeTagInfo, &tag, sizeof(tag))) {
        if (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
        return !((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(tag.ReparseTag));
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info)) return false;
    return !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

}  // namespace win_api
