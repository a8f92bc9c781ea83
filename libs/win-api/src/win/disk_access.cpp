// The disk scan's file-system calls on Windows.
#include <windows.h>

#include "core_model/data_dir.h"
#include "disk_access.h"
#include "file_paths.h"
#include "win_api/error_text.h"
#include "win_api/handles.h"

namespace win_api {
namespace {

// All share modes avoid conflicts with other openers; kNoFollow opens folders, and a reparse point
// itself rather than its target.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kNoFollow = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;

// Joins two 32-bit halves; high 1 and low 5 give 4294967301.
std::uint64_t join64(DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; }
std::uint64_t filetime(const FILETIME& t) { return join64(t.dwHighDateTime, t.dwLowDateTime); }

EntryMetadata metadata_of(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwFileAttributes, join64(info.nFileSizeHigh, info.nFileSizeLow), filetime(info.ftLastWriteTime)};
}

// The directory entry of a path, for files Windows will not open even for attributes.
Result<EntryMetadata> metadata_from_directory(const std::wstring& path) {
    // Used when opening fails with access denied or a sharing violation: the folder entry is read
    // through a search, which needs no handle on the file itself. Only the first match is taken.
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileExW(path.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return fail(last_os_error_text());
    FindClose(find);
    return EntryMetadata{data.dwFileAttributes, join64(data.nFileSizeHigh, data.nFileSizeLow),
                         filetime(data.ftLastWriteTime)};
}

// Matches exactly "." and ".."; a name such as ".git" passes through.
bool is_dot_name(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

class FindListing final : public FolderListing {
public:
    // The entry from FindFirstFileExW is held as pending so next returns it before asking for
    // more; a null find handle, used for an empty drive root, lists nothing.
    FindListing(HANDLE find, const WIN32_FIND_DATAW& first) : find_(find), data_(first), pending_(find != nullptr) {}
    ~FindListing() override {
        if (find_) FindClose(find_);
    }

    ListingStep next() override {
        while (true) {
            if (!pending_) {
                if (!find_ || done_) return ListingEnd{};
                // Any FindNextFileW failure ends the listing for good; only ERROR_NO_MORE_FILES
                // counts as a normal end.
                if (!FindNextFileW(find_, &data_)) {
                    done_ = true;
                    if (GetLastError() == ERROR_NO_MORE_FILES) return ListingEnd{};
                    return ListingError{};
                }
            }
            pending_ = false;
            if (is_dot_name(data_.cFileName)) continue;
            // wcsnlen caps the name at MAX_PATH, the size of cFileName.
            return ListedName{path_value(data_.cFileName, wcsnlen(data_.cFileName, MAX_PATH))};
        }
    }

private:
    HANDLE find_;
    WIN32_FIND_DATAW data_;
    bool pending_;
    bool done_ = false;
};

using GetTempPath2Fn = DWORD(WINAPI*)(DWORD, LPWSTR);

class WindowsDiskAccess final : public DiskAccess {
public:
    Result<EntryMetadata> read_metadata(const std::string& path) override {
        const std::wstring wide = wide_path(path);
        // Access 0 requests no read or write rights; the handle is used only to query file
        // information.
        OwnedHandle file(CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, kNoFollow, nullptr));
        if (!file) {
            const DWORD error = GetLastError();
            // These two errors mean the file exists but cannot be opened, so its folder entry is
            // read instead; other errors are reported.
            if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) return metadata_from_directory(wide);
            return fail(os_error_text_of(error));
        }
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(file.get(), &info)) return fail(last_os_error_text());
        return metadata_of(info);
    }

    Result<std::string> resolve_final_path(const std::string& path) override {
        return win_api::resolve_final_path(path, true);
    }

    Result<std::unique_ptr<FolderListing>> open_listing(const std::string& folder) override {
        std::wstring pattern = wide_path(folder);
        if (!pattern.empty() && pattern.back() != L'\\') pattern.push_back(L'\\');
        pattern.push_back(L'*');
        WIN32_FIND_DATAW data{};
        HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                       FIND_FIRST_EX_LARGE_FETCH);
        if (find == INVALID_HANDLE_VALUE) {
            // A drive root has no "." entry, so an empty one lists nothing at all.
            if (GetLastError() == ERROR_FILE_NOT_FOUND) return std::unique_ptr<FolderListing>(new FindListing(nullptr, data));
            return fail(last_os_error_text());
        }
        return std::unique_ptr<FolderListing>(new FindListing(find, data));
    }

    Result<IdentityRead> file_identity(const std::string& path) override {
        OwnedHandle file(CreateFileW(wide_path(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                     kNoFollow, nullptr));
        if (!file) return fail(last_os_error_text());
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(file.get(), &info)) return fail(last_os_error_text());
        // Volume serial plus 64-bit file index identify the file itself, so two paths to one file
        // give equal identities.
        return IdentityRead{metadata_of(info),
                            FileIdentity{info.dwVolumeSerialNumber, join64(info.nFileIndexHigh, info.nFileIndexLow)}};
    }

    std::optional<std::string> temp_folder() override {
        // GetTempPath2W is looked up once; where kernel32 lacks it, GetTempPathW is used.
        static const auto get_temp_path2 = reinterpret_cast<GetTempPath2Fn>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTempPath2W")));
        wchar_t buffer[MAX_PATH + 2] = {};
        // The buffer holds MAX_PATH + 1 characters plus a terminator; a return above that size is
        // the length needed and is treated as no folder.
        DWORD n = get_temp_path2 ? get_temp_path2(MAX_PATH + 1, buffer) : GetTempPathW(MAX_PATH + 1, buffer);
        if (n == 0 || n > MAX_PATH + 1) return std::nullopt;
        return path_value(buffer, n);
    }

    std::optional<std::string> environment(const char* name) override {
        auto value = core_model::environment_path(name);
        if (!value) return std::nullopt;
        return path_value(value->native());
    }

    std::uint64_t system_time_ns() override {
        FILETIME now{};
        GetSystemTimePreciseAsFileTime(&now);
        // FILETIME counts 100 ns ticks since 1601, so it is multiplied by 100 for nanoseconds.
        return filetime(now) * 100;
    }

    std::chrono::nanoseconds monotonic_now() override {
        // steady_clock never goes backwards, unlike the system time above.
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
    }
};

}  // namespace

// One process-wide instance, created on first use, shared by every scan.
DiskAccess& windows_disk_access() {
    static WindowsDiskAccess access;
    return access;
}

std::shared_ptr<DiskAccess> windows_disk_access_shared() {
    // The object lives for the whole process; the shared pointer only hands it to scan threads.
    return std::shared_ptr<DiskAccess>(&windows_disk_access(), [](DiskAccess*) {});
}

DiskScanJob spawn_disk_scan(std::string folder) { return spawn_disk_scan_with(windows_disk_access_shared(), std::move(folder)); }

void disk_scan_thread(ui::Sender<DiskScanEvent> events, std::string folder, std::shared_ptr<std::atomic<bool>> cancel) {
    disk_scan_thread_with(windows_disk_access_shared(), std::move(events), std::move(folder), std::move(cancel));
}

Result<DiskScanResult> scan_folder(const std::string& folder, const std::atomic<bool>& cancel,
                                   const ui::Sender<DiskScanEvent>& events) {
    return scan_folder_with(windows_disk_access(), folder, cancel, events);
}

bool is_excluded_scan_path(std::string_view path) {
    // SystemRoot is read from the environment on each call; a missing value is passed on as
    // nullopt.
    return is_excluded_scan_path(path, windows_disk_access().environment("SystemRoot"));
}

// Protected roots are worked out from this instance's environment on each call.
bool is_protected_path(std::string_view path) {
    return is_protected_path(path, protected_root_values(windows_disk_access()));
}

}  // namespace win_api
