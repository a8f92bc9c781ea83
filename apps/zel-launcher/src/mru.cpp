/*
 * Loads, parses and rewrites the recent-use list as one tab-separated line per entry: query, key,
 * use count and last-use seconds. Loading is lenient: a missing, unreadable, oversized or
 * non-UTF-8 file gives an empty list, and bad lines are dropped one at a time. record_mru_use_at
 * moves or adds the entry at the front and rewrites the whole file through a temporary file that
 * then replaces it. Without a path the store lives in memory and nothing is written.
 */
#include "mru.h"

#include <algorithm>
#include <chrono>
#include <charconv>
#include <limits>

#include "core_model/text.h"
#include "engine.h"

namespace zel_launcher {
namespace {

// Digits only, or one leading '+'; must fit in T.
template <class T>
std::optional<T> parse_unsigned(std::string_view field) {
  // from_chars rejects '+', so one is stripped first; "+7" parses as 7, while "++7", "-7", " 7"
  // and "" fail the digit check.
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  if (field.empty() || !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  T value{};
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  // Values too large for T fail here, e.g. 4294967296 for uint32_t.
  if (ec != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return value;
}

// Serializes every entry and swaps the file in; on any failure the temporary file is removed and
// false is returned.
bool write_store(const MruStore& store, FileSystem& fs) {
  const std::string& path = *store.path;
  if (!fs.create_directories(std::string(parent_of(path)))) return false;
  // The process id in the temporary name keeps two processes from writing the same temporary file.
  const std::string temp = temporary_path_for(path, current_process_id());
  std::string text;
  text.reserve(store.entries.size() * 64);
  for (const MruEntry& e : store.entries) {
    text += e.query;
    text += '\t';
    text += e.key;
    text += '\t';
    text += std::to_string(e.count);
    text += '\t';
    text += std::to_string(e.last_used);
    text += '\n';
  }
  auto file = fs.create(temp);
  // A failed create makes ok false, which skips the writes, flush and replace.
  bool ok = file != nullptr;
  // Written in 8192-byte pieces, as through a write buffer.
  for (std::size_t at = 0; ok && at < text.size(); at += 8192)
    ok = file->write(text.data() + at, std::min<std::size_t>(8192, text.size() - at));
  ok = ok && file->flush_to_disk();
  // close runs even after a failed write so the handle is closed before the temporary file is
  // removed, and a failed close fails the whole write.
  if (file) ok = file->close() && ok;
  file.reset();
  ok = ok && fs.replace(temp, path);
  if (!ok) fs.remove(temp);
  return ok;
}

}  // namespace

// Needs exactly four tab-separated fields: "q\tk\t3\t120" gives query q, key k, count 3 and
// last_used 120.
std::optional<MruEntry> parse_mru_line(std::string_view line) {
  std::string_view fields[4];
  std::size_t count = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    if (count == 4) return std::nullopt;  // a fifth field, even an empty one
    fields[count++] = line.substr(start, tab == std::string_view::npos ? line.npos : tab - start);
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (count != 4 || fields[0].empty() || fields[1].empty()) return std::nullopt;
  const auto uses = parse_unsigned<std::uint32_t>(fields[2]);
  const auto last_used = parse_unsigned<std::uint64_t>(fields[3]);
  // A zero count is rejected because every recorded use starts at 1.
  if (!uses || *uses == 0 || !last_used) return std::nullopt;
  return MruEntry{std::string(fields[0]), std::string(fields[1]), *uses, *last_used};
}

std::optional<std::string> mru_file_path_from(const std::optional<std::string>& local_app_data) {
  if (!local_app_data) return std::nullopt;
  return join_path(join_path(*local_app_data, "Quorvane"), "launcher-mru.tsv");
}

std::optional<std::string> mru_file_path() { return mru_file_path_from(environment_value("LOCALAPPDATA")); }

MruStore load_mru(FileSystem& fs) { return load_mru_from(mru_file_path(), fs); }
MruStore load_mru() { return load_mru(default_file_system()); }

MruStore load_mru_from(std::optional<std::string> path, FileSystem& fs) {
  MruStore store;
  store.path = std::move(path);
  if (!store.path) return store;
  auto file = fs.open(*store.path);
  if (!file) return store;
  std::string text;
  char buffer[8192];
  for (;;) {
    const auto got = file->read(buffer, sizeof buffer);
    // A read error at any point yields an empty store, never a partial list.
    if (!got) return store;
    if (*got == 0) break;
    text.append(buffer, *got);
    // 256 lines never come near this; a larger file is treated as unreadable rather than read whole.
    if (text.size() > kMruFileLimit) return store;
  }
  if (!core_model::is_valid_utf8(text)) return store;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
    // Only a line ending in LF drops a trailing CR, so CRLF files load; a last line without LF
    // keeps its CR, and its last field then fails the digit check.
    if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (auto entry = parse_mru_line(line)) store.entries.push_back(std::move(*entry));
  }
  // stable_sort keeps file order among equal timestamps, so the cut below keeps the newest 256
  // with ties resolved by file order.
  std::stable_sort(store.entries.begin(), store.entries.end(),
                   [](const MruEntry& a, const MruEntry& b) { return a.last_used > b.last_used; });
  if (store.entries.size() > kMruLimit) store.entries.resize(kMruLimit);
  return store;
}

void record_mru_use(MruStore& store, std::string_view query_text, std::string_view key,
                    FileSystem& fs) {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  // A clock before 1970 is recorded as 0.
  record_mru_use_at(store, query_text, key, seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds), fs);
}

void record_mru_use(MruStore& store, std::string_view query_text, std::string_view key) {
  record_mru_use(store, query_text, key, default_file_system());
}

void record_mru_use_at(MruStore& store, std::string_view query_text, std::string_view key,
                       std::uint64_t now, FileSystem& fs) {
  std::string q = normalize_mru_query(query_text);
  // A query that normalizes to nothing is not recorded.
  if (q.empty()) return;
  // The line format has no room for these.
  if (key.find_first_of("\n\t\r") != std::string_view::npos) return;
  std::uint32_t count = 1;
  const auto found = std::find_if(store.entries.begin(), store.entries.end(),
                                  [&](const MruEntry& e) { return e.query == q && e.key == key; });
  if (found != store.entries.end()) {
    // The count saturates at the uint32 maximum instead of wrapping to 0, which parse_mru_line
    // would reject on the next load.
    count = found->count == std::numeric_limits<std::uint32_t>::max() ? found->count : found->count + 1;
    store.entries.erase(found);
  }
  // Inserting at the front with `now` keeps the list newest first without sorting.
  store.entries.insert(store.entries.begin(), MruEntry{std::move(q), std::string(key), count, now});
  if (store.entries.size() > kMruLimit) store.entries.resize(kMruLimit);
  // The write result is dropped: on failure the in-memory list is updated while the file keeps its
  // old contents or none.
  if (store.path) write_store(store, fs);
}

}  // namespace zel_launcher
