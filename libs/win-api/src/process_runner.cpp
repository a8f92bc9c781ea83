// Portable halves of the process runner: command-line quoting and the texts it reports.
#include "win_api/process_runner.h"

#include "core_model/winpath.h"

namespace win_api {

std::string quote_windows_argument(std::string_view argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) {
        return std::string(argument);
    }
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Backslashes before a quote are doubled, then the quote itself is escaped.
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out.push_back(c);
    }
    // Trailing backslashes are doubled so that the closing quote stays a quote.
    out.append(backslashes * 2, '\\');
    out.push_back('"');
    return out;
}

std::string build_command_line(std::string_view program_path, const std::vector<std::string>& arguments) {
    // The program name is read up to the next quote, without escapes: always quote it.
    std::string line = "\"";
    line += program_path;
    line += '"';
    for (const auto& argument : arguments) {
        line += ' ';
        line += quote_windows_argument(argument);
    }
    return line;
}

bool is_plain_tool_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || c == '\\' || c == '/' || c == ':' || c == '"' || c == '*' || c == '?' || c == '<' ||
            c == '>' || c == '|') {
            return false;
        }
    }
    return true;
}

bool is_absolute_program_path(std::string_view path) {
    if (path.find_first_of(std::string_view("\"\0", 2)) != std::string_view::npos) return false;
    return core_model::win_path_is_absolute(path) && core_model::win_path_file_name(path).has_value();
}

std::string deadline_sentence(std::string_view tool, std::chrono::milliseconds deadline) {
    long long ms = deadline.count();
    std::string amount;
    if (ms % 1000 == 0) {
        amount = std::to_string(ms / 1000);
        amount += (ms == 1000) ? " second" : " seconds";
    } else {
        amount = std::to_string(ms) + " milliseconds";
    }
    return std::string(tool) + " did not finish within " + amount + " and was stopped.";
}

}  // namespace win_api
