#pragma once
// "Keep Windows' value": stop tracking one Streamline tweak by removing its baseline record.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "core_model/atomic_file.h"
#include "core_model/streamline_baseline.h"

namespace core_model {

// Removes the record of `tweak` from the baseline store at `store_path` under the store's lock. No
// record: nothing is written. A damaged or unreadable store is reported, never rewritten. Returns
// nullopt on success, or the error text.
std::optional<std::string> save_streamline_tracking_at(const std::filesystem::path& store_path,
                                                       StreamlineTweakId tweak,
                                                       FileSystem& fs = system_file_system(),
                                                       std::chrono::milliseconds lock_timeout = store_lock_timeout);

// The same for the store at `streamline_baseline_path()`.
std::optional<std::string> save_streamline_tracking(StreamlineTweakId tweak);

}  // namespace core_model
