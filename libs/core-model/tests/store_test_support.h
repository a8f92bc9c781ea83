/*
 * Gives store tests file systems they can control. TempDir makes a uniquely named folder that is
 * removed on destruction, and read_bytes and write_bytes go through the real system seam.
 * MemoryFileSystem keeps inodes in two maps keyed by path, while FaultInjector and LockWatcher
 * wrap any FileSystem and forward each call to it. Wrappers stack, for example a FaultInjector
 * over a MemoryFileSystem, so a test can fail one chosen step, call power_loss and check what a
 * reader then sees. Each wrapper holds a reference to its inner file system, so the inner one must
 * outlive it.
 */
#pragma once
// Test doubles for the file seam: a throw-away folder on the real disk, an in-memory file system that
// models what survives a power loss, and a wrapper that logs every step and can fail any of them.
#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core_model/atomic_file.h"

namespace store_test {

namespace fs = std::filesystem;
using core_model::FileError;
using core_model::FileStatus;
using core_model::FileSystem;
using core_model::LockAttempt;
using core_model::FileLock;
using core_model::ReadFileResult;
using core_model::WritableFile;

class TempDir {
public:
    TempDir() {
        std::random_device random;
        // Two random numbers go into the name so concurrent runs are unlikely to share a folder.
        // create_directories without an error_code throws on failure, which fails the test at
        // setup.
        path_ = fs::temp_directory_path() / ("qv-store-test-" + std::to_string(random()) + std::to_string(random()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        // The error_code overload keeps a failed cleanup from throwing out of a destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const char* name) const { return path_ / name; }

private:
    fs::path path_;
};

inline std::string read_bytes(const fs::path& path) {
    auto read = core_model::system_file_system().read_file(path);
    // A failed read yields marker text instead of throwing, so a content comparison fails with a
    // readable value.
    return read.error ? std::string("<unreadable>") : read.bytes;
}

inline void write_bytes(const fs::path& path, const std::string& bytes) {
    auto created = core_model::system_file_system().create_file(path);
    // std::get throws bad_variant_access if create_file returned an error, so setup stops there.
    // The results of write_all and close are discarded.
    auto& file = *std::get<std::unique_ptr<WritableFile>>(created);
    (void)file.write_all(bytes);
    (void)file.close();
}

// Every injected failure shares this code and flag and differs only in its text.
inline FileError injected_error(const char* what = "injected failure") { return FileError{5, what, false}; }

// Files in memory, each with the content the disk holds for sure ("durable") and the content a reader
// sees now ("live"). Only a flush makes written bytes durable and only a write-through rename makes a
// rename durable, as on a real disk with a write cache; `power_loss` drops everything else.
class MemoryFileSystem final : public FileSystem {
public:
    // Shared by pointer between live_ and durable_, so a rename moves one object and a flush
    // updates the object both maps see.
    struct Inode {
        std::string live;
        std::string durable;
    };

    // Seeds a file as already on disk: both texts are equal and both maps hold it, so power_loss
    // keeps it.
    void put(const fs::path& path, const std::string& bytes) {
        auto inode = std::make_shared<Inode>(Inode{bytes, bytes});
        live_[path] = inode;
        durable_[path] = inode;
    }
    std::optional<std::string> live(const fs::path& path) const {
        auto found = live_.find(path);
        if (found == live_.end()) return std::nullopt;
        return found->second->live;
    }
    bool contains(const fs::path& path) const { return live_.count(path) != 0; }
    // Paths missing from durable_ vanish, and each survivor's live text falls back to its durable
    // text. A new file that was never flushed is gone, and a flushed one keeps only what its last
    // flush saw.
    void power_loss() {
        live_ = durable_;
        for (auto& [path, inode] : live_) inode->live = inode->durable;
    }

    FileStatus create_directories(const fs::path&) override { return std::nullopt; }
    ReadFileResult read_file(const fs::path& path) override {
        auto found = live_.find(path);
        if (found == live_.end()) return {{}, FileError{2, "not found", true}};
        return {found->second->live, std::nullopt};
    }
    bool file_exists(const fs::path& path) override { return contains(path); }
    // An existing inode is truncated in place, so its durable text and durable_ entry remain.
    // Losing power after a rewrite that was never flushed brings back the old bytes.
    std::variant<std::unique_ptr<WritableFile>, FileError> create_file(const fs::path& path) override {
        auto& inode = live_[path];
        if (!inode) inode = std::make_shared<Inode>();
        inode->live.clear();
        return std::make_unique<File>(*this, path, inode);
    }
    FileStatus copy_file(const fs::path& from, const fs::path& to) override {
        auto found = live_.find(from);
        if (found == live_.end()) return FileError{2, "not found", true};
        // The copy gets a fresh inode with empty durable text and no durable_ entry. After
        // power_loss it is absent, or empty if replace_file first moved it to a durable path.
        live_[to] = std::make_shared<Inode>(Inode{found->second->live, ""});
        return std::nullopt;
    }
    FileStatus replace_file(const fs::path& from, const fs::path& to) override {
        auto found = live_.find(from);
        if (found == live_.end()) return FileError{2, "not found", true};
        // The inode moves, not its text. A temp file renamed without a flush has empty durable
        // text, so after power_loss the target exists but is empty.
        auto inode = found->second;
        live_.erase(found);
        live_[to] = inode;
        durable_.erase(from);
        durable_[to] = inode;  // the seam promises a write-through rename
        return std::nullopt;
    }
    FileStatus remove_file(const fs::path& path) override {
        // Only live_ loses the path, so a removed file that was durable comes back after
        // power_loss.
        if (live_.erase(path) == 0) return FileError{2, "not found", true};
        return std::nullopt;
    }
    std::variant<std::unique_ptr<FileLock>, FileError> open_lock_file(const fs::path&) override {
        // Each attempt acquires at once, so memory-backed tests never contend for the lock.
        return std::make_unique<FreeLock>();
    }

private:
    class File final : public WritableFile {
    public:
        File(MemoryFileSystem& owner, fs::path path, std::shared_ptr<Inode> inode)
            : owner_(owner), path_(std::move(path)), inode_(std::move(inode)) {}
        FileStatus write_all(std::string_view bytes) override {
            inode_->live.append(bytes);
            return std::nullopt;
        }
        FileStatus flush_to_disk() override {
            // Writing the path into durable_ is what lets a newly created file survive power_loss.
            inode_->durable = inode_->live;
            owner_.durable_[path_] = inode_;
            return std::nullopt;
        }
        FileStatus close() override { return std::nullopt; }

    private:
        MemoryFileSystem& owner_;
        fs::path path_;
        std::shared_ptr<Inode> inode_;
    };
    class FreeLock final : public FileLock {
    public:
        std::variant<LockAttempt, FileError> try_lock_exclusive() override { return LockAttempt::Acquired; }
    };

    // live_ is what readers see now and durable_ is what power_loss restores; one inode can sit in
    // both.
    std::map<fs::path, std::shared_ptr<Inode>> live_;
    std::map<fs::path, std::shared_ptr<Inode>> durable_;
};

// Forwards to another file system, logging each step as "op name" (file name only) and asking `fault`
// first whether that step should fail instead. A step that fails does nothing.
class FaultInjector final : public FileSystem {
public:
    using Fault = std::function<std::optional<FileError>(const std::string& step)>;

    // With an empty fault every step passes and is only logged.
    FaultInjector(FileSystem& inner, Fault fault = {}) : inner_(inner), fault_(std::move(fault)) {}
    // Steps in call order, so a test can check the sequence of operations.
    std::vector<std::string> log;

    FileStatus create_directories(const fs::path& dir) override {
        if (auto error = step("create_directories", dir)) return error;
        return inner_.create_directories(dir);
    }
    ReadFileResult read_file(const fs::path& path) override {
        if (auto error = step("read_file", path)) return {{}, error};
        return inner_.read_file(path);
    }
    // Neither logged nor failable, so it never appears in the log.
    bool file_exists(const fs::path& path) override { return inner_.file_exists(path); }
    std::variant<std::unique_ptr<WritableFile>, FileError> create_file(const fs::path& path) override {
        if (auto error = step("create_file", path)) return *error;
        auto created = inner_.create_file(path);
        if (auto* error = std::get_if<FileError>(&created)) return *error;
        // The returned file is wrapped so that its writes, flushes and close are logged and can
        // fail under the same name.
        return std::make_unique<File>(*this, path, std::move(std::get<std::unique_ptr<WritableFile>>(created)));
    }
    FileStatus copy_file(const fs::path& from, const fs::path& to) override {
        if (auto error = step("copy_file", from, to)) return error;
        return inner_.copy_file(from, to);
    }
    FileStatus replace_file(const fs::path& from, const fs::path& to) override {
        if (auto error = step("replace_file", from, to)) return error;
        return inner_.replace_file(from, to);
    }
    FileStatus remove_file(const fs::path& path) override {
        if (auto error = step("remove_file", path)) return error;
        return inner_.remove_file(path);
    }
    std::variant<std::unique_ptr<FileLock>, FileError> open_lock_file(const fs::path& path) override {
        if (auto error = step("open_lock_file", path)) return *error;
        return inner_.open_lock_file(path);
    }

private:
    class File final : public WritableFile {
    public:
        File(FaultInjector& owner, fs::path path, std::unique_ptr<WritableFile> inner)
            : owner_(owner), path_(std::move(path)), inner_(std::move(inner)) {}
        FileStatus write_all(std::string_view bytes) override {
            if (auto error = owner_.step("write_all", path_)) {
                // A write cut short leaves part of the bytes behind.
                (void)inner_->write_all(bytes.substr(0, bytes.size() / 2));
                return error;
            }
            return inner_->write_all(bytes);
        }
        FileStatus flush_to_disk() override {
            if (auto error = owner_.step("flush_to_disk", path_)) return error;
            return inner_->flush_to_disk();
        }
        FileStatus close() override {
            if (auto error = owner_.step("close", path_)) return error;
            return inner_->close();
        }

    private:
        FaultInjector& owner_;
        fs::path path_;
        std::unique_ptr<WritableFile> inner_;
    };

    // Only file names go into the entry, so a run logs the same text in any temp folder. The fault
    // callback receives exactly the logged text, and the step is logged even when it then fails.
    FileStatus step(const std::string& op, const fs::path& path, const fs::path& to = {}) {
        std::string entry = op;
        entry.append(" ").append(path.filename().string());
        if (!to.empty()) entry.append(" ").append(to.filename().string());
        log.push_back(entry);
        if (fault_) return fault_(entry);
        return std::nullopt;
    }

    FileSystem& inner_;
    Fault fault_;
};

// Forwards to another file system and opens `busy_seen` the first time a lock attempt finds the lock
// held elsewhere, so a test can let go of the lock knowing the other side is already waiting for it.
class LockWatcher final : public FileSystem {
public:
    explicit LockWatcher(FileSystem& inner) : inner_(inner) {}

    // Returns once any attempt through this wrapper has seen Busy, and blocks for good if none
    // does.
    void wait_until_busy() { busy_seen_.wait(); }

    FileStatus create_directories(const fs::path& dir) override { return inner_.create_directories(dir); }
    ReadFileResult read_file(const fs::path& path) override { return inner_.read_file(path); }
    bool file_exists(const fs::path& path) override { return inner_.file_exists(path); }
    std::variant<std::unique_ptr<WritableFile>, FileError> create_file(const fs::path& path) override {
        return inner_.create_file(path);
    }
    FileStatus copy_file(const fs::path& from, const fs::path& to) override { return inner_.copy_file(from, to); }
    FileStatus replace_file(const fs::path& from, const fs::path& to) override {
        return inner_.replace_file(from, to);
    }
    FileStatus remove_file(const fs::path& path) override { return inner_.remove_file(path); }
    std::variant<std::unique_ptr<FileLock>, FileError> open_lock_file(const fs::path& path) override {
        auto opened = inner_.open_lock_file(path);
        if (auto* error = std::get_if<FileError>(&opened)) return *error;
        return std::make_unique<Lock>(*this, std::move(std::get<std::unique_ptr<FileLock>>(opened)));
    }

private:
    class Lock final : public FileLock {
    public:
        Lock(LockWatcher& owner, std::unique_ptr<FileLock> inner) : owner_(owner), inner_(std::move(inner)) {}
        std::variant<LockAttempt, FileError> try_lock_exclusive() override {
            auto attempt = inner_->try_lock_exclusive();
            if (auto* state = std::get_if<LockAttempt>(&attempt); state && *state == LockAttempt::Busy) {
                // call_once lets only the first Busy set the promise, since a second set_value
                // would throw.
                std::call_once(owner_.signalled_, [this] { owner_.busy_.set_value(); });
            }
            return attempt;
        }

    private:
        LockWatcher& owner_;
        std::unique_ptr<FileLock> inner_;
    };

    FileSystem& inner_;
    // busy_ is declared before busy_seen_, so it exists when the shared future is taken from it.
    // Sharing the future lets several threads wait.
    std::once_flag signalled_;
    std::promise<void> busy_;
    std::shared_future<void> busy_seen_ = busy_.get_future().share();
};

}  // namespace store_test
