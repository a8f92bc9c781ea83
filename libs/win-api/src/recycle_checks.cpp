// The checks a scanned file passes again before it may be recycled.
#include "core_model/winpath.h"
#include "disk_access.h"

namespace win_api {

// Re-checks a scanned file just before it is recycled and returns its resolved final path. The
// first failing check returns its text, and the text checks run before any disk access.
Result<std::string> validate_recycle_target_with(DiskAccess& access, const std::string& root, const ScannedFile& file) {
    if (!is_valid_unicode_path(file.path)) return fail(kRecycleNotUnicode);
    // A file flagged as not recyclable fails the same way as one under a protected root.
    if (!file.can_recycle || is_protected_path(file.path, protected_root_values(access))) return fail(kRecycleProtected);
    auto resolved_root = access.resolve_final_path(root);
    if (!resolved_root) return fail("Scan folder unavailable: " + resolved_root.error());
    // Both the scan folder and the file are resolved to their final targets before they are
    // compared, so links and redirections are seen through.
    auto resolved = access.resolve_final_path(file.path);
    if (!resolved) return fail("File unavailable: " + resolved.error());
    if (!is_local_drive_path(resolved.value())) return fail(kRecycleNotLocal);
    // The file must lie strictly below the resolved scan folder, and its resolved path must equal
    // its scanned path. The folder itself, anything outside it, or a path that resolves elsewhere
    // counts as moved.
    if (core_model::win_paths_equal(resolved.value(), resolved_root.value()) ||
        !core_model::win_path_starts_with(resolved.value(), resolved_root.value()) ||
        !core_model::win_paths_equal(resolved.value(), file.path))
        return fail(kRecycleMoved);

    // The file and every folder above it, up to the drive root, read as themselves.
    for (std::optional<std::string_view> step = file.path; step && !step->empty();
         step = core_model::win_path_parent(*step)) {
        // A folder whose metadata cannot be read fails the whole check.
        auto meta = access.read_metadata(std::string(*step));
        if (!meta) return fail(meta.error());
        if (meta->attributes & kAttrNotPlain) return fail(kRecycleLink);
    }

    auto now = access.file_identity(file.path);
    if (!now) return fail(now.error());
    const EntryMetadata& m = now->metadata;
    // A scan that lacks a modification time or an identity never counts as unchanged.
    const bool unchanged = !(m.attributes & (kAttrNotPlain | kAttrDirectory)) && m.size == file.bytes &&
                           file.modified && m.last_write == *file.modified && file.identity &&
                           now->identity == *file.identity;
    if (!unchanged) return fail(kRecycleChanged);
    return resolved;
}

}  // namespace win_api
