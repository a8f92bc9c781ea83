#pragma once
// Shape checks for texts the readers return (gtest's regular expressions on Windows are too
// simple for character classes and counts).
#include <cctype>
#include <string>
#include <string_view>

namespace win_test {

inline bool is_upper_hex(std::string_view s) {
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

// "message (0xHHHHHHHH)" with a non-empty message.
inline bool is_windows_error_text(std::string_view s) {
    if (s.size() < 14) return false;
    std::string_view tail = s.substr(s.size() - 12);  // "(0xHHHHHHHH)"
    return s[s.size() - 13] == ' ' && tail.starts_with("(0x") && is_upper_hex(tail.substr(3, 8)) && tail.back() == ')';
}

// "YYYY-MM-DD hh:mm:ss".
inline bool is_date_text(std::string_view s) {
    if (s.size() != 19) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char want = i == 4 || i == 7 ? '-' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : '0';
        if (want == '0' ? !(s[i] >= '0' && s[i] <= '9') : s[i] != want) return false;
    }
    return true;
}

}  // namespace win_test
