/*
 * Tests the helpers that turn Windows error codes and system messages into readable text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core_model/error_text.h"

using namespace core_model;

// Zero stays zero, and codes with the top bit already set pass through unchanged. Any other code
// keeps its low 16 bits under 0x8007, so 1223 = 0x4C7 becomes 0x800704C7 and 0x12345 becomes
// 0x80072345.
TEST(ErrorText, Win32CodesBecomeHresults) {
    struct Case {
        std::uint32_t in, out;
    };
    for (const Case& c : std::vector<Case>{{0, 0},
                                           {2, 0x80070002},
                                           {5, 0x80070005},
                                           {1223, 0x800704C7},
                                           {0x12345, 0x80072345},  // only the low 16 bits are kept
                                           {0x80004005, 0x80004005},
                                           {0xC0000022, 0xC0000022}}) {
        EXPECT_EQ(hresult_from_win32_code(c.in), c.out) << c.in;
    }
}

// Trailing blanks and line breaks are cut, leading ones stay, and the code follows as 0x plus
// eight upper-case hex digits. A message that is empty after trimming gives the code alone.
TEST(ErrorText, MessageIsTrimmedAndFollowedByTheCode) {
    struct Case {
        std::uint32_t code;
        std::string_view message, text;
    };
    const std::vector<Case> cases = {
        {0x80070005, "Access is denied.\r\n", "Access is denied. (0x80070005)"},
        {0x80070002, "The system cannot find the file specified. \t\r\n",
         "The system cannot find the file specified. (0x80070002)"},
        {0x800704C7, "  leading blanks stay\n", "  leading blanks stay (0x800704C7)"},
        {0x8007FFFF, "", "0x8007FFFF"},
        {0x0000000A, "\r\n", "0x0000000A"},  // nothing but a line break counts as no message
        {0xDEADBEEF, "x", "x (0xDEADBEEF)"},  // upper-case digits
    };
    for (const auto& c : cases) EXPECT_EQ(windows_error_text_from(c.code, c.message), c.text);
}

// The code follows the trimmed message in decimal, as "(os error N)".
TEST(ErrorText, OsErrorCarriesTheDecimalCode) {
    EXPECT_EQ(os_error_text("The system cannot find the path specified.\r\n", 3),
              "The system cannot find the path specified. (os error 3)");
    EXPECT_EQ(os_error_text("Access is denied.", 5), "Access is denied. (os error 5)");
}
