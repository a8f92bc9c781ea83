/*
 * Implements the file-system interface with Win32 calls, converting each WTF-8 path to UTF-16
 * before every call. WinFileSystem opens handles and wraps them in WinOutputFile or WinInputFile,
 * which own the handle and close it when destroyed. replace moves one file over another with
 * write-through, and delete_matching walks a folder's entries and deletes the ones a predicate
 * accepts. windows_file_system hands out a single function-local static instance.
 */
#include <windows.h>

#include <filesystem>

#include "core_model/text.h"
#include "core_model/winpath.h"
#include "win/launcher_win.h"
#include "win_api/error_text.h"

namespace zel_launcher {
namespace {

// Converts WTF-8 to UTF-16 code units and copies them into a wstring, whose wchar_t is 16 bits on
// Windows, so lone surrogates in names survive the round trip.
std::wstring wide(std::string_view wtf8) {
  const std::u16string units = core_model::wtf8_to_utf16(wtf8);
  return std::wstring(units.begin(), units.end());
}

// Other openers may read, write, rename or delete the file while these handles are open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class WinOutputFile final : public OutputFile {
 public:
  explicit WinOutputFile(HANDLE h) : handle_(h) {}
  ~WinOutputFile() override { close(); }
  bool write(const char* data, std::size_t size) override {
    while (size > 0) {
      // WriteFile takes a DWORD count, so each call is capped at 0x40000000 bytes; a buffer three
      // times that size goes out in at least three calls.
      const DWORD piece = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
      DWORD written = 0;
      // A write that succeeds with zero bytes counts as failure, so the loop cannot spin without
      // progress.
      if (!WriteFile(handle_, data, piece, &written, nullptr) || written == 0) return false;
      data += written;
      size -= written;
    }
    return true;
  }
  bool flush_to_disk() override { return FlushFileBuffers(handle_) != 0; }
  // Repeated closes are harmless: the handle is marked invalid after the first one, so the
  // destructor's later call returns true without a second CloseHandle.
  bool close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return true;
    const bool ok = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE handle_;
};

class WinInputFile final : public InputFile {
 public:
  explicit WinInputFile(HANDLE h) : handle_(h) {}
  ~WinInputFile() override { CloseHandle(handle_); }
  std::optional<std::size_t> read(char* data, std::size_t size) override {
    DWORD got = 0;
    // Reads at most one capped chunk, so callers must loop; with a synchronous handle, 0 bytes
    // read means end of file.
    const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!ReadFile(handle_, data, want, &got, nullptr)) return std::nullopt;
    return got;
  }
  std::optional<std::uint64_t> size() override {
    LARGE_INTEGER bytes;
    // A negative size is rejected rather than cast into a huge unsigned value.
    if (!GetFileSizeEx(handle_, &bytes) || bytes.QuadPart < 0) return std::nullopt;
    return static_cast<std::uint64_t>(bytes.QuadPart);
  }

 private:
  HANDLE handle_;
};

class WinFileSystem final : public FileSystem {
 public:
  std::unique_ptr<OutputFile> create(const std::string& path) override {
    // CREATE_ALWAYS truncates an existing file; a failed open yields nullptr, and the caller gets
    // no error text.
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<WinOutputFile>(h);
  }
  std::unique_ptr<InputFile> open(const std::string& path) override {
    HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<WinInputFile>(h);
  }
  bool replace(const std::string& from, const std::string& to) override {
    // With MOVEFILE_WRITE_THROUGH the call returns only after the move has been flushed to disk,
    // and an existing target is replaced.
    return MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
  // The result of DeleteFileW is dropped, so a failed removal is silent.
  void remove(const std::string& path) override { DeleteFileW(wide(path).c_str()); }
  bool create_directories(const std::string& path) override {
    std::error_code ec;
    // The error_code overload keeps filesystem errors from throwing; a folder that already exists
    // leaves ec clear and counts as success.
    std::filesystem::create_directories(std::filesystem::path(wide(path)), ec);
    return !ec;
  }
  bool is_available(const std::string& path) override {
    // GetFileAttributesW reports on a link itself, not on its target.
    if (GetFileAttributesW(wide(path).c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    // The entry exists; its parent folder must also open for listing, so a file whose folder
    // cannot be entered counts as unavailable.
    const auto parent = core_model::win_path_parent(path);
    if (!parent || parent->empty()) return true;  // a root, or a bare name
    HANDLE h = CreateFileW(wide(*parent).c_str(), FILE_LIST_DIRECTORY, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
  }
  std::optional<std::string> delete_matching(const std::string& folder,
                                             const std::function<bool(std::string_view)>& matches) override {
    WIN32_FIND_DATAW found;
    // Lists every entry of the folder through a wildcard pattern.
    HANDLE find = FindFirstFileW(wide(join_path(folder, "*")).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      // A missing folder means there is nothing to delete, so no error is returned.
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return std::nullopt;
      return win_api::os_error_text_of(code);
    }
    std::optional<std::string> error;
    do {
      const auto name = core_model::utf16_to_utf8(core_model::to_u16(std::wstring(found.cFileName)));
      // Names that fail to convert to UTF-8 are skipped, as are names the predicate rejects;
      // continue still runs FindNextFileW in the loop condition.
      if (!name || !matches(*name)) continue;
      const std::string full = join_path(folder, *name);
      if (!DeleteFileW(wide(full).c_str())) {
        const DWORD code = GetLastError();
        // A file that vanished between listing and deletion is not an error.
        if (code == ERROR_FILE_NOT_FOUND) continue;
        error = full + ": " + win_api::os_error_text_of(code);
        break;
      }
    } while (FindNextFileW(find, &found));
    // Once the loop ends, GetLastError tells a normal end (ERROR_NO_MORE_FILES) from a failed
    // enumeration; an earlier deletion error takes precedence and is the only one reported.
    if (!error) {
      const DWORD code = GetLastError();
      if (code != ERROR_NO_MORE_FILES && code != ERROR_SUCCESS) error = win_api::os_error_text_of(code);
    }
    FindClose(find);
    return error;
  }
};

}  // namespace

FileSystem& windows_file_system() {
  // One process-wide instance; C++ initialises the function-local static once, even with
  // concurrent first calls.
  static WinFileSystem instance;
  return instance;
}

}  // namespace zel_launcher
