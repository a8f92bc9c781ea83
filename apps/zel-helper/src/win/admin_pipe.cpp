#include "win/admin_pipe.h"

#include <sddl.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "core_model/admin_wire.h"
#include "core_model/text.h"
#include "helper_entry.h"
#include "secret_text.h"
#include "win_api/error_text.h"
#include "win_api/reg.h"

namespace zel_helper {

using win_api::fail;
using win_api::OwnedHandle;
using win_api::Result;
using win_api::Status;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kPoll = std::chrono::milliseconds(20);
constexpr auto kAcceptDeadline = std::chrono::seconds(15);
constexpr auto kReadDeadline = std::chrono::seconds(10);
constexpr auto kWriteDeadline = std::chrono::seconds(2);
constexpr auto kCloseDeadline = std::chrono::seconds(10);

}  // namespace

Result<OwnedHandle> create_admin_pipe(const std::string& name, const std::string& caller_sid) {
    std::wstring sddl = win_api::to_wide(admin_pipe_security_descriptor(caller_sid));
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return fail(win_api::last_error_text());
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
    std::wstring wname = win_api::to_wide(name);
    // First instance only, duplex; message mode, non-blocking, remote clients refused.
    HANDLE pipe = CreateNamedPipeW(wname.c_str(), 0x80003, 0xF, 1, static_cast<DWORD>(core_model::MAX_ADMIN_EVENT_BYTES),
                                   static_cast<DWORD>(core_model::MAX_ADMIN_REQUEST_BYTES), 0, &attributes);
    DWORD error = GetLastError();
    LocalFree(descriptor);
    if (!OwnedHandle::is_valid(pipe)) return fail(win_api::win32_error_text(error));
    return OwnedHandle(pipe);
}

Status accept_admin_client(HANDLE pipe, std::uint32_t caller_pid) {
    const auto deadline = Clock::now() + kAcceptDeadline;
    while (true) {
        SetLastError(0);
        BOOL listening = ConnectNamedPipe(pipe, nullptr);
        DWORD error = listening ? 0 : GetLastError();
        if (error == ERROR_NO_DATA) {
            if (!DisconnectNamedPipe(pipe)) return fail(win_api::last_error_text());
        } else if (error == ERROR_PIPE_CONNECTED) {
            ULONG client = 0;
            if (GetNamedPipeClientProcessId(pipe, &client) && client == caller_pid) return win_api::Ok{};
            // Someone else got through the access list: drop it and keep waiting for the caller.
            if (!DisconnectNamedPipe(pipe)) return fail(win_api::last_error_text());
        } else if (error != 0 && error != ERROR_PIPE_LISTENING) {
            char hr[16];
            std::snprintf(hr, sizeof hr, "0x%08X", static_cast<unsigned>(HRESULT_FROM_WIN32(error)));
            return fail(std::string("Could not accept the pipe client (Some(HRESULT(") + hr + ")))");
        }
        if (Clock::now() >= deadline) return fail("Timed out waiting for the admin client");
        std::this_thread::sleep_for(kPoll);
    }
}

Result<core_model::AdminCommand> read_admin_request(HANDLE pipe) {
    const auto deadline = Clock::now() + kReadDeadline;
    std::vector<char> buffer(core_model::MAX_ADMIN_REQUEST_BYTES, 0);
    while (true) {
        DWORD got = 0;
        SetLastError(0);
        BOOL ok = ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr);
        DWORD error = ok ? 0 : GetLastError();
        if (error == 0) {
            auto decoded = core_model::parse_admin_command(std::string_view(buffer.data(), got));
            if (!decoded.ok()) return fail("Invalid admin request: " + decoded.error_text());
            return std::move(*decoded.value);
        }
        if (error != ERROR_NO_DATA) return fail(win_api::win32_error_text(error));
        if (Clock::now() >= deadline) return fail("Timed out reading the admin request");
        std::this_thread::sleep_for(kPoll);
    }
}

Status write_admin_event(HANDLE pipe, const core_model::AdminEvent& event) {
    std::string bytes = core_model::serialize_admin_event(event);
    // The final message may carry a Wi-Fi key: the encoded copy does not outlive the write.
    struct Wipe {
        std::string& bytes;
        ~Wipe() { wipe_text(bytes); }
    } wipe{bytes};
    if (bytes.size() > core_model::MAX_ADMIN_EVENT_BYTES) return fail("Admin event exceeds the frame limit");
    const auto deadline = Clock::now() + kWriteDeadline;
    while (true) {
        DWORD written = 0;
        if (!WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
            DWORD error = GetLastError();
            if (error != 0) return fail(win_api::win32_error_text(error));
        }
        if (written == bytes.size()) return win_api::Ok{};
        if (written > 0 || Clock::now() >= deadline) return fail("Incomplete admin event");
        std::this_thread::sleep_for(kPoll);
    }
}

void wait_client_close(HANDLE pipe) {
    const auto deadline = Clock::now() + kCloseDeadline;
    while (Clock::now() < deadline) {
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, nullptr, nullptr)) return;
        std::this_thread::sleep_for(kPoll);
    }
}

}  // namespace zel_helper
