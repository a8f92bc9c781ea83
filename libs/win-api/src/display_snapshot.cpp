// The keep-or-revert snapshot as compact JSON: its writer, its strict reader and the conversion
// of display configuration modes to and from their stored records.
#include <algorithm>
#include <limits>

#include "core_model/json.h"
#include "json_tree.h"
#include "win_api/display.h"

namespace win_api {

namespace jt = core_model::json_tree;
using core_model::Json;
using Node = jt::Node;

namespace {

// The first of the raw mode words names its kind. These two values pick a source or a target
// payload, and mode_record_from_words refuses any other value.
constexpr std::uint32_t kModeTypeSource = 1;
constexpr std::uint32_t kModeTypeTarget = 2;

// ---- Writing ---------------------------------------------------------------------------------

template <std::size_t N>
Json word_array(const std::array<std::uint32_t, N>& words) {
    // Words keep their array order, so read_words gets them back index for index.
    Json out = Json::array();
    for (std::uint32_t w : words) out.push_back(w);
    return out;
}

// Writes the eleven fields under the same names read_mode_snapshot demands, so a written mode
// snapshot reads back. On reading, x and y are taken as i32 and the rest as u32.
Json mode_snapshot_object(const ModeSnapshot& m) {
    Json out = Json::object();
    out["device"] = m.device;
    out["width"] = m.width;
    out["height"] = m.height;
    out["frequency"] = m.frequency;
    out["bits_per_pixel"] = m.bits_per_pixel;
    out["flags"] = m.flags;
    out["x"] = m.x;
    out["y"] = m.y;
    out["orientation"] = m.orientation;
    out["fixed_output"] = m.fixed_output;
    out["fields"] = m.fields;
    return out;
}

// Externally tagged: a one-key object such as {"Source":[...]} whose key names the variant, the
// shape that tagged() and read_payload expect. A payload that is not a Source is written as a
// Target.
Json serialize_ccd_mode_payload(const CcdModePayload& payload) {
    Json out = Json::object();
    if (const auto* source = std::get_if<CcdModePayload::Source>(&payload.value)) {
        out["Source"] = word_array(source->words);
    } else {
        out["Target"] = word_array(std::get<CcdModePayload::Target>(payload.value).words);
    }
    return out;
}

// An object with id, luid_low, luid_high and the tagged payload under mode, the four keys
// read_mode_record requires.
Json serialize_mode_record(const ModeRecord& record) {
    Json out = Json::object();
    out["id"] = record.id;
    out["luid_low"] = record.luid_low;
    out["luid_high"] = record.luid_high;
    out["mode"] = serialize_ccd_mode_payload(record.mode);
    return out;
}

// Each path becomes a bare word array. read_topology reads it back with read_words, which needs
// exactly the same length.
void write_snapshot_paths_field(Json& topology, const std::vector<SnapshotPath>& paths) {
    Json list = Json::array();
    for (const auto& path : paths) list.push_back(word_array(path));
    topology["paths"] = std::move(list);
}

void write_snapshot_modes_field(Json& topology, const std::vector<ModeRecord>& modes) {
    Json list = Json::array();
    // Modes keep their order, one serialized record each.
    for (const auto& record : modes) list.push_back(serialize_mode_record(record));
    topology["modes"] = std::move(list);
}

// ---- Reading ---------------------------------------------------------------------------------

// Every object of the format refuses a repeated key, listed or not.
std::optional<jt::Problem> refuse_repeated_keys(const Node& node) {
    // Compares every member with each earlier one, so a repeat is reported at its second
    // occurrence. For example, {"x":1,"x":2} fails as duplicate field `x` at the end of the 2.
    for (std::size_t i = 0; i < node.members.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (node.members[j].name == node.members[i].name) {
                return jt::Problem{"duplicate field `" + node.members[i].name + "`", node.members[i].value.end};
            }
        }
    }
    return std::nullopt;
}

// The listed fields of an object (unknown keys skipped, none missing, none repeated).
std::optional<jt::Problem> object_fields(const Node& node, std::string_view name,
                                         std::initializer_list<std::string_view> names,
                                         std::vector<const Node*>& fields) {
    // A non-object fails before any key check. Callers then index fields in the order of names.
    if (node.kind != Node::Kind::Object) return jt::invalid_type(node, "struct " + std::string(name));
    if (auto problem = refuse_repeated_keys(node)) return problem;
    return jt::read_struct(node, name, names, fields);
}

// Adapts jt::read_u32's value-or-problem result to the out-parameter style used here. When the
// node is refused, out is left untouched.
std::optional<jt::Problem> read_u32(const Node& node, std::uint32_t& out) {
    auto value = jt::read_u32(node);
    if (auto* problem = std::get_if<jt::Problem>(&value)) return *problem;
    out = std::get<std::uint32_t>(value);
    return std::nullopt;
}

std::optional<jt::Problem> read_i32(const Node& node, std::int32_t& out) {
    // Both bounds are widened to 64 bits so they compare directly with the parser's integer.
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    // A signed node must lie within the i32 range. An unsigned node only needs the upper bound, so
    // 2147483648 is refused with an i32 message while -5 and 5 both pass. Any other node kind is a
    // type error.
    if (node.kind == Node::Kind::Integer) {
        if (node.integer < lo || node.integer > hi) {
            return jt::Problem{"invalid value: integer `" + std::to_string(node.integer) + "`, expected i32", node.end};
        }
        out = static_cast<std::int32_t>(node.integer);
        return std::nullopt;
    }
    if (node.kind == Node::Kind::Unsigned) {
        if (node.unsigned_value > static_cast<std::uint64_t>(hi)) {
            return jt::Problem{"invalid value: integer `" + std::to_string(node.unsigned_value) + "`, expected i32",
                               node.end};
        }
        out = static_cast<std::int32_t>(node.unsigned_value);
        return std::nullopt;
    }
    return jt::invalid_type(node, "i32");
}

template <std::size_t N>
std::optional<jt::Problem> read_words(const Node& node, std::array<std::uint32_t, N>& out) {
    // Length is checked before any element. So a 3-element array where 4 are needed fails as
    // invalid length 3 at the array's end, not on an element.
    if (node.kind != Node::Kind::Array) return jt::invalid_type(node, "an array of length " + std::to_string(N));
    if (node.elements.size() != N) {
        return jt::Problem{"invalid length " + std::to_string(node.elements.size()) + ", expected an array of length " +
                               std::to_string(N),
                           node.end};
    }
    // Elements convert in order and the first bad one stops the read, by which time earlier
    // entries of out are already written.
    for (std::size_t i = 0; i < N; ++i) {
        if (auto problem = read_u32(node.elements[i], out[i])) return problem;
    }
    return std::nullopt;
}

std::optional<jt::Problem> read_mode_snapshot(const Node& node, ModeSnapshot& out) {
    std::vector<const Node*> f;
    if (auto problem = object_fields(node, "ModeSnapshot",
                                     {"device", "width", "height", "frequency", "bits_per_pixel", "flags", "x", "y",
                                      "orientation", "fixed_output", "fields"},
                                     f)) {
        return problem;
    }
    // The device must be a JSON string; a number there is a type error, not a conversion.
    if (f[0]->kind != Node::Kind::String) return jt::invalid_type(*f[0], "a string");
    out.device = f[0]->text;
    std::optional<jt::Problem> problem;
    // Each || both stores that step's problem and stops at the first failure. So fields are read
    // in list order and the earliest bad one is returned. x and y are the only fields read as
    // signed.
    if ((problem = read_u32(*f[1], out.width)) || (problem = read_u32(*f[2], out.height)) ||
        (problem = read_u32(*f[3], out.frequency)) || (problem = read_u32(*f[4], out.bits_per_pixel)) ||
        (problem = read_u32(*f[5], out.flags)) || (problem = read_i32(*f[6], out.x)) ||
        (problem = read_i32(*f[7], out.y)) || (problem = read_u32(*f[8], out.orientation)) ||
        (problem = read_u32(*f[9], out.fixed_output)) || (problem = read_u32(*f[10], out.fields))) {
        return problem;
    }
    return std::nullopt;
}

// An externally tagged variant: an object with exactly one key naming it.
std::optional<jt::Problem> tagged(const Node& node, std::string_view expected_names, const jt::Member*& out) {
    // A bare string is the shape a unit variant would take, so it gets its own message rather than
    // a generic type error. expected_names only feeds that message.
    if (node.kind == Node::Kind::String) {
        return jt::Problem{"invalid type: unit variant, expected " + std::string(expected_names), node.end};
    }
    if (node.kind != Node::Kind::Object) return jt::invalid_type(node, "enum");
    // There must be exactly one member: {} and {"Source":[],"Target":[]} both fail here before any
    // name is looked at.
    if (node.members.size() != 1) {
        return jt::Problem{"invalid type: map, expected map with a single key", node.end};
    }
    out = &node.members.front();
    return std::nullopt;
}

// Positioned at the end of the member's value, like the duplicate-key error.
jt::Problem unknown_variant(const jt::Member& member, std::string_view expected) {
    return jt::Problem{"unknown variant `" + member.name + "`, expected " + std::string(expected), member.value.end};
}

std::optional<jt::Problem> read_payload(const Node& node, CcdModePayload& out) {
    const jt::Member* member = nullptr;
    if (auto problem = tagged(node, "newtype variant", member)) return problem;
    // Variant names are compared exactly, so case matters. The payload arrays must have their
    // exact length, which read_words checks.
    if (member->name == "Source") {
        CcdModePayload::Source source{};
        if (auto problem = read_words(member->value, source.words)) return problem;
        out.value = source;
        return std::nullopt;
    }
    if (member->name == "Target") {
        CcdModePayload::Target target{};
        if (auto problem = read_words(member->value, target.words)) return problem;
        out.value = target;
        return std::nullopt;
    }
    return unknown_variant(*member, "`Source` or `Target`");
}

std::optional<jt::Problem> read_mode_record(const Node& node, ModeRecord& out) {
    std::vector<const Node*> f;
    if (auto problem = object_fields(node, "ModeRecord", {"id", "luid_low", "luid_high", "mode"}, f)) return problem;
    std::optional<jt::Problem> problem;
    // luid_high is read as signed, matching the cast that mode_record_to_words applies when
    // storing it back as a word.
    if ((problem = read_u32(*f[0], out.id)) || (problem = read_u32(*f[1], out.luid_low)) ||
        (problem = read_i32(*f[2], out.luid_high)) || (problem = read_payload(*f[3], out.mode))) {
        return problem;
    }
    return std::nullopt;
}

std::optional<jt::Problem> read_topology(const Node& node, DisplaySnapshot::Topology& out) {
    std::vector<const Node*> f;
    if (auto problem = object_fields(node, "Topology", {"paths", "modes"}, f)) return problem;
    // Paths are read before modes, and each element is fully read before it is appended, so out
    // only ever holds whole entries. The first bad element ends the read.
    if (f[0]->kind != Node::Kind::Array) return jt::invalid_type(*f[0], "a sequence");
    for (const Node& element : f[0]->elements) {
        SnapshotPath path{};
        if (auto problem = read_words(element, path)) return problem;
        out.paths.push_back(path);
    }
    if (f[1]->kind != Node::Kind::Array) return jt::invalid_type(*f[1], "a sequence");
    for (const Node& element : f[1]->elements) {
        ModeRecord record;
        if (auto problem = read_mode_record(element, record)) return problem;
        out.modes.push_back(std::move(record));
    }
    return std::nullopt;
}

std::optional<jt::Problem> read_tagged_snapshot(const Node& node, DisplaySnapshot& out) {
    const jt::Member* member = nullptr;
    if (auto problem = tagged(node, "newtype variant", member)) return problem;
    // The two names match the keys display_snapshot_to_json writes; any other single key is an
    // unknown variant.
    if (member->name == "Mode") {
        DisplaySnapshot::Mode mode;
        if (auto problem = read_mode_snapshot(member->value, mode.snapshot)) return problem;
        out.value = std::move(mode);
        return std::nullopt;
    }
    if (member->name == "Topology") {
        DisplaySnapshot::Topology topology;
        if (auto problem = read_topology(member->value, topology)) return problem;
        out.value = std::move(topology);
        return std::nullopt;
    }
    return unknown_variant(*member, "`Mode` or `Topology`");
}

}  // namespace

// Word layout: word 0 is the kind, 1 the id, 2 and 3 the low and high LUID halves. The payload
// starts at word 4 and takes as many words as the payload's array holds.
Result<ModeRecord> mode_record_from_words(const CcdModeWords& words) {
    ModeRecord record;
    record.id = words[1];
    record.luid_low = words[2];
    // The high half is converted to signed, so 0xFFFFFFFF becomes -1.
    record.luid_high = static_cast<std::int32_t>(words[3]);
    if (words[0] == kModeTypeSource) {
        CcdModePayload::Source source{};
        std::copy_n(words.begin() + 4, source.words.size(), source.words.begin());
        record.mode.value = source;
    } else if (words[0] == kModeTypeTarget) {
        CcdModePayload::Target target{};
        std::copy_n(words.begin() + 4, target.words.size(), target.words.begin());
        record.mode.value = target;
    } else {
        // An unknown kind fails the whole record before any payload copy.
        return fail(kUnsupportedCcdMode);
    }
    return record;
}

CcdModeWords mode_record_to_words(const ModeRecord& record) {
    // Value-initialised, so any words past the payload stay zero.
    CcdModeWords words{};
    words[1] = record.id;
    words[2] = record.luid_low;
    // The inverse of the signed conversion on reading: -1 is stored as 0xFFFFFFFF, so a record
    // survives the round trip.
    words[3] = static_cast<std::uint32_t>(record.luid_high);
    if (const auto* source = std::get_if<CcdModePayload::Source>(&record.mode.value)) {
        words[0] = kModeTypeSource;
        std::copy(source->words.begin(), source->words.end(), words.begin() + 4);
    } else {
        const auto& target = std::get<CcdModePayload::Target>(record.mode.value);
        words[0] = kModeTypeTarget;
        std::copy(target.words.begin(), target.words.end(), words.begin() + 4);
    }
    return words;
}

// Paths are copied as they are. The first mode whose kind is neither source nor target fails the
// whole snapshot, so no partial topology is returned.
Result<DisplaySnapshot> build_topology_snapshot(std::span<const SnapshotPath> paths,
                                                std::span<const CcdModeWords> modes) {
    DisplaySnapshot::Topology topology;
    topology.paths.assign(paths.begin(), paths.end());
    for (const auto& words : modes) {
        auto record = mode_record_from_words(words);
        if (!record) return Error{record.error()};
        topology.modes.push_back(std::move(*record));
    }
    return DisplaySnapshot{std::move(topology)};
}

// Produces {"Mode":{...}} or {"Topology":{"paths":[...],"modes":[...]}}, the tagged form both
// readers accept. Anything that is not a Mode is written as a Topology.
std::string display_snapshot_to_json(const DisplaySnapshot& snapshot) {
    Json out = Json::object();
    if (const auto* mode = std::get_if<DisplaySnapshot::Mode>(&snapshot.value)) {
        out["Mode"] = mode_snapshot_object(mode->snapshot);
    } else {
        const auto& topology = std::get<DisplaySnapshot::Topology>(snapshot.value);
        Json inner = Json::object();
        write_snapshot_paths_field(inner, topology.paths);
        write_snapshot_modes_field(inner, topology.modes);
        out["Topology"] = std::move(inner);
    }
    return core_model::write_json_compact(out);
}

std::string mode_snapshot_text(const ModeSnapshot& mode) {
    // Always the tagged form, so parse_display_snapshot's first reading takes it.
    return display_snapshot_to_json(DisplaySnapshot{DisplaySnapshot::Mode{mode}});
}

// The strict reader: only the tagged form passes, and a bare mode object fails the single-key
// check. Parse errors and shape errors are both rendered by jt::describe against the original
// text.
Result<DisplaySnapshot> deserialize_display_snapshot(std::string_view text) {
    auto parsed = jt::parse(text);
    if (auto* problem = std::get_if<jt::Problem>(&parsed)) return fail(jt::describe(*problem, text));
    DisplaySnapshot snapshot;
    if (auto problem = read_tagged_snapshot(std::get<Node>(parsed), snapshot)) return fail(jt::describe(*problem, text));
    return snapshot;
}

Result<DisplaySnapshot> parse_display_snapshot(std::string_view text) {
    auto parsed = jt::parse(text);
    if (auto* problem = std::get_if<jt::Problem>(&parsed)) return fail(jt::describe(*problem, text));
    const Node& root = std::get<Node>(parsed);
    DisplaySnapshot snapshot;
    // An empty optional means the tagged reading succeeded.
    if (!read_tagged_snapshot(root, snapshot)) return snapshot;
    // The second form: the mode snapshot's own object without its tag. When neither reading
    // works, the error is this second reading's.
    DisplaySnapshot::Mode bare;
    if (auto problem = read_mode_snapshot(root, bare.snapshot)) return fail(jt::describe(*problem, text));
    return DisplaySnapshot{std::move(bare)};
}

}  // namespace win_api
