// zel-app.exe as a user meets it: a second start with "--open-setting" hands its route to the
// running window and exits 0, routes the window cannot open are refused (a second start then
// opens its own window), and closing ends the program with exit status 0.
//
// When QV_SHOT_DIR names a folder, the test writes <name>.ready there at each moment worth a
// screenshot and waits (up to a minute) for <name>.done from the script that takes it.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ui/win/window.h"
#include "win/main_window.h"
#include "win_api/handles.h"
#include "win_api/panel_route.h"
#include "win_api/process_runner.h"
#include "win_api/reg.h"

namespace {

using namespace std::chrono_literals;

// Generous: a slow machine under Wine may take many seconds to start a program.
constexpr auto kPatience = 90s;

std::string program_path() {
    wchar_t buffer[MAX_PATH] = {};
    DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    std::string path = win_api::wide_to_string(buffer, n);
    // The test sits in build\windows\apps\zel-app, the program in build\windows\bin.
    return path.substr(0, path.find_last_of('\\') + 1) + "..\\..\\bin\\zel-app.exe";
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = kPatience) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

class RunningProgram {
public:
    explicit RunningProgram(const std::vector<std::string>& arguments) {
        std::wstring line = win_api::to_wide(win_api::build_command_line(program_path(), arguments));
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
            process_.reset(info.hProcess);
            CloseHandle(info.hThread);
            id_ = info.dwProcessId;
        }
    }
    ~RunningProgram() {
        if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_.get(), 1);
            WaitForSingleObject(process_.get(), 10000);
        }
    }
    bool started() const { return process_.valid(); }
    DWORD id() const { return id_; }

    // The program's main window once it has painted its first frame.
    HWND main_window() const {
        HWND found = nullptr;
        while ((found = FindWindowExW(nullptr, found, zel_app::kMainWindowClass, nullptr)) != nullptr) {
            DWORD pid = 0;
            GetWindowThreadProcessId(found, &pid);
            if (pid == id_ && GetPropW(found, ui::win::kPaintedProperty)) return found;
        }
        return nullptr;
    }
    bool owns_route_window() const {
        HWND found = nullptr;
        while ((found = FindWindowExW(HWND_MESSAGE, found, win_api::kRouteWindowClassW, nullptr)) != nullptr) {
            DWORD pid = 0;
            GetWindowThreadProcessId(found, &pid);
            if (pid == id_) return true;
        }
        return false;
    }
    std::string title() const {
        HWND window = main_window();
        if (!window) return {};
        wchar_t text[256] = {};
        int n = GetWindowTextW(window, text, 256);
        return win_api::wide_to_string(text, static_cast<std::size_t>(n));
    }
    // The exit status once the program has ended within the time, else none.
    std::optional<DWORD> exit_code(std::chrono::milliseconds limit = kPatience) const {
        if (WaitForSingleObject(process_.get(), static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) return std::nullopt;
        DWORD code = 0;
        GetExitCodeProcess(process_.get(), &code);
        return code;
    }
    bool ready() const {
        return eventually([&] { return main_window() != nullptr && owns_route_window(); });
    }
    void close() const { PostMessageW(main_window(), WM_CLOSE, 0, 0); }

private:
    win_api::OwnedHandle process_;
    DWORD id_ = 0;
};

// The reply of the route window of `owner` to one WM_COPYDATA, or none when it could not be sent.
std::optional<LRESULT> send_route(const RunningProgram& owner, std::uintptr_t kind, const std::string& bytes) {
    HWND found = nullptr;
    while ((found = FindWindowExW(HWND_MESSAGE, found, win_api::kRouteWindowClassW, nullptr)) != nullptr) {
        DWORD pid = 0;
        GetWindowThreadProcessId(found, &pid);
        if (pid == owner.id()) break;
    }
    if (!found) return std::nullopt;
    COPYDATASTRUCT data{};
    data.dwData = kind;
    data.cbData = static_cast<DWORD>(bytes.size());
    data.lpData = const_cast<char*>(bytes.data());
    DWORD_PTR reply = 0;
    if (!SendMessageTimeoutW(found, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG | SMTO_BLOCK, 30000,
                             &reply))
        return std::nullopt;
    return static_cast<LRESULT>(reply);
}

// `title`: a part of the title of the window to keep; empty keeps the whole screen.
void screenshot_point(const std::string& name, const std::string& title) {
    wchar_t folder[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableW(L"QV_SHOT_DIR", folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    const std::filesystem::path dir(std::wstring(folder, n));
    // Written under another name and moved, so the script never reads half a file.
    const auto part = dir / (name + ".part");
    HANDLE ready = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (ready == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(ready, title.data(), static_cast<DWORD>(title.size()), &written, nullptr);
    CloseHandle(ready);
    if (!MoveFileExW(part.c_str(), (dir / (name + ".ready")).c_str(), MOVEFILE_REPLACE_EXISTING)) return;
    (void)eventually([&] { return std::filesystem::exists(dir / (name + ".done")); }, 60s);
}

}  // namespace

TEST(Program, ASecondStartHandsItsRouteToTheRunningWindowAndRefusedRoutesOpenAWindowOfTheirOwn) {
    RunningProgram first({});
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.ready()) << "the first window did not appear";
    EXPECT_EQ(first.title(), "Overview \xC2\xB7 Control Panel");

    {
        RunningProgram second({"--open-setting", "network.wifi"});
        ASSERT_TRUE(second.started());
        EXPECT_EQ(second.exit_code(), std::optional<DWORD>(0));
        EXPECT_EQ(second.main_window(), nullptr);
    }
    EXPECT_TRUE(eventually([&] { return first.title() == "Network \xC2\xB7 Control Panel"; })) << first.title();
    screenshot_point("first-window-on-network", "Network");

    // The first window refuses what it could not open, and stays where it is.
    struct Case {
        const char* name;
        std::uintptr_t kind;
        std::string bytes;
    };
    const Case refused[] = {
        {"an unknown id", 1, "network.nothing-here"},
        {"257 bytes", 1, "privacy." + std::string(249, 'x')},
        {"invalid UTF-8", 1, "display.\xC3"},
        {"another payload kind", 7, "display.resolution"},
    };
    for (const Case& c : refused) EXPECT_EQ(send_route(first, c.kind, c.bytes), std::optional<LRESULT>(0)) << c.name;
    EXPECT_EQ(send_route(first, 1, "display.resolution"), std::optional<LRESULT>(1));
    EXPECT_TRUE(eventually([&] { return first.title() == "Display \xC2\xB7 Control Panel"; })) << first.title();

    // A second start whose route the window refuses opens a window of its own (which says there
    // that the setting is unavailable); closing it ends it normally.
    {
        RunningProgram second({"--open-setting", "network.nothing-here"});
        ASSERT_TRUE(second.started());
        ASSERT_TRUE(second.ready()) << "the refused route did not open a window of its own";
        EXPECT_EQ(second.title(), "Overview \xC2\xB7 Control Panel");
        screenshot_point("refused-route-own-window", "");
        second.close();
        EXPECT_EQ(second.exit_code(), std::optional<DWORD>(0));
    }

    first.close();
    EXPECT_EQ(first.exit_code(), std::optional<DWORD>(0));
}
