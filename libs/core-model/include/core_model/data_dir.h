#pragma once
// Where zel-app keeps its own files: the "Quorvane" folder under LOCALAPPDATA, or under the temporary
// folder when that variable is not set. Evaluated anew on every call.
#include <filesystem>
#include <optional>

namespace core_model {

// The value of an environment variable as a path; nullopt when the variable is not set.
std::optional<std::filesystem::path> environment_path(const char* name);

// The rule itself, for the given LOCALAPPDATA value and temporary folder.
std::filesystem::path data_dir_from(const std::optional<std::filesystem::path>& local_app_data,
                                    const std::filesystem::path& temp_dir);
std::filesystem::path data_dir();

std::filesystem::path undo_history_path();           // "undo_history.json"
std::filesystem::path controller_deadzones_path();   // "controller_deadzones.json"
std::filesystem::path streamline_baseline_path();    // "streamline_baseline.json"

}  // namespace core_model
