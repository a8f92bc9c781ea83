/*
 * Implements the file operations on the C++ standard library, plus the path helpers the stores
 * share. Paths arrive as WTF-8 text and to_fs_path turns them into std::filesystem paths, through
 * UTF-16 on Windows. The filesystem calls use the error_code overloads, so failures come back as
 * return values rather than exceptions. standard_file_system hands out one shared instance, and
 * default_file_system chooses the Windows one when building for Windows.
 */
#include "file_ops.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core_model/error_text.h"
#include "core_model/text.h"

#ifdef _WIN32
#include <process.h>

#include "win/launcher_win.h"
#else
#include <unistd.h>
#endif

namespace zel_launcher {
namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

#ifdef _WIN32
// Widens each UTF-16 unit on its own, so unpaired surrogates carried in WTF-8 reach the wide path
// unchanged.
fs::path to_fs_path(const std::string& wtf8) {
  const std::u16string wide = core_model::wtf8_to_utf16(wtf8);
  return fs::path(std::wstring(wide.begin(), wide.end()));
}

// A name with no UTF-8 form comes back empty, and delete_matching then skips it.
std::optional<std::string> name_as_utf8(const fs::path& name) {
  return core_model::utf16_to_utf8(core_model::to_u16(name.native()));
}
#else
fs::path to_fs_path(const std::string& path) { return fs::path(path); }

std::optional<std::string> name_as_utf8(const fs::path& name) {
  // POSIX names are arbitrary bytes; only valid UTF-8 names are handed to a matcher.
  if (!core_model::is_valid_utf8(name.native())) return std::nullopt;
  return name.native();
}
#endif

// Joins the trimmed system message with its numeric code.
std::string error_text(const std::error_code& ec) {
  return core_model::os_error_text(core_model::trim(ec.message()), ec.value());
}

class StdOutputFile final : public OutputFile {
 public:
  // trunc empties an existing file; create checks good() to see whether the open succeeded.
  explicit StdOutputFile(const fs::path& path) : out_(path, std::ios::binary | std::ios::trunc) {}
  bool good() const { return out_.is_open(); }
  bool write(const char* data, std::size_t size) override {
    out_.write(data, static_cast<std::streamsize>(size));
    // A failed write leaves the stream failed, so every later write and close also reports
    // failure.
    return static_cast<bool>(out_);
  }
  // Flushes the stream's buffer and reports whether the stream is still good.
  bool flush_to_disk() override { return static_cast<bool>(out_.flush()); }
  bool close() override {
    out_.close();
    // close sets failbit when it fails, and an earlier write failure also shows here.
    return !out_.fail();
  }

 private:
  std::ofstream out_;
};

class StdInputFile final : public InputFile {
 public:
  explicit StdInputFile(const fs::path& path) : in_(path, std::ios::binary) {
    std::error_code ec;
    // When the size cannot be read, size_ stays empty and size() reports it as unknown.
    const auto bytes = fs::file_size(path, ec);
    if (!ec) size_ = bytes;
  }
  bool good() const { return in_.is_open(); }
  std::optional<std::uint64_t> size() override { return size_; }
  std::optional<std::size_t> read(char* data, std::size_t size) override {
    in_.read(data, static_cast<std::streamsize>(size));
    // Only badbit counts as an error; a short read at the end returns gcount, which is 0 once
    // nothing is left.
    if (in_.bad()) return std::nullopt;
    return static_cast<std::size_t>(in_.gcount());
  }

 private:
  std::ifstream in_;
  std::optional<std::uint64_t> size_;
};

class StdFileSystem final : public FileSystem {
 public:
  std::unique_ptr<OutputFile> create(const std::string& path) override {
    auto file = std::make_unique<StdOutputFile>(to_fs_path(path));
    if (!file->good()) return nullptr;
    return file;
  }
  std::unique_ptr<InputFile> open(const std::string& path) override {
    auto file = std::make_unique<StdInputFile>(to_fs_path(path));
    if (!file->good()) return nullptr;
    return file;
  }
  bool replace(const std::string& from, const std::string& to) override {
    std::error_code ec;
    fs::rename(to_fs_path(from), to_fs_path(to), ec);
    return !ec;
  }
  void remove(const std::string& path) override {
    std::error_code ec;
    // Errors are ignored, so a missing file is fine.
    fs::remove(to_fs_path(path), ec);
  }
  bool create_directories(const std::string& path) override {
    std::error_code ec;
    fs::create_directories(to_fs_path(path), ec);
    return !ec;
  }
  bool is_available(const std::string& path) override {
    std::error_code ec;
    const fs::path p = to_fs_path(path);
    // symlink_status counts a dangling link as existing.
    if (!fs::exists(fs::symlink_status(p, ec))) return false;
    // A root, a bare name or a path that is its own parent has no parent to list, so it counts as
    // available.
    if (!p.has_relative_path() || !p.has_parent_path() || p.parent_path() == p) return true;
    // Opening the listing is the permission test; the iterator itself is discarded.
    fs::directory_iterator listing(p.parent_path(), ec);
    return !ec;
  }
  std::optional<std::string> delete_matching(
      const std::string& folder, const std::function<bool(std::string_view)>& matches) override {
    std::error_code ec;
    fs::directory_iterator it(to_fs_path(folder), ec);
    if (ec == std::errc::no_such_file_or_directory) return std::nullopt;
    if (ec) return error_text(ec);
    // increment(ec) records iteration errors instead of throwing; each pass checks ec before using
    // the entry.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) return error_text(ec);
      const auto name = name_as_utf8(it->path().filename());
      if (!name || !matches(*name)) continue;
      fs::remove(it->path(), ec);
      // A file that vanished between listing and removal is fine.
      if (!ec || ec == std::errc::no_such_file_or_directory) continue;
      return join_path(folder, *name) + ": " + error_text(ec);
    }
    if (ec) return error_text(ec);
    return std::nullopt;
  }
};

}  // namespace

FileSystem& standard_file_system() {
  // Function-local static: one instance shared by every caller.
  static StdFileSystem instance;
  return instance;
}

FileSystem& default_file_system() {
#ifdef _WIN32
  return windows_file_system();
#else
  return standard_file_system();
#endif
}

std::optional<std::string> environment_value(const char* name) {
#ifdef _WIN32
  // Each byte is widened on its own, so the name is taken as ASCII.
  std::wstring wide_name(name, name + std::char_traits<char>::length(name));
  const wchar_t* value = _wgetenv(wide_name.c_str());
  if (!value) return std::nullopt;
  return core_model::utf16_to_utf8_lossy(core_model::to_u16(std::wstring(value)));
#else
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
#endif
}

std::string_view parent_of(std::string_view path) {
  // Both separators count on every platform: "a/b\\c" gives "a/b", and "abc" gives "".
  const std::size_t sep = path.find_last_of("\\/");
  if (sep == std::string_view::npos) return {};
  return path.substr(0, sep);
}

std::string join_path(std::string_view folder, std::string_view name) {
  std::string out(folder);
  // join_path("x", "y") gives "x/y" on POSIX, and an empty folder gives the name alone.
  if (!out.empty() && out.back() != '\\' && out.back() != '/') out += kSeparator;
  out += name;
  return out;
}

std::string temporary_path_for(std::string_view path, unsigned long process_id) {
  const std::size_t sep = path.find_last_of("\\/");
  const std::size_t name_start = sep == std::string_view::npos ? 0 : sep + 1;
  // With pid 42, "d/index.dat" gives "d/index.42.tmp" and ".cfg" gives ".cfg.42.tmp". For "a.b/f",
  // the dot at 1 lies before name_start 4, so the result is "a.b/f.42.tmp".
  std::size_t dot = path.rfind('.');
  // A leading dot names a hidden file, not an extension.
  if (dot == std::string_view::npos || dot <= name_start) dot = path.size();
  return std::string(path.substr(0, dot)) + "." + std::to_string(process_id) + ".tmp";
}

unsigned long current_process_id() {
#ifdef _WIN32
  return static_cast<unsigned long>(_getpid());
#else
  return static_cast<unsigned long>(getpid());
#endif
}

}  // namespace zel_launcher
