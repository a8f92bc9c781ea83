/*
 * Drops one tweak's record from the baseline store and rewrites the file, holding the store lock
 * across the load, erase and save so that concurrent writers cannot interleave. It returns an
 * error message or nullopt on success.
 */
#include "core_model/streamline_tracking.h"

#include <exception>

#include "core_model/data_dir.h"
#include "core_model/streamline_baseline.h"

namespace core_model {

namespace fs = std::filesystem;

std::optional<std::string> save_streamline_tracking_at(const fs::path& store_path, StreamlineTweakId tweak,
                                                       FileSystem& fs, std::chrono::milliseconds lock_timeout) {
    // The lock object lives in `locked` until the function returns, covering the load and the
    // write.
    auto locked = lock_baseline_store(store_path, fs, lock_timeout);
    if (auto* error = std::get_if<std::string>(&locked)) return *error;

    // A store that cannot be read is reported: reading it as empty would report success while the
    // record stays tracked.
    auto loaded = load_baseline_store(store_path, fs);
    if (auto* error = std::get_if<std::string>(&loaded)) return *error;
    StreamlineBaselineStore store = std::move(std::get<StreamlineBaselineStore>(loaded));
    // No record for this tweak means nothing changes; success is returned and the file is left
    // untouched.
    if (store.records.erase(tweak) == 0) return std::nullopt;

    std::string bytes;
    try {
        bytes = baseline_store_json(store);
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
    const fs::path temp = with_extension(store_path, "json.tmp");
    // On failure the temp file is removed so no stray "json.tmp" remains; the removal result is
    // ignored.
    if (auto error = replace_with_flushed_temp(store_path, temp, bytes, fs)) {
        (void)fs.remove_file(temp);
        return "Could not save Streamline tracking: " + error->text();
    }
    return std::nullopt;
}

// Uses the default baseline path, plus the file system and lock timeout defaults declared for
// save_streamline_tracking_at.
std::optional<std::string> save_streamline_tracking(StreamlineTweakId tweak) {
    return save_streamline_tracking_at(streamline_baseline_path(), tweak);
}

}  // namespace core_model
