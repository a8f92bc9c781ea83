#pragma once
// Fixed and removable drives with their sizes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "win_api/result.h"

namespace win_api {

struct DriveInfo {
    std::string root;         // as Windows gives it, for example "C:\"
    std::string label;        // empty when the volume information cannot be read
    std::string file_system;  // likewise
    double total_gb = 0.0;    // bytes / 2^30
    double free_gb = 0.0;     // free bytes of the volume (not the caller's quota) / 2^30
};

double bytes_to_gib(std::uint64_t bytes);
// The roots of a GetLogicalDriveStringsW buffer: NUL-separated, ended by an empty string.
std::vector<std::u16string> split_drive_strings(std::u16string_view buffer);

#ifdef _WIN32
Result<std::vector<DriveInfo>> list_drives();
#endif

}  // namespace win_api
