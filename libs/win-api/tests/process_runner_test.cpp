/*
 * Checks how arguments are quoted and joined into one Windows command line, which tool names and
 * program paths are accepted, and the wording of the timeout message. Quoting is tested three
 * ways: fixed inputs against exact outputs, a hand-picked list joined into one line, and random
 * arguments. In the last two, split_like_crt splits the line again the way the C runtime does, and
 * every argument must come back unchanged.
 */
#include "win_api/process_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crt_argv.h"

namespace {

using test_argv::split_like_crt;
using win_api::quote_windows_argument;

TEST(QuoteWindowsArgument, KnownForms) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"tab\there", "\"tab\there\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\dir\\", "C:\\dir\\"},                              // no blank: backslashes stay as they are
        {"C:\\a dir\\", "\"C:\\a dir\\\\\""},                    // trailing backslash doubled before the quote
        {"a\\\"b", "\"a\\\\\\\"b\""},                            // backslash before a quote: 2n+1
        {"/phonebook:C:\\x y\\rasphone.pbk", "\"/phonebook:C:\\x y\\rasphone.pbk\""},
        {"new\nline", "\"new\nline\""},
    };
    for (const auto& c : cases) EXPECT_EQ(quote_windows_argument(c.in), c.out) << c.in;
}

TEST(QuoteWindowsArgument, EveryArgumentReadsBackExactly) {
    // The list mixes empty arguments, lone quotes, backslash runs at the end, and shell characters
    // such as % and &, which must survive the split as plain text.
    std::vector<std::string> args = {"",  "a",    "a b", "\"",   "\\",     "\\\\",       "a\\",  "a b\\",
                                     "\\\"", "x\"y\\", "\"\"", "  ", "end\\\\", "q\\\"\\\"z", "%PATH%", "&|<>^"};
    std::string line;
    for (const auto& a : args) {
        if (!line.empty()) line += ' ';
        line += quote_windows_argument(a);
    }
    // Comparing whole vectors also catches an empty argument that vanished: if "" were quoted to
    // nothing, the joined line would lose that entry.
    EXPECT_EQ(split_like_crt(line), args) << line;
}

TEST(QuoteWindowsArgument, RandomArgumentsOfTheTrickyCharactersReadBack) {
    // Seeded, so a failure reproduces; the alphabet is what the quoting rules care about.
    std::uint32_t state = 12345;
    // A 32-bit linear congruential step; unsigned wrap-around gives the same sequence on every
    // run.
    auto next = [&] { return state = state * 1664525u + 1013904223u; };
    // Backslash fills three of the eight slots, so runs of backslashes before a quote or at the
    // end of an argument come up often.
    const char alphabet[] = {'a', ' ', '\t', '"', '\\', '\\', '\\', 'b'};
    for (int round = 0; round < 2000; ++round) {
        // One to four arguments per round, each up to six characters long, since next() % 7 is 0
        // to 6.
        std::vector<std::string> args(1 + next() % 4);
        for (auto& a : args) {
            std::size_t len = next() % 7;
            // The shift takes higher bits of the state, which vary more than the lowest ones in
            // this kind of generator.
            for (std::size_t i = 0; i < len; ++i) a.push_back(alphabet[(next() >> 8) % sizeof alphabet]);
        }
        std::string line;
        for (const auto& a : args) {
            if (!line.empty()) line.push_back(' ');
            line.append(quote_windows_argument(a));
        }
        // ASSERT stops at the first failing round, so the printed line is the one to study.
        ASSERT_EQ(split_like_crt(line), args) << line;
    }
}

TEST(BuildCommandLine, ProgramAlwaysQuoted) {
    // The program is quoted even with no blank in it, while arguments get quotes only when they
    // need them, as "set dns" shows.
    EXPECT_EQ(win_api::build_command_line("C:\\Windows\\System32\\netsh.exe", {"interface", "ip", "set dns"}),
              "\"C:\\Windows\\System32\\netsh.exe\" interface ip \"set dns\"");
    // With no arguments the line is the quoted program alone, with no trailing space.
    EXPECT_EQ(win_api::build_command_line("C:\\w.exe", {}), "\"C:\\w.exe\"");
}

TEST(IsPlainToolName, RefusesAnythingButAFileName) {
    EXPECT_TRUE(win_api::is_plain_tool_name("netsh.exe"));
    EXPECT_TRUE(win_api::is_plain_tool_name("w32tm.exe"));
    // The refused names cover parent references, a drive prefix, either separator, a UNC path, a
    // stream after a colon, a quote and a wildcard.
    for (const char* bad : {"", ".", "..", "..\\cmd.exe", "C:cmd.exe", "sub/cmd.exe", "\\\\host\\x.exe",
                            "cmd.exe:stream", "a\"b.exe", "a*.exe"}) {
        EXPECT_FALSE(win_api::is_plain_tool_name(bad)) << bad;
    }
}

TEST(IsAbsoluteProgramPath, OnlyFullPathsWithoutQuotes) {
    EXPECT_TRUE(win_api::is_absolute_program_path("C:\\Windows\\System32\\netsh.exe"));
    EXPECT_TRUE(win_api::is_absolute_program_path("\\\\?\\C:\\x.exe"));
    for (const char* bad : {"", "netsh.exe", "C:netsh.exe", "\\netsh.exe", "..\\netsh.exe", "C:\\a\"b.exe", "C:\\"}) {
        EXPECT_FALSE(win_api::is_absolute_program_path(bad)) << bad;
    }
}

TEST(DeadlineSentence, NamesToolAndLimit) {
    using namespace std::chrono_literals;
    // A whole number of seconds is given in seconds, singular for 1; 1500ms is not a whole number
    // of seconds, so it stays in milliseconds.
    EXPECT_EQ(win_api::deadline_sentence("w32tm.exe", 30s), "w32tm.exe did not finish within 30 seconds and was stopped.");
    EXPECT_EQ(win_api::deadline_sentence("netsh.exe", 1s), "netsh.exe did not finish within 1 second and was stopped.");
    EXPECT_EQ(win_api::deadline_sentence("x.exe", 1500ms), "x.exe did not finish within 1500 milliseconds and was stopped.");
}

}  // namespace
