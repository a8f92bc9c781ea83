// The file seam on Windows: whole-file reads shared like any reader's, flushed writes, write-through
// renames and whole-file byte-range locks.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "core_model/atomic_file.h"
#include "core_model/data_dir.h"
#include "core_model/text.h"

namespace core_model {

namespace fs = std::filesystem;

namespace {

// With FORMAT_MESSAGE_ALLOCATE_BUFFER the API allocates the buffer itself and stores its address
// through the pointer argument, hence the cast of `&buffer` and the LocalFree.
std::string system_message(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::u16string text;
    // wchar_t is 16 bits on Windows, so the buffer reads as UTF-16.
    if (length != 0 && buffer != nullptr) text.assign(reinterpret_cast<const char16_t*>(buffer), length);
    if (buffer != nullptr) LocalFree(buffer);
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n')) text.pop_back();
    // The conversion is lossy, so even a message with unpaired surrogates still yields text.
    return utf16_to_utf8_lossy(text);
}

FileError win32_error(DWORD code) {
    // Both file-not-found and path-not-found set the not_found flag, which `read_for_update`
    // treats as an absent journal rather than a failure.
    return FileError{static_cast<int>(code), system_message(code),
                     code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND};
}

// Must run right after the failing call, before any other API call can overwrite the thread's last
// error.
FileError last_error() { return win32_error(GetLastError()); }

// Owns one handle and closes it at most once. INVALID_HANDLE_VALUE marks the empty state, which
// matches calls such as CreateFileW that fail with that value.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    // A close error in the destructor is dropped; call `close` to see it.
    ~Handle() { close(); }
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    FileStatus close() {
        if (!valid()) return std::nullopt;
        const BOOL closed = CloseHandle(handle_);
        // Cleared before the error check, so a second close does nothing.
        handle_ = INVALID_HANDLE_VALUE;
        if (!closed) return last_error();
        return std::nullopt;
    }

private:
    HANDLE handle_;
};

class WindowsWritableFile final : public WritableFile {
public:
    explicit WindowsWritableFile(HANDLE handle) : handle_(handle) {}
    FileStatus write_all(std::string_view bytes) override {
        while (!bytes.empty()) {
            // WriteFile takes a DWORD count, so writes go in chunks of at most 0x40000000 bytes,
            // and a partial write resumes from `written`.
            const DWORD chunk = bytes.size() > 0x4000'0000u ? 0x4000'0000u : static_cast<DWORD>(bytes.size());
            DWORD written = 0;
            if (!WriteFile(handle_.get(), bytes.data(), chunk, &written, nullptr)) return last_error();
            bytes.remove_prefix(written);
        }
        return std::nullopt;
    }
    FileStatus flush_to_disk() override {
        if (!FlushFileBuffers(handle_.get())) return last_error();
        return std::nullopt;
    }
    // Returns the close error; if this is never called, the destructor closes the handle.
    FileStatus close() override { return handle_.close(); }

private:
    Handle handle_;
};

class WindowsFileLock final : public FileLock {
public:
    explicit WindowsFileLock(HANDLE handle) : handle_(handle) {}
    // Locks belong to the handle: closing it (in the destructor) releases the lock.
    std::variant<LockAttempt, FileError> try_lock_exclusive() override {
        OVERLAPPED overlapped{};
        // Offset 0 from the zeroed OVERLAPPED and a length of MAXDWORD in both halves cover every
        // byte, so the lock spans the whole file. FAIL_IMMEDIATELY makes a held lock answer Busy
        // instead of blocking, which leaves any waiting to the caller.
        if (LockFileEx(handle_.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                       &overlapped)) {
            return LockAttempt::Acquired;
        }
        const DWORD code = GetLastError();
        if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) return LockAttempt::Busy;
        return win32_error(code);
    }

private:
    Handle handle_;
};

// All three share flags let other handles read, write, delete or rename the file while it is open,
// so a reader does not block `replace_file`.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class WindowsFileSystem final : public FileSystem {
public:
    FileStatus create_directories(const fs::path& dir) override {
        // An empty path counts as success.
        if (dir.empty()) return std::nullopt;
        const DWORD attributes = GetFileAttributesW(dir.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
        // Creates parents first, recursing upward until the path has no parent or is its own
        // parent, as a root is.
        if (dir.has_parent_path() && dir.parent_path() != dir) {
            if (auto error = create_directories(dir.parent_path())) return error;
        }
        if (CreateDirectoryW(dir.c_str(), nullptr)) return std::nullopt;
        const DWORD code = GetLastError();
        // Another process may have created the directory after the attribute check; that counts as
        // success only if the path is a directory now.
        if (code == ERROR_ALREADY_EXISTS) {
            const DWORD now = GetFileAttributesW(dir.c_str());
            if (now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
        }
        return win32_error(code);
    }

    ReadFileResult read_file(const fs::path& path) override {
        Handle file(CreateFileW(path.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) return {{}, last_error()};
        // One buffer sized from the file, read straight into: growing it chunk by chunk costs a copy
        // and a fresh large block from the heap at every step.
        std::string bytes;
        LARGE_INTEGER size{};
        // If the size query fails or reports zero, the buffer stays empty and all data arrives
        // through the probe.
        if (GetFileSizeEx(file.get(), &size) && size.QuadPart > 0) {
            bytes.resize(static_cast<std::size_t>(size.QuadPart));
        }
        std::size_t filled = 0;
        for (;;) {
            char probe[4096];
            // Once the expected size is in, a small read confirms the end (the file may have grown).
            const bool full = filled == bytes.size();
            char* into = full ? probe : bytes.data() + filled;
            const std::size_t room = full ? sizeof probe : bytes.size() - filled;
            const DWORD want = room > 0x4000'0000u ? 0x4000'0000u : static_cast<DWORD>(room);
            DWORD got = 0;
            if (!ReadFile(file.get(), into, want, &got, nullptr)) return {{}, last_error()};
            // A zero-byte read marks the end of the file. If the file shrank after the size query,
            // `filled` ends below the size and the resize trims the buffer.
            if (got == 0) break;
            if (full) bytes.append(probe, got);
            filled += got;
        }
        bytes.resize(filled);
        return {std::move(bytes), std::nullopt};
    }

    // True for directories too; any failure to read attributes, not only absence, reads as false.
    bool file_exists(const fs::path& path) override {
        return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    std::variant<std::unique_ptr<WritableFile>, FileError> create_file(const fs::path& path) override {
        // Share mode 0 keeps other handles out while writing, and CREATE_ALWAYS truncates an
        // existing file.
        HANDLE handle =
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return last_error();
        return std::make_unique<WindowsWritableFile>(handle);
    }

    FileStatus copy_file(const fs::path& from, const fs::path& to) override {
        // FALSE lets the copy overwrite an existing destination.
        if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) return last_error();
        return std::nullopt;
    }

    FileStatus replace_file(const fs::path& from, const fs::path& to) override {
        // MOVEFILE_REPLACE_EXISTING overwrites `to`, and MOVEFILE_WRITE_THROUGH makes the call
        // return only once the move is flushed.
        if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return last_error();
        }
        return std::nullopt;
    }

    FileStatus remove_file(const fs::path& path) override {
        if (!DeleteFileW(path.c_str())) return last_error();
        return std::nullopt;
    }

    std::variant<std::unique_ptr<FileLock>, FileError> open_lock_file(const fs::path& path) override {
        // OPEN_ALWAYS creates the lock file if it is missing; full sharing lets every process open
        // it, so they contend only through LockFileEx.
        HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share_all, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return last_error();
        return std::make_unique<WindowsFileLock>(handle);
    }
};

}  // namespace

FileSystem& system_file_system() {
    // Created on the first call, thread-safely under C++11 rules, and kept until program exit.
    static WindowsFileSystem instance;
    return instance;
}

std::optional<fs::path> environment_path(const char* name) {
    const std::u16string wide_name = utf8_to_utf16_lossy(name);
    const auto* wname = reinterpret_cast<const wchar_t*>(wide_name.c_str());
    // Clears the last error so that a stale code cannot be mistaken for ERROR_ENVVAR_NOT_FOUND.
    SetLastError(ERROR_SUCCESS);
    // With no buffer, the call returns the size needed, counting the terminating null.
    const DWORD needed = GetEnvironmentVariableW(wname, nullptr, 0);
    if (needed == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        // A zero with any other error code yields an empty path rather than absence.
        return fs::path();
    }
    std::wstring value(needed, L'\0');
    const DWORD length = GetEnvironmentVariableW(wname, value.data(), needed);
    // The second call returns the length without the null, so the resize drops it.
    value.resize(length);
    return fs::path(value);
}

}  // namespace core_model
