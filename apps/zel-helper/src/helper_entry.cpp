/*
 * Parses and checks the helper's command line and pipe name, works out and compares the expected
 * caller path, builds the pipe's security descriptor text, and cuts texts to a character count.
 */
#include "helper_entry.h"

#include "core_model/admin_command.h"
#include "core_model/text.h"
#include "win_api/elevated_client.h"

namespace zel_helper {

using win_api::fail;
using win_api::Result;

Result<std::string> parse_helper_arguments(const std::vector<std::string>& arguments) {
    // Exactly two arguments, "--pipe" followed by the name; the name's form is checked separately
    // by parse_admin_pipe_name.
    if (arguments.size() != 2 || arguments[0] != "--pipe") return fail(kUsageText);
    return arguments[1];
}

Result<std::uint32_t> parse_caller_pid(std::string_view digits) {
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return fail(kInvalidPipeNameText);
        // Checked after every digit, so the running value never gets far past 32 bits:
        // "4294967296" fails on its last digit.
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > 0xFFFFFFFFull) return fail(kInvalidCallerPidText);
    }
    return static_cast<std::uint32_t>(value);
}

Result<AdminPipeName> parse_admin_pipe_name(std::string_view name) {
    const std::string_view prefix = win_api::kAdminPipePrefix;
    if (name.size() < prefix.size() || name.substr(0, prefix.size()) != prefix) return fail(kInvalidPipeNameText);
    std::string_view rest = name.substr(prefix.size());
    auto underscore = rest.find('_');
    if (underscore == std::string_view::npos) return fail(kInvalidPipeNameText);
    std::string_view digits = rest.substr(0, underscore);
    std::string_view token = rest.substr(underscore + 1);
    // The token must be exactly 32 hex digits, in either case.
    if (token.size() != 32) return fail(kInvalidPipeNameText);
    for (char c : token) {
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return fail(kInvalidPipeNameText);
    }
    // Empty or non-digit pid text reports the pipe-name error here; only a number too large for 32
    // bits reaches the pid error.
    if (digits.empty()) return fail(kInvalidPipeNameText);
    for (char c : digits)
        if (c < '0' || c > '9') return fail(kInvalidPipeNameText);
    auto pid = parse_caller_pid(digits);
    if (!pid) return fail(pid.error());
    return AdminPipeName{*pid, std::string(token)};
}

std::string expected_caller_path(std::string_view helper_path) {
    auto slash = helper_path.find_last_of("\\/");
    // The separator is kept, so "C:\x\helper.exe" gives "C:\x\" plus kCallerFileName; with no
    // separator the result is the file name alone.
    std::string folder = slash == std::string_view::npos ? std::string() : std::string(helper_path.substr(0, slash + 1));
    return folder + kCallerFileName;
}

bool same_caller_path(std::string_view expected, std::string_view actual) {
    return expected.size() == actual.size() && core_model::eq_ignore_ascii_case(expected, actual);
}

std::string admin_pipe_security_descriptor(std::string_view caller_sid) {
    // The caller SID is inserted unchanged into a fixed SDDL template.
    return "D:P(A;;GA;;;BA)(A;;0x12019B;;;" + std::string(caller_sid) + ")(A;;0x12019B;;;OW)S:(ML;;NW;;;ME)";
}

std::string cut_done_message(std::string message) {
    return first_characters(std::move(message), core_model::MAX_DONE_MESSAGE_CHARS);
}

std::string first_characters(std::string text, std::size_t limit) {
    std::size_t pos = 0;
    // Counts characters, not bytes: each decode_utf8_at call moves pos past one encoded character,
    // so a limit of 2 on "aéb" keeps "aé", three bytes.
    for (std::size_t chars = 0; pos < text.size(); ++chars) {
        if (chars == limit) {
            text.resize(pos);
            break;
        }
        (void)core_model::decode_utf8_at(text, pos);
    }
    // A text with at most limit characters comes back unchanged.
    return text;
}

}  // namespace zel_helper
