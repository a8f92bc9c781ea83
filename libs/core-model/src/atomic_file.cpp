/*
 * Writes store files so that a reader never sees a half-written one, and serializes updates
 * between processes with a lock file. The bytes go to a flushed temp file beside the target, which
 * then replaces the target. write_json_atomically also keeps a ".bak" copy of the previous file,
 * and it copies the temp over the target if the replace fails. lock_store_for_update creates the
 * store's directory and then polls an exclusive lock on a ".lock" file next to the store;
 * save_deadzone_store takes this lock before it writes. All file access goes through the
 * FileSystem passed in.
 */
#include "core_model/atomic_file.h"

#include <thread>

#include "core_model/error_text.h"

namespace core_model {

namespace fs = std::filesystem;

std::string FileError::text() const { return os_error_text(message, code); }

// Only the Open and Lock stages carry a FileError; a timeout has none, so it gets a fixed message
// instead.
std::string LockFailure::text() const {
    if (stage == Stage::TimedOut) {
        return "the file stayed locked by another Quorvane window or task for 30 seconds; try again when it "
               "has finished";
    }
    return error.text();
}

// replace_extension swaps only the last extension and adds the dot itself, so "store.json" with
// "json.tmp" gives "store.json.tmp", and a path with no extension simply gains one.
fs::path with_extension(const fs::path& path, std::string_view extension) {
    fs::path result = path;
    result.replace_extension(fs::path(std::string(extension)));
    return result;
}

namespace {

// Creates the file, writes, flushes and closes it: the flush comes before any rename so that a power
// loss after the rename can never leave the store holding an empty or partial file.
FileStatus write_flushed(FileSystem& fs, const fs::path& path, std::string_view bytes) {
    auto created = fs.create_file(path);
    if (auto* error = std::get_if<FileError>(&created)) return *error;
    auto& file = *std::get<std::unique_ptr<WritableFile>>(created);
    if (auto error = file.write_all(bytes)) return error;
    if (auto error = file.flush_to_disk()) return error;
    // Errors from close are returned too, because buffered data may only fail to land at this
    // point.
    return file.close();
}

}  // namespace

// If writing the temp file fails, the target is left untouched. No directory is created, no backup
// is kept and there is no copy fallback, unlike write_json_atomically.
FileStatus replace_with_flushed_temp(const fs::path& path, const fs::path& temp, std::string_view bytes,
                                     FileSystem& fs) {
    if (auto error = write_flushed(fs, temp, bytes)) return error;
    return fs.replace_file(temp, path);
}

// Returns nullopt on success, or a message prefixed with the step that failed.
std::optional<std::string> write_json_atomically(const fs::path& path, std::string_view bytes, FileSystem& fs) {
    if (path.has_parent_path()) {
        if (auto error = fs.create_directories(path.parent_path())) return "create dir failed: " + error->text();
    }
    const fs::path temp = with_extension(path, "json.tmp");
    if (auto error = write_flushed(fs, temp, bytes)) return "write temp file failed: " + error->text();
    if (fs.file_exists(path)) {
        // A failed backup must not stop the write: the backup only helps the reader after a failed commit.
        (void)fs.copy_file(path, with_extension(path, "json.bak"));
    }
    // A replace that reports no error means the commit is done.
    if (!fs.replace_file(temp, path)) return std::nullopt;
    // When the replace fails, the temp's bytes are copied over the target instead, and the temp is
    // removed only after that copy succeeds.
    if (auto error = fs.copy_file(temp, path)) return "commit file failed: " + error->text();
    (void)fs.remove_file(temp);
    return std::nullopt;
}

std::variant<std::unique_ptr<FileLock>, LockFailure> acquire_store_lock(const fs::path& lock_path, FileSystem& fs,
                                                                       std::chrono::milliseconds timeout) {
    // The lock file is opened once and then reused for every attempt.
    auto opened = fs.open_lock_file(lock_path);
    if (auto* error = std::get_if<FileError>(&opened)) return LockFailure{LockFailure::Stage::Open, *error};
    auto lock = std::move(std::get<std::unique_ptr<FileLock>>(opened));
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    constexpr std::chrono::milliseconds poll{25};
    // At least one attempt is always made, even with a zero timeout; with a 100 ms timeout and 25
    // ms sleeps there are about five.
    for (;;) {
        auto attempt = lock->try_lock_exclusive();
        // An OS error stops polling at once rather than waiting out the deadline.
        if (auto* error = std::get_if<FileError>(&attempt)) return LockFailure{LockFailure::Stage::Lock, *error};
        if (std::get<LockAttempt>(attempt) == LockAttempt::Acquired) return lock;
        if (std::chrono::steady_clock::now() >= deadline) return LockFailure{LockFailure::Stage::TimedOut, {}};
        std::this_thread::sleep_for(poll);
    }
}

std::variant<std::unique_ptr<FileLock>, std::string> lock_store_for_update(const fs::path& store_path,
                                                                          FileSystem& fs,
                                                                          std::chrono::milliseconds timeout) {
    // The lock file sits beside the store, so the store's directory must exist before the lock
    // file is opened.
    if (store_path.has_parent_path()) {
        if (auto error = fs.create_directories(store_path.parent_path())) return "create dir failed: " + error->text();
    }
    auto locked = acquire_store_lock(with_extension(store_path, "lock"), fs, timeout);
    if (auto* failure = std::get_if<LockFailure>(&locked)) return "lock failed: " + failure->text();
    return std::move(std::get<std::unique_ptr<FileLock>>(locked));
}

}  // namespace core_model
