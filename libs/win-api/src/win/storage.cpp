// Fixed and removable drives with their sizes and volume names.
#include "win_api/storage.h"

#include <windows.h>

#include "win_api/error_text.h"
#include "win_api/reg.h"

namespace win_api {
namespace {

// Restores the thread's error mode on every path.
struct ErrorModeScope {
    // The mode saved before SEM_FAILCRITICALERRORS was added, so the thread gets back exactly what
    // it had.
    DWORD previous;
    ~ErrorModeScope() { (void)SetThreadErrorMode(previous, nullptr); }
};

}  // namespace

Result<std::vector<DriveInfo>> list_drives() {
    DWORD previous = GetThreadErrorMode();
    // No "insert a disk" box for an empty removable drive.
    if (!SetThreadErrorMode(previous | SEM_FAILCRITICALERRORS, nullptr)) return fail(last_error_text());
    ErrorModeScope restore{previous};

    std::vector<wchar_t> buffer;
    while (true) {
        // The first call passes an empty buffer and gets the needed size including the final NUL;
        // the buffer then gets one extra slot, and the loop repeats if drives were added between
        // calls and the size grew.
        DWORD got = GetLogicalDriveStringsW(static_cast<DWORD>(buffer.size()), buffer.empty() ? nullptr : buffer.data());
        if (got == 0) return fail(last_error_text());
        if (got < buffer.size()) {
            // On success the count excludes the final NUL, so the resize keeps each root with its
            // own NUL separator.
            buffer.resize(got);
            break;
        }
        buffer.assign(static_cast<std::size_t>(got) + 1, L'\0');
    }

    std::vector<DriveInfo> drives;
    std::u16string_view all(reinterpret_cast<const char16_t*>(buffer.data()), buffer.size());
    for (const auto& root16 : split_drive_strings(all)) {
        std::wstring root(root16.begin(), root16.end());
        UINT type = GetDriveTypeW(root.c_str());
        // Network, optical and RAM drives are skipped; a drive whose sizes cannot be read is
        // skipped too, while one without readable volume information is kept with an empty label
        // and file system.
        if (type != DRIVE_REMOVABLE && type != DRIVE_FIXED) continue;
        ULARGE_INTEGER total{}, free{};
        if (!GetDiskFreeSpaceExW(root.c_str(), nullptr, &total, &free)) continue;
        DriveInfo drive;
        drive.root = wide_to_string(root.data(), root.size());
        wchar_t label[261] = {};
        wchar_t file_system[261] = {};
        if (GetVolumeInformationW(root.c_str(), label, 261, nullptr, nullptr, nullptr, file_system, 261)) {
            drive.label = wide_to_string(label, 261);
            drive.file_system = wide_to_string(file_system, 261);
        }
        drive.total_gb = bytes_to_gib(total.QuadPart);
        drive.free_gb = bytes_to_gib(free.QuadPart);
        drive.removable = type == DRIVE_REMOVABLE;
        drives.push_back(std::move(drive));
    }
    return drives;
}

}  // namespace win_api
