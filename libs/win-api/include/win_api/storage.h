#pragma once
// Fixed and removable drives with their sizes; the Storage Cleanup figures and actions.
#include <chrono>
#include <cstdint>
#include <optional>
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
    bool removable = false;   // a removable drive (the rest are fixed drives)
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
    // The user's temporary folder as Windows names it (GetTempPath); empty when unknown. Read with
    // the figures so that a page never asks Windows for it while drawing.
    std::string user_temp_folder;
    bool operator==(const StorageSummary&) const = default;
};

double bytes_to_gib(std::uint64_t bytes);
// The roots of a GetLogicalDriveStringsW buffer: NUL-separated, ended by an empty string.
std::vector<std::u16string> split_drive_strings(std::u16string_view buffer);

// ---- Storage cleanup rules (portable) -------------------------------------------------------

inline constexpr const char* kInvalidUserTemp = "Invalid user temporary directory";

// What decides whether the folder TEMP names may have its contents deleted. Paths are path values
// (WTF-8); the resolved ones are in the "\\?\" form.
struct UserTempFacts {
    std::string temp_text;                     // TEMP as read
    std::string canonical_temp;                // TEMP resolved (a link at TEMP itself not followed)
    std::optional<std::string> canonical_profile;  // the user's profile folder, when known
    std::vector<std::string> known_folders;    // the profile's Desktop, Documents, Downloads, Pictures, Music, Videos
    std::vector<std::string> protected_roots;  // set values of SystemRoot, ProgramFiles, ProgramFiles(x86), ProgramData
};
// A dedicated temporary folder only: an absolute TEMP whose resolved folder is named "Temp" or
// "Tmp" (any case), lies strictly inside the profile or directly below a drive root, is neither the
// profile nor above it, is not inside one of the profile's known folders, and is not a protected
// location of the disk scan.
bool is_dedicated_temp_folder(const UserTempFacts& facts);
// "Deleted {items} items and freed {MB with one decimal} MB".
std::string clean_temp_summary(std::uint64_t items, std::uint64_t bytes);

#ifdef _WIN32
Result<std::vector<DriveInfo>> list_drives();

// The figures of the Storage Cleanup tab; never fails (what cannot be measured is 0 or false).
StorageSummary read_storage_summary();
// Deletes the contents of the user's temporary folder once it passes is_dedicated_temp_folder.
Result<std::string> clean_user_temp();
// Empties the Recycle Bin of all drives without asking; an empty bin is left alone.
Result<std::string> empty_recycle_bin();
// The Storage Sense switch: DWORD "01" under the current user's StoragePolicy key.
Status set_storage_sense(std::uint8_t enabled);

struct FolderWalk {
    std::uint64_t bytes = 0;
    std::uint64_t items = 0;
};
// Measures (or, with `remove`, deletes) what lies below `folder`, never entering or removing a
// link. Every listed entry costs one unit of `budget`; listing stops at 0 or at the deadline. The
// folder itself is never removed. Bytes saturate.
FolderWalk walk_folder_size(const std::string& folder, std::uint64_t& budget,
                            std::optional<std::chrono::steady_clock::time_point> deadline, bool remove);
#endif

}  // namespace win_api
