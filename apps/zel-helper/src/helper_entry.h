#pragma once
// The helper's command line, the form of the pipe name it is given, and the decisions about its
// caller that need no Windows call.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "win_api/result.h"

namespace zel_helper {

inline constexpr char kUsageText[] = "Expected --pipe <pipe_name>";
inline constexpr char kInvalidPipeNameText[] = "Invalid pipe name";
inline constexpr char kInvalidCallerPidText[] = "Invalid caller process ID";
inline constexpr char kCallerRefusedText[] = "Admin helper may only be invoked by Quorvane";
inline constexpr char kCallerFileName[] = "zel-app.exe";

struct AdminPipeName {
    std::uint32_t caller_pid = 0;
    std::string pipe_token;  // 32 hex digits
};

// The arguments after the program path: exactly "--pipe" and the pipe name.
win_api::Result<std::string> parse_helper_arguments(const std::vector<std::string>& arguments);
// Decimal digits as an unsigned 32-bit number; leading zeros allowed.
win_api::Result<std::uint32_t> parse_caller_pid(std::string_view digits);
// "\\.\pipe\QuorvaneAdmin_{pid}_{32 hex digits}".
win_api::Result<AdminPipeName> parse_admin_pipe_name(std::string_view name);

// The helper's own path with its file name replaced by "zel-app.exe".
std::string expected_caller_path(std::string_view helper_path);
// Canonical paths compared with ASCII letters folded, everything else exact.
bool same_caller_path(std::string_view expected, std::string_view actual);

// Administrators full access; the caller and OWNER RIGHTS read/write without creating instances;
// medium integrity, no write up.
std::string admin_pipe_security_descriptor(std::string_view caller_sid);

// The first 512 Unicode scalar values of the final message.
std::string cut_done_message(std::string message);
// The first `limit` Unicode scalar values of a text.
std::string first_characters(std::string text, std::size_t limit);

}  // namespace zel_helper
