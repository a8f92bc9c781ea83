/*
 * Exercises the checks the helper applies at start-up. The command line must be exactly the pipe
 * flag followed by a name. The pipe name must carry a fixed prefix, a decimal caller process ID
 * that fits in 32 bits and a 32-digit hex token. The caller must be the app executable in the
 * helper's own folder, compared with ASCII-only case folding. The pipe's security descriptor text
 * and the character-based cut of the done message are checked as well.
 */
#include "helper_entry.h"

#include <gtest/gtest.h>

namespace zel_helper {
namespace {

// The prefix is matched with its exact case; the lower-cased form further down is refused.
const std::string kPrefix = "\\\\.\\pipe\\QuorvaneAdmin_";
// Exactly 32 hex digits in mixed case. One digit fewer, one more, or a non-hex letter makes the
// pipe name invalid.
const std::string kToken = "0123456789abcdef0123456789ABCDEF";

TEST(HelperEntry, CommandLineIsExactlyPipeAndName) {
    using Args = std::vector<std::string>;
    EXPECT_EQ(*parse_helper_arguments(Args{"--pipe", "x"}), "x");
    // Every malformed form yields the same message. The flag is case-sensitive, must come first,
    // and may be followed by only one value.
    for (const Args& bad : {Args{}, Args{"--pipe"}, Args{"--PIPE", "x"}, Args{"--pipe", "x", "y"}, Args{"x", "--pipe"}}) {
        auto r = parse_helper_arguments(bad);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "Expected --pipe <pipe_name>");
    }
}

TEST(HelperEntry, PipeNameForms) {
    struct Case {
        std::string name;
        std::string error;  // empty: accepted
        std::uint32_t pid = 0;
    };
    // Leading zeros are allowed, so "00042" gives 42. 4294967295 is the largest accepted ID, and
    // 4294967296 overflows with its own message rather than "Invalid pipe name". The "42_1_" case
    // keeps the total length but adds a separator, and it is still refused.
    const Case cases[] = {
        {kPrefix + "00042_" + kToken, "", 42},
        {kPrefix + "4294967295_" + kToken, "", 4294967295u},
        {kPrefix + "4294967296_" + kToken, "Invalid caller process ID"},
        {kPrefix + "_" + kToken, "Invalid pipe name"},
        {kPrefix + "+42_" + kToken, "Invalid pipe name"},
        {kPrefix + "4a2_" + kToken, "Invalid pipe name"},
        {kPrefix + "42_" + kToken.substr(1), "Invalid pipe name"},
        {kPrefix + "42_" + kToken + "0", "Invalid pipe name"},
        {kPrefix + "42_" + kToken.substr(1) + "g", "Invalid pipe name"},
        {kPrefix + "42_1_" + kToken.substr(2), "Invalid pipe name"},
        {kPrefix + "42" + kToken, "Invalid pipe name"},
        {"\\\\.\\pipe\\quorvaneadmin_42_" + kToken, "Invalid pipe name"},
        {"\\\\.\\pipe\\Other_42_" + kToken, "Invalid pipe name"},
        {"", "Invalid pipe name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = parse_admin_pipe_name(c.name);
        if (c.error.empty()) {
            ASSERT_TRUE(r.ok()) << r.error();
            EXPECT_EQ(r->caller_pid, c.pid);
        } else {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error(), c.error);
        }
    }
}

TEST(HelperEntry, CallerMustBeZelAppBesideTheHelper) {
    // The helper's file name is replaced and its folder is kept.
    const std::string expected = expected_caller_path("C:\\Program Files\\Quorvane\\zel-helper.exe");
    EXPECT_EQ(expected, "C:\\Program Files\\Quorvane\\zel-app.exe");
    EXPECT_TRUE(same_caller_path(expected, "C:\\PROGRAM FILES\\QUORVANE\\ZEL-APP.EXE"));
    EXPECT_FALSE(same_caller_path(expected, "C:\\Program Files\\Other\\zel-app.exe"));
    EXPECT_FALSE(same_caller_path(expected, "C:\\Program Files\\Quorvane\\zel-app.exe.exe"));
    EXPECT_FALSE(same_caller_path(expected, "C:\\Program Files\\Quorvane\\zel-helper.exe"));
    // Only ASCII letters are folded.
    EXPECT_FALSE(same_caller_path("C:\\\xC3\xA9\\zel-app.exe", "C:\\\xC3\x89\\zel-app.exe"));
}

// The caller SID becomes the middle access entry, between the fixed built-in and owner entries.
TEST(HelperEntry, SecurityDescriptorCarriesTheCallerSid) {
    EXPECT_EQ(admin_pipe_security_descriptor("S-1-5-21-1-2-3-1001"),
              "D:P(A;;GA;;;BA)(A;;0x12019B;;;S-1-5-21-1-2-3-1001)(A;;0x12019B;;;OW)S:(ML;;NW;;;ME)");
}

// 600 single-byte characters are cut to 512. 512 four-byte sequences, 2048 bytes, pass unchanged,
// and only the extra character after them is dropped.
TEST(HelperEntry, DoneMessageIsCutByCharactersNotBytes) {
    EXPECT_EQ(cut_done_message(std::string(600, 'a')), std::string(512, 'a'));
    std::string four_byte;
    for (int i = 0; i < 512; ++i) four_byte += "\xF0\x9F\x98\x80";
    EXPECT_EQ(cut_done_message(four_byte), four_byte);
    EXPECT_EQ(cut_done_message(four_byte + "x"), four_byte);
    EXPECT_EQ(cut_done_message("short"), "short");
}

}  // namespace
}  // namespace zel_helper
