/*
 * Builds the path of a tool in the system folder and runs it through ToolRunner with
 * kSystemToolDeadline. A nonzero exit becomes a failure text built from the tool's error output,
 * or from its standard output when the error output is empty.
 */
#include "system_tool.h"

#include "core_model/text.h"
#include "device_clock.h"

namespace zel_helper {

std::string join_windows_path(std::string_view folder, std::string_view file_name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '\\') path += '\\';
    path += file_name;
    return path;
}

std::string tool_output_text(std::string_view bytes) {
    // The round trip through UTF-16 is what replaces invalid UTF-8 sequences.
    const std::string text = core_model::utf16_to_utf8_lossy(core_model::utf8_to_utf16_lossy(bytes));
    return std::string(core_model::trim(text));
}

std::string tool_failure_text(std::string_view tool, const win_api::ProcessOutput& output) {
    const std::string error = tool_output_text(output.standard_error);
    return std::string(tool) + " failed (" + exit_status_text(output.exit_code) +
           "): " + (error.empty() ? tool_output_text(output.standard_output) : error);
}

win_api::Status run_system_tool(ToolRunner& runner, std::string_view tool, const std::vector<std::string>& arguments) {
    auto folder = runner.system_directory();
    if (!folder) return win_api::fail(folder.error());
    auto output = runner.run(join_windows_path(*folder, tool), arguments, kSystemToolDeadline, {});
    if (!output) return win_api::fail(output.error());
    if (output->exit_code != 0) return win_api::fail(tool_failure_text(tool, *output));
    return win_api::Ok{};
}

}  // namespace zel_helper
