// The client's side of the admin pipe, written against a port so the whole road can be walked
// without Windows.
#include "win_api/elevated_client.h"

#include <utility>

#include "core_model/admin_validation.h"
#include "core_model/admin_wire.h"

namespace win_api {

using core_model::AdminCommand;
using core_model::AdminEvent;
using core_model::AdminResponse;

// Reverses the byte order while hex-encoding. With the last byte 0xab and the first 0x01, the text
// starts with "ab" and ends with "01". The 16 bytes always give 32 lower-case digits.
std::string format_pipe_token(const std::array<std::uint8_t, 16>& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    // Little-endian: the last byte holds the most significant digits.
    for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) {
        out.push_back(kHex[*it >> 4]);
        out.push_back(kHex[*it & 0xF]);
    }
    return out;
}

// The name is the prefix, this process's id, an underscore, then the token drawn for each
// exchange.
std::string admin_pipe_name(std::uint32_t process_id, std::string_view token) {
    std::string name = kAdminPipePrefix;
    name += std::to_string(process_id);
    name += '_';
    name += token;
    return name;
}

std::string elevation_error_text(std::uint32_t hresult, std::string_view windows_error_text) {
    // One fixed result code gets its own message; every other failure carries the Windows text.
    if (hresult == 0x800704C7u) return "Administrator approval was declined.";
    return "Could not elevate the admin helper: " + std::string(windows_error_text);
}

std::string json_error_text(const core_model::JsonReadError& error) { return error.text(); }

Result<AdminResponse> run_admin_exchange(AdminCommand command, const AdminEventCallback& on_event,
                                         AdminClientPort& port) {
    // Validation and the size cap come before anything is started, so a refused command never
    // launches the helper.
    if (auto refusal = core_model::validate_admin_command(command)) return fail(*refusal);
    const std::string request = core_model::serialize_admin_command(command);
    if (request.size() > core_model::MAX_ADMIN_REQUEST_BYTES) return fail("Admin request is too large");

    auto random = port.random_bytes();
    if (!random) return fail(random.error());
    // The pipe name joins this process's id with fresh random bytes, and the helper receives it on
    // its command line.
    const std::string pipe_name = admin_pipe_name(port.current_process_id(), format_pipe_token(*random));

    auto helper = port.locate_helper();
    if (!helper) return fail(helper.error());
    auto helper_pid = port.start_helper(*helper, "--pipe " + pipe_name);
    if (!helper_pid) return fail(helper_pid.error());

    const auto connect_deadline = port.now() + ADMIN_CONNECT_TIMEOUT;
    // Polls until the pipe opens. A hard open failure, an exited helper or the passed connect
    // deadline ends the wait. Any other attempt result sleeps one poll interval and tries again.
    while (true) {
        PipeOpenAttempt attempt = port.open_pipe(pipe_name);
        if (attempt.kind == PipeOpenAttempt::Kind::Opened) break;
        if (attempt.kind == PipeOpenAttempt::Kind::Failed)
            return fail("Could not open the admin pipe: " + attempt.error);
        auto exited = port.helper_exit_code();
        if (!exited) return fail(exited.error());
        if (exited->has_value())
            return fail("Admin helper exited before connecting (exit code " + std::to_string(**exited) + ")");
        if (port.now() >= connect_deadline) return fail("Timed out connecting to the admin helper");
        port.sleep(ADMIN_POLL_INTERVAL);
    }

    auto server_pid = port.pipe_server_process_id();
    if (!server_pid) return fail(server_pid.error());
    // The pipe's server must be the very process just started, so a pipe of that name held by
    // another process is refused before the request is sent.
    if (*server_pid != *helper_pid) return fail("Admin pipe belongs to an unexpected process");
    if (auto mode = port.set_message_mode(); !mode) return fail(mode.error());

    auto written = port.write_message(request);
    if (!written) return fail(written.error());
    // A short write is an error; the rest is not resent.
    if (*written < request.size()) return fail("Incomplete admin request");

    const bool windows_update = command.is<AdminCommand::InstallWindowsUpdates>();
    // Windows-update commands get their own silence limit and, further down, are exempt from the
    // overall limit.
    const auto silence_limit = windows_update ? WINDOWS_UPDATE_RESPONSE_TIMEOUT : ADMIN_RESPONSE_TIMEOUT;
    auto reply_deadline = port.now() + silence_limit;
    const auto overall_deadline = port.now() + ADMIN_OVERALL_TIMEOUT;
    while (true) {
        auto size = port.peek_message_size();
        if (!size) return fail(size.error());
        // A size of 0 means no message yet, and an oversize message is refused before any read.
        if (*size > core_model::MAX_ADMIN_EVENT_BYTES) return fail("Admin response is too large");
        if (*size > 0) {
            auto bytes = port.read_message(*size);
            if (!bytes) return fail(bytes.error());
            auto decoded = core_model::parse_admin_event(*bytes);
            if (!decoded.ok()) return fail(json_error_text(decoded.error));
            AdminEvent event = std::move(*decoded.value);
            if (const auto* done = std::get_if<AdminEvent::Done>(&event.value)) {
                // Copied out first, since the event itself is moved into the callback.
                AdminResponse response = done->response;
                if (on_event) on_event(std::move(event));
                return response;
            }
            // The helper is alive and talking: whatever it runs, the silence limit starts again.
            reply_deadline = port.now() + silence_limit;
            if (on_event) on_event(std::move(event));
        }
        if (port.now() >= reply_deadline)
            return fail(windows_update ? kWindowsUpdateTimeoutText : kAdminResponseTimeoutText);
        // Other commands also end at the overall deadline, however often events reset the silence
        // limit.
        if (!windows_update && port.now() >= overall_deadline) return fail(kAdminResponseTimeoutText);
        port.sleep(ADMIN_POLL_INTERVAL);
    }
}

}  // namespace win_api
