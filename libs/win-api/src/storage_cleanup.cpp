// Portable rules of the Storage Cleanup actions.
#include <cstdio>

#include "core_model/text.h"
#include "core_model/winpath.h"
#include "win_api/disk_cleanup.h"
#include "win_api/storage.h"

namespace win_api {
namespace {

// `key` equals `base` or lies below it (both comparable_path forms).
bool at_or_below(const std::string& key, const std::string& base) {
    // A prefix match alone is not enough: C:\tempx starts with C:\temp but is not below it. So the
    // next character must be a backslash, unless base already ends in one.
    if (!key.starts_with(base)) return false;
    return key.size() == base.size() || key[base.size()] == '\\' || (!base.empty() && base.back() == '\\');
}

bool strictly_below(const std::string& key, const std::string& base) { return key != base && at_or_below(key, base); }

// Whether a resolved path is a drive's root: "\\?\C:\" or "C:\".
bool is_drive_root(std::string_view path) {
    const auto prefix = core_model::win_path_prefix(path);
    if (!prefix || (prefix->kind != core_model::WinPrefixKind::VerbatimDisk && prefix->kind != core_model::WinPrefixKind::Disk))
        return false;
    const auto components = core_model::win_path_components(path);
    // A drive root splits into exactly two components: the prefix and the root directory.
    return components.size() == 2 && components[1].kind == core_model::WinComponentKind::RootDir;
}

}  // namespace

// Decides whether the temp folder may be cleaned as a whole. It must be set as an absolute path
// and be named temp or tmp. It must sit directly on a drive root or inside the profile, must not
// contain the profile, must not lie at or below a known folder, and must not be protected.
bool is_dedicated_temp_folder(const UserTempFacts& facts) {
    if (!core_model::win_path_is_absolute(facts.temp_text)) return false;
    const auto parent = core_model::win_path_parent(facts.canonical_temp);
    const auto name = core_model::win_path_file_name(facts.canonical_temp);
    // A root path has no parent or name and is refused.
    if (!parent || !name) return false;
    if (!core_model::eq_ignore_ascii_case(*name, "temp") && !core_model::eq_ignore_ascii_case(*name, "tmp")) return false;

    const std::string temp = comparable_path(facts.canonical_temp);
    bool placed = is_drive_root(*parent);
    if (facts.canonical_profile) {
        const std::string profile = comparable_path(*facts.canonical_profile);
        if (at_or_below(profile, temp)) return false;  // the profile itself or a folder above it
        // Placement holds if the parent is a drive root or if temp lies strictly inside the
        // profile. Without a known profile, only the drive-root case can place it.
        placed = placed || strictly_below(temp, profile);
    }
    if (!placed) return false;
    for (const auto& known : facts.known_folders) {
        // A temp folder at or inside any known folder is refused, whatever its placement.
        if (at_or_below(temp, comparable_path(known))) return false;
    }
    return !is_protected_path(facts.canonical_temp, facts.protected_roots);
}

std::string clean_temp_summary(std::uint64_t items, std::uint64_t bytes) {
    char megabytes[64];
    // Megabytes use 1048576 bytes with one decimal place: 1572864 bytes reads as 1.5 MB.
    std::snprintf(megabytes, sizeof megabytes, "%.1f", static_cast<double>(bytes) / 1048576.0);
    return "Deleted " + std::to_string(items) + " items and freed " + megabytes + " MB";
}

}  // namespace win_api
