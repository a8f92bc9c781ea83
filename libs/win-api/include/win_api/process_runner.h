#pragma once
// Runs a System32 tool (netsh, powercfg, w32tm, rasdial ...) without a shell: the full System32
// path, arguments quoted by the Windows command-line rules, no inherited handles but the child's
// own standard handles, both output streams read while the tool runs, and a deadline after which
// the tool is terminated.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "win_api/result.h"

#ifdef _WIN32
#include "win_api/handles.h"
#endif

namespace win_api {

struct ProcessOutput {
    std::uint32_t exit_code = 0;
    std::string standard_output;  // raw bytes as the tool wrote them
    std::string standard_error;
};

// One argument as the Microsoft C runtime and CommandLineToArgvW read it back: bare when it holds
// no blank, tab, line break or quote and is not empty; otherwise in quotes, with each backslash
// run before a quote (or the closing quote) doubled and the quote escaped.
std::string quote_windows_argument(std::string_view argument);
// The program path always in quotes, then each argument quoted and separated by one blank.
std::string build_command_line(std::string_view program_path, const std::vector<std::string>& arguments);
// A tool is named by a bare file name: no folder, drive, stream or relative part.
bool is_plain_tool_name(std::string_view name);
// A full path: drive letter, colon and backslash, or a UNC/device path. Nothing is searched for.
bool is_absolute_program_path(std::string_view path);
// "{tool} did not finish within {N} seconds and was stopped."
std::string deadline_sentence(std::string_view tool, std::chrono::milliseconds deadline);

#ifdef _WIN32
// `tool` is a file name in the System32 folder, for example "netsh.exe".
Result<ProcessOutput> run_system_tool(std::string_view tool, const std::vector<std::string>& arguments,
                                      std::chrono::milliseconds deadline);
// The same for a program given by its absolute path. The child starts in `working_directory`
// when one is given, else in this process's current folder.
Result<ProcessOutput> run_program(std::string_view absolute_path, const std::vector<std::string>& arguments,
                                  std::chrono::milliseconds deadline, std::string_view working_directory = {});
// Starts a program without waiting for it: it inherits no handle of this process and its standard
// input, output and error are connected to nothing, so it can never hold a caller's pipe open.
// `argument_text` follows the quoted program path as is. Returns the process handle (the thread
// handle is closed); a failure gives the start error's text.
Result<OwnedHandle> start_program_detached(std::string_view absolute_path, std::string_view argument_text);
#endif

}  // namespace win_api
