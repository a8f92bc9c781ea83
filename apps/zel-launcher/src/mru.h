#pragma once
// Recently used results: which row the user chose for which query, newest first, kept in
// "launcher-mru.tsv" so the same choice ranks higher next time.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_ops.h"

namespace zel_launcher {

inline constexpr std::size_t kMruLimit = 256;
// A store file larger than this loads as unreadable (an empty list).
inline constexpr std::size_t kMruFileLimit = 4 * 1024 * 1024;

struct MruEntry {
  std::string query;  // normalize_mru_query form
  std::string key;    // the chosen row's key
  std::uint32_t count = 1;
  std::uint64_t last_used = 0;  // seconds since 1970-01-01 UTC

  bool operator==(const MruEntry&) const = default;
};

struct MruStore {
  std::vector<MruEntry> entries;   // newest first, at most kMruLimit
  std::optional<std::string> path; // none: the list lives in memory only
};

std::optional<MruEntry> parse_mru_line(std::string_view line);
// The store file under %LOCALAPPDATA%\Quorvane, or nothing without that variable.
std::optional<std::string> mru_file_path();
std::optional<std::string> mru_file_path_from(const std::optional<std::string>& local_app_data);
// `fs` is windows_file_system() in the launcher (durable writes), any FileSystem in tests.
MruStore load_mru(FileSystem& fs);
MruStore load_mru();  // on default_file_system()
MruStore load_mru_from(std::optional<std::string> path, FileSystem& fs);
// Records one use (caller holds the store's write lock) and rewrites the file when there is one.
void record_mru_use(MruStore& store, std::string_view query_text, std::string_view key, FileSystem& fs);
void record_mru_use(MruStore& store, std::string_view query_text, std::string_view key);
// The same with the clock given: `now` in seconds since 1970.
void record_mru_use_at(MruStore& store, std::string_view query_text, std::string_view key,
                       std::uint64_t now, FileSystem& fs);

}  // namespace zel_launcher
