// The client's port on Windows: the system random generator, ShellExecuteExW with "runas", and
// the pipe opened for identification only.
#include "win_api/elevated_client.h"

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include <thread>
#include <vector>

#include "core_model/text.h"
#include "win_api/error_text.h"
#include "win_api/handles.h"
#include "win_api/reg.h"
#include "win/system_library.h"

namespace win_api {
namespace {

// BCryptGenRandom lives in a library outside the known set: load it from System32 only.
using BCryptGenRandomFn = LONG WINAPI(void*, unsigned char*, ULONG, ULONG);
// With this flag BCryptGenRandom accepts a null algorithm handle and draws from the system's
// preferred generator, which is why random_bytes passes nullptr as the first argument.
constexpr ULONG kUseSystemPreferredRng = 0x00000002;

// GetModuleFileNameW returns the buffer size when it truncates, so a result equal to the size
// means retry with a doubled buffer: 260, 520, … 33280 characters, giving up once a truncated
// result comes back from a buffer of 32768 or more.
Result<std::wstring> own_program_path() {
    std::vector<wchar_t> buffer(MAX_PATH);
    while (true) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return fail(os_error_text_of(GetLastError()));
        if (n < buffer.size()) return std::wstring(buffer.data(), n);
        if (buffer.size() >= 32768) return fail(os_error_text_of(ERROR_INSUFFICIENT_BUFFER));
        buffer.resize(buffer.size() * 2);
    }
}

class WindowsAdminClientPort final : public AdminClientPort {
public:
    // bcrypt.dll is loaded and BCryptGenRandom looked up on every call; a failed load or a missing
    // export is returned as the error instead of bytes.
    Result<std::array<std::uint8_t, 16>> random_bytes() override {
        auto bcrypt = SystemLibrary::load(L"bcrypt.dll");
        if (!bcrypt) return fail(bcrypt.error());
        auto* gen = bcrypt->function<BCryptGenRandomFn>("BCryptGenRandom");
        if (!gen) return fail(missing_function_text("BCryptGenRandom"));
        std::array<std::uint8_t, 16> bytes{};
        // A negative status is a failing NT status; the bit set on it below is the one
        // format_system_message in error_text.cpp recognizes, clears again and looks up in ntdll.
        LONG status = gen(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()), kUseSystemPreferredRng);
        // An NT status is marked as such so its text comes from the NT status messages.
        if (status < 0) return fail(windows_error_text(static_cast<HRESULT>(static_cast<ULONG>(status) | 0x10000000u)));
        return bytes;
    }

    std::uint32_t current_process_id() override { return GetCurrentProcessId(); }

    // The helper is expected beside this executable: for C:\Apps\tool.exe it checks
    // C:\Apps\zel-helper.exe, and a path with no separator gives the bare helper name. A directory
    // with that name counts as missing.
    Result<std::string> locate_helper() override {
        auto own = own_program_path();
        if (!own) return fail(own.error());
        std::wstring path = *own;
        auto slash = path.find_last_of(L"\\/");
        path = (slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1)) + L"zel-helper.exe";
        DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return fail("Admin helper is missing at " + win_api::wide_to_string(path.c_str(), path.size()));
        return win_api::wide_to_string(path.c_str(), path.size());
    }

    // The runas verb asks Windows for elevation. SEE_MASK_NOCLOSEPROCESS makes Windows hand back
    // the process handle, NOASYNC makes the call finish its work before returning, which matters
    // because COM is torn down right after, and FLAG_NO_UI keeps Windows from showing its own
    // error dialogs.
    Result<std::uint32_t> start_helper(const std::string& path, const std::string& parameters) override {
        std::wstring file = win_api::to_wide(path);
        std::wstring params = win_api::to_wide(parameters);
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
        info.lpVerb = L"runas";
        info.lpFile = file.c_str();
        info.lpParameters = params.c_str();
        info.nShow = SW_HIDE;
        // RPC_E_CHANGED_MODE means the thread already belongs to another apartment, which is
        // accepted. Only a successful initialization, S_OK or S_FALSE, is balanced by
        // CoUninitialize below.
        HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        if (FAILED(com) && com != RPC_E_CHANGED_MODE) return fail(windows_error_text(com));
        BOOL started = ShellExecuteExW(&info);
        // The error is captured before CoUninitialize, which could overwrite the thread's last
        // error.
        DWORD error = started ? 0 : GetLastError();
        if (SUCCEEDED(com)) CoUninitialize();
        if (!started) {
            return fail(elevation_error_text(static_cast<std::uint32_t>(HRESULT_FROM_WIN32(error))));
        }
        if (!OwnedHandle::is_valid(info.hProcess)) return fail("Windows returned no admin helper process");
        // process_ keeps the handle for helper_exit_code; GetProcessId returns 0 when it fails.
        process_.reset(info.hProcess);
        DWORD pid = GetProcessId(process_.get());
        if (pid == 0) return fail("Could not identify the admin helper process");
        return static_cast<std::uint32_t>(pid);
    }

    // Polls with a zero timeout: any wait result other than signalled, a wait failure included, is
    // reported as no exit code yet. start_helper must have set process_ first.
    Result<std::optional<std::uint32_t>> helper_exit_code() override {
        if (WaitForSingleObject(process_.get(), 0) != WAIT_OBJECT_0) return std::optional<std::uint32_t>();
        DWORD code = 0;
        if (!GetExitCodeProcess(process_.get(), &code)) return fail(last_error_text());
        return std::optional<std::uint32_t>(code);
    }

    // Tries once to connect. open_admin_pipe sets the CreateFileW error again after formatting it,
    // so GetLastError below still sees that error. A pipe not yet created, or one whose instances
    // are all busy, gives NotYet so the caller can retry; anything else gives Failed with the
    // text.
    PipeOpenAttempt open_pipe(const std::string& name) override {
        std::wstring wname = win_api::to_wide(name);
        auto opened = open_admin_pipe(wname.c_str());
        if (opened) {
            pipe_ = std::move(*opened);
            return {PipeOpenAttempt::Kind::Opened, {}};
        }
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PIPE_BUSY) return {PipeOpenAttempt::Kind::NotYet, {}};
        return {PipeOpenAttempt::Kind::Failed, opened.error()};
    }

    // The id of the process that created the server end of the pipe; open_pipe must have succeeded
    // first.
    Result<std::uint32_t> pipe_server_process_id() override {
        ULONG pid = 0;
        if (!GetNamedPipeServerProcessId(pipe_.get(), &pid)) return fail(last_error_text());
        return static_cast<std::uint32_t>(pid);
    }

    // This and the message calls below pass pipe_ to the free functions further down, so they all
    // need a successful open_pipe.
    Status set_message_mode() override { return set_pipe_message_mode(pipe_.get()); }

    Result<std::size_t> write_message(std::string_view bytes) override { return write_pipe_message(pipe_.get(), bytes); }

    Result<std::size_t> peek_message_size() override { return peek_pipe_message_size(pipe_.get()); }

    // The buffer is sized to the request, normally the count peek_message_size gave, then shrunk
    // to the bytes actually read. For example, a request of 40 with 40 bytes read keeps all 40; a
    // message larger than the buffer makes ReadFile fail.
    Result<std::string> read_message(std::size_t size) override {
        std::string buffer(size, '\0');
        auto got = read_pipe_message(pipe_.get(), std::span<char>(buffer.data(), buffer.size()));
        if (!got) return fail(got.error());
        buffer.resize(*got);
        return buffer;
    }

    // Time and waiting go through the port, so the exchange's timing uses the steady clock and
    // sleeping blocks the calling thread.
    std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }
    void sleep(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }

private:
    OwnedHandle process_;  // the helper is never terminated or waited for beyond the checks
    // Set by open_pipe; every message call reads and writes through it.
    OwnedHandle pipe_;
};

}  // namespace

std::string elevation_error_text(std::uint32_t hresult) {
    return elevation_error_text(hresult, windows_error_text(static_cast<HRESULT>(hresult)));
}

// Opens an existing pipe for reading and writing, with no sharing. The identification quality of
// service lets the server only identify the client, not act as it. The last error is saved before
// building the text and set again afterwards, because open_pipe reads it after this returns.
Result<OwnedHandle> open_admin_pipe(const wchar_t* pipe_name) {
    // 0x100183: FILE_READ_DATA | FILE_WRITE_DATA | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES |
    // SYNCHRONIZE. 0x110000: SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION.
    HANDLE h = CreateFileW(pipe_name, 0x100183, 0, nullptr, OPEN_EXISTING, 0x110000, nullptr);
    if (OwnedHandle::is_valid(h)) return OwnedHandle(h);
    const DWORD error = GetLastError();
    Error failure{win32_error_text(error)};
    SetLastError(error);
    return failure;
}

// A client end starts in byte read mode; message mode makes each ReadFile return at most one
// message.
Status set_pipe_message_mode(HANDLE pipe) {
    DWORD mode = PIPE_READMODE_MESSAGE;
    if (!SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr)) return fail(last_error_text());
    return Ok{};
}

// Nothing is consumed: only the unread byte count of the next message is reported, 0 when none is
// waiting.
Result<std::size_t> peek_pipe_message_size(HANDLE pipe) {
    DWORD left = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, nullptr, &left)) return fail(last_error_text());
    return static_cast<std::size_t>(left);
}

Result<std::size_t> read_pipe_message(HANDLE pipe, std::span<char> buffer) {
    DWORD got = 0;
    if (!ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return fail(last_error_text());
    return static_cast<std::size_t>(got);
}

// The size is cast to DWORD, and the count Windows reports as written is returned.
Result<std::size_t> write_pipe_message(HANDLE pipe, std::string_view bytes) {
    DWORD written = 0;
    if (!WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
        return fail(last_error_text());
    return static_cast<std::size_t>(written);
}

// Each command builds a fresh port, so the helper process and pipe handles belong to this exchange
// alone.
Result<core_model::AdminResponse> run_admin_command(core_model::AdminCommand command, AdminEventCallback on_event) {
    WindowsAdminClientPort port;
    return run_admin_exchange(std::move(command), on_event, port);
}

}  // namespace win_api
