/*
 * Gives the Backend its real environment: the undo-history, controller-deadzone and
 * streamline-baseline paths and the file system come straight from core_model, and the clock is
 * one shared SystemClock.
 */
#include "zel_app/backend.h"

#include "core_model/data_dir.h"

namespace zel_app {

std::filesystem::path Backend::undo_history_path() { return core_model::undo_history_path(); }
std::filesystem::path Backend::controller_deadzones_path() { return core_model::controller_deadzones_path(); }
std::filesystem::path Backend::streamline_baseline_path() { return core_model::streamline_baseline_path(); }
core_model::FileSystem& Backend::file_system() { return core_model::system_file_system(); }

// A function-local static, so every call returns the same SystemClock, built on first use.
const Clock& Backend::clock() {
    static const SystemClock system_clock;
    return system_clock;
}

void Backend::name_current_thread(std::string_view) {}

}  // namespace zel_app
