// Starting a tool with only its own standard handles, collecting both output streams while it
// runs, and stopping it at the deadline.
#include "win_api/process_runner.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "core_model/winpath.h"
#include "win_api/error_text.h"
#include "win_api/handles.h"
#include "win_api/reg.h"

namespace win_api {
namespace {

// More output than any of the tools writes; anything beyond is read and dropped so the tool
// never blocks on a full pipe.
constexpr std::size_t kMaxCapturedBytes = 16u << 20;

struct PipeReader {
    OwnedHandle pipe;
    std::mutex mutex;
    std::string data;

    std::string take() {
        std::lock_guard lock(mutex);
        return std::move(data);
    }
};

DWORD WINAPI read_pipe(void* param) {
    // The thread keeps its reader alive even if the caller stops waiting for it.
    std::unique_ptr<std::shared_ptr<PipeReader>> holder(static_cast<std::shared_ptr<PipeReader>*>(param));
    PipeReader& reader = **holder;
    char buffer[4096];
    while (true) {
        DWORD got = 0;
        if (!ReadFile(reader.pipe.get(), buffer, sizeof buffer, &got, nullptr) || got == 0) break;
        std::lock_guard lock(reader.mutex);
        std::size_t room = kMaxCapturedBytes - std::min(kMaxCapturedBytes, reader.data.size());
        reader.data.append(buffer, std::min<std::size_t>(got, room));
    }
    return 0;
}

OwnedHandle start_reader(const std::shared_ptr<PipeReader>& reader) {
    auto* param = new std::shared_ptr<PipeReader>(reader);
    HANDLE thread = CreateThread(nullptr, 0, read_pipe, param, 0, nullptr);
    if (!thread) {
        delete param;
        return OwnedHandle();
    }
    return OwnedHandle(thread);
}

DWORD remaining_ms(ULONGLONG end) {
    ULONGLONG now = GetTickCount64();
    if (now >= end) return 0;
    return static_cast<DWORD>(std::min<ULONGLONG>(end - now, 0xFFFFFFFEull));
}

// Waits for the reader threads until `end`; a read still blocked then (a grandchild holding the
// pipe open) is cancelled. A blocked read means the pipe is empty, so nothing already written is
// lost; the cancel is repeated because a reader between two reads is not blocked yet.
void finish_readers(HANDLE* threads, DWORD count, ULONGLONG end) {
    if (count == 0) return;
    if (WaitForMultipleObjects(count, threads, TRUE, remaining_ms(end)) == WAIT_OBJECT_0) return;
    for (int attempt = 0; attempt < 20; ++attempt) {
        for (DWORD i = 0; i < count; ++i) (void)CancelSynchronousIo(threads[i]);
        if (WaitForMultipleObjects(count, threads, TRUE, 100) == WAIT_OBJECT_0) return;
    }
}

struct ChildPipe {
    OwnedHandle read;
    OwnedHandle write;  // the child's end: inheritable only while the child is being created
};

bool make_pipe(ChildPipe& pipe) {
    HANDLE r = nullptr, w = nullptr;
    if (!CreatePipe(&r, &w, nullptr, 0)) return false;
    pipe.read.reset(r);
    pipe.write.reset(w);
    return true;
}

// Held from marking a child's handles inheritable until this process has closed its copies of
// them, so a child created meanwhile by another thread can never take a sibling's pipe ends.
std::mutex& creation_lock() {
    static std::mutex lock;
    return lock;
}

bool make_inheritable(HANDLE handle) { return SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) != 0; }

// How long the readers may take to drain what a child wrote before it exited. A process the child
// started can hold the pipe open long after, so the end of the pipe is not waited for.
constexpr ULONGLONG kDrainAfterExitMs = 2000;

}  // namespace

Result<ProcessOutput> run_program(std::string_view absolute_path, const std::vector<std::string>& arguments,
                                  std::chrono::milliseconds deadline, std::string_view working_directory) {
    if (!is_absolute_program_path(absolute_path)) return fail("Invalid program path");
    const std::string tool(core_model::win_path_file_name(absolute_path).value_or(absolute_path));
    for (const auto& argument : arguments) {
        if (argument.find('\0') != std::string::npos) return fail(tool + ": an argument contains a null character");
    }
    std::wstring application = to_wide(absolute_path);
    std::wstring command_line = to_wide(build_command_line(absolute_path, arguments));
    const std::wstring folder = to_wide(working_directory);

    ChildPipe out, err;
    if (!make_pipe(out) || !make_pipe(err)) return fail(last_error_text());
    OwnedHandle input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!input) return fail(last_error_text());

    // Only these three handles reach the child, whatever else this process has marked inheritable.
    HANDLE inherited[3] = {input.get(), out.write.get(), err.write.get()};
    SIZE_T list_size = 0;
    (void)InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
    std::vector<std::uint8_t> list_storage(list_size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_storage.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &list_size)) return fail(last_error_text());
    struct ListGuard {
        LPPROC_THREAD_ATTRIBUTE_LIST list;
        ~ListGuard() { DeleteProcThreadAttributeList(list); }
    } list_guard{list};
    if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof(inherited), nullptr,
                                   nullptr)) {
        return fail(last_error_text());
    }

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input.get();
    startup.StartupInfo.hStdOutput = out.write.get();
    startup.StartupInfo.hStdError = err.write.get();
    startup.lpAttributeList = list;

    PROCESS_INFORMATION info{};
    std::vector<wchar_t> line(command_line.begin(), command_line.end());
    line.push_back(L'\0');
    ULONGLONG start = 0;
    {
        std::lock_guard lock(creation_lock());
        for (HANDLE handle : inherited) {
            if (!make_inheritable(handle)) return fail(last_error_text());
        }
        start = GetTickCount64();
        if (!CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE,
                            EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, nullptr,
                            folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo, &info)) {
            return fail(os_error_text_of(GetLastError()));
        }
        // The child has its copies; ours would keep the pipes open after it exits.
        input.reset();
        out.write.reset();
        err.write.reset();
    }
    OwnedHandle process(info.hProcess);
    OwnedHandle main_thread(info.hThread);

    auto out_reader = std::make_shared<PipeReader>();
    out_reader->pipe = std::move(out.read);
    auto err_reader = std::make_shared<PipeReader>();
    err_reader->pipe = std::move(err.read);
    OwnedHandle out_thread = start_reader(out_reader);
    OwnedHandle err_thread = start_reader(err_reader);
    HANDLE threads[2];
    DWORD thread_count = 0;
    if (out_thread) threads[thread_count++] = out_thread.get();
    if (err_thread) threads[thread_count++] = err_thread.get();

    const auto limit = static_cast<ULONGLONG>(std::max<std::chrono::milliseconds::rep>(deadline.count(), 0));
    const ULONGLONG end = start + limit;
    if (WaitForSingleObject(process.get(), remaining_ms(end)) != WAIT_OBJECT_0) {
        (void)TerminateProcess(process.get(), 1);
        (void)WaitForSingleObject(process.get(), 5000);
        finish_readers(threads, thread_count, GetTickCount64() + 1000);
        return fail(deadline_sentence(tool, deadline));
    }
    finish_readers(threads, thread_count, GetTickCount64() + kDrainAfterExitMs);

    ProcessOutput result;
    DWORD code = 0;
    if (!GetExitCodeProcess(process.get(), &code)) return fail(last_error_text());
    result.exit_code = code;
    result.standard_output = out_reader->take();
    result.standard_error = err_reader->take();
    return result;
}

Result<OwnedHandle> start_program_detached(std::string_view absolute_path, std::string_view argument_text) {
    const std::wstring application = path_to_wide(absolute_path);
    std::wstring command_line = L"\"" + application + L"\"";
    if (!argument_text.empty()) command_line += L" " + path_to_wide(argument_text);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // Null standard handles with nothing inherited: the child's streams lead nowhere.
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                        nullptr, nullptr, &startup, &info)) {
        return fail(os_error_text_of(GetLastError()));
    }
    close_handle(info.hThread);
    return OwnedHandle(info.hProcess);
}

Result<ProcessOutput> run_system_tool(std::string_view tool, const std::vector<std::string>& arguments,
                                      std::chrono::milliseconds deadline) {
    if (!is_plain_tool_name(tool)) return fail("Invalid tool name");
    wchar_t folder[MAX_PATH + 1] = {};
    UINT n = GetSystemDirectoryW(folder, MAX_PATH + 1);
    if (n == 0 || n > MAX_PATH) return fail(last_error_text());
    std::string path = wide_to_string(folder, n);
    if (!path.empty() && path.back() != '\\') path += '\\';
    path += tool;
    return run_program(path, arguments, deadline);
}

}  // namespace win_api
