#include "core_model/deadzone_store.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core_model/json.h"
#include "json_tree.h"

namespace core_model {

namespace fs = std::filesystem;
namespace jt = json_tree;

namespace {

// The largest store file that is read; a larger one is reported as damaged and never replaced.
constexpr std::size_t max_deadzone_store_bytes = 1024 * 1024;

std::optional<ControllerDeadzoneConfig> read_config(const jt::Node& node) {
    std::vector<const jt::Node*> fields;
    if (jt::read_struct(node, "ControllerDeadzoneConfig",
                        {"left_inner", "left_outer", "right_inner", "right_outer", "trigger_threshold"}, fields)) {
        return std::nullopt;
    }
    ControllerDeadzoneConfig config;
    float* values[] = {&config.left_inner, &config.left_outer, &config.right_inner, &config.right_outer,
                       &config.trigger_threshold};
    for (std::size_t i = 0; i < 5; ++i) {
        auto value = jt::read_f32(*fields[i]);
        if (std::holds_alternative<jt::Problem>(value)) return std::nullopt;
        // A number beyond the float range (1e39) would come back as infinity and be written as null.
        if (!std::isfinite(std::get<float>(value))) return std::nullopt;
        *values[i] = std::get<float>(value);
    }
    return config;
}

std::optional<DeadzoneMap> decode_deadzone_store(const jt::Node& root) {
    std::vector<const jt::Node*> fields;
    if (jt::read_struct(root, "DeadzoneStore", {"controllers"}, fields)) return std::nullopt;
    const jt::Node& map = *fields[0];
    if (map.kind != jt::Node::Kind::Object) return std::nullopt;
    DeadzoneMap controllers;
    for (const auto& [key, value] : map.members) {
        auto config = read_config(value);
        if (!config) return std::nullopt;
        controllers[key] = *config;  // a repeated key keeps the value that comes last
    }
    return controllers;
}

}  // namespace

std::string deadzone_store_json(const DeadzoneMap& controllers) {
    Json map = Json::object();
    // ordered_map looks keys up linearly; the keys come unique and in order, so append them directly
    // and a large map stays linear to write.
    auto& members = static_cast<Json::object_t::Container&>(map.get_ref<Json::object_t&>());
    members.reserve(controllers.size());
    for (const auto& [key, config] : controllers) {
        Json item = Json::object();
        item["left_inner"] = json_f32(config.left_inner);
        item["left_outer"] = json_f32(config.left_outer);
        item["right_inner"] = json_f32(config.right_inner);
        item["right_outer"] = json_f32(config.right_outer);
        item["trigger_threshold"] = json_f32(config.trigger_threshold);
        members.emplace_back(key, std::move(item));
    }
    Json root = Json::object();
    root["controllers"] = std::move(map);
    return write_json_pretty(root);
}

std::optional<DeadzoneMap> parse_deadzone_store(std::string_view text) {
    auto parsed = jt::parse(text);
    if (!std::holds_alternative<jt::Node>(parsed)) return std::nullopt;
    return decode_deadzone_store(std::get<jt::Node>(parsed));
}

namespace {

bool all_finite(const ControllerDeadzoneConfig& c) {
    return std::isfinite(c.left_inner) && std::isfinite(c.left_outer) && std::isfinite(c.right_inner) &&
           std::isfinite(c.right_outer) && std::isfinite(c.trigger_threshold);
}

}  // namespace

ControllerDeadzoneConfig clamp_deadzone_config(ControllerDeadzoneConfig c) {
    c.left_inner = std::clamp(c.left_inner, 0.0f, 0.45f);
    c.right_inner = std::clamp(c.right_inner, 0.0f, 0.45f);
    c.left_outer = std::clamp(c.left_outer, 0.6f, 1.0f);
    c.right_outer = std::clamp(c.right_outer, 0.6f, 1.0f);
    c.trigger_threshold = std::clamp(c.trigger_threshold, 0.0f, 0.45f);
    return c;
}

std::variant<DeadzoneMap, std::string> read_deadzone_store(const fs::path& path, FileSystem& fs) {
    auto read = fs.read_file(path);
    if (read.error) {
        if (read.error->not_found) return DeadzoneMap{};
        return "read deadzones failed: " + read.error->text();
    }
    // A real store holds a few controllers in a few hundred bytes; anything this large is damage,
    // and parsing it would hold up the window's start.
    if (read.bytes.size() > max_deadzone_store_bytes)
        return "read deadzones failed: the file holds " + std::to_string(read.bytes.size()) +
               " bytes, more than a deadzone store can (" + std::to_string(max_deadzone_store_bytes) + ")";
    auto parsed = jt::parse(read.bytes);
    if (auto* problem = std::get_if<jt::Problem>(&parsed)) return "parse deadzones failed: " + jt::describe(*problem, read.bytes);
    auto map = decode_deadzone_store(std::get<jt::Node>(parsed));
    if (!map) return std::string("parse deadzones failed: the file does not hold valid controller deadzones");
    for (auto& [key, config] : *map) config = clamp_deadzone_config(config);
    return std::move(*map);
}

DeadzoneMap load_deadzone_store(const fs::path& path, FileSystem& fs) {
    auto read = fs.read_file(path);
    if (read.error || read.bytes.size() > max_deadzone_store_bytes) return {};
    return parse_deadzone_store(read.bytes).value_or(DeadzoneMap{});
}

std::optional<std::string> save_deadzone_store(const DeadzoneMap& controllers, const fs::path& path, FileSystem& fs,
                                               std::chrono::milliseconds lock_timeout) {
    for (const auto& [key, config] : controllers) {
        if (!all_finite(config))
            return "serialize deadzones failed: the values of " + key + " are not all finite numbers";
    }
    std::string bytes;
    try {
        bytes = deadzone_store_json(controllers);
    } catch (const std::exception& error) {
        return std::string("serialize deadzones failed: ") + error.what();
    }
    auto locked = lock_store_for_update(path, fs, lock_timeout);
    if (auto* error = std::get_if<std::string>(&locked)) return *error;
    // A damaged store is not replaced, so its ".bak" copy is not overwritten with it either.
    auto current = read_deadzone_store(path, fs);
    if (auto* error = std::get_if<std::string>(&current)) return *error;
    return write_json_atomically(path, bytes, fs);
}

}  // namespace core_model
