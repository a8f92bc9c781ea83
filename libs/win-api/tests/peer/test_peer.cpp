// A second process for the Windows tests: a settings-route receiver, an argument printer, a
// sleeper for the process runner's deadline, and a recorder for programs the library starts
// without waiting (uninstallers, Explorer).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "win_api/panel_route.h"
#include "win_api/reg.h"

namespace {

// Prints every route its handler takes. "test.slow" holds the sender until the test, having seen
// the send time out, sets the event `release`; the handler then sets `done`, so the test knows
// the window is free again.
int receive_routes(const std::wstring& release, const std::wstring& done) {
    win_api::set_route_handler([release, done](const std::string& route) {
        std::printf("%s\n", route.c_str());
        std::fflush(stdout);
        if (route == "test.slow") {
            if (HANDLE r = OpenEventW(SYNCHRONIZE, FALSE, release.c_str())) {
                WaitForSingleObject(r, 30000);
                CloseHandle(r);
            }
            if (HANDLE d = OpenEventW(EVENT_MODIFY_STATE, FALSE, done.c_str())) {
                SetEvent(d);
                CloseHandle(d);
            }
        }
        if (route == "test.quit") PostQuitMessage(0);
        return route != "test.refuse";
    });
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = win_api::route_window_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = win_api::kRouteWindowClassW;
    if (!RegisterClassExW(&wc)) return 2;
    HWND window = CreateWindowExW(0, win_api::kRouteWindowClassW, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  wc.hInstance, nullptr);
    if (!window) return 3;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}

// When the environment names a record file and an event ("file|event"), the whole command line
// and then each argument (one per line, in brackets) go to that file, and the event is set.
bool record_command_line(int argc, wchar_t** argv) {
    wchar_t target[1024] = {};
    DWORD n = GetEnvironmentVariableW(L"QV_PEER_RECORD", target, 1024);
    if (n == 0 || n >= 1024) return false;
    std::wstring request(target, n);
    const std::size_t bar = request.find(L'|');
    if (bar == std::wstring::npos) return false;
    std::string text = win_api::wide_to_string(GetCommandLineW(), std::wcslen(GetCommandLineW())) + "\n";
    for (int i = 1; i < argc; ++i) text += "[" + win_api::wide_to_string(argv[i], std::wcslen(argv[i])) + "]\n";
    HANDLE file = CreateFileW(request.substr(0, bar).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(file);
    }
    if (HANDLE done = OpenEventW(EVENT_MODIFY_STATE, FALSE, request.substr(bar + 1).c_str())) {
        SetEvent(done);
        CloseHandle(done);
    }
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (record_command_line(argc, argv)) return 0;
    if (argc < 2) return 64;
    std::wstring mode = argv[1];
    if (mode == L"--route-receiver" && argc >= 4) return receive_routes(argv[2], argv[3]);
    if (mode == L"--print-args") {
        // One argument per line, as the C runtime split the command line.
        for (int i = 2; i < argc; ++i) {
            std::string text = win_api::wide_to_string(argv[i], std::wcslen(argv[i]));
            std::printf("[%s]\n", text.c_str());
        }
        std::fprintf(stderr, "to stderr\n");
        return 7;
    }
    if (mode == L"--sleep" && argc >= 3) {
        Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
        return 0;
    }
    if (mode == L"--spawn-sleeper") {
        // Leaves a grandchild behind that holds this process's standard output open (8 s, or as
        // many milliseconds as the next argument says).
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring sleep = argc >= 3 ? std::wstring(argv[2]) : std::wstring(L"8000");
        std::wstring line = L"\"" + std::wstring(self) + L"\" --sleep " + sleep;
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return 1;
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        std::printf("spawned %lu\n", static_cast<unsigned long>(pi.dwProcessId));
        return 0;
    }
    if (mode == L"--probe-handle" && argc >= 3) {
        // Whether a handle value of the parent is open in this process.
        auto value = static_cast<ULONG_PTR>(std::wcstoull(argv[2], nullptr, 16));
        DWORD flags = 0;
        bool open = GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) != 0;
        std::printf("%s\n", open ? "open" : "closed");
        return 0;
    }
    return 64;
}
