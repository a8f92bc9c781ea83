// The hosts file is replaced in one ReplaceFileW from a temporary file beside it, so a failure at
// any step leaves the old file in place. The Temp clean-up opens every entry itself, without
// following links and without sharing, and checks where the opened object really lives before it
// marks it for deletion: Windows\Temp is writable by every user, so a folder there may be swapped
// for a link while the walk is inside it.
#include "win/file_commands.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "win/device_clock_commands.h"
#include "win_api/error_text.h"
#include "win_api/handles.h"
#include "win_api/reg.h"

namespace zel_helper {

using win_api::OwnedHandle;

namespace {

constexpr DWORD kPathUnits = 32768;
// Deeper entries stay: a crafted tree must not exhaust the stack of an elevated process.
constexpr unsigned kMaxFolderDepth = 128;

FileTicks ticks(const FILETIME& time) {
    return (static_cast<FileTicks>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Extended-length form for a drive path, so deep trees are not cut off at MAX_PATH.
std::wstring extended_path(std::wstring path) {
    while (path.size() > 3 && path.back() == L'\\') path.pop_back();
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return L"\\\\?\\" + path;
    return path;
}

std::optional<std::wstring> final_path_of(HANDLE handle) {
    std::vector<wchar_t> buffer(kPathUnits);
    const DWORD n = GetFinalPathNameByHandleW(handle, buffer.data(), kPathUnits, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0 || n >= kPathUnits) return std::nullopt;
    return std::wstring(buffer.data(), n);
}

bool same_path(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

struct FindHandle {
    HANDLE handle;
    ~FindHandle() {
        if (handle != INVALID_HANDLE_VALUE) FindClose(handle);
    }
};

struct ListedTimes {
    FileTicks created = 0;
    FileTicks written = 0;
};

// Opens the entry alone (no sharing: an entry in use elsewhere cannot be opened and stays), checks
// it is what the listing promised, where the listing saw it, and old enough, and marks it for
// deletion. The file's size when it was marked; nothing when it stays. Folders are judged by the
// times listed before their content was removed.
std::optional<std::uint64_t> delete_by_handle(const std::wstring& path, const std::wstring& expected_final,
                                              bool folder_expected, std::optional<ListedTimes> listed, FileTicks now) {
    OwnedHandle entry(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!entry) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(entry.get(), &info)) return std::nullopt;
    auto final_path = final_path_of(entry.get());
    if (!final_path || !same_path(*final_path, expected_final)) return std::nullopt;
    const ListedTimes times = listed.value_or(ListedTimes{ticks(info.ftCreationTime), ticks(info.ftLastWriteTime)});
    if (!entry_removable(info.dwFileAttributes, folder_expected, times.created, times.written, now)) return std::nullopt;
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    if (!SetFileInformationByHandle(entry.get(), FileDispositionInfo, &disposition, sizeof disposition))
        return std::nullopt;
    if (folder_expected) return 0;
    return (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

// `expected_final` is where the folder must really be: where the parent's listing saw it, or for
// the top folder the path asked for (a link anywhere along that path leads elsewhere).
CleanupTally walk_folder(const std::wstring& path, const std::wstring& expected_final, FileTicks now, unsigned depth) {
    CleanupTally tally;
    // Held without delete sharing for the whole walk below it: the folder cannot be renamed or
    // replaced meanwhile.
    OwnedHandle folder(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!folder) return tally;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(folder.get(), &info)) return tally;
    if (listed_entry_kind(info.dwFileAttributes) != ListedEntry::Folder) return tally;
    auto final_path = final_path_of(folder.get());
    if (!final_path) return tally;
    if (!same_path(*final_path, expected_final)) return tally;

    WIN32_FIND_DATAW data{};
    FindHandle find{FindFirstFileExW((path + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH)};
    if (find.handle == INVALID_HANDLE_VALUE) return tally;
    do {
        const std::wstring name(data.cFileName, wcsnlen(data.cFileName, MAX_PATH));
        if (name.empty() || name == L"." || name == L"..") continue;
        const std::wstring child = path + L"\\" + name;
        const std::wstring child_final = *final_path + L"\\" + name;
        switch (listed_entry_kind(data.dwFileAttributes)) {
            case ListedEntry::Skip:
                break;
            case ListedEntry::Folder: {
                if (depth + 1 >= kMaxFolderDepth) break;
                const ListedTimes listed{ticks(data.ftCreationTime), ticks(data.ftLastWriteTime)};
                tally.add(walk_folder(child, child_final, now, depth + 1));
                if (delete_by_handle(child, child_final, true, listed, now)) tally.add(CleanupTally{0, 1});
                break;
            }
            case ListedEntry::File:
                if (auto size = delete_by_handle(child, child_final, false, std::nullopt, now)) tally.add_removed(*size);
                break;
        }
    } while (FindNextFileW(find.handle, &data));
    return tally;
}

}  // namespace

HandlerResult replace_system_hosts_file(std::string_view content) {
    std::vector<wchar_t> buffer(kPathUnits);
    const UINT n = GetSystemDirectoryW(buffer.data(), kPathUnits);
    if (n == 0 || n >= kPathUnits) return win_api::Error{kNoSystemDirectoryText};
    std::wstring folder(buffer.data(), n);
    if (folder.back() != L'\\') folder += L'\\';
    return write_hosts_file_in(folder + L"drivers\\etc", content);
}

HandlerResult write_hosts_file_in(const std::wstring& folder, std::string_view content) {
    std::wstring dir = folder;
    if (!dir.empty() && dir.back() != L'\\') dir += L'\\';
    const std::wstring target = dir + L"hosts";
    const DWORD process_id = GetCurrentProcessId();

    OwnedHandle file;
    std::wstring temporary;
    for (std::uint32_t attempt = 0; attempt < kHostsTempAttempts && !file; ++attempt) {
        const std::wstring candidate = dir + win_api::to_wide(hosts_temp_name(process_id, attempt));
        file.reset(CreateFileW(candidate.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) {
            temporary = candidate;
            break;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return win_api::Error{win_api::os_error_text_of(error)};
    }
    if (!file) return win_api::Error{kNoTemporaryHostsFileText};

    auto discard = [&](DWORD error) -> HandlerResult {
        file.reset();
        DeleteFileW(temporary.c_str());
        return win_api::Error{win_api::os_error_text_of(error)};
    };
    std::size_t done = 0;
    while (done < content.size()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size() - done, 1u << 20));
        if (!WriteFile(file.get(), content.data() + done, chunk, &written, nullptr)) return discard(GetLastError());
        if (written == 0) return discard(ERROR_WRITE_FAULT);
        done += written;
    }
    if (!FlushFileBuffers(file.get())) return discard(GetLastError());
    file.reset();

    if (!ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, 0, nullptr, nullptr)) {
        const std::string text = win_api::last_error_text();
        DeleteFileW(temporary.c_str());
        return win_api::Error{text};
    }
    return Success{};
}

CleanupTally delete_tree_counting(const std::wstring& folder, FileTicks now) {
    const std::wstring path = extended_path(folder);
    return walk_folder(path, path, now, 0);
}

HandlerResult clean_system_temp_folder() {
    // Installers unpack into Windows\Temp and run from there.
    if (windows_update_installing() == true) return win_api::Error{kTempCleanupDuringUpdateText};
    std::vector<wchar_t> buffer(kPathUnits);
    const UINT n = GetWindowsDirectoryW(buffer.data(), kPathUnits);
    if (n < 1 || n >= kPathUnits) return win_api::Error{kNoWindowsDirectoryText};
    std::wstring temp(buffer.data(), n);
    if (temp.back() != L'\\') temp += L'\\';
    temp += L"Temp";
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return SuccessText{temp_cleanup_text(delete_tree_counting(temp, ticks(now)))};
}

HandlerResult WindowsCommandHandlers::write_hosts_file(std::string_view content) {
    return replace_system_hosts_file(content);
}

HandlerResult WindowsCommandHandlers::clean_windows_temp() { return clean_system_temp_folder(); }

}  // namespace zel_helper
