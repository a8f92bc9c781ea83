/*
 * Splits the line in one pass with a single in-quotes flag. Blanks end an argument only outside
 * quotes, and each run of backslashes is resolved by what follows it. Quotes switch the flag and
 * are not kept.
 */
#pragma once
// The Microsoft C runtime's reading of one command-line tail (after the program name), to check
// that arguments quoted for a command line come back exactly.
#include <string>
#include <string_view>
#include <vector>

namespace test_argv {

inline std::vector<std::string> split_like_crt(std::string_view line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) return args;
        std::string arg;
        bool quoted = false;
        while (i < line.size()) {
            char c = line[i];
            if (!quoted && (c == ' ' || c == '\t')) break;
            // A run of n backslashes before a quote gives n/2 backslashes. If n is odd the quote
            // is literal and consumed; if n is even the quote is left to switch quoting. For
            // example, three backslashes then a quote give one backslash and a quote.
            if (c == '\\') {
                std::size_t n = 0;
                while (i < line.size() && line[i] == '\\') ++n, ++i;
                if (i < line.size() && line[i] == '"') {
                    arg.append(n / 2, '\\');
                    if (n % 2 == 1) {
                        arg.push_back('"');
                        ++i;
                    }
                } else {
                    arg.append(n, '\\');
                }
                continue;
            }
            if (c == '"') {
                // Inside quotes, two quotes in a row give one literal quote, and quoting stays on.
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg.push_back('"');
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg.push_back(c);
            ++i;
        }
        // The argument is pushed even when empty, so "" yields an empty argument. Trailing blanks
        // yield none because the skip loop returns first.
        args.push_back(arg);
    }
}

}  // namespace test_argv
