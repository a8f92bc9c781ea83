/*
 * Tests launching child processes: run_system_tool and run_program start a program, read its
 * standard output and error, and return its exit code or an error sentence, while
 * build_command_line's quoting is checked by splitting the line back with CommandLineToArgvW. Most
 * cases run the test peer program at win_test::peer_path with options such as --print-args,
 * --sleep, --spawn-sleeper and --probe-handle. Timing checks measure with GetTickCount64 and use
 * upper bounds well above the deadlines, so a slow host does not fail them. The last tests show
 * that a detached start and a waited-for child inherit no handle but their own.
 */
#include "win_api/process_runner.h"

#include <gtest/gtest.h>

#include <thread>

#include "core_model/text.h"
#include "win_api/handles.h"
#include "win_test_util.h"

#include <shellapi.h>

#include <future>

namespace {

using namespace std::chrono_literals;

TEST(ProcessRunner, RunsSystemToolAndCapturesOutput) {
    auto run = win_api::run_system_tool("cmd.exe", {"/c", "echo hello"}, 20s);
    ASSERT_TRUE(run) << run.error();
    EXPECT_EQ(run->exit_code, 0u);
    // echo ends its line with CR LF.
    EXPECT_EQ(run->standard_output, "hello\r\n");

    auto code = win_api::run_system_tool("cmd.exe", {"/c", "exit 7"}, 20s);
    ASSERT_TRUE(code) << code.error();
    EXPECT_EQ(code->exit_code, 7u);
}

TEST(ProcessRunner, ChildStartsInTheGivenFolder) {
    wchar_t folder[MAX_PATH + 1] = {};
    // n is the length copied without the terminator.
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH + 1);
    ASSERT_GT(n, 0u);
    const std::string system_folder = win_api::wide_to_string(folder, n);
    auto run = win_api::run_program(system_folder + "\\cmd.exe", {"/c", "cd"}, 20s, system_folder);
    ASSERT_TRUE(run) << run.error();
    std::string got = run->standard_output;
    std::erase(got, '\r');
    std::erase(got, '\n');
    // Compared lowercased because the letter case of the path that cd prints may differ.
    EXPECT_EQ(core_model::ascii_lower(got), core_model::ascii_lower(system_folder));
}

TEST(ProcessRunner, ArgumentsArriveExactlyAndBothStreamsAreRead) {
    // Each argument tests one quoting rule: empty, embedded quote, trailing backslash, backslashes
    // before a quote, % and shell characters passed without expansion, and UTF-8 text.
    std::vector<std::string> args = {"plain", "two words", "", "quote\"inside", "C:\\a dir\\", "back\\\\\"slash",
                                     "%PATH%", "&|<>^", "caf\xC3\xA9"};
    std::vector<std::string> all = {"--print-args"};
    all.insert(all.end(), args.begin(), args.end());
    auto run = win_api::run_program(win_test::peer_path(), all, 20s);
    ASSERT_TRUE(run) << run.error();
    std::string want;
    for (const auto& a : args) want += "[" + a + "]\n";
    // The peer writes through the C runtime in text mode: line breaks come as CR LF.
    std::string got = run->standard_output;
    std::erase(got, '\r');
    EXPECT_EQ(got, want);
    EXPECT_NE(run->standard_error.find("to stderr"), std::string::npos);
    // The peer exits 7 after printing, showing both output streams and the exit code survive.
    EXPECT_EQ(run->exit_code, 7u);
}

TEST(ProcessRunner, CommandLineSplitsBackThroughCommandLineToArgvW) {
    // Adds a lone quote, a trailing backslash after a space, a tab, and a multibyte character next
    // to a backslash.
    std::vector<std::string> args = {"a b", "", "\"", "x\\", "x y\\", "\\\\\"q", "tab\there", "\xE2\x82\xAC \\"};
    std::string line = win_api::build_command_line("C:\\Program Files\\tool.exe", args);
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(win_api::to_wide(line).c_str(), &argc);
    ASSERT_NE(argv, nullptr);
    std::vector<std::string> got;
    for (int i = 0; i < argc; ++i) got.push_back(win_api::wide_to_string(argv[i], wcslen(argv[i])));
    // CommandLineToArgvW returns one block to be freed with LocalFree.
    LocalFree(argv);
    std::vector<std::string> want = {"C:\\Program Files\\tool.exe"};
    want.insert(want.end(), args.begin(), args.end());
    // The program path, which contains a space, must come back as one argument too.
    EXPECT_EQ(got, want) << line;
}

TEST(ProcessRunner, DeadlineTerminatesTheTool) {
    ULONGLONG start = GetTickCount64();
    auto run = win_api::run_program(win_test::peer_path(), {"--sleep", "30000"}, 700ms);
    ULONGLONG took = GetTickCount64() - start;
    ASSERT_FALSE(run);
    // The error names the program's file name, not its full path, and the deadline in
    // milliseconds.
    EXPECT_EQ(run.error(), "win_api_test_peer.exe did not finish within 700 milliseconds and was stopped.");
    // Well under the peer's 30 seconds of sleep: the run ended at the deadline.
    EXPECT_LT(took, 10000u);
}

TEST(ProcessRunner, GrandchildHoldingTheOutputDoesNotOutlastTheDeadline) {
    ULONGLONG start = GetTickCount64();
    // The grandchild inherits the output pipe and keeps it open, so the run must not wait for end
    // of stream.
    auto run = win_api::run_program(win_test::peer_path(), {"--spawn-sleeper"}, 1500ms);
    ULONGLONG took = GetTickCount64() - start;
    ASSERT_TRUE(run) << run.error();  // the tool itself finished in time
    EXPECT_EQ(run->exit_code, 0u);
    EXPECT_EQ(run->standard_output.substr(0, 7), "spawned");
    EXPECT_LT(took, 6000u);
}

TEST(ProcessRunner, ChildThatExitsIsAnsweredWhileItsGrandchildStillHoldsTheOutput) {
    // A long deadline: the answer must come from the child's exit, not from the deadline.
    ULONGLONG start = GetTickCount64();
    // The 120 second deadline is far beyond the 60 second bound below, so only the child's own
    // exit can end the run in time.
    auto run = win_api::run_program(win_test::peer_path(), {"--spawn-sleeper", "300000"}, 120s);
    ULONGLONG took = GetTickCount64() - start;
    ASSERT_TRUE(run) << run.error();
    EXPECT_EQ(run->exit_code, 0u);
    ASSERT_EQ(run->standard_output.substr(0, 8), "spawned ");
    EXPECT_LT(took, 60000u);
    // The peer prints the grandchild's pid after "spawned "; it is stopped here so it does not
    // outlive the test, and skipped if it cannot be opened.
    const auto grandchild = std::strtoul(run->standard_output.c_str() + 8, nullptr, 10);
    if (HANDLE sleeper = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, grandchild)) {
        TerminateProcess(sleeper, 0);
        WaitForSingleObject(sleeper, 10000);
        CloseHandle(sleeper);
    }
}

TEST(ProcessRunner, ChildrenStartedTogetherEachGetTheirOwnOutput) {
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, so the vector needs no lock.
    std::vector<std::string> outputs(6);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        threads.emplace_back([i, &outputs] {
            auto run = win_api::run_program(win_test::peer_path(), {"--print-args", "child " + std::to_string(i)}, 60s);
            outputs[i] = run ? run->standard_output : run.error();
        });
    }
    for (auto& thread : threads) thread.join();
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        std::string got = outputs[i];
        std::erase(got, '\r');
        // Each child must see only its own argument, showing concurrent runs never share pipes.
        EXPECT_EQ(got, "[child " + std::to_string(i) + "]\n");
    }
}

TEST(ProcessRunner, OnlyTheChildsOwnHandlesAreInherited) {
    // bInheritHandle TRUE makes the event inheritable; the peer is given its value and reports
    // whether that handle is open in the child.
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    win_api::OwnedHandle inheritable(CreateEventW(&sa, TRUE, FALSE, nullptr));
    ASSERT_TRUE(inheritable);
    char value[32];
    // Passed as hex, the form the peer's --probe-handle reads.
    std::snprintf(value, sizeof value, "%llx", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(inheritable.get())));
    auto run = win_api::run_program(win_test::peer_path(), {"--probe-handle", value}, 20s);
    ASSERT_TRUE(run) << run.error();
    EXPECT_EQ(run->standard_output.substr(0, 6), "closed");
}

// A program started without waiting must not keep a caller's pipe open: it inherits nothing and
// its standard streams lead nowhere, even when this process's own output is that pipe.
TEST(ProcessRunner, DetachedStartHoldsNoPipeOfTheCaller) {
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, &sa, 0));
    win_api::OwnedHandle reader(read_end), writer(write_end);
    const HANDLE saved_out = GetStdHandle(STD_OUTPUT_HANDLE), saved_err = GetStdHandle(STD_ERROR_HANDLE);
    // Both standard handles point at the pipe's write end only for the start, and are restored
    // before any assertion can return early.
    SetStdHandle(STD_OUTPUT_HANDLE, writer.get());
    SetStdHandle(STD_ERROR_HANDLE, writer.get());
    auto child = win_api::start_program_detached(win_test::peer_path(), "--sleep 60000");
    SetStdHandle(STD_OUTPUT_HANDLE, saved_out);
    SetStdHandle(STD_ERROR_HANDLE, saved_err);
    ASSERT_TRUE(child) << child.error();
    // Drops this process's writer, so only a copy held by the child could keep the pipe open.
    writer.reset();

    // With no writer left the read ends at once; a writer held by the child would block it until
    // the child is stopped below.
    auto read = std::async(std::launch::async, [&] {
        char byte;
        DWORD got = 0;
        const BOOL ok = ReadFile(reader.get(), &byte, 1, &got, nullptr);
        return ok ? ERROR_SUCCESS : GetLastError();
    });
    const bool ended = read.wait_for(30s) == std::future_status::ready;
    // The child must still be running, so the read ended for lack of writers and not because the
    // child exited.
    EXPECT_EQ(WaitForSingleObject(child->get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));  // still running
    TerminateProcess(child->get(), 0);
    EXPECT_TRUE(ended);
    // A read with every writer gone fails with ERROR_BROKEN_PIPE rather than blocking.
    EXPECT_EQ(read.get(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
}

TEST(ProcessRunner, RefusesWhatCannotBeAToolOrArgument) {
    // A name with a path component is refused before any start is tried.
    auto bad_name = win_api::run_system_tool("..\\cmd.exe", {}, 5s);
    ASSERT_FALSE(bad_name);
    EXPECT_EQ(bad_name.error(), "Invalid tool name");

    // A NUL inside an argument is refused with the tool's name.
    auto nul = win_api::run_system_tool("cmd.exe", {std::string("a\0b", 3)}, 5s);
    ASSERT_FALSE(nul);
    EXPECT_EQ(nul.error(), "cmd.exe: an argument contains a null character");

    auto missing = win_api::run_system_tool("quorvane-no-such-tool.exe", {}, 5s);
    ASSERT_FALSE(missing);
    // A tool that does not exist gives error 2, file not found, in the sentence.
    EXPECT_NE(missing.error().find("(os error 2)"), std::string::npos) << missing.error();
}

}  // namespace
