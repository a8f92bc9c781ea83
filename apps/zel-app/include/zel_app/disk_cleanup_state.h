#pragma once
// The disk usage view of Storage Cleanup: the running scan, its result, the cleanup selection and
// the view's own status line. Changed only by `App::update` on the GUI thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "win_api/disk_cleanup.h"

namespace zel_app {

enum class ScanResultView : std::uint8_t { LargestFiles = 0, Folders = 1, OldTempFiles = 2 };

inline constexpr std::uint64_t kScanRowsStep = 60;

struct RunningScan {
    win_api::DiskScanJob job;
    std::string root;
    std::string current_folder;
    std::uint64_t files_scanned = 0;
    std::uint64_t logical_bytes = 0;
    std::uint64_t skipped_entries = 0;
};

// The view's status callout, apart from the window's status line.
struct DiskStatus {
    std::optional<std::string> text;
    bool error = false;
    bool operator==(const DiskStatus&) const = default;
};

struct DiskCleanupState {
    std::optional<RunningScan> running;
    std::string path_text;
    std::string filter_text;  // as typed
    std::optional<win_api::DiskScanResult> result;
    std::optional<win_api::RecycleReport> last_report;
    DiskStatus status;
    std::uint64_t visible_rows = kScanRowsStep;
    std::set<std::string> selection;  // `scan_path_key` of each selected path
    bool review_open = false;
    bool cleanup_running = false;
    bool dialog_open = false;
    ScanResultView view = ScanResultView::LargestFiles;
};

// Starts the scan thread of a root and returns its job.
using DiskScanSpawner = std::function<win_api::DiskScanJob(std::string_view root)>;

// The path as shown, copied and filtered: "\\?\C:\x" reads "C:\x", "\\?\UNC\srv\share" reads
// "\\srv\share", other verbatim paths stay as they are.
std::string cleanup_path_key(std::string_view path);
// The list filter: `filter` is trimmed and lower-cased by the caller; empty matches everything.
bool scan_path_matches(std::string_view path, std::string_view filter);
// One key per path under the scan's path equality (components, drive letters without case).
std::string scan_path_key(std::string_view path);
bool scan_path_selected(const DiskCleanupState& state, std::string_view path);
// Whether `path` names the recyclable scanned file `file`.
bool paths_equal(std::string_view path, const win_api::ScannedFile& file);

void start_disk_scan(DiskCleanupState& state, std::optional<std::string> target, const DiskScanSpawner& spawn);
void poll_disk_scan(DiskCleanupState& state);
void toggle_scan_selection(DiskCleanupState& state, std::string_view path);
std::vector<win_api::ScannedFile> collect_selected_scan_rows(const DiskCleanupState& state);
void apply_recycle_result(DiskCleanupState& state, win_api::RecycleReport report);

}  // namespace zel_app
