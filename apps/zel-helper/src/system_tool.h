#pragma once
// Running a command-line tool from the Windows system folder (netsh, powercfg): the decisions and
// texts, over a seam that the Windows build fills with the process runner.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "win_api/process_runner.h"
#include "win_api/result.h"

namespace zel_helper {

// A stuck tool is stopped after this long: inside the client's silence limit, so that its overrun
// is answered with the runner's sentence instead of leaving the client to give up.
inline constexpr std::chrono::milliseconds kSystemToolDeadline{30000};

inline constexpr char kNoSystemDirectory[] = "Could not locate the Windows system directory";

// The operating system's side of starting a tool.
class ToolRunner {
public:
    virtual ~ToolRunner() = default;
    // The system folder, or kNoSystemDirectory.
    virtual win_api::Result<std::string> system_directory() = 0;
    // Starts the program without a window, with an empty standard input and both outputs captured,
    // and waits at most `deadline` (empty `working_directory`: the helper's own). A start failure
    // gives the start error text, an overrun the runner's deadline sentence.
    virtual win_api::Result<win_api::ProcessOutput> run(const std::string& program_path,
                                                        const std::vector<std::string>& arguments,
                                                        std::chrono::milliseconds deadline,
                                                        const std::string& working_directory) = 0;
};

// The folder and a file name joined with one backslash.
std::string join_windows_path(std::string_view folder, std::string_view file_name);
// A tool's output bytes as text: UTF-8 with invalid sequences replaced, trimmed.
std::string tool_output_text(std::string_view bytes);
// "{tool} failed ({exit status}): {error output, or the standard output when that is empty}".
std::string tool_failure_text(std::string_view tool, const win_api::ProcessOutput& output);

// The tool from the system folder with the arguments; exit code 0 is success.
win_api::Status run_system_tool(ToolRunner& runner, std::string_view tool, const std::vector<std::string>& arguments);

}  // namespace zel_helper
