#pragma once
// The per-controller deadzone settings of the Game Controllers page, "controller_deadzones.json".
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core_model/atomic_file.h"

namespace core_model {

// Fractions of full deflection, kept as given (defaults and clamping are the page's).
struct ControllerDeadzoneConfig {
    float left_inner = 0;
    float left_outer = 0;
    float right_inner = 0;
    float right_outer = 0;
    float trigger_threshold = 0;
    bool operator==(const ControllerDeadzoneConfig&) const = default;
};

using DeadzoneMap = std::map<std::string, ControllerDeadzoneConfig>;

// The root of the store file.
struct DeadzoneStore {
    DeadzoneMap controllers;
    bool operator==(const DeadzoneStore&) const = default;
};

std::string deadzone_store_json(const DeadzoneMap& controllers);
std::optional<DeadzoneMap> parse_deadzone_store(std::string_view text);

// The stored map; empty when the file is missing, unreadable or not valid.
DeadzoneMap load_deadzone_store(const std::filesystem::path& path, FileSystem& fs = system_file_system());

// The stored map for the program to edit: empty when the file is missing; a file that cannot be read
// or parsed is reported ("read deadzones failed: {}", "parse deadzones failed: {}") so that nobody
// takes it for an empty store. Values outside the deadzone rules are brought inside them.
std::variant<DeadzoneMap, std::string> read_deadzone_store(const std::filesystem::path& path,
                                                           FileSystem& fs = system_file_system());

// One controller's values brought inside the rules the page edits them by: inner deadzones and the
// trigger threshold 0 to 0.45, the outer ceiling 0.6 to 1.
ControllerDeadzoneConfig clamp_deadzone_config(ControllerDeadzoneConfig config);

// Writes the map atomically under the store's lock ("controller_deadzones.lock"), so two windows saving
// at once cannot interleave their temporary files. A value that is not a finite number is never
// written, and a store file that exists but cannot be read or parsed is left alone (its ".bak" too):
// both fail the save. Returns nullopt on success, or the error text.
std::optional<std::string> save_deadzone_store(const DeadzoneMap& controllers, const std::filesystem::path& path,
                                               FileSystem& fs = system_file_system(),
                                               std::chrono::milliseconds lock_timeout = store_lock_timeout);

}  // namespace core_model
