/*
 * Runs the elevated helper from start to finish. It restricts DLL loading and reads the pipe name
 * from the command line. It then checks that the process id carried in that name belongs to a
 * process whose canonical image path matches the one expected_caller_path derives from the
 * helper's own path. The caller's user SID goes to create_admin_pipe, one client with that process
 * id is accepted, and exactly one request is read and handled, with progress sent as events on the
 * same pipe. Setup and write failures print one line to stderr and return 1, while a request that
 * cannot be read or handled still gets a Done response carrying the error.
 */
#include "win/helper_main.h"

#include <fcntl.h>
#include <io.h>
#include <sddl.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "commands.h"
#include "core_model/text.h"
#include "helper_entry.h"
#include "secret_text.h"
#include "win/admin_pipe.h"
#include "win/device_clock_commands.h"
#include "win_api/error_text.h"
#include "win_api/handles.h"
#include "win_api/reg.h"

namespace zel_helper {

using win_api::fail;
using win_api::OwnedHandle;
using win_api::Result;
using win_api::Status;

namespace {

// Buffer size in UTF-16 units, enough for the longest extended-length path.
constexpr DWORD kPathUnits = 32768;

// Absolute, then opened and read back: links, short names and relative parts resolved.
std::optional<std::string> canonical_path(const std::wstring& path) {
    std::vector<wchar_t> full(kPathUnits);
    // A relative path, or one with dot parts, is made absolute first; a result that fills the
    // buffer counts as failure.
    DWORD n = GetFullPathNameW(path.c_str(), kPathUnits, full.data(), nullptr);
    if (n == 0 || n >= kPathUnits) return std::nullopt;
    // Without FILE_FLAG_OPEN_REPARSE_POINT the open follows links, and backup semantics let a
    // folder open too. Only attribute access is asked and all sharing is allowed.
    OwnedHandle file(CreateFileW(full.data(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) return std::nullopt;
    std::vector<wchar_t> final_path(kPathUnits);
    // The expected and the actual path both pass through this same call, so they come back in the
    // same normalized form before they are compared.
    DWORD m = GetFinalPathNameByHandleW(file.get(), final_path.data(), kPathUnits, FILE_NAME_NORMALIZED);
    if (m == 0 || m >= kPathUnits) return std::nullopt;
    return win_api::wide_to_string(final_path.data(), m);
}

int failed(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    return 1;
}

}  // namespace

Status verify_caller_image(HANDLE process) {
    std::vector<wchar_t> own(kPathUnits);
    DWORD n = GetModuleFileNameW(nullptr, own.data(), kPathUnits);
    if (n == 0 || n >= kPathUnits) return fail(win_api::os_error_text_of(n == 0 ? GetLastError() : ERROR_INSUFFICIENT_BUFFER));
    // The expected caller location comes from the helper's own module path, never from anything
    // the caller supplies.
    const std::string expected = expected_caller_path(win_api::wide_to_string(own.data(), n));

    std::vector<wchar_t> image(kPathUnits);
    DWORD size = kPathUnits;
    // size goes in as the buffer length and comes back as the number of characters written, which
    // the wstring below uses.
    if (!QueryFullProcessImageNameW(process, 0, image.data(), &size)) return fail(win_api::last_error_text());

    auto expected_final = canonical_path(win_api::to_wide(expected));
    auto actual_final = canonical_path(std::wstring(image.data(), size));
    // A path that cannot be resolved refuses the caller just as a mismatch does.
    if (!expected_final || !actual_final || !same_caller_path(*expected_final, *actual_final))
        return fail(kCallerRefusedText);
    return win_api::Ok{};
}

Result<std::string> caller_user_sid(HANDLE process) {
    OwnedHandle token;
    if (!OpenProcessToken(process, TOKEN_QUERY, token.put())) return fail(win_api::last_error_text());
    DWORD size = 0;
    (void)GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    // Whole 64-bit words keep TOKEN_USER aligned. For example, a size of 44 bytes gives (44 + 7) /
    // 8 + 1 = 7 words, 56 bytes.
    std::vector<std::uint64_t> buffer((size + 7) / 8 + 1, 0);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), static_cast<DWORD>(buffer.size() * 8), &size))
        return fail(win_api::last_error_text());
    auto* user = reinterpret_cast<TOKEN_USER*>(buffer.data());
    win_api::LocalMemory<wchar_t> text;
    if (!ConvertSidToStringSidW(user->User.Sid, text.put())) return fail(win_api::last_error_text());
    // Converted to UTF-8 while the LocalMemory holder still owns the text.
    return win_api::wide_to_string(text.get(), wcslen(text.get()));
}

int helper_main(const std::vector<std::string>& arguments) {
    // Failure lines end in exactly "\n", not the text-mode "\r\n".
    (void)_setmode(_fileno(stderr), _O_BINARY);
    // Before anything else can load a library by name.
    if (!SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        std::fprintf(stderr, "Could not restrict DLL search: %s\n", win_api::last_error_text().c_str());
        return 1;
    }
    auto pipe_name = parse_helper_arguments(arguments);
    if (!pipe_name) return failed(pipe_name.error());
    auto parts = parse_admin_pipe_name(*pipe_name);
    if (!parts) return failed(parts.error());

    // Only limited query access is asked of the caller, which is enough for its image name and
    // token.
    OwnedHandle caller(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parts->caller_pid));
    if (!caller) return failed(win_api::last_error_text());
    if (auto checked = verify_caller_image(caller.get()); !checked) return failed(checked.error());
    auto sid = caller_user_sid(caller.get());
    if (!sid) return failed(sid.error());

    // The pipe is created only after the caller's image and user are known, and is given that
    // user's SID.
    auto pipe = create_admin_pipe(*pipe_name, *sid);
    if (!pipe) return failed(pipe.error());
    if (auto accepted = accept_admin_client(pipe->get(), parts->caller_pid); !accepted)
        return failed(accepted.error());

    core_model::AdminResponse response;
    auto request = read_admin_request(pipe->get());
    if (!request) {
        // A bad or late request still gets a Done event carrying the read error, instead of the
        // helper exiting without a response.
        response = {false, request.error(), false};
    } else {
        auto result = handle_admin_request(pipe->get(), *request);
        response = result ? std::move(*result) : core_model::AdminResponse{false, result.error(), false};
    }
    response.message = cut_done_message(std::move(response.message));
    core_model::AdminEvent done(core_model::AdminEvent::Done{std::move(response)});
    auto written = write_admin_event(pipe->get(), done);
    // The message may be a Wi-Fi key: sent once, then gone from the helper's memory.
    wipe_text(std::get<core_model::AdminEvent::Done>(done.value).response.message);
    if (!written) return failed(written.error());
    // Returns once the client closes its end or the wait runs out; the exit code is 0 either way.
    wait_client_close(pipe->get());
    return 0;
}

void helper_main() {
    // The runtime's own reading of the command line, the same that wmain receives.
    std::vector<std::string> arguments;
    for (int i = 1; i < __argc; ++i)
        arguments.push_back(win_api::wide_to_string(__wargv[i], wcslen(__wargv[i])));
    const int code = helper_main(arguments);
    // A zero code returns to the caller instead of exiting here.
    if (code != 0) std::exit(code);
}

Result<core_model::AdminResponse> handle_admin_request(HANDLE pipe, const core_model::AdminCommand& command) {
    WindowsCommandHandlers handlers;
    // Progress and heartbeats that cannot be written are dropped; the command goes on.
    AdminEventSink sink = [pipe](core_model::AdminEvent event) { (void)write_admin_event(pipe, event); };
    return handle_admin_request(command, handlers, sink);
}

Result<core_model::AdminResponse> execute_admin_command(const core_model::AdminCommand& command,
                                                        const AdminEventSink& sink) {
    WindowsCommandHandlers handlers;
    // Same command path as the pipe overload, but with a sink given by the caller, so no pipe is
    // involved.
    return execute_admin_command(command, handlers, sink);
}

}  // namespace zel_helper
