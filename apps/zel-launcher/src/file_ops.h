#pragma once
// The file operations the launcher's own files need, behind one small interface so the stores run
// (and are tested) everywhere: the Windows build supplies windows_file_system() (src/win), every
// build has standard_file_system() on the C++ library. Paths are WTF-8 text, since Windows names
// may hold unpaired surrogates.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zel_launcher {

class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual bool write(const char* data, std::size_t size) = 0;
  // Makes what was written durable before the file is moved over its target.
  virtual bool flush_to_disk() = 0;
  virtual bool close() = 0;
};

class InputFile {
 public:
  virtual ~InputFile() = default;
  // Up to `size` bytes; 0 at the end; nothing on a read error.
  virtual std::optional<std::size_t> read(char* data, std::size_t size) = 0;
  // The file's size in bytes when it is known; only a hint for sizing buffers.
  virtual std::optional<std::uint64_t> size() { return std::nullopt; }
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Creates or truncates, sharing read, write and delete.
  virtual std::unique_ptr<OutputFile> create(const std::string& path) = 0;
  virtual std::unique_ptr<InputFile> open(const std::string& path) = 0;
  // Moves `from` over `to`, replacing it.
  virtual bool replace(const std::string& from, const std::string& to) = 0;
  virtual void remove(const std::string& path) = 0;
  virtual bool create_directories(const std::string& path) = 0;
  // The item still exists (read without following links) and its parent folder, if any, can be
  // opened for listing by this user.
  virtual bool is_available(const std::string& path) = 0;
  // Deletes the files of `folder` whose names (valid Unicode only) satisfy `matches`. A missing
  // folder or an already vanished file is fine; otherwise the first failure's text.
  virtual std::optional<std::string> delete_matching(
      const std::string& folder, const std::function<bool(std::string_view)>& matches) = 0;
};

FileSystem& standard_file_system();
// What the launcher's stores use when no file system is given: windows_file_system() in the
// Windows build, standard_file_system() elsewhere.
FileSystem& default_file_system();

// An environment variable as UTF-8 (nothing when unset).
std::optional<std::string> environment_value(const char* name);

// The folder part and the final name of a Windows or POSIX path ("" when there is no separator).
std::string_view parent_of(std::string_view path);
// `folder` + separator + `name`, with no doubled separator.
std::string join_path(std::string_view folder, std::string_view name);
// The temporary name beside `path`: its extension replaced by "{pid}.tmp".
std::string temporary_path_for(std::string_view path, unsigned long process_id);
unsigned long current_process_id();

}  // namespace zel_launcher
