#pragma once
// The jobs the update function hands to the blocking pool. Each takes owned inputs, runs on a pool
// thread and answers with exactly one message; a job whose thread fails answers
// "The Windows worker exited unexpectedly · {}".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/task.h"
#include "zel_app/backend.h"
#include "zel_app/backend_request.h"
#include "zel_app/load_key.h"
#include "zel_app/message.h"

namespace zel_app {

// The failure text of a job whose worker thread did not finish it.
std::string worker_failure_text(const std::string& runtime_description);

// How long a Wi-Fi load waits after a successful scan, so the scan's results are in the list.
inline constexpr std::chrono::milliseconds kWifiScanSettle{1200};
inline constexpr std::uint32_t kThumbnailWidth = 220;
inline constexpr std::uint32_t kThumbnailHeight = 124;

// `load_section` for the requested key (after a Wi-Fi scan when asked); answers `PageLoaded` under
// the stored key.
PageSnapshot scan_and_load(Backend& backend, LoadKey requested, bool wifi_scan);
ui::Task job_scan_and_load(BackendHandle backend, LoadKey requested, bool wifi_scan, std::uint64_t generation,
                           LoadKey stored);
ui::Task job_apply_action(BackendHandle backend, BackendRequest request, ChangeFlags flags);
ui::Task job_load_section(BackendHandle backend, std::uint64_t meter_generation);
ui::Task job_poll_controllers(BackendHandle backend, std::uint64_t poll_generation);
std::vector<std::optional<ui::ImageHandle>> load_thumbnails(Backend& backend, const std::vector<std::string>& paths);
ui::Task job_load_thumbnails(BackendHandle backend, std::vector<std::string> paths);
ui::Task job_revert_display(BackendHandle backend, std::string snapshot);
ui::Task job_keep_display(BackendHandle backend, std::string snapshot);
ui::Task job_search_updates(BackendHandle backend);
ui::Task job_pick_wallpaper(BackendHandle backend);
ui::Task job_choose_scan_folder(BackendHandle backend);
ui::Task job_export_disk_report(BackendHandle backend, win_api::DiskScanResult result);
ui::Task job_reveal_in_explorer(BackendHandle backend, std::string path);
ui::Task job_copy_path(BackendHandle backend, std::string path);
ui::Task job_open_recycle_bin(BackendHandle backend);
ui::Task job_recycle_files(BackendHandle backend, std::string root, std::vector<win_api::ScannedFile> rows);
ui::Task job_setup_search_launcher(BackendHandle backend, bool enable);

// The Windows Update installation: runs on its own thread and streams its events.
void run_windows_update_job(Backend& backend, core_model::AdminCommand command,
                            const std::function<void(WindowsUpdateJobEvent)>& send);
ui::Task windows_update_stream(BackendHandle backend, core_model::AdminCommand command);

}  // namespace zel_app
