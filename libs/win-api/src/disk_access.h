#pragma once
// The file-system calls the disk scan and the recycling checks make, behind one interface so the
// walk and the checks run the same over Windows and over a scripted tree in the native tests.
// Paths are path values (WTF-8); failures are the file-system error text "message (os error N)".
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "win_api/disk_cleanup.h"
#include "win_api/result.h"

namespace win_api {

// File attribute bits the rules look at.
inline constexpr std::uint32_t kAttrDirectory = 0x10;
inline constexpr std::uint32_t kAttrReparsePoint = 0x400;
inline constexpr std::uint32_t kAttrOffline = 0x1000;
inline constexpr std::uint32_t kAttrRecallOnOpen = 0x40000;
inline constexpr std::uint32_t kAttrRecallOnDataAccess = 0x400000;
// Links, junctions, mount points and cloud placeholders: never entered, measured or recycled.
inline constexpr std::uint32_t kAttrNotPlain = kAttrReparsePoint | kAttrOffline | kAttrRecallOnOpen | kAttrRecallOnDataAccess;

inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// What one open (or the directory entry, when the open is refused) says about a path.
struct EntryMetadata {
    std::uint32_t attributes = 0;
    std::uint64_t size = 0;        // logical size
    std::uint64_t last_write = 0;  // FILETIME
};

struct IdentityRead {
    EntryMetadata metadata;
    FileIdentity identity;
};

// One entry of a folder listing: a name, an error the listing reported, or the end.
struct ListedName {
    std::string name;
};
struct ListingError {};
struct ListingEnd {};
using ListingStep = std::variant<ListedName, ListingError, ListingEnd>;

class FolderListing {
public:
    virtual ~FolderListing() = default;
    // "." and ".." are never returned.
    virtual ListingStep next() = 0;
};

class DiskAccess {
public:
    virtual ~DiskAccess() = default;
    // The path itself, links not followed.
    virtual Result<EntryMetadata> read_metadata(const std::string& path) = 0;
    // The resolved "\\?\" form of a path (links along it followed).
    virtual Result<std::string> resolve_final_path(const std::string& path) = 0;
    virtual Result<std::unique_ptr<FolderListing>> open_listing(const std::string& folder) = 0;
    virtual Result<IdentityRead> file_identity(const std::string& path) = 0;
    // The process's temporary folder as Windows names it, unresolved; nullopt when unknown.
    virtual std::optional<std::string> temp_folder() = 0;
    virtual std::optional<std::string> environment(const char* name) = 0;
    // The wall clock in nanoseconds since 1601-01-01 (the FILETIME epoch).
    virtual std::uint64_t system_time_ns() = 0;
    virtual std::chrono::nanoseconds monotonic_now() = 0;
};

#ifdef _WIN32
// The real file system (a process-wide object without state).
DiskAccess& windows_disk_access();
std::shared_ptr<DiskAccess> windows_disk_access_shared();
#endif

// The scan over any file system; what scan_folder and the scan thread run.
Result<DiskScanResult> scan_folder_with(DiskAccess& access, const std::string& folder, const std::atomic<bool>& cancel,
                                        const ui::Sender<DiskScanEvent>& events);
void disk_scan_thread_with(std::shared_ptr<DiskAccess> access, ui::Sender<DiskScanEvent> events, std::string folder,
                           std::shared_ptr<std::atomic<bool>> cancel);
// Starts the scan thread; when no thread can be started the job's channel holds the failure event.
DiskScanJob spawn_disk_scan_with(std::shared_ptr<DiskAccess> access, std::string folder);

Result<std::string> validate_recycle_target_with(DiskAccess& access, const std::string& root, const ScannedFile& file);

// The values of SystemRoot, ProgramFiles, ProgramFiles(x86) and ProgramData that are set, in
// that order.
std::vector<std::string> protected_root_values(DiskAccess& access);

}  // namespace win_api
