// Portable rules of the disk scan: exclusion, protection, age, list order, and the report.
#include "win_api/disk_cleanup.h"

#include <algorithm>
#include <array>
#include <limits>

#include "core_model/text.h"
#include "core_model/winpath.h"

namespace win_api {
namespace {

// The verbatim prefix of resolved paths, which comparable_path and is_local_drive_path strip
// before comparing.
constexpr std::string_view kVerbatim = "\\\\?\\";

// An exact match against names that are already lowercase, so callers lower the text first.
bool any_of_names(std::string_view lowered, std::span<const std::string_view> names) {
    return std::find(names.begin(), names.end(), lowered) != names.end();
}

// `key` equals `base` or continues it after a backslash.
bool key_at_or_below(std::string_view key, std::string_view base) {
    // For example, base "c:\windows" matches "c:\windows" and "c:\windows\temp" but not
    // "c:\windowsold".
    if (!key.starts_with(base)) return false;
    return key.size() == base.size() || key[base.size()] == '\\';
}

// The value of a variable made comparable (no "\\?\" removal: variables hold plain paths).
std::string comparable_value(std::string_view value) {
    // WTF-8 is widened to UTF-16 and narrowed lossily, so lone surrogates become replacement
    // characters. Forward slashes then become backslashes and the text is lowered.
    std::string text = core_model::utf16_to_utf8_lossy(core_model::wtf8_to_utf16(value));
    std::replace(text.begin(), text.end(), '/', '\\');
    return core_model::to_lower(text);
}

template <class T>
int three_way(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compare_optional_identity(const std::optional<FileIdentity>& a, const std::optional<FileIdentity>& b) {
    // An absent identity sorts before a present one, and two absent identities compare equal.
    if (a.has_value() != b.has_value()) return a.has_value() ? 1 : -1;
    if (!a) return 0;
    if (int c = three_way(a->volume_serial, b->volume_serial)) return c;
    return three_way(a->file_index, b->file_index);
}

// Min-heap order for the standard heap algorithms (which keep the largest in front).
bool heap_greater(const ScannedFile& a, const ScannedFile& b) { return scanned_file_less(b, a); }

}  // namespace

std::string display_text(std::string_view path) {
    if (core_model::is_valid_utf8(path)) return std::string(path);
    return core_model::utf16_to_utf8_lossy(core_model::wtf8_to_utf16(path));
}

// Applies the same normalisation as comparable_value and also removes a leading "\\?\", so a
// resolved path can be compared with a plain environment value through key_at_or_below.
std::string comparable_path(std::string_view path) {
    std::string text = comparable_value(path);
    if (std::string_view(text).starts_with(kVerbatim)) text.erase(0, kVerbatim.size());
    return text;
}

bool is_excluded_scan_path(std::string_view path, const std::optional<std::string>& system_root) {
    static constexpr std::array<std::string_view, 2> kNames = {"system volume information", "$recycle.bin"};
    // The final name is compared case-insensitively, so a last component "$Recycle.Bin" is
    // excluded wherever it sits.
    if (auto name = core_model::win_path_file_name(path)) {
        if (any_of_names(core_model::to_lower(display_text(*name)), kNames)) return true;
    }
    // Without a SystemRoot value, only the name rule applies.
    if (!system_root) return false;
    return key_at_or_below(comparable_path(path), comparable_value(*system_root));
}

bool is_protected_path(std::string_view path, std::span<const std::string> protected_roots) {
    static constexpr std::array<std::string_view, 5> kFolders = {".git", "recovery", "$recycle.bin", "$windows.~bt",
                                                                 "system volume information"};
    static constexpr std::array<std::string_view, 4> kFiles = {"dumpstack.log.tmp", "pagefile.sys", "hiberfil.sys",
                                                               "swapfile.sys"};
    // Any normal component matching a protected folder name protects the whole path, e.g.
    // "D:\repo\.git\objects\x".
    for (const auto& component : core_model::win_path_components(path)) {
        if (component.kind != core_model::WinComponentKind::Normal) continue;
        if (any_of_names(core_model::to_lower(display_text(component.text)), kFolders)) return true;
    }
    // Reserved file names are matched only when the final name is valid UTF-8; other names skip
    // this check.
    if (auto name = core_model::win_path_file_name(path); name && core_model::is_valid_utf8(*name)) {
        if (any_of_names(core_model::to_lower(*name), kFiles)) return true;
    }
    const std::string key = comparable_path(path);
    // Each environment root protects itself and everything below it.
    for (const auto& root : protected_roots) {
        if (key_at_or_below(key, comparable_value(root))) return true;
    }
    return false;
}

bool is_valid_unicode_path(std::string_view path) { return core_model::is_valid_utf8(path); }

// FILETIME counts 100 ns units, so it is multiplied by 100 to compare with the nanosecond clock.
// Values that would overflow, and times in the future, count as not old.
bool is_older_than_a_day(std::uint64_t last_write_filetime, std::uint64_t now_ns_since_1601) {
    constexpr std::uint64_t kDayNs = 86400ull * 1'000'000'000ull;
    if (last_write_filetime > std::numeric_limits<std::uint64_t>::max() / 100) return false;
    const std::uint64_t written_ns = last_write_filetime * 100;
    if (written_ns > now_ns_since_1601) return false;
    // The age must be strictly more than one day: a file written exactly 86400 seconds ago is not
    // old yet.
    return now_ns_since_1601 - written_ns > kDayNs;
}

// Paths compare component by component, first by component kind in enum order and then by text
// bytes. When one path is a prefix of the other, the shorter sorts first.
int compare_path_values(std::string_view a, std::string_view b) {
    const auto ca = core_model::win_path_components(a);
    const auto cb = core_model::win_path_components(b);
    const std::size_t n = std::min(ca.size(), cb.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (int c = three_way(static_cast<int>(ca[i].kind), static_cast<int>(cb[i].kind))) return c;
        // WTF-8 bytes sort in code point order.
        if (int c = ca[i].text.compare(cb[i].text)) return c < 0 ? -1 : 1;
    }
    return three_way(ca.size(), cb.size());
}

// Defines a total order used for heap ordering: bytes, then path, modification time, identity,
// temporary (false first) and can_recycle (false first). Only fully equal entries compare equal.
bool scanned_file_less(const ScannedFile& a, const ScannedFile& b) {
    if (a.bytes != b.bytes) return a.bytes < b.bytes;
    if (int c = compare_path_values(a.path, b.path)) return c < 0;
    if (a.modified != b.modified) return a.modified < b.modified;  // absent sorts first
    if (int c = compare_optional_identity(a.identity, b.identity)) return c < 0;
    if (a.temporary != b.temporary) return !a.temporary;
    return !a.can_recycle && b.can_recycle;
}

// A full list admits a file only when it is strictly larger than the smallest kept one at the heap
// front. Equal sizes are refused, and capacity 0 admits nothing.
bool bounded_list_admits(const std::vector<ScannedFile>& heap, std::uint64_t bytes, std::size_t capacity) {
    if (heap.size() < capacity) return true;
    return capacity > 0 && heap.front().bytes < bytes;
}

// The caller must check bounded_list_admits first, because this evicts the smallest entries until
// there is room regardless of the new file's size.
void push_bounded_largest(std::vector<ScannedFile>& heap, ScannedFile file, std::size_t capacity) {
    if (capacity == 0) return;
    while (heap.size() >= capacity) {
        // heap_greater turns the standard max-heap into a min-heap, so pop_heap moves the smallest
        // kept file to the back.
        std::pop_heap(heap.begin(), heap.end(), heap_greater);
        heap.pop_back();
    }
    heap.push_back(std::move(file));
    std::push_heap(heap.begin(), heap.end(), heap_greater);
}

bool is_local_drive_path(std::string_view resolved) {
    // Accepts "C:..." and "\\?\C:..."; UNC forms such as "\\?\UNC\server\share" fail the colon
    // check.
    if (resolved.starts_with(kVerbatim)) resolved.remove_prefix(kVerbatim.size());
    if (resolved.size() < 2 || resolved[1] != ':') return false;
    const char c = resolved[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

core_model::Json disk_report_file_entries(const std::vector<ScannedFile>& files) {
    // Keys are written in byte-wise order, as in disk_report_text, and each path becomes a display
    // string.
    core_model::Json out = core_model::Json::array();
    for (const auto& f : files) {
        core_model::Json item = core_model::Json::object();
        item["bytes"] = f.bytes;
        item["can_recycle"] = f.can_recycle;
        item["path"] = display_text(f.path);
        item["temporary"] = f.temporary;
        out.push_back(std::move(item));
    }
    return out;
}

core_model::Json disk_report_folder_entries(const std::vector<FolderUsage>& folders) {
    core_model::Json out = core_model::Json::array();
    for (const auto& f : folders) {
        core_model::Json item = core_model::Json::object();
        item["bytes"] = f.bytes;
        item["files"] = f.files;
        item["path"] = display_text(f.path);
        out.push_back(std::move(item));
    }
    return out;
}

std::string disk_report_text(const DiskScanResult& result) {
    // Members are added in byte-wise key order; the writer keeps insertion order.
    core_model::Json doc = core_model::Json::object();
    doc["cancelled"] = result.cancelled;
    doc["files_scanned"] = result.files_scanned;
    doc["folders"] = disk_report_folder_entries(result.folders);
    doc["largest_files"] = disk_report_file_entries(result.largest_files);
    doc["logical_bytes"] = result.logical_bytes;
    doc["notes"] =
        "Logical sizes; protected, inaccessible, cloud and linked entries may be excluded. Largest list capped at "
        "3000 and old temporary files at 10000. Paths are display strings: invalid Unicode is replaced, and such "
        "files cannot be recycled in this app. No files deleted by this report.";
    // The root is shown as display text like the entries, so invalid Unicode in it is replaced in
    // the report.
    doc["root"] = display_text(result.root);
    doc["seconds"] = result.seconds;
    doc["skipped_entries"] = result.skipped_entries;
    doc["temporary_files"] = disk_report_file_entries(result.temporary_files);
    return core_model::write_json_pretty(doc);
}

}  // namespace win_api
