#pragma once
// Fixed and removable drives with their sizes; the Storage Cleanup figures and actions.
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

// The Storage Cleanup figures. Sizes are whole mebibytes, truncated (bytes >> 20); a figure that
// could not be measured is 0.
struct StorageSummary {
    std::uint64_t user_temp_mb = 0;              // under the folder named by TEMP
    std::uint64_t windows_temp_mb = 0;           // under %WINDIR%\Temp
    std::uint64_t recycle_bin_mb = 0;            // all drives
    std::uint64_t recycle_bin_items = 0;         // all drives
    std::uint64_t delivery_optimization_mb = 0;  // the Delivery Optimization cache under WINDIR
    bool storage_sense_enabled = false;
    bool operator==(const StorageSummary&) const = default;
};

double bytes_to_gib(std::uint64_t bytes);
// The roots of a GetLogicalDriveStringsW buffer: NUL-separated, ended by an empty string.
std::vector<std::u16string> split_drive_strings(std::u16string_view buffer);

#ifdef _WIN32
Result<std::vector<DriveInfo>> list_drives();
#endif

}  // namespace win_api
