/*
 * Works out the per-user data folder under LOCALAPPDATA, falling back to the temp directory, and
 * builds the store file paths inside it.
 */
#include "core_model/data_dir.h"

#include <system_error>

namespace core_model {

namespace fs = std::filesystem;

// temp_dir is used only when local_app_data is empty.
fs::path data_dir_from(const std::optional<fs::path>& local_app_data, const fs::path& temp_dir) {
    return (local_app_data ? *local_app_data : temp_dir) / "Quorvane";
}

// The environment variable wins; the temp directory is looked up only without it, and any error
// from that lookup is ignored.
fs::path data_dir() {
    auto local_app_data = environment_path("LOCALAPPDATA");
    if (local_app_data) return data_dir_from(local_app_data, {});
    std::error_code ec;
    fs::path temp = fs::temp_directory_path(ec);
    return data_dir_from(std::nullopt, temp);
}

fs::path undo_history_path() { return data_dir() / "undo_history.json"; }
fs::path controller_deadzones_path() { return data_dir() / "controller_deadzones.json"; }
fs::path streamline_baseline_path() { return data_dir() / "streamline_baseline.json"; }

}  // namespace core_model
