#pragma once
// Fixtures shared by the launcher's tests: a scratch folder and a fake chunk protector.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <random>
#include <string>

#include "files.h"

namespace zel_launcher::testing {

class ScratchDir {
 public:
  ScratchDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("qv-launcher-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_all(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Stands in for the Windows data protection: a tagged, byte-flipped copy, so plain bytes never
// appear in the file and foreign or damaged blobs are refused.
inline ProtectResult fake_protect(std::string_view bytes, bool protect) {
  ProtectResult r;
  if (protect) {
    r.bytes = "PROT";
    for (char c : bytes) r.bytes.push_back(static_cast<char>(~c));
    r.ok = true;
    return r;
  }
  if (!bytes.starts_with("PROT")) {
    r.error = 13;  // ERROR_INVALID_DATA
    return r;
  }
  for (char c : bytes.substr(4)) r.bytes.push_back(static_cast<char>(~c));
  r.ok = true;
  return r;
}

// File checks that find every indexed path present and listable, counting the paths asked about.
class AvailableFiles final : public FileSystem {
 public:
  int checks = 0;
  std::unique_ptr<OutputFile> create(const std::string&) override { return nullptr; }
  std::unique_ptr<InputFile> open(const std::string&) override { return nullptr; }
  bool replace(const std::string&, const std::string&) override { return false; }
  void remove(const std::string&) override {}
  bool create_directories(const std::string&) override { return false; }
  bool is_available(const std::string&) override {
    ++checks;
    return true;
  }
  std::optional<std::string> delete_matching(const std::string&,
                                             const std::function<bool(std::string_view)>&) override {
    return std::nullopt;
  }
};

// Adds "C:\a\b\c" below a root, creating the folders on the way; the last entry's index.
inline std::uint32_t add_path(FileIndex& index, std::string_view path) {
  std::uint32_t at = kNoEntry;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    std::string part(path.substr(start, end - start));
    if (at == kNoEntry) part += '\\';  // the root keeps its separator
    start = end + 1;
    const auto [found, child] = at == kNoEntry ? find_entry(index, part, "") : find_child(index, at, part);
    at = found ? child : add_entry(index, at, part).second;
  }
  return at;
}

}  // namespace zel_launcher::testing
