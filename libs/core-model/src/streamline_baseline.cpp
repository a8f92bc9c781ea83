/*
 * Reads and writes the JSON file that records, for each tweak, the setting value found before the
 * tweak was applied, and turns those records into a registry undo export. Parsing runs read_store
 * → read_record → read_tweak_id / read_original over a json_tree node tree. Each failure travels
 * as a Problem holding a byte offset, which parse_baseline_store turns into message text. Writing
 * builds a Json object of the same shape, so a saved store reads back. lock_baseline_store,
 * load_baseline_store and save_baseline_store handle the file, and a missing file loads as an
 * empty store. build_streamline_undo_reg and encode_reg_file produce .reg text and its UTF-16LE
 * bytes.
 */
#include "core_model/streamline_baseline.h"

#include <array>
#include <cstdio>
#include <exception>

#include "core_model/json.h"
#include "core_model/text.h"
#include "json_tree.h"

namespace core_model {

namespace fs = std::filesystem;
namespace jt = json_tree;
using Node = jt::Node;

namespace {

// The registry key and value a registry-backed tweak writes; value_name is a view and owns no
// text.
struct RegistryLocation {
    std::string key;  // with its root: "HKEY_CURRENT_USER\\..."
    std::string_view value_name;
};

// Tasks and services keep no registry value.
std::optional<RegistryLocation> registry_location(StreamlineTweakId id) {
    // Only RegistryDword settings map to a registry location; tasks and services fall out here as
    // nullopt.
    const StreamlineSetting setting = streamline_setting(id);
    if (setting.kind != StreamlineSettingKind::RegistryDword) return std::nullopt;
    // machine_wide picks the root. For example, the AllowTelemetry row is machine-wide, so its key
    // becomes "HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Microsoft\\Windows\\DataCollection".
    std::string key = setting.machine_wide ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\";
    key.append(setting.path);
    return RegistryLocation{std::move(key), setting.name};
}

// These are the names an original value may carry, in the order error messages list them;
// read_original's branches must accept the same four.
constexpr std::array<std::string_view, 4> original_variants{"RegAbsent", "RegDword", "ServiceStartType",
                                                            "TaskEnabled"};

// Builds the "expected" part of an unknown-tweak message by walking ids 0..count-1, e.g. "one of
// `AdvertisingId`, `TailoredExperiences`, ...", in id order.
std::string one_of_tweaks() {
    std::string text = "one of ";
    for (std::size_t i = 0; i < kStreamlineTweakCount; ++i) {
        if (i != 0) text += ", ";
        text.append(1, '`').append(streamline_tweak_id_name(static_cast<StreamlineTweakId>(i))).append(1, '`');
    }
    return text;
}

std::string one_of_originals() {
    std::string text = "one of ";
    for (std::size_t i = 0; i < original_variants.size(); ++i) {
        if (i != 0) text += ", ";
        text.append(1, '`').append(original_variants[i]).append(1, '`');
    }
    return text;
}

// Formats "unknown variant `X`, expected one of ..." and pins it to the given offset, which
// callers take from a node's end.
jt::Problem unknown_variant(std::string_view name, const std::string& expected, std::size_t offset) {
    std::string message = "unknown variant `";
    message.append(name).append("`, expected ").append(expected);
    return jt::Problem{std::move(message), offset};
}

// Exact name lookup; on a miss, the Problem lists every valid tweak name.
std::variant<StreamlineTweakId, jt::Problem> tweak_from_name(std::string_view name, std::size_t offset) {
    if (auto id = streamline_tweak_id_from_name(name)) return *id;
    return unknown_variant(name, one_of_tweaks(), offset);
}

// A tweak is written as its variant name; an object holding the name with null is read too.
std::variant<StreamlineTweakId, jt::Problem> read_tweak_id(const Node& node) {
    // Bare string form, e.g. "AdvertisingId"; the error offset is the end of the string node.
    if (node.kind == Node::Kind::String) return tweak_from_name(node.text, node.end);
    // Object form must have exactly one member, e.g. {"AdvertisingId": null}. The name is checked
    // before the value, so an unknown name is reported ahead of a non-null payload.
    if (node.kind == Node::Kind::Object && node.members.size() == 1) {
        const auto& [name, value] = node.members.front();
        auto id = tweak_from_name(name, value.end);
        if (std::holds_alternative<jt::Problem>(id)) return id;
        if (value.kind != Node::Kind::Null) return jt::invalid_type(value, "unit variant");
        return id;
    }
    return jt::invalid_type(node, "variant identifier");
}

// Accepts the unit variant as a bare string ("RegAbsent") and every variant as a single-key
// object, e.g. {"RegDword": 0} or {"TaskEnabled": true}.
std::variant<StreamlineOriginalValue, jt::Problem> read_original(const Node& node) {
    using Value = StreamlineOriginalValue;
    if (node.kind == Node::Kind::String) {
        if (node.text == "RegAbsent") return Value{Value::RegAbsent{}};
        for (const auto variant : original_variants) {
            // The other three known names need a payload, so a bare "RegDword" is refused as a
            // type error rather than reported as unknown.
            if (node.text == variant) return jt::Problem{"invalid type: unit variant, expected newtype variant", node.end};
        }
        return unknown_variant(node.text, one_of_originals(), node.end);
    }
    if (node.kind != Node::Kind::Object) return jt::invalid_type(node, "variant identifier");
    // Both {} and objects with two or more keys land here.
    if (node.members.size() != 1) {
        return jt::Problem{"invalid type: map, expected map with a single key", node.end};
    }
    // A RegAbsent key must map to null, matching the unit-variant rule in read_tweak_id.
    const auto& [name, payload] = node.members.front();
    if (name == "RegAbsent") {
        if (payload.kind != Node::Kind::Null) return jt::invalid_type(payload, "unit variant");
        return Value{Value::RegAbsent{}};
    }
    // Both numeric variants share the u32 read, and any Problem from read_u32 is returned as is.
    if (name == "RegDword" || name == "ServiceStartType") {
        auto number = jt::read_u32(payload);
        if (auto* problem = std::get_if<jt::Problem>(&number)) return *problem;
        const auto n = std::get<std::uint32_t>(number);
        if (name == "RegDword") return Value{Value::RegDword{n}};
        return Value{Value::ServiceStartType{n}};
    }
    if (name == "TaskEnabled") {
        auto flag = jt::read_bool(payload);
        if (auto* problem = std::get_if<jt::Problem>(&flag)) return *problem;
        return Value{Value::TaskEnabled{std::get<bool>(flag)}};
    }
    return unknown_variant(name, one_of_originals(), payload.end);
}

// `filed_under` is the tweak whose member holds the record; a record naming another tweak is refused,
// since revert and the undo export would otherwise act on the other tweak's setting.
std::variant<StreamlineBaselineRecord, jt::Problem> read_record(const Node& node, StreamlineTweakId filed_under) {
    // read_struct fills fields in the order of the names listed below, so fields[0] is tweak_id
    // through fields[4] as original_label.
    std::vector<const Node*> fields;
    if (auto problem = jt::read_struct(node, "StreamlineBaselineRecord",
                                       {"tweak_id", "applied_unix", "original", "applied_label", "original_label"},
                                       fields)) {
        return *problem;
    }
    StreamlineBaselineRecord record;
    auto id = read_tweak_id(*fields[0]);
    if (auto* problem = std::get_if<jt::Problem>(&id)) return *problem;
    record.tweak_id = std::get<StreamlineTweakId>(id);
    // Example: a record stored under the "AdvertisingId" key whose tweak_id is "WidgetsPolicy"
    // fails here, with the offset at the end of the tweak_id node.
    if (record.tweak_id != filed_under) {
        std::string message = "invalid value: tweak_id `";
        message.append(streamline_tweak_id_name(record.tweak_id))
            .append("`, expected `")
            .append(streamline_tweak_id_name(filed_under))
            .append("`, the tweak the record is filed under");
        return jt::Problem{std::move(message), fields[0]->end};
    }
    auto applied = jt::read_u64(*fields[1]);
    if (auto* problem = std::get_if<jt::Problem>(&applied)) return *problem;
    record.applied_unix = std::get<std::uint64_t>(applied);
    auto original = read_original(*fields[2]);
    if (auto* problem = std::get_if<jt::Problem>(&original)) return *problem;
    record.original = std::get<StreamlineOriginalValue>(original);
    // Both labels go through the same string read; the first one that fails stops the record.
    for (auto [field, label] : {std::pair{fields[3], &record.applied_label}, std::pair{fields[4], &record.original_label}}) {
        auto text = jt::read_string(*field);
        if (auto* problem = std::get_if<jt::Problem>(&text)) return *problem;
        *label = std::move(std::get<std::string>(text));
    }
    return record;
}

// Expects {"records": {"<TweakName>": record, ...}}. The first Problem anywhere aborts the whole
// store, so partial stores are never returned.
std::variant<StreamlineBaselineStore, jt::Problem> read_store(std::string_view text) {
    auto parsed = jt::parse(text);
    if (auto* problem = std::get_if<jt::Problem>(&parsed)) return *problem;
    std::vector<const Node*> fields;
    if (auto problem = jt::read_struct(std::get<Node>(parsed), "StreamlineBaselineStore", {"records"}, fields)) {
        return *problem;
    }
    const Node& map = *fields[0];
    // Only an object is accepted for records; an array or null is refused with its type.
    if (map.kind != Node::Kind::Object) return jt::invalid_type(map, "a map");
    StreamlineBaselineStore store;
    for (const auto& [name, value] : map.members) {
        // A name given twice keeps the record that comes last.
        auto id = tweak_from_name(name, value.end);
        if (auto* problem = std::get_if<jt::Problem>(&id)) return *problem;
        auto record = read_record(value, std::get<StreamlineTweakId>(id));
        if (auto* problem = std::get_if<jt::Problem>(&record)) return *problem;
        // insert_or_assign, rather than insert, is what makes a repeated name keep the later
        // record.
        store.records.insert_or_assign(std::get<StreamlineTweakId>(id), std::move(std::get<StreamlineBaselineRecord>(record)));
    }
    return store;
}

// Produces the shapes read_original accepts: "RegAbsent" as a bare string, and every other variant
// as a single-key object holding its value.
Json original_json(const StreamlineOriginalValue& original) {
    using Value = StreamlineOriginalValue;
    return std::visit(
        [](const auto& value) -> Json {
            using T = std::decay_t<decltype(value)>;
            Json object = Json::object();
            if constexpr (std::is_same_v<T, Value::RegAbsent>) {
                return Json("RegAbsent");
            } else if constexpr (std::is_same_v<T, Value::RegDword>) {
                object["RegDword"] = value.value;
            } else if constexpr (std::is_same_v<T, Value::ServiceStartType>) {
                object["ServiceStartType"] = value.value;
            } else {
                static_assert(std::is_same_v<T, Value::TaskEnabled>);
                object["TaskEnabled"] = value.value;
            }
            return object;
        },
        original.value);
}

}  // namespace

// The map key and the record's own tweak_id are written separately. read_record refuses a reload
// where they differ, so they must stay equal in the store.
std::string baseline_store_json(const StreamlineBaselineStore& store) {
    Json records = Json::object();
    for (const auto& [id, record] : store.records) {
        Json item = Json::object();
        item["tweak_id"] = std::string(streamline_tweak_id_name(record.tweak_id));
        item["applied_unix"] = record.applied_unix;
        item["original"] = original_json(record.original);
        item["applied_label"] = record.applied_label;
        item["original_label"] = record.original_label;
        records[std::string(streamline_tweak_id_name(id))] = std::move(item);
    }
    Json root = Json::object();
    root["records"] = std::move(records);
    // Json assignment or pretty writing may throw; save_baseline_store catches that.
    return write_json_pretty(root);
}

// jt::describe turns the Problem's offset into readable text against the same input.
std::variant<StreamlineBaselineStore, std::string> parse_baseline_store(std::string_view text) {
    auto store = read_store(text);
    if (auto* problem = std::get_if<jt::Problem>(&store)) return jt::describe(*problem, text);
    return std::move(std::get<StreamlineBaselineStore>(store));
}

std::variant<std::unique_ptr<FileLock>, std::string> lock_baseline_store(const fs::path& store_path, FileSystem& fs,
                                                                        std::chrono::milliseconds timeout) {
    // The parent directory is created first so the lock file beside the store can be opened; a
    // bare file name skips this step.
    if (store_path.has_parent_path()) {
        if (auto error = fs.create_directories(store_path.parent_path())) {
            return "Creating baseline directory: " + error->text();
        }
    }
    // The lock is a separate file with a "lock" extension. The store itself is never locked, so
    // every writer must take this lock.
    auto locked = acquire_store_lock(with_extension(store_path, "lock"), fs, timeout);
    if (auto* failure = std::get_if<LockFailure>(&locked)) {
        // The prefix tells a failure to open the lock file apart from a failure to acquire the
        // lock within the timeout.
        if (failure->stage == LockFailure::Stage::Open) return "Opening baseline lock: " + failure->text();
        return "Locking baseline store: " + failure->text();
    }
    return std::move(std::get<std::unique_ptr<FileLock>>(locked));
}

std::variant<StreamlineBaselineStore, std::string> load_baseline_store(const fs::path& store_path, FileSystem& fs) {
    auto read = fs.read_file(store_path);
    if (read.error) {
        // Not-found means nothing has been tracked yet, so an empty store is returned. Any other
        // read error, or a parse error, is returned as text.
        if (read.error->not_found) return StreamlineBaselineStore{};
        return "Reading Streamline baseline: " + read.error->text();
    }
    auto store = parse_baseline_store(read.bytes);
    if (auto* error = std::get_if<std::string>(&store)) return "Reading Streamline baseline: " + *error;
    return store;
}

// Returns nullopt on success or an error message. It does no locking itself, so callers take
// lock_baseline_store first when others may write.
std::optional<std::string> save_baseline_store(const fs::path& store_path, const StreamlineBaselineStore& store,
                                               FileSystem& fs) {
    std::string bytes;
    try {
        bytes = baseline_store_json(store);
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
    // Writes to a "json.tmp" sibling and then replaces the store, so a failed write leaves the
    // previous file in place.
    if (auto error = replace_with_flushed_temp(store_path, with_extension(store_path, "json.tmp"), bytes, fs)) {
        return "Saving Streamline baseline: " + error->text();
    }
    return std::nullopt;
}

// Any load failure, including a corrupt file, yields empty records, with no error surfaced.
StreamlineBaselineRecords read_baseline_records(const fs::path& store_path, FileSystem& fs) {
    auto store = load_baseline_store(store_path, fs);
    if (auto* parsed = std::get_if<StreamlineBaselineStore>(&store)) return std::move(parsed->records);
    return {};
}

// Emits a .reg body with CRLF line endings. Tweaks with no registry location are skipped. Each
// remaining record gets its key header, followed by a delete line for RegAbsent or a dword line
// for RegDword.
std::string build_streamline_undo_reg(const StreamlineBaselineRecords& records) {
    std::string text =
        "Windows Registry Editor Version 5.00\r\n"
        "; Quorvane Streamline Undo Export\r\n"
        "\r\n";
    for (const auto& [key, record] : records) {
        const auto location = registry_location(record.tweak_id);
        if (!location) continue;
        text.append("[").append(location->key).append("]\r\n");
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, StreamlineOriginalValue::RegAbsent>) {
                    // The "=-" form deletes the value, restoring the state where it did not exist.
                    text.append("\"").append(location->value_name).append("\"=-\r\n\r\n");
                } else if constexpr (std::is_same_v<T, StreamlineOriginalValue::RegDword>) {
                    // Nine bytes hold eight hex digits plus the terminator; e.g. an original of 1
                    // prints as "dword:00000001".
                    char hex[9];
                    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(value.value));
                    text.append("\"").append(location->value_name).append("\"=dword:").append(hex).append("\r\n\r\n");
                }
            },
            record.original.value);
    }
    return text;
}

// Uses the same conditions as the value lines in build_streamline_undo_reg: true once any
// registry-backed record holds RegAbsent or RegDword.
bool streamline_undo_restores_something(const StreamlineBaselineRecords& records) {
    for (const auto& [key, record] : records) {
        if (!registry_location(record.tweak_id)) continue;
        if (std::holds_alternative<StreamlineOriginalValue::RegAbsent>(record.original.value) ||
            std::holds_alternative<StreamlineOriginalValue::RegDword>(record.original.value)) {
            return true;
        }
    }
    return false;
}

// Produces UTF-16LE with the FF FE byte-order mark, low byte first for each code unit, e.g. 'A'
// (0x0041) becomes 41 00.
std::string encode_reg_file(std::string_view text) {
    const std::u16string units = utf8_to_utf16_lossy(text);
    std::string bytes = "\xFF\xFE";
    // Two bytes for the mark plus two per code unit.
    bytes.reserve(2 + units.size() * 2);
    for (const char16_t unit : units) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

}  // namespace core_model
