/*
 * Gives the Windows disk tests a per-process scratch folder, plus converters between WTF-8 text
 * and the wide strings the W-suffixed calls take. The folder is wiped before it is made and again
 * on destruction. Sandbox joins its root with relative parts, and folder, file and junction create
 * things on disk; junction builds on folder for the empty directory it turns into a link.
 * remove_tree deletes children before their parent. ScopedEnv keeps a variable's prior value from
 * construction until its destructor puts it back.
 */
#pragma once
// A scratch folder tree for the disk tests, removed with everything below it (links are removed
// as links, never followed), plus files of given sizes and ages and junctions.
#include <windows.h>
#include <shlobj.h>

#include <optional>
#include <string>

#include "core_model/text.h"

namespace win_test {

// Each UTF-16 unit is copied into a wchar_t, which is 16 bits on Windows, so the units pass
// through unchanged.
inline std::wstring wide(const std::string& wtf8) {
    const std::u16string units = core_model::wtf8_to_utf16(wtf8);
    return std::wstring(units.begin(), units.end());
}

inline std::string narrow(const std::wstring& units) {
    return core_model::utf16_to_wtf8(std::u16string(units.begin(), units.end()));
}

// The user's profile folder, where the scratch trees go.
inline std::string profile_folder() {
    wchar_t* path = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &path))) return {};
    const std::wstring text = path;
    // The string comes from the COM task allocator, so it is freed once it has been copied into
    // text.
    CoTaskMemFree(path);
    return narrow(text);
}

// Removes a folder tree; links are removed themselves and their targets left alone.
inline void remove_tree(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A missing path ends the call quietly, so the constructor's pre-clean does nothing harmful on
    // a fresh run.
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    // Only real directories are entered; a junction is skipped here, so its target's contents are
    // never touched.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW data{};
        HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = data.cFileName;
                if (name != L"." && name != L"..") remove_tree(path + L"\\" + name);
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
    }
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    // A junction counts as a directory, and RemoveDirectoryW removes the link itself.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveDirectoryW(path.c_str());
    } else {
        DeleteFileW(path.c_str());
    }
}

inline bool exists(const std::string& path) { return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// The resolved "\\?\" form of an existing path.
inline std::string resolved(const std::string& path) {
    // FILE_FLAG_BACKUP_SEMANTICS lets folders open too; without FILE_FLAG_OPEN_REPARSE_POINT a
    // junction is followed, so the final path is the target's.
    HANDLE h = CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    wchar_t buffer[2048];
    // n excludes the terminator; a failure returns 0 and so gives an empty string.
    DWORD n = GetFinalPathNameByHandleW(h, buffer, 2048, VOLUME_NAME_DOS);
    CloseHandle(h);
    return narrow(std::wstring(buffer, n));
}

class Sandbox {
public:
    // A new folder `name` (with the process id) inside `parent`.
    Sandbox(const std::string& parent, const std::string& name)
        : path_(parent + "\\" + name + "-" + std::to_string(GetCurrentProcessId())) {
        remove_tree(wide(path_));
        CreateDirectoryW(wide(path_).c_str(), nullptr);
    }
    ~Sandbox() { remove_tree(wide(path_)); }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::string& path() const { return path_; }
    std::string at(const std::string& relative) const { return path_ + "\\" + relative; }

    std::string folder(const std::string& relative) const {
        // CreateDirectoryW makes one level only, so parents must be made first; an existing folder
        // is left as it is.
        CreateDirectoryW(wide(at(relative)).c_str(), nullptr);
        return at(relative);
    }
    // A file of `size` bytes last written `age_seconds` ago; empty when it cannot be created.
    std::string file(const std::string& relative, std::size_t size, std::uint64_t age_seconds = 0) const {
        const std::string path = at(relative);
        // CREATE_ALWAYS truncates, so a second call with the same name leaves only the new size.
        HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return {};
        const std::string bytes(size, 'q');
        DWORD written = 0;
        if (size) WriteFile(h, bytes.data(), static_cast<DWORD>(size), &written, nullptr);
        if (age_seconds) {
            FILETIME now{};
            GetSystemTimeAsFileTime(&now);
            ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
            // FILETIME counts 100-nanosecond ticks, so an age of 60 seconds moves the time back
            // 600,000,000 ticks.
            t.QuadPart -= age_seconds * 10'000'000ull;
            const FILETIME then{t.LowPart, t.HighPart};
            SetFileTime(h, nullptr, nullptr, &then);
        }
        CloseHandle(h);
        return path;
    }
    // A junction `relative` to `target`; false where the file system cannot hold one.
    bool junction(const std::string& relative, const std::string& target) const {
        // A mount point can only be set on an empty directory, which folder provides.
        const std::wstring link = wide(folder(relative));
        HANDLE h = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        const std::wstring substitute = L"\\??\\" + wide(target);
        const std::wstring print = wide(target);
        struct {
            DWORD tag;
            WORD length;
            WORD reserved;
            WORD substitute_offset, substitute_length, print_offset, print_length;
            WCHAR names[1024];
        } buffer{};
        buffer.tag = 0xA0000003;  // IO_REPARSE_TAG_MOUNT_POINT
        buffer.substitute_length = static_cast<WORD>(substitute.size() * 2);
        buffer.print_offset = static_cast<WORD>(buffer.substitute_length + 2);
        buffer.print_length = static_cast<WORD>(print.size() * 2);
        memcpy(buffer.names, substitute.c_str(), substitute.size() * 2 + 2);
        memcpy(reinterpret_cast<char*>(buffer.names) + buffer.print_offset, print.c_str(), print.size() * 2 + 2);
        // length counts what follows the 8-byte header. For the example that is 8 + 18 + 8 + 2 =
        // 36, so 44 bytes are sent.
        buffer.length = static_cast<WORD>(8 + buffer.print_offset + buffer.print_length + 2);
        DWORD returned = 0;
        const BOOL ok = DeviceIoControl(h, 0x000900A4 /* FSCTL_SET_REPARSE_POINT */, &buffer, 8 + buffer.length, nullptr,
                                        0, &returned, nullptr);
        CloseHandle(h);
        // A refused request would otherwise leave a plain empty folder, so that folder is removed.
        if (!ok) RemoveDirectoryW(link.c_str());
        return ok && (GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    }

private:
    std::string path_;
};

// Sets a process environment variable for the life of the object, then restores it.
class ScopedEnv {
public:
    // A nullopt value becomes a null pointer, which deletes the variable.
    ScopedEnv(const wchar_t* name, const std::optional<std::string>& value) : name_(name) {
        wchar_t buffer[4096];
        DWORD n = GetEnvironmentVariableW(name, buffer, 4096);
        if (n > 0 && n < 4096) old_ = std::wstring(buffer, n);
        SetEnvironmentVariableW(name, value ? wide(*value).c_str() : nullptr);
    }
    ~ScopedEnv() { SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const wchar_t* name_;
    std::optional<std::wstring> old_;
};

}  // namespace win_test
