#pragma once
// The file operations behind the local stores, as a small seam: the real one talks to Windows (or to
// POSIX for the native tests), test doubles can fail any step or model a power loss. On top of it,
// `write_json_atomically` and the bounded exclusive lock that every store writer takes.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace core_model {

// A failed file operation: the system's code and message.
struct FileError {
    int code = 0;
    std::string message;     // the system's message, without a trailing line break
    bool not_found = false;  // the file or a folder on its path does not exist
    // "{message} (os error {code})"
    std::string text() const;
};

using FileStatus = std::optional<FileError>;  // nullopt: the operation succeeded

struct ReadFileResult {
    std::string bytes;
    FileStatus error;
};

// A file being written; destroying it closes it (without flushing).
class WritableFile {
public:
    virtual ~WritableFile() = default;
    virtual FileStatus write_all(std::string_view bytes) = 0;
    // Pushes the written bytes to the disk (FlushFileBuffers / fsync).
    virtual FileStatus flush_to_disk() = 0;
    virtual FileStatus close() = 0;
};

enum class LockAttempt { Acquired, Busy };

// An open lock file; destroying it releases the lock and closes the file.
class FileLock {
public:
    virtual ~FileLock() = default;
    // One attempt at an exclusive lock over the whole file; never waits.
    virtual std::variant<LockAttempt, FileError> try_lock_exclusive() = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual FileStatus create_directories(const std::filesystem::path& dir) = 0;
    // Reads the whole file; shares it for reading, writing and deletion while reading.
    virtual ReadFileResult read_file(const std::filesystem::path& path) = 0;
    virtual bool file_exists(const std::filesystem::path& path) = 0;
    // Creates the file or truncates an existing one.
    virtual std::variant<std::unique_ptr<WritableFile>, FileError> create_file(const std::filesystem::path& path) = 0;
    // Copies `from` over `to`, replacing it.
    virtual FileStatus copy_file(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Renames `from` onto `to`, replacing it, and returns only once the rename is on the disk.
    virtual FileStatus replace_file(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    virtual FileStatus remove_file(const std::filesystem::path& path) = 0;
    // Opens for reading and writing, creating it when missing and never truncating it, shared for
    // reading, writing and deletion.
    virtual std::variant<std::unique_ptr<FileLock>, FileError> open_lock_file(const std::filesystem::path& path) = 0;
};

// The operating system's files (Windows in the Windows build, POSIX in the native one).
FileSystem& system_file_system();

// The path with its extension replaced: ("a/undo_history.json", "json.tmp") -> "a/undo_history.json.tmp".
std::filesystem::path with_extension(const std::filesystem::path& path, std::string_view extension);

// Creates (or truncates) `temp`, writes `bytes`, flushes them to the disk, closes it and renames it
// over `path`. Returns the first failure; the file at `path` is then unchanged.
FileStatus replace_with_flushed_temp(const std::filesystem::path& path, const std::filesystem::path& temp,
                                     std::string_view bytes, FileSystem& fs = system_file_system());

// Writes `bytes` as the new content of the store at `path` (ending in ".json"): the ".json.tmp" file
// is written and flushed, the old store is copied to ".json.bak", and the temporary file is moved
// over the store. Errors: "create dir failed: {}", "write temp file failed: {}", "commit file failed: {}".
std::optional<std::string> write_json_atomically(const std::filesystem::path& path, std::string_view bytes,
                                                 FileSystem& fs = system_file_system());

// Another program window may hold a store's lock for the length of one write; waiting longer than this
// means it is stuck, and the writer gives up with a sentence instead of hanging its worker.
inline constexpr std::chrono::milliseconds store_lock_timeout{30'000};

struct LockFailure {
    enum class Stage { Open, Lock, TimedOut };
    Stage stage = Stage::Open;
    FileError error;  // empty for TimedOut
    // The error text, or the sentence that explains a timed-out wait.
    std::string text() const;
};

// Opens the lock file (its folder must exist) and polls for the exclusive lock until `timeout` passes.
std::variant<std::unique_ptr<FileLock>, LockFailure> acquire_store_lock(
    const std::filesystem::path& lock_path, FileSystem& fs = system_file_system(),
    std::chrono::milliseconds timeout = store_lock_timeout);

// For the shared stores' read-modify-write: creates the store's folder and takes the lock file beside
// it (the store path with the extension "lock"). Errors: "create dir failed: {}", "lock failed: {}".
std::variant<std::unique_ptr<FileLock>, std::string> lock_store_for_update(
    const std::filesystem::path& store_path, FileSystem& fs = system_file_system(),
    std::chrono::milliseconds timeout = store_lock_timeout);

}  // namespace core_model
