#include "files.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core_model/text.h"
#include "core_model/winpath.h"

namespace zel_launcher {
namespace {

constexpr std::uint64_t kMaxBytes = 0xFFFFFFFF;

bool is_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void append_ascii_lower(std::string& out, std::string_view s) {
  const std::size_t at = out.size();
  out.append(s);
  for (std::size_t i = at; i < out.size(); ++i) out[i] = core_model::ascii_lower(out[i]);
}

std::string display_from_exact(std::string_view exact) {
  return core_model::utf16_to_utf8_lossy(core_model::wtf8_to_utf16(exact));
}

void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
std::uint32_t get_u32(const char* p) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}
std::uint16_t get_u16(const char* p) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
}

// Streams into an OutputFile through an 8192-byte buffer.
class BufferedWriter {
 public:
  explicit BufferedWriter(OutputFile& file) : file_(file) {}
  bool write(std::string_view data) {
    if (buffer_.size() + data.size() > kSize) {
      if (!flush()) return false;
      if (data.size() >= kSize) return file_.write(data.data(), data.size());
    }
    buffer_.append(data);
    return true;
  }
  bool flush() {
    const bool ok = buffer_.empty() || file_.write(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
  }

 private:
  static constexpr std::size_t kSize = 8192;
  OutputFile& file_;
  std::string buffer_;
};

// Reads an InputFile through an 8192-byte buffer; large reads go straight to the destination.
class BufferedReader {
 public:
  explicit BufferedReader(InputFile& file) : file_(file) {}
  // False at a read error or when the file ends first.
  bool read_exact(char* out, std::size_t size) {
    const std::size_t from_buffer = std::min(size, end_ - at_);
    std::memcpy(out, buffer_ + at_, from_buffer);
    at_ += from_buffer;
    out += from_buffer;
    size -= from_buffer;
    while (size > 0) {
      if (size >= sizeof buffer_) {
        const auto got = file_.read(out, size);
        if (!got || *got == 0) return false;
        out += *got;
        size -= *got;
        continue;
      }
      const auto got = file_.read(buffer_, sizeof buffer_);
      if (!got || *got == 0) return false;
      at_ = 0;
      end_ = *got;
      const std::size_t take = std::min(size, end_);
      std::memcpy(out, buffer_, take);
      at_ = take;
      out += take;
      size -= take;
    }
    return true;
  }

 private:
  InputFile& file_;
  char buffer_[8192];
  std::size_t at_ = 0;
  std::size_t end_ = 0;
};

bool write_record_name(std::string& chunk, std::string_view exact) {
  if (core_model::is_valid_utf8(exact)) {
    if (exact.empty() || exact.size() > 0x7FFF) return false;
    const auto word = static_cast<std::uint16_t>(exact.size());
    chunk.push_back(static_cast<char>(word & 0xFF));
    chunk.push_back(static_cast<char>(word >> 8));
    chunk.append(exact);
    return true;
  }
  const std::u16string units = core_model::wtf8_to_utf16(exact);
  if (units.empty() || units.size() > 0x7FFF) return false;
  const auto word = static_cast<std::uint16_t>(units.size() | 0x8000);
  chunk.push_back(static_cast<char>(word & 0xFF));
  chunk.push_back(static_cast<char>(word >> 8));
  for (char16_t u : units) {
    chunk.push_back(static_cast<char>(u & 0xFF));
    chunk.push_back(static_cast<char>(u >> 8));
  }
  return true;
}

bool write_chunk(BufferedWriter& out, std::string& chunk, const ProtectBytes& protect) {
  const ProtectResult blob = protect(chunk, true);
  if (!blob.ok || blob.bytes.empty() || blob.bytes.size() > kChunkLimit) return false;
  std::string length;
  put_u32(length, static_cast<std::uint32_t>(blob.bytes.size()));
  chunk.clear();
  return out.write(length) && out.write(blob.bytes);
}

bool is_drive_prefix(std::string_view c) {
  return c.size() == 2 && c[1] == ':' && ((c[0] >= 'a' && c[0] <= 'z') || (c[0] >= 'A' && c[0] <= 'Z'));
}

bool has_digits_tmp_suffix(std::string_view name, std::string_view stem) {
  if (!name.starts_with(stem)) return false;
  name.remove_prefix(stem.size());
  if (!name.starts_with('.') || !name.ends_with(".tmp")) return false;
  const std::string_view digits = name.substr(1, name.size() - 5);
  return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::uint64_t child_hash(std::uint32_t parent, std::string_view name) {
  std::uint64_t h = std::hash<std::string_view>{}(name) ^ (static_cast<std::uint64_t>(parent) * 0x9E3779B97F4A7C15ull);
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

void lookup_insert(const FileIndex& index, ChildLookup& table, std::uint32_t i) {
  const std::size_t mask = table.slots.size() - 1;
  std::size_t at = child_hash(index.entries[i].parent, entry_name(index, i)) & mask;
  while (table.slots[at] != kNoEntry) at = (at + 1) & mask;
  table.slots[at] = i;
  ++table.used;
}

void lookup_rebuild(FileIndex& index, std::size_t capacity) {
  ChildLookup table;
  std::size_t size = 64;
  while (size < 2 * capacity) size *= 2;
  table.slots.assign(size, kNoEntry);
  for (std::uint32_t i = 0; i < index.entries.size(); ++i)
    if (index.entries[i].parent != kNoEntry) lookup_insert(index, table, i);
  index.child_lookup = std::move(table);
}

}  // namespace

void enable_child_lookup(FileIndex& index) {
  if (!index.child_lookup.enabled()) lookup_rebuild(index, index.entries.size() + 1024);
}

std::shared_ptr<SharedFileIndex> create_shared_index() { return std::make_shared<SharedFileIndex>(); }

namespace {

// Appends the record of a new entry whose names were just placed at the given offsets, lists it
// first among its parent's children (newest first) and counts it live.
std::uint32_t link_entry(FileIndex& index, std::uint32_t parent, std::size_t name_offset, std::size_t folded_offset) {
  const auto i = static_cast<std::uint32_t>(index.entries.size());
  IndexEntry e;
  e.parent = parent;
  e.name_offset = static_cast<std::uint32_t>(name_offset);
  e.folded_offset = static_cast<std::uint32_t>(folded_offset);
  if (parent != kNoEntry) {
    e.next_sibling = index.entries[parent].first_child;
    index.entries[parent].first_child = i;
  }
  index.entries.push_back(e);
  ++index.live_count;
  return i;
}

// The display and folded forms of an exact name that is not pure ASCII.
struct WideForms {
  bool exact_is_utf8 = false;
  std::string display;
  std::string folded;
};
WideForms wide_forms(std::string_view exact_name, bool exact_is_utf8) {
  WideForms f;
  f.exact_is_utf8 = exact_is_utf8;
  f.display = exact_is_utf8 ? std::string(exact_name) : display_from_exact(exact_name);
  f.folded = core_model::to_lower(f.display);
  return f;
}

}  // namespace

std::pair<bool, std::uint32_t> add_entry(FileIndex& index, std::uint32_t parent, std::string_view exact_name) {
  if (index.entries.size() >= kNoEntry) return {false, kNoEntry};
  if (parent != kNoEntry && parent >= index.entries.size()) return {false, kNoEntry};
  // Pure ASCII names (nearly all of them) skip decoding and the Unicode tables.
  const bool ascii = is_ascii(exact_name);
  WideForms wide;
  if (!ascii) wide = wide_forms(exact_name, core_model::is_valid_utf8(exact_name));
  const std::string_view display = ascii ? exact_name : std::string_view(wide.display);
  const std::size_t folded_size = ascii ? exact_name.size() : wide.folded.size();
  if (index.names.size() + display.size() > kMaxBytes) return {false, kNoEntry};
  if (index.folded.size() + folded_size + 1 > kMaxBytes) return {false, kNoEntry};

  const std::uint32_t i = link_entry(index, parent, index.names.size(), index.folded.size());
  if (!ascii && !wide.exact_is_utf8) index.exact_names.emplace(i, std::string(exact_name));
  index.names.append(display);
  if (ascii) {
    append_ascii_lower(index.folded, display);
  } else {
    index.folded.append(wide.folded);
  }
  index.folded.push_back('\0');
  if (index.child_lookup.enabled() && parent != kNoEntry) {
    if (2 * (index.child_lookup.used + 1) > index.child_lookup.slots.size())
      lookup_rebuild(index, 2 * index.entries.size());
    else
      lookup_insert(index, index.child_lookup, i);
  }
  return {true, i};
}

std::string_view entry_display_name(const FileIndex& index, std::uint32_t i) {
  const std::size_t begin = index.entries[i].name_offset;
  const std::size_t end = i + 1 < index.entries.size() ? index.entries[i + 1].name_offset : index.names.size();
  return std::string_view(index.names).substr(begin, end - begin);
}

std::string_view entry_name(const FileIndex& index, std::uint32_t i) {
  if (!index.exact_names.empty()) {
    const auto found = index.exact_names.find(i);
    if (found != index.exact_names.end()) return found->second;
  }
  return entry_display_name(index, i);
}

std::string entry_path(const FileIndex& index, std::uint32_t i) {
  std::vector<std::uint32_t> chain;
  for (std::uint32_t at = i; at != kNoEntry; at = index.entries[at].parent) chain.push_back(at);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty() && path.back() != '\\') path.push_back('\\');
    path.append(entry_name(index, *it));
  }
  return path;
}

std::pair<bool, std::uint32_t> find_child(const FileIndex& index, std::uint32_t parent, std::string_view exact_name) {
  if (parent >= index.entries.size()) return {false, kNoEntry};
  if (const ChildLookup& table = index.child_lookup; table.enabled()) {
    // The newest child of that name, as the walk below would meet it first.
    const std::size_t mask = table.slots.size() - 1;
    std::uint32_t best = kNoEntry;
    for (std::size_t at = child_hash(parent, exact_name) & mask; table.slots[at] != kNoEntry; at = (at + 1) & mask) {
      const std::uint32_t c = table.slots[at];
      if (index.entries[c].parent != parent || (best != kNoEntry && c < best)) continue;
      if (index.removed.contains(c) || entry_name(index, c) != exact_name) continue;
      best = c;
    }
    return {best != kNoEntry, best};
  }
  for (std::uint32_t c = index.entries[parent].first_child; c != kNoEntry; c = index.entries[c].next_sibling) {
    if (index.removed.contains(c)) continue;
    if (entry_name(index, c) == exact_name) return {true, c};
  }
  return {false, kNoEntry};
}

std::pair<bool, std::uint32_t> find_entry(const FileIndex& index, std::string_view root_path,
                                          std::string_view relative_path) {
  std::uint32_t at = kNoEntry;
  const std::size_t first = std::min<std::size_t>(26, index.entries.size());
  for (std::uint32_t i = 0; i < first; ++i) {
    if (index.entries[i].parent == kNoEntry && entry_name(index, i) == root_path) {
      at = i;
      break;
    }
  }
  if (at == kNoEntry) return {false, kNoEntry};
  // A relative path that starts at a root is not relative.
  if (!relative_path.empty() && (relative_path.front() == '\\' || relative_path.front() == '/'))
    return {false, kNoEntry};
  std::size_t start = 0;
  while (start <= relative_path.size()) {
    std::size_t end = relative_path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = relative_path.size();
    const std::string_view component = relative_path.substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;
    if (component == "." || component == ".." || is_drive_prefix(component)) return {false, kNoEntry};
    const auto [found, child] = find_child(index, at, component);
    if (!found) return {false, kNoEntry};
    at = child;
  }
  return {true, at};
}

bool counts_removed(const FileIndex& index, std::uint32_t i) {
  if (index.removed.empty()) return false;
  for (std::uint32_t at = i; at != kNoEntry; at = index.entries[at].parent)
    if (index.removed.contains(at)) return true;
  return false;
}

bool remove_entry(FileIndex& index, std::uint32_t i) {
  if (i >= index.entries.size() || counts_removed(index, i)) return false;
  // Count what is still live below (subtrees already removed were counted off before).
  std::uint64_t gone = 0;
  std::vector<std::uint32_t> stack{i};
  while (!stack.empty()) {
    const std::uint32_t at = stack.back();
    stack.pop_back();
    ++gone;
    for (std::uint32_t c = index.entries[at].first_child; c != kNoEntry; c = index.entries[c].next_sibling)
      if (!index.removed.contains(c)) stack.push_back(c);
  }
  index.removed.insert(i);
  index.live_count -= std::min(gone, index.live_count);
  return true;
}

std::uint64_t live_count(const FileIndex& index) { return index.live_count; }

namespace {
// Shrinks a buffer to its size plus about 3% (at least 4096 more), so that the additions of the
// watchers that follow do not copy the whole buffer at once.
template <class Buffer>
void shrink_with_room(Buffer& buffer) {
  const std::size_t room = buffer.size() + std::max<std::size_t>(buffer.size() / 32, 4096);
  if (buffer.capacity() <= room + room / 8) return;
  Buffer smaller;
  smaller.reserve(room);
  smaller.insert(smaller.end(), buffer.begin(), buffer.end());
  buffer.swap(smaller);
}
}  // namespace

void shrink_index(FileIndex& index) {
  shrink_with_room(index.entries);
  shrink_with_room(index.names);
  shrink_with_room(index.folded);
}

// ---- The index file -----------------------------------------------------------------------------

std::optional<std::string> index_file_path_from(std::optional<std::string_view> local_app_data) {
  if (!local_app_data) return std::nullopt;
  const std::string_view v = *local_app_data;
  if (!core_model::win_path_is_absolute(v)) return std::nullopt;
  std::string folder(v);
  if (folder.back() != '\\' && folder.back() != '/') folder.push_back('\\');
  return folder + "Quorvane\\file-index-v2.dat";
}

std::optional<std::string> index_file_path() {
  const auto value = environment_value("LOCALAPPDATA");
  if (!value) return std::nullopt;
  return index_file_path_from(std::string_view(*value));
}

bool write_file_index(const FileIndex& index, const std::string& path, FileSystem& fs,
                      const ProtectBytes& protect) {
  if (!fs.create_directories(std::string(parent_of(path)))) return false;
  const std::string temp = temporary_path_for(path, current_process_id());
  auto file = fs.create(temp);
  if (!file) {
    fs.remove(temp);
    return false;
  }
  const auto fail = [&] {
    file->close();
    file.reset();
    fs.remove(temp);
    return false;
  };
  BufferedWriter out(*file);
  if (!out.write(kIndexMagic)) return fail();

  const std::size_t count = index.entries.size();
  // Removed entries (and everything below them) are left out and the rest renumbered without gaps.
  std::vector<std::uint32_t> renumbered;
  if (!index.removed.empty()) renumbered.assign(count, kNoEntry);
  std::uint32_t next = 0;
  std::string chunk;
  chunk.reserve(kChunkPlainBytes + 6 + 2 * 0x7FFF);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t parent = index.entries[i].parent;
    if (!index.removed.empty()) {
      if (index.removed.contains(i)) continue;
      if (parent != kNoEntry) {
        parent = renumbered[parent];
        if (parent == kNoEntry) continue;  // its parent was left out
      }
      renumbered[i] = next;
    }
    ++next;
    put_u32(chunk, parent);
    if (!write_record_name(chunk, entry_name(index, i))) return fail();
    if (chunk.size() >= kChunkPlainBytes && !write_chunk(out, chunk, protect)) return fail();
  }
  if (!chunk.empty() && !write_chunk(out, chunk, protect)) return fail();
  std::string end;
  put_u32(end, 0);
  if (!out.write(end) || !out.flush() || !file->flush_to_disk()) return fail();
  const bool closed = file->close();
  file.reset();
  if (!closed || !fs.replace(temp, path)) {
    fs.remove(temp);
    return false;
  }
  return true;
}

void save_file_index(const SharedFileIndex& shared, const std::optional<std::string>& path,
                     FileSystem& fs, const ProtectBytes& protect) {
  if (!path) return;
  std::shared_lock guard(shared.lock);
  write_file_index(shared.index, *path, fs, protect);
}

namespace {

// The end of a name buffer being filled in place by the loader: names are written through a
// pointer past the used part into room made a step at a time (within the capacity reserved for the
// load, so the buffer never moves), and the room left over is cut off when the load ends.
class Filler {
 public:
  explicit Filler(std::string& buffer) : buffer_(buffer), used_(buffer.size()) {}
  ~Filler() { buffer_.resize(used_); }
  Filler(const Filler&) = delete;
  Filler& operator=(const Filler&) = delete;
  char* room(std::size_t need) {
    if (buffer_.size() - used_ < need) buffer_.resize(used_ + std::max(need, kStep));
    return buffer_.data() + used_;
  }
  void commit(std::size_t n) { used_ += n; }
  std::size_t used() const { return used_; }

 private:
  static constexpr std::size_t kStep = 1 << 16;
  std::string& buffer_;
  std::size_t used_;
};

// Copies n name bytes to `name` and their ASCII lower case to `folded` in one pass, 16 at a time
// where the source holds 16 more bytes (both targets have room for 16 past n); true when every
// byte is ASCII. The bytes past n that it writes are overwritten later or cut off.
bool copy_and_fold(const char* raw, std::size_t n, const char* source_end, char* name, char* folded) {
  std::size_t i = 0;
  unsigned high = 0;
#if defined(__SSE2__)
  const __m128i before_a = _mm_set1_epi8('A' - 1);
  const __m128i after_z = _mm_set1_epi8('Z' + 1);
  const __m128i case_bit = _mm_set1_epi8(0x20);
  for (; i < n && source_end - (raw + i) >= 16; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(name + i), a);
    // Bytes of 0x80 and up compare as negative, so they are never taken for capitals.
    const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(a, before_a), _mm_cmplt_epi8(a, after_z));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(folded + i), _mm_or_si128(a, _mm_and_si128(upper, case_bit)));
    const std::size_t valid = std::min<std::size_t>(16, n - i);
    high |= static_cast<unsigned>(_mm_movemask_epi8(a)) & ((1u << valid) - 1);
  }
#endif
  for (; i < n; ++i) {
    const char c = raw[i];
    name[i] = c;
    folded[i] = core_model::ascii_lower(c);
    high |= static_cast<unsigned char>(c) >> 7;
  }
  return high == 0;
}

// Parses one chunk's plain bytes straight into the index: each name is read once, copied into
// `names` and folded into `folded` in the same pass; only names that are not pure ASCII take the
// Unicode path.
bool parse_chunk(FileIndex& index, Filler& names, Filler& folded, std::string_view plain) {
  std::size_t at = 0;
  std::u16string units;
  const char* plain_end = plain.data() + plain.size();
  while (at < plain.size()) {
    if (plain.size() - at < 4) return false;
    const std::uint32_t parent = get_u32(plain.data() + at);
    if (parent != kNoEntry && parent >= index.entries.size()) return false;
    if (plain.size() - at < 6) return false;
    const std::uint16_t word = get_u16(plain.data() + at + 4);
    at += 6;
    const std::size_t n = word & 0x7FFF;
    const bool wide = (word & 0x8000) != 0;
    if (n == 0) return false;
    const std::size_t bytes = wide ? 2 * n : n;
    if (plain.size() - at < bytes) return false;
    const std::string_view raw = plain.substr(at, bytes);
    at += bytes;
    if (index.entries.size() >= kNoEntry) return false;
    const std::size_t name_offset = names.used();
    const std::size_t folded_offset = folded.used();
    if (!wide) {
      char* name = names.room(n + 16);
      char* fold = folded.room(n + 17);
      if (copy_and_fold(raw.data(), n, plain_end, name, fold)) {
        if (name_offset + n > kMaxBytes || folded_offset + n + 1 > kMaxBytes) return false;
        fold[n] = '\0';
        names.commit(n);
        folded.commit(n + 1);
        link_entry(index, parent, name_offset, folded_offset);
        continue;
      }
      if (!core_model::is_valid_utf8(raw)) return false;
    }
    std::string exact;
    if (wide) {
      units.resize(n);
      for (std::size_t k = 0; k < n; ++k) units[k] = static_cast<char16_t>(get_u16(raw.data() + 2 * k));
      exact = core_model::utf16_to_wtf8(units);
    }
    const std::string_view exact_name = wide ? std::string_view(exact) : raw;
    const WideForms forms = wide_forms(exact_name, !wide || core_model::is_valid_utf8(exact));
    if (name_offset + forms.display.size() > kMaxBytes || folded_offset + forms.folded.size() + 1 > kMaxBytes)
      return false;
    std::memcpy(names.room(forms.display.size()), forms.display.data(), forms.display.size());
    names.commit(forms.display.size());
    char* fold = folded.room(forms.folded.size() + 1);
    std::memcpy(fold, forms.folded.data(), forms.folded.size());
    fold[forms.folded.size()] = '\0';
    folded.commit(forms.folded.size() + 1);
    const std::uint32_t i = link_entry(index, parent, name_offset, folded_offset);
    if (!forms.exact_is_utf8) index.exact_names.emplace(i, std::move(exact));
  }
  return true;
}

// Reserves the buffers of an index about to be loaded from a file of `file_size` bytes, once, from
// that real size and never from a length the file declares: the plain bytes of its chunks are
// fewer than the file's, a record takes at least 7 of them (parent, length word, one name byte),
// and a name stored as UTF-8 gives as many display and folded bytes (one more for the NUL) as it
// takes. Names stored as UTF-16, and letters whose lower case is longer, are rare enough to grow
// the buffers instead. Untouched room costs address space only: pages are taken as they are
// filled. When the system cannot give that much room, the buffers grow as they fill instead, so a
// very large index still loads.
void reserve_for_file(FileIndex& index, std::uint64_t file_size) {
  const std::uint64_t plain = file_size > kIndexMagic.size() + 8 ? file_size - kIndexMagic.size() - 8 : 0;
  try {
    index.entries.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(plain / 7, kNoEntry)));
    index.names.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(plain, kMaxBytes)));
    index.folded.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(plain, kMaxBytes)));
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
}

std::optional<FileIndex> load_chunks(const std::string& path, FileSystem& fs, const ProtectBytes& protect) {
  auto file = fs.open(path);
  if (!file) return std::nullopt;
  const std::optional<std::uint64_t> file_size = file->size();
  BufferedReader in(*file);
  char magic[8];
  if (!in.read_exact(magic, sizeof magic) || std::string_view(magic, sizeof magic) != kIndexMagic) return std::nullopt;
  FileIndex index;
  if (file_size) reserve_for_file(index, *file_size);
  {
    Filler names(index.names);
    Filler folded(index.folded);
    std::string blob;
    for (;;) {
      char length_bytes[4];
      if (!in.read_exact(length_bytes, 4)) return std::nullopt;
      const std::uint32_t length = get_u32(length_bytes);
      if (length == 0) break;
      if (length > kChunkLimit) return std::nullopt;
      blob.resize(length);  // at most kChunkLimit
      if (!in.read_exact(blob.data(), length)) return std::nullopt;
      // Each chunk is decrypted once and parsed straight into the index.
      const ProtectResult plain = protect(blob, false);
      if (!plain.ok || !parse_chunk(index, names, folded, plain.bytes)) return std::nullopt;
    }
  }  // the fillers cut off the room they did not use
  return index;
}

}  // namespace

std::optional<FileIndex> load_file_index(const std::string& path, FileSystem& fs, const ProtectBytes& protect) {
  // An invalid file loads as nothing, and so does one this process has no memory for: the launcher
  // then builds its index from the drives instead of failing at every start.
  try {
    return load_chunks(path, fs, protect);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
}

bool is_launcher_data_file_name(std::string_view name) {
  // The recently used list holds queries, paths and window titles in plain text: it goes too.
  if (name == "file-index-v1.dat" || name == "file-index-v2.dat" || name == "launcher-mru.tsv") return true;
  return has_digits_tmp_suffix(name, "file-index-v1") || has_digits_tmp_suffix(name, "file-index-v2") ||
         has_digits_tmp_suffix(name, "launcher-mru");
}

std::optional<std::string> delete_index_files_in(const std::string& folder, FileSystem& fs) {
  return fs.delete_matching(folder, is_launcher_data_file_name);
}

std::optional<std::string> delete_index_files(FileSystem& fs) {
  const auto path = index_file_path();
  if (!path) return std::nullopt;
  return delete_index_files_in(std::string(parent_of(*path)), fs);
}

std::optional<std::string> delete_index_files() { return delete_index_files(default_file_system()); }

#ifdef _WIN32
void save_file_index(const SharedFileIndex& shared, const std::optional<std::string>& path) {
  save_file_index(shared, path, default_file_system(), protect_bytes);
}

std::optional<FileIndex> load_file_index(const std::string& path) {
  return load_file_index(path, default_file_system(), protect_bytes);
}
#endif

}  // namespace zel_launcher
