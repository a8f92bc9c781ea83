// A second process for the Windows tests: a settings-route receiver, an argument printer and a
// sleeper for the process runner's deadline.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "win_api/panel_route.h"
#include "win_api/reg.h"

namespace {

int receive_routes() {
    // Only these ids are "known"; the handler prints each route it takes.
    const std::string long_id(256, 'a');
    win_api::set_route_handler(
        [](const std::string& route) {
            std::printf("%s\n", route.c_str());
            std::fflush(stdout);
            if (route == "test.slow") Sleep(1500);
            if (route == "test.quit") PostQuitMessage(0);
            return true;
        },
        [long_id](std::string_view route) {
            return route == "network.wifi" || route == "panel.Overview" || route == long_id || route == "test.slow" ||
                   route == "test.quit";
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 64;
    std::wstring mode = argv[1];
    if (mode == L"--route-receiver") return receive_routes();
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
        // Leaves a grandchild behind that holds this process's standard output open.
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring line = L"\"" + std::wstring(self) + L"\" --sleep 8000";
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return 1;
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        std::printf("spawned\n");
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
