#pragma once
// The Streamline baseline store "streamline_baseline.json": for each applied tweak, the value it
// replaced. Its lock file, strict reader, exact writer, and the registry-editor undo text built from it.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core_model/atomic_file.h"
#include "core_model/streamline_tweaks.h"

namespace core_model {

// The value a tweak replaced.
struct StreamlineOriginalValue {
    struct RegAbsent {
        bool operator==(const RegAbsent&) const = default;
    };
    struct RegDword {
        std::uint32_t value = 0;
        bool operator==(const RegDword&) const = default;
    };
    struct ServiceStartType {
        std::uint32_t value = 0;  // 2 automatic, 3 manual, 4 disabled
        bool operator==(const ServiceStartType&) const = default;
    };
    struct TaskEnabled {
        bool value = false;
        bool operator==(const TaskEnabled&) const = default;
    };
    std::variant<RegAbsent, RegDword, ServiceStartType, TaskEnabled> value;
    bool operator==(const StreamlineOriginalValue&) const = default;
};

struct StreamlineBaselineRecord {
    StreamlineTweakId tweak_id{};
    std::uint64_t applied_unix = 0;
    StreamlineOriginalValue original;
    std::string applied_label;
    std::string original_label;
    bool operator==(const StreamlineBaselineRecord&) const = default;
};

using StreamlineBaselineRecords = std::map<StreamlineTweakId, StreamlineBaselineRecord>;

struct StreamlineBaselineStore {
    StreamlineBaselineRecords records;  // ordered by tweak number
    bool operator==(const StreamlineBaselineStore&) const = default;
};

// The file's text: two-space pretty JSON, records in tweak order, no final line break. May throw the
// JSON writer's exception (labels that are not UTF-8).
std::string baseline_store_json(const StreamlineBaselineStore& store);
// The store in `text`, or why it cannot be read ("... at line {} column {}").
std::variant<StreamlineBaselineStore, std::string> parse_baseline_store(std::string_view text);

// Creates the store's folder, opens "streamline_baseline.lock" beside it and takes its exclusive lock,
// waiting at most `timeout` for another holder. Closing (destroying) the returned file releases it.
// Errors: "Creating baseline directory: {}", "Opening baseline lock: {}", "Locking baseline store: {}".
std::variant<std::unique_ptr<FileLock>, std::string> lock_baseline_store(
    const std::filesystem::path& store_path, FileSystem& fs = system_file_system(),
    std::chrono::milliseconds timeout = store_lock_timeout);

// A missing file is an empty store; anything else that stops the read is
// "Reading Streamline baseline: {}". Every caller that goes on to report success, or to rewrite the
// store, reads it with this so that a damaged store is never taken for an empty one.
std::variant<StreamlineBaselineStore, std::string> load_baseline_store(const std::filesystem::path& store_path,
                                                                       FileSystem& fs = system_file_system());

// Writes "streamline_baseline.json.tmp", flushes it and renames it over the store.
// Error: "Saving Streamline baseline: {}" (or the JSON writer's own text).
std::optional<std::string> save_baseline_store(const std::filesystem::path& store_path,
                                               const StreamlineBaselineStore& store,
                                               FileSystem& fs = system_file_system());

// The records of the store, without the lock, for display: a missing, unreadable or damaged store
// reads as no records and the error is dropped.
StreamlineBaselineRecords read_baseline_records(const std::filesystem::path& store_path,
                                                FileSystem& fs = system_file_system());

// The registry-editor text that restores the original values of the registry tweaks among `records`.
std::string build_streamline_undo_reg(const StreamlineBaselineRecords& records);

// Whether the undo text of `records` would restore anything (a registry tweak with a registry original).
bool streamline_undo_restores_something(const StreamlineBaselineRecords& records);

// The undo file's bytes: FF FE, then the text in UTF-16LE.
std::string encode_reg_file(std::string_view text);

// The export's answer when there is nothing to restore; no file is written then.
inline constexpr std::string_view streamline_undo_nothing_to_export =
    "Nothing to export: no tracked registry tweak has an original value to restore.";

}  // namespace core_model
