#pragma once
// The per-controller deadzone settings of the Game Controllers page, "controller_deadzones.json".
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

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

// Writes the map atomically under the store's lock ("controller_deadzones.lock"), so two windows saving
// at once cannot interleave their temporary files. Returns nullopt on success, or the error text.
std::optional<std::string> save_deadzone_store(const DeadzoneMap& controllers, const std::filesystem::path& path,
                                               FileSystem& fs = system_file_system(),
                                               std::chrono::milliseconds lock_timeout = store_lock_timeout);

}  // namespace core_model
