// The file seam on POSIX systems, so the native build runs the stores against real files.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "core_model/atomic_file.h"
#include "core_model/data_dir.h"

namespace core_model {

namespace fs = std::filesystem;

namespace {

// Builds a FileError with the system message for the code. The third field is true only for ENOENT
// and ENOTDIR, the codes for a path that is not there.
FileError errno_error(int code) {
    return FileError{code, std::strerror(code), code == ENOENT || code == ENOTDIR};
}

// Must be called straight after the failing call, before anything else can change errno.
FileError last_error() { return errno_error(errno); }

// Owns one descriptor. close sets it to -1, so the destructor does nothing after an explicit
// close, and a negative descriptor from a failed open is never closed. The destructor discards any
// close error.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { close(); }
    int get() const { return fd_; }
    FileStatus close() {
        if (fd_ < 0) return std::nullopt;
        const int result = ::close(fd_);
        fd_ = -1;
        if (result != 0) return last_error();
        return std::nullopt;
    }

private:
    int fd_;
};

// Loops because write may take fewer bytes than asked: 10 bytes with 4 written leaves 6 to send.
// EINTR retries the same call.
FileStatus write_fd(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return std::nullopt;
}

class PosixWritableFile final : public WritableFile {
public:
    explicit PosixWritableFile(int fd) : fd_(fd) {}
    FileStatus write_all(std::string_view bytes) override { return write_fd(fd_.get(), bytes); }
    FileStatus flush_to_disk() override {
        if (::fsync(fd_.get()) != 0) return last_error();
        return std::nullopt;
    }
    // Only this explicit close reports a close error; destruction drops it.
    FileStatus close() override { return fd_.close(); }

private:
    Descriptor fd_;
};

class PosixFileLock final : public FileLock {
public:
    explicit PosixFileLock(int fd) : fd_(fd) {}
    // flock locks belong to the open file description, so two opens in one process exclude each other
    // just as two processes do; closing the descriptor releases the lock.
    std::variant<LockAttempt, FileError> try_lock_exclusive() override {
        if (::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) return LockAttempt::Acquired;
        // An interrupted attempt is reported as Busy, the same as a lock held through another
        // open.
        if (errno == EWOULDBLOCK || errno == EINTR) return LockAttempt::Busy;
        return last_error();
    }

private:
    Descriptor fd_;
};

class PosixFileSystem final : public FileSystem {
public:
    FileStatus create_directories(const fs::path& dir) override {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) return errno_error(ec.value());
        return std::nullopt;
    }

    // Reads 16384-byte chunks until read returns 0. The descriptor closes on every return path.
    ReadFileResult read_file(const fs::path& path) override {
        Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.get() < 0) return {{}, last_error()};
        std::string bytes;
        char buffer[16384];
        for (;;) {
            const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
            if (got < 0) {
                if (errno == EINTR) continue;
                return {{}, last_error()};
            }
            if (got == 0) break;
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        return {std::move(bytes), std::nullopt};
    }

    // Any stat failure, including a permission error, counts as the file not existing.
    bool file_exists(const fs::path& path) override {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0;
    }

    std::variant<std::unique_ptr<WritableFile>, FileError> create_file(const fs::path& path) override {
        // Truncates an existing file; the returned object owns the descriptor.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return last_error();
        return std::make_unique<PosixWritableFile>(fd);
    }

    // Holds the whole source in memory, then writes it to a truncated destination. The result of
    // closing the destination is the method's result.
    FileStatus copy_file(const fs::path& from, const fs::path& to) override {
        auto read = read_file(from);
        if (read.error) return read.error;
        Descriptor fd(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (fd.get() < 0) return last_error();
        if (auto error = write_fd(fd.get(), read.bytes)) return error;
        return fd.close();
    }

    FileStatus replace_file(const fs::path& from, const fs::path& to) override {
        // rename swaps in the new file under the target name in one step. Any failure after this
        // still returns an error, although to already holds the new file.
        if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
        // The rename is on the disk once its folder is.
        const fs::path dir = to.has_parent_path() ? to.parent_path() : fs::path(".");
        Descriptor dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir_fd.get() < 0) return last_error();
        if (::fsync(dir_fd.get()) != 0) return last_error();
        return std::nullopt;
    }

    FileStatus remove_file(const fs::path& path) override {
        if (::unlink(path.c_str()) != 0) return last_error();
        return std::nullopt;
    }

    // The file is created if absent. The lock is taken later through try_lock_exclusive and lasts
    // until the returned object closes its descriptor.
    std::variant<std::unique_ptr<FileLock>, FileError> open_lock_file(const fs::path& path) override {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return last_error();
        return std::make_unique<PosixFileLock>(fd);
    }
};

}  // namespace

// One instance, built on first use and shared by every caller.
FileSystem& system_file_system() {
    static PosixFileSystem instance;
    return instance;
}

// An unset variable yields nullopt; any value that is set is used as the path as it stands.
std::optional<fs::path> environment_path(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return fs::path(value);
}

}  // namespace core_model

#endif  // _WIN32
