// A stand-in for the search launcher in the Wine tests, built as "zel-launcher.exe" in a folder of
// its own. What it does is chosen by the environment variable QV_STANDIN_MODE:
//   ok          writes a line to its error output and exits 0
//   refuse      writes the launcher's refusal sentence and exits 1
//   silent      exits 2 without a word
//   crash       exits with 0xC0000005
//   args        writes its arguments to its error output and exits 1
//   keep-child  starts a copy of itself that inherits its handles (the standard ones among them)
//               and lingers, writes that copy's process id to the file QV_STANDIN_PIDFILE, exits 0
//   hang        never ends on its own
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::wstring environment(const wchar_t* name) {
    wchar_t buffer[1024] = {};
    DWORD n = GetEnvironmentVariableW(name, buffer, 1024);
    return n > 0 && n < 1024 ? std::wstring(buffer, n) : std::wstring();
}

int keep_child() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" --linger";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) return 3;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    const std::wstring pid_file = environment(L"QV_STANDIN_PIDFILE");
    if (!pid_file.empty()) {
        HANDLE file = CreateFileW(pid_file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            const std::string text = std::to_string(info.dwProcessId);
            DWORD written = 0;
            WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
            CloseHandle(file);
        }
    }
    std::fprintf(stderr, "resident started\n");
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 2 && std::wcscmp(argv[1], L"--linger") == 0) {
        Sleep(600000);
        return 0;
    }
    const std::wstring mode = environment(L"QV_STANDIN_MODE");
    if (mode.empty() || mode == L"ok") {
        std::fprintf(stderr, "set up\n");
        return 0;
    }
    if (mode == L"refuse") {
        std::fprintf(stderr, "Another startup entry already uses the name Quorvane Search.\n");
        return 1;
    }
    if (mode == L"silent") return 2;
    if (mode == L"crash") ExitProcess(0xC0000005u);
    if (mode == L"args") {
        for (int i = 1; i < argc; ++i) std::fprintf(stderr, "[%ls]", argv[i]);
        return 1;
    }
    if (mode == L"keep-child") return keep_child();
    if (mode == L"hang") {
        Sleep(INFINITE);
        return 0;
    }
    return 64;
}
