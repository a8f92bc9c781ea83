/*
 * Finds the launcher file beside the running program and turns a launcher setup run into a Status.
 * Exit code 0 is success; otherwise the trimmed standard error is the message, or a line naming
 * the exit status when that text is blank.
 */
#include "zel_app/launcher_setup.h"

#include "core_model/shared_rules.h"
#include "core_model/text.h"

namespace zel_app {

std::string launcher_path_beside(std::string_view program_path) {
    // Either slash counts, so "C:\apps\zel.exe" gives the folder "C:\apps\". A bare "zel.exe"
    // gives an empty folder and just the launcher file name.
    const auto separator = program_path.find_last_of("\\/");
    const std::string_view folder =
        separator == std::string_view::npos ? std::string_view() : program_path.substr(0, separator + 1);
    return std::string(folder) + kLauncherFileName;
}

std::string launcher_start_failure(std::string_view system_text) {
    return "Start Quorvane Search: " + std::string(system_text);
}

win_api::Status launcher_setup_outcome(std::uint32_t exit_code, std::string_view standard_error) {
    if (exit_code == 0) return win_api::Ok{};
    // Both conversions are lossy, so the error text is re-encoded before it is trimmed.
    const std::string text = core_model::utf16_to_utf8_lossy(core_model::utf8_to_utf16_lossy(standard_error));
    const std::string_view trimmed = core_model::trim(text);
    if (!trimmed.empty()) return win_api::fail(std::string(trimmed));
    return win_api::fail("Search configuration failed (" + core_model::exit_status_text(exit_code) + ")");
}

}  // namespace zel_app
