#pragma once
// The one way zel-app gets an administrator action done: start zel-helper elevated beside the
// program, hand it one request over a private named pipe, pass every event back to the caller and
// return the final response, or a finished sentence saying why none arrived.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core_model/admin_command.h"
#include "core_model/json_pull.h"
#include "win_api/result.h"

#ifdef _WIN32
#include <windows.h>

#include <span>

#include "win_api/handles.h"
#endif

namespace win_api {

inline constexpr std::chrono::milliseconds ADMIN_CONNECT_TIMEOUT{15000};
// Silence allowed between two events. The helper sends a heartbeat about every 5 s whatever it
// runs, so every event re-arms this limit and only a helper that stopped talking runs into it.
inline constexpr std::chrono::milliseconds ADMIN_RESPONSE_TIMEOUT{45000};
inline constexpr std::chrono::milliseconds WINDOWS_UPDATE_RESPONSE_TIMEOUT{150000};
// The whole wait for one command's answer, counted from the written request, however many events
// arrive: the helper gives a command up after 10 minutes and answers, so this only ends the wait
// for a helper that keeps sending heartbeats but never answers. The Windows Update installation
// bounds itself and has no such limit.
inline constexpr std::chrono::milliseconds ADMIN_OVERALL_TIMEOUT{std::chrono::minutes(11)};
inline constexpr std::chrono::milliseconds ADMIN_POLL_INTERVAL{25};
// The message limits both ends share.
using core_model::MAX_ADMIN_EVENT_BYTES;
using core_model::MAX_ADMIN_REQUEST_BYTES;

inline constexpr char kAdminPipePrefix[] = "\\\\.\\pipe\\QuorvaneAdmin_";
inline constexpr char kHelperFileName[] = "zel-helper.exe";

inline constexpr char kAdminResponseTimeoutText[] =
    "Timed out waiting for the admin response. The outcome is unknown: the change may still complete";
inline constexpr char kWindowsUpdateTimeoutText[] =
    "Timed out waiting for Windows Update. Installation may still be running";

using AdminEventCallback = std::function<void(core_model::AdminEvent)>;

// 16 random bytes read as one little-endian 128-bit number: 32 lower-case hex digits.
std::string format_pipe_token(const std::array<std::uint8_t, 16>& bytes);
// "\\.\pipe\QuorvaneAdmin_{pid}_{token}".
std::string admin_pipe_name(std::uint32_t process_id, std::string_view token);
// The consent prompt refused (HRESULT 0x800704C7) or any other start failure.
std::string elevation_error_text(std::uint32_t hresult, std::string_view windows_error_text);
// A helper's event that does not decode: the reader's message with its line and column.
std::string json_error_text(const core_model::JsonReadError& error);

// What one attempt to open the helper's pipe gave.
struct PipeOpenAttempt {
    enum class Kind { Opened, NotYet, Failed } kind = Kind::Failed;
    std::string error;  // the Windows error text when Failed
};

// The operating system as the client sees it, one object per call. Handles it obtains are its
// own and are closed when it is destroyed.
class AdminClientPort {
public:
    virtual ~AdminClientPort() = default;
    virtual Result<std::array<std::uint8_t, 16>> random_bytes() = 0;
    virtual std::uint32_t current_process_id() = 0;
    // The helper beside the running program; fails with the finished sentence.
    virtual Result<std::string> locate_helper() = 0;
    // Starts the helper elevated; gives its process id or the finished sentence.
    virtual Result<std::uint32_t> start_helper(const std::string& path, const std::string& parameters) = 0;
    // Nothing while the helper runs, else its exit code; the Windows error text if unreadable.
    virtual Result<std::optional<std::uint32_t>> helper_exit_code() = 0;
    virtual PipeOpenAttempt open_pipe(const std::string& name) = 0;
    virtual Result<std::uint32_t> pipe_server_process_id() = 0;
    virtual Status set_message_mode() = 0;
    virtual Result<std::size_t> write_message(std::string_view bytes) = 0;
    virtual Result<std::size_t> peek_message_size() = 0;
    virtual Result<std::string> read_message(std::size_t size) = 0;
    virtual std::chrono::steady_clock::time_point now() = 0;
    virtual void sleep(std::chrono::milliseconds duration) = 0;
};

// The whole exchange over the given port: validate, encode, size check, name, start, connect,
// check the server, send, receive until Done.
Result<core_model::AdminResponse> run_admin_exchange(core_model::AdminCommand command,
                                                     const AdminEventCallback& on_event, AdminClientPort& port);

#ifdef _WIN32
// The same with the Windows error text of the start failure filled in.
std::string elevation_error_text(std::uint32_t hresult);

// The client end of the helper's pipe: read/write data and attributes plus SYNCHRONIZE, no
// sharing, identification only (the server may identify the client, never impersonate it). On
// failure the thread's last error is left at CreateFileW's code, so a caller can tell a pipe that
// does not exist yet (ERROR_FILE_NOT_FOUND, ERROR_PIPE_BUSY) from a real failure.
Result<OwnedHandle> open_admin_pipe(const wchar_t* pipe_name);
// Reads from now on come one whole message at a time.
Status set_pipe_message_mode(HANDLE pipe);
// Bytes left in the next message; 0 while none has arrived.
Result<std::size_t> peek_pipe_message_size(HANDLE pipe);
// One synchronous read into the whole buffer.
Result<std::size_t> read_pipe_message(HANDLE pipe, std::span<char> buffer);
// One synchronous write of all bytes as one message.
Result<std::size_t> write_pipe_message(HANDLE pipe, std::string_view bytes);

// Blocks the calling thread for the whole exchange: call it from a worker thread.
Result<core_model::AdminResponse> run_admin_command(core_model::AdminCommand command, AdminEventCallback on_event);
#endif

}  // namespace win_api
