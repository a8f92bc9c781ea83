// Stands in for zel-app in the end-to-end tests. Renamed zel-app.exe beside zel-helper.exe it is
// the helper's legitimate caller.
//   run <command-json>                     the real elevation client; prints the outcome
//   raw <request-file> [--squat] [--second] [--helper <path>]
//                                          starts the helper directly and speaks the pipe by hand:
//                                          sends the file's bytes as the request (or, with --squat,
//                                          holds the pipe name first; with --second, tries a second
//                                          server end once connected), prints every event and the
//                                          helper's exit code
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core_model/admin_wire.h"
#include "core_model/text.h"
#include "win_api/elevated_client.h"
#include "win_api/reg.h"

namespace {

int run_mode(const std::string& json) {
    auto command = core_model::parse_admin_command(json);
    if (!command.ok()) {
        std::printf("BAD %s\n", command.error_text().c_str());
        return 2;
    }
    // Like the real windowed zel-app, hand no standard handles down: whatever the shell starts
    // on the way to the helper must not keep the test's output pipes open.
    for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
        SetHandleInformation(GetStdHandle(which), HANDLE_FLAG_INHERIT, 0);
    int events = 0;
    auto result = win_api::run_admin_command(std::move(*command.value), [&](core_model::AdminEvent) { ++events; });
    if (result) std::printf("RESPONSE %d %d %s\n", result->ok ? 1 : 0, events, result->message.c_str());
    else std::printf("ERROR %s\n", result.error().c_str());
    return 0;
}

std::wstring own_folder() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path, n);
    return p.substr(0, p.find_last_of(L'\\') + 1);
}

int raw_mode(const std::string& file, bool squat, bool second, std::wstring helper) {
    std::ifstream in(file, std::ios::binary);
    std::string request((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (helper.empty()) helper = own_folder() + L"zel-helper.exe";
    const std::string name = win_api::admin_pipe_name(GetCurrentProcessId(), "0123456789abcdef0123456789abcdef");
    const std::wstring wname = win_api::to_wide(name);

    HANDLE squatter = INVALID_HANDLE_VALUE;
    if (squat) {
        squatter = CreateNamedPipeW(wname.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE, 1,
                                    4096, 4096, 0, nullptr);
        if (squatter == INVALID_HANDLE_VALUE) return 3;
    }
    std::wstring command_line = L"\"" + helper + L"\" --pipe " + wname;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(helper.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
        return 4;
    CloseHandle(pi.hThread);

    if (!squat) {
        HANDLE pipe = INVALID_HANDLE_VALUE;
        for (int i = 0; i < 750 && pipe == INVALID_HANDLE_VALUE; ++i) {
            pipe = CreateFileW(wname.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OVERLAPPED, nullptr);
            if (pipe == INVALID_HANDLE_VALUE) {
                if (WaitForSingleObject(pi.hProcess, 20) == WAIT_OBJECT_0) break;
            }
        }
        if (pipe != INVALID_HANDLE_VALUE) {
            if (second) {
                // The helper's pipe allows one instance: nobody may open a second server end.
                HANDLE other = CreateNamedPipeW(wname.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE, 1, 4096, 4096, 0,
                                                nullptr);
                std::printf("SECOND %s\n", other == INVALID_HANDLE_VALUE ? "REFUSED" : "CREATED");
                if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
            }
            DWORD mode = PIPE_READMODE_MESSAGE;
            SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
            // The write may not complete (an oversize request is never read whole): overlapped, so
            // reading the answer does not wait for it.
            OVERLAPPED write_op{};
            write_op.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            WriteFile(pipe, request.data(), static_cast<DWORD>(request.size()), nullptr, &write_op);
            std::vector<char> buffer(8192);
            while (true) {
                OVERLAPPED read_op{};
                read_op.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
                DWORD got = 0;
                BOOL ok = ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr, &read_op);
                if (!ok && GetLastError() == ERROR_IO_PENDING) ok = GetOverlappedResult(pipe, &read_op, &got, TRUE);
                else if (ok) GetOverlappedResult(pipe, &read_op, &got, TRUE);
                CloseHandle(read_op.hEvent);
                if (!ok) break;
                std::printf("EVENT %s\n", std::string(buffer.data(), got).c_str());
                std::fflush(stdout);
                if (std::string(buffer.data(), got).rfind("{\"Done\"", 0) == 0) break;
            }
            CancelIo(pipe);
            CloseHandle(pipe);
            CloseHandle(write_op.hEvent);
        }
    }
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    std::printf("EXIT %lu\n", static_cast<unsigned long>(code));
    CloseHandle(pi.hProcess);
    if (squatter != INVALID_HANDLE_VALUE) CloseHandle(squatter);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    (void)_setmode(_fileno(stdout), _O_BINARY);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(win_api::wide_to_string(argv[i], wcslen(argv[i])));
    if (args.size() == 2 && args[0] == "run") return run_mode(args[1]);
    if (args.size() >= 2 && args[0] == "raw") {
        bool squat = false, second = false;
        std::wstring helper;
        for (std::size_t i = 2; i < args.size(); ++i) {
            if (args[i] == "--squat") squat = true;
            else if (args[i] == "--second") second = true;
            else if (args[i] == "--helper" && i + 1 < args.size()) helper = win_api::to_wide(args[++i]);
        }
        return raw_mode(args[1], squat, second, helper);
    }
    return 64;
}
