// The Windows half of the process inventory: a Tool Help snapshot, each process's image path and
// private memory, visible windows, hosted services and the startup list.
#include "win_api/process_inventory.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <cstdlib>
#include <vector>

#include "core_model/text.h"
#include "win_api/error_text.h"
#include "win_api/handles.h"
#include "win_api/services.h"

namespace win_api {

namespace {

constexpr double kBytesPerMiB = 1048576.0;

// Counts units up to the first null or to capacity, whichever comes first, so an unterminated
// field stays bounded.
std::string decode(const wchar_t* units, std::size_t capacity) {
    std::size_t length = 0;
    while (length < capacity && units[length] != L'\0') ++length;
    return core_model::utf16_to_utf8_lossy(std::u16string_view(reinterpret_cast<const char16_t*>(units), length));
}

std::optional<float> private_memory(HANDLE process) {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters))) {
        return std::nullopt;
    }
    // PrivateUsage is in bytes: 52428800 bytes gives 50.0 MiB.
    return static_cast<float>(static_cast<double>(counters.PrivateUsage) / kBytesPerMiB);
}

// Path and private memory of one process; each stays empty when Windows does not give it.
void query_process(ProcessSample& sample, std::vector<wchar_t>& path_buffer) {
    // If the process cannot be opened, image_path and private_mb both stay empty.
    OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, sample.pid));
    if (!process) return;
    DWORD size = static_cast<DWORD>(path_buffer.size());
    // On success size holds the characters written without the terminating null; the min keeps
    // decode inside the buffer.
    if (QueryFullProcessImageNameW(process.get(), 0, path_buffer.data(), &size)) {
        sample.image_path = decode(path_buffer.data(), std::min<std::size_t>(size, path_buffer.size()));
    }
    sample.private_mb = private_memory(process.get());
    // When the limited handle gives no counters, a second handle that also asks for
    // PROCESS_VM_READ is tried.
    if (!sample.private_mb) {
        OwnedHandle readable(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, sample.pid));
        if (readable) sample.private_mb = private_memory(readable.get());
    }
}

std::optional<std::string> environment_text(const wchar_t* name) {
    // With no buffer the call returns the size needed including the null, or 0 when the variable
    // is absent.
    DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring value(size, L'\0');
    DWORD length = GetEnvironmentVariableW(name, value.data(), size);
    // A length of 0, or one not below size because the value grew between the two calls, gives
    // nullopt, so an empty value reads as absent.
    if (length == 0 || length >= size) return std::nullopt;
    value.resize(length);
    return core_model::utf16_to_utf8_lossy(core_model::to_u16(value));
}

Result<std::vector<ProcessSample>> take_snapshot() {
    OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return fail("Creating process snapshot: " + last_error_text());
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    // An empty first read fails the snapshot; the loop below records the current entry before
    // advancing.
    if (!Process32FirstW(snapshot.get(), &entry)) return fail("Reading process snapshot: " + last_error_text());
    // One path buffer serves the whole snapshot (the call repeats every few seconds).
    std::vector<wchar_t> path_buffer(32768);
    std::vector<ProcessSample> samples;
    while (true) {
        ProcessSample sample;
        sample.pid = entry.th32ProcessID;
        sample.name = decode(entry.szExeFile, MAX_PATH);
        query_process(sample, path_buffer);
        samples.push_back(std::move(sample));
        if (!Process32NextW(snapshot.get(), &entry)) {
            const DWORD error = GetLastError();
            // ERROR_NO_MORE_FILES is the normal end; any other error discards the samples gathered
            // so far.
            if (error == ERROR_NO_MORE_FILES) break;
            return fail("Reading process snapshot: " + win32_error_text(error));
        }
    }
    return samples;
}

}  // namespace

// pids carries a pointer to the caller's set; only visible windows with non-empty titles add their
// process, and returning TRUE keeps the enumeration going.
BOOL CALLBACK visible_window_proc(HWND window, LPARAM pids) {
    if (IsWindowVisible(window) && GetWindowTextLengthW(window) > 0) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        if (pid != 0) reinterpret_cast<std::unordered_set<std::uint32_t>*>(pids)->insert(pid);
    }
    return TRUE;
}

Result<ProcessInventory> snapshot_processes() {
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof(memory);
    if (!GlobalMemoryStatusEx(&memory)) return fail(last_error_text());
    // 1073741824 is 2 to the 30th, so 17179869184 bytes of RAM gives 16.0 GB.
    const float total_ram_gb = static_cast<float>(static_cast<double>(memory.ullTotalPhys) / 1073741824.0);

    // A failed enumeration only loses the "Apps you're using" grouping.
    std::unordered_set<std::uint32_t> visible;
    EnumWindows(visible_window_proc, reinterpret_cast<LPARAM>(&visible));

    // Unlike the window and startup lists, a failed service lookup fails the whole inventory.
    auto services = services_by_process();
    if (!services) return Error{services.error()};

    // A failed startup list only loses the startup matches.
    auto startup = list_startup_entries();
    std::vector<StartupEntry> startup_entries = startup ? std::move(*startup) : std::vector<StartupEntry>{};

    // The process snapshot is taken after the other lists have been gathered.
    auto samples = take_snapshot();
    if (!samples) return Error{samples.error()};
    // environment_text gives nullopt when SystemRoot is unset, and build_process_inventory
    // receives that as is.
    return build_process_inventory(*samples, std::move(*services), visible, startup_entries,
                                   environment_text(L"SystemRoot"), total_ram_gb);
}

}  // namespace win_api
