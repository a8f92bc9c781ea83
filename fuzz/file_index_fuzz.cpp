// Any bytes as the launcher's "file-index-v2.dat": the loader never crashes, never lets an
// allocation failure out and never sizes memory from a declared length (the malloc limit set below
// turns such an allocation into a crash), whatever it accepts is what adding its entries one by
// one builds, and it saves and loads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "files.h"

using namespace zel_launcher;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// The file is the input itself; chunks pass through unchanged, so the fuzzer reaches the records.
ProtectResult pass_through(std::string_view bytes, bool) { return {true, std::string(bytes), 0}; }

class MemoryFiles final : public FileSystem {
 public:
  std::map<std::string, std::string> files;

  class Out final : public OutputFile {
   public:
    explicit Out(std::string& target) : target_(target) {}
    bool write(const char* data, std::size_t size) override {
      target_.append(data, size);
      return true;
    }
    bool flush_to_disk() override { return true; }
    bool close() override { return true; }

   private:
    std::string& target_;
  };
  class In final : public InputFile {
   public:
    explicit In(const std::string& source) : source_(source) {}
    std::optional<std::size_t> read(char* data, std::size_t size) override {
      const std::size_t n = std::min(size, source_.size() - at_);
      std::memcpy(data, source_.data() + at_, n);
      at_ += n;
      return n;
    }
    std::optional<std::uint64_t> size() override { return source_.size(); }

   private:
    const std::string& source_;
    std::size_t at_ = 0;
  };

  std::unique_ptr<OutputFile> create(const std::string& path) override {
    files[path].clear();
    return std::make_unique<Out>(files[path]);
  }
  std::unique_ptr<InputFile> open(const std::string& path) override {
    const auto found = files.find(path);
    if (found == files.end()) return nullptr;
    return std::make_unique<In>(found->second);
  }
  bool replace(const std::string& from, const std::string& to) override {
    files[to] = files[from];
    files.erase(from);
    return true;
  }
  void remove(const std::string& path) override { files.erase(path); }
  bool create_directories(const std::string&) override { return true; }
  bool is_available(const std::string&) override { return true; }
  std::optional<std::string> delete_matching(const std::string&,
                                             const std::function<bool(std::string_view)>&) override {
    return std::nullopt;
  }
};

const std::string kPath = "C:\\Users\\fuzz\\AppData\\Local\\Quorvane\\file-index-v2.dat";

void load_and_round_trip(const std::string& bytes) {
  MemoryFiles fs;
  fs.files[kPath] = bytes;
  const auto loaded = load_file_index(kPath, fs, pass_through);
  if (!loaded) return;
  check(live_count(*loaded) == loaded->entries.size());
  // The loader fills and folds names in place; adding the same entries one by one gives the same.
  FileIndex added;
  for (std::uint32_t i = 0; i < loaded->entries.size(); ++i)
    check(add_entry(added, loaded->entries[i].parent, entry_name(*loaded, i)).first);
  check(added.entries == loaded->entries && added.names == loaded->names && added.folded == loaded->folded &&
        added.exact_names == loaded->exact_names);
  check(write_file_index(*loaded, kPath, fs, pass_through));
  const auto again = load_file_index(kPath, fs, pass_through);
  check(again && again->entries == loaded->entries && again->names == loaded->names &&
        again->folded == loaded->folded && again->exact_names == loaded->exact_names);
}

}  // namespace

// A single allocation above 16 MB is a crash: no input this small may need one.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::string limit = "-malloc_limit_mb=16";
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  bool given = false;
  for (char* a : args) given = given || std::string_view(a).starts_with("-malloc_limit_mb=");
  if (!given) args.push_back(limit.data());
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size() - 1);
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  load_and_round_trip(input);
  // The same bytes behind a valid magic, so every run exercises the chunks and records.
  load_and_round_trip(std::string(kIndexMagic) + input);
  // Large files from small inputs: the first byte says how often the rest repeats (up to 1020
  // times), so many chunks of one crafted kind are within the fuzzer's reach.
  if (size >= 2 && size <= 64) {
    std::string repeated(kIndexMagic);
    for (int i = 0; i < 4 * data[0]; ++i) repeated.append(input, 1);
    load_and_round_trip(repeated + std::string(4, '\0'));  // closed by the end mark
  }
  return 0;
}
