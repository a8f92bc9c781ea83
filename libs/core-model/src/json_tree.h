#pragma once
// The stores' reader: parses JSON into a tree that keeps every member in file order (repeated names
// included) and where each value ended, so the store decoders can tell a repeated struct field (an
// error) from a repeated map key (the last one wins) and say where a problem is.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace core_model::json_tree {

struct Member;

struct Node {
    enum class Kind { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::int64_t integer = 0;        // Kind::Integer: negative integers
    std::uint64_t unsigned_value = 0;  // Kind::Unsigned: non-negative integers
    double number = 0;
    std::string text;
    std::vector<Node> elements;
    std::vector<Member> members;  // in file order, repeated names kept
    std::size_t end = 0;          // byte offset the reader had reached after the value
};

struct Member {
    std::string name;
    Node value;
};

// A problem with the document and the byte offset where it was found.
struct Problem {
    std::string message;
    std::size_t offset = 0;
};

// Parses one JSON document: whitespace around it, nothing after it, no byte-order mark.
std::variant<Node, Problem> parse(std::string_view text);

// "{message} at line {} column {}" for a problem in `text`.
std::string describe(const Problem& problem, std::string_view text);

// serde-like description of a value's type: "integer `5`", "string \"x\"", "map", ...
std::string unexpected(const Node& node);
Problem invalid_type(const Node& node, std::string_view expected);

// The fields of a struct, given as an object (any order, unknown names skipped, no name twice, none
// missing) or as an array of exactly the field values in order. `fields[i]` receives field i.
std::optional<Problem> read_struct(const Node& node, std::string_view struct_name,
                                   std::initializer_list<std::string_view> names,
                                   std::vector<const Node*>& fields);

// Checked scalar reads.
std::variant<std::uint64_t, Problem> read_u64(const Node& node);
std::variant<std::uint32_t, Problem> read_u32(const Node& node);
std::variant<std::string, Problem> read_string(const Node& node);
std::variant<bool, Problem> read_bool(const Node& node);
std::variant<float, Problem> read_f32(const Node& node);

}  // namespace core_model::json_tree
