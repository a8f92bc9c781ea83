#pragma once
// The desktop wallpaper object for one call: a multi-threaded apartment (one of another kind is
// accepted and left alone) and the object, released before the apartment ends.
#include <windows.h>
#include <shobjidl.h>

#include "win_api/com.h"
#include "win_api/result.h"

namespace win_api {

struct DesktopWallpaperSession {
    ComApartment apartment;
    ComPtr<IDesktopWallpaper> wallpaper;
};

// The Windows error text when COM or the object cannot be had (a null object included).
Result<DesktopWallpaperSession> open_desktop_wallpaper();

// An existing file that is neither a folder nor a symbolic link (a reparse point whose tag is a
// name surrogate); a path that cannot be examined counts as missing.
bool is_regular_file(const std::wstring& path);

}  // namespace win_api
