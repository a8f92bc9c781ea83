/*
 * Turns JSON text into a Node tree by driving the library's SAX parser with a TreeBuilder, then
 * offers checked readers that turn nodes into struct fields and scalars with serde-style messages.
 * parse hands the parser a CountingIterator, and each advance raises a byte offset kept on parse's
 * stack frame. TreeBuilder reads that offset to stamp each finished node's end and to place its
 * own failures. The builder keeps a stack of open containers and two shared child lists, and moves
 * a container's children into it when the container closes. Every Problem carries a byte offset,
 * which describe turns into a line and column.
 */
#include "json_tree.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "core_model/json.h"

namespace core_model::json_tree {

namespace {

// Walks the text for the parser and remembers how far it has read, which is where each event is.
class CountingIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator() = default;
    // furthest may be null, as it is for the end sentinel in parse; advancing such an iterator
    // records nothing.
    CountingIterator(const char* at, const char* base, std::size_t* furthest)
        : at_(at), base_(base), furthest_(furthest) {}
    reference operator*() const { return *at_; }
    // The counter is raised only when the new offset is larger, so it holds the furthest point any
    // copy has reached. For example, three advances from base leave it at 3.
    CountingIterator& operator++() {
        ++at_;
        const auto offset = static_cast<std::size_t>(at_ - base_);
        if (furthest_ != nullptr && offset > *furthest_) *furthest_ = offset;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator old = *this;
        ++*this;
        return old;
    }
    // Only positions are compared, so a counting iterator equals the counterless end sentinel at
    // the same address.
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
    bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

private:
    const char* at_ = nullptr;
    const char* base_ = nullptr;
    std::size_t* furthest_ = nullptr;
};

// Deeper documents than this are refused, which also bounds the recursion of the tree's destructor.
constexpr std::size_t max_depth = 128;

class TreeBuilder {
public:
    // furthest must point at the counter the iterator raises and must outlive the builder; fail
    // and add dereference it without a null check.
    explicit TreeBuilder(const std::size_t* furthest) : furthest_(furthest) {}

    // Each value event builds one node and passes it to add, which stores it under the innermost
    // open container or makes it the root. Returning false stops the parse.
    bool null() { return add(Node{}); }
    bool boolean(bool value) {
        Node node;
        node.kind = Node::Kind::Boolean;
        node.boolean = value;
        return add(std::move(node));
    }
    bool number_integer(Json::number_integer_t value) {
        Node node;
        node.kind = Node::Kind::Integer;
        node.integer = value;
        return add(std::move(node));
    }
    bool number_unsigned(Json::number_unsigned_t value) {
        Node node;
        node.kind = Node::Kind::Unsigned;
        node.unsigned_value = value;
        return add(std::move(node));
    }
    // Infinite or NaN values, such as a literal too large for a double, are refused at the current
    // read offset. The lexeme argument is ignored.
    bool number_float(Json::number_float_t value, const Json::string_t&) {
        if (!std::isfinite(value)) return fail("number out of range");
        Node node;
        node.kind = Node::Kind::Float;
        node.number = value;
        return add(std::move(node));
    }
    // The parser's buffer is moved from, so the node owns the text from here on.
    bool string(Json::string_t& value) {
        Node node;
        node.kind = Node::Kind::String;
        node.text = std::move(value);
        return add(std::move(node));
    }
    // Binary events are refused with a message, which keeps every node to the JSON kinds.
    bool binary(Json::binary_t&) { return fail("binary values are not JSON"); }
    // The size hint is ignored; a container's length comes from the children it collects.
    bool start_object(std::size_t) { return open(Node::Kind::Object); }
    // The name waits here until the next value or container: open stashes it in the new slot, and
    // add consumes it.
    bool key(Json::string_t& name) {
        pending_key_ = std::move(name);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Node::Kind::Array); }
    bool end_array() { return close(); }
    // Rewords the library's message in the store's terms. The position the library reports is
    // kept, not the builder's counter.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        std::string what = ex.what();
        // Drop the library's "[json.exception.parse_error.101] parse error at line 1, column 2: " prefix;
        // the position is added in the store's own form.
        if (const auto colon = what.find(": "); colon != std::string::npos) what.erase(0, colon + 2);
        // A complete document followed by anything but white space is named the way the store readers
        // have always named it.
        constexpr std::string_view end_expected = "expected end of input";
        // Only the end of the message is compared, so any message ending in "expected end of
        // input" becomes "trailing characters".
        if (what.size() >= end_expected.size() &&
            what.compare(what.size() - end_expected.size(), end_expected.size(), end_expected) == 0) {
            what = "trailing characters";
        }
        problem_ = Problem{std::move(what), position};
        // Returning false tells the parser to stop.
        return false;
    }

    std::optional<Problem> problem() const { return problem_; }
    // Moves the root out, leaving the builder's copy moved-from. It is meaningful only after a
    // parse without a problem.
    Node take_root() { return std::move(root_); }

private:
    // Failures the builder finds itself are placed at the furthest offset read so far.
    bool fail(std::string message) {
        problem_ = Problem{std::move(message), *furthest_};
        return false;
    }
    // Depth counts open containers, so with max_depth at 128 the 129th nested opening fails. The
    // pending key moves into the slot so that members of the nested container cannot overwrite it.
    bool open(Node::Kind kind) {
        if (stack_.size() >= max_depth) return fail("recursion limit exceeded");
        stack_.push_back(Slot{kind, std::move(pending_key_), members_.size(), elements_.size()});
        return true;
    }
    // The children of every open container wait in one shared list each and move into their parent
    // once, sized exactly, when it closes: a container never grows piece by piece, which leaves no
    // trail of outgrown blocks for the heap to search through (the Windows heap slows down
    // quadratically with them), and the shared lists themselves grow geometrically and are reused.
    bool close() {
        // This relies on the parser sending each end event after its matching start, so the top
        // slot is the container being closed.
        Slot slot = std::move(stack_.back());
        stack_.pop_back();
        Node node;
        node.kind = slot.kind;
        if (slot.kind == Node::Kind::Object) {
            // Example: if members_ holds 5 entries and this object started at 2, entries 2 to 4
            // move in in file order, and the list shrinks back to 2 for the parent's own members.
            node.members.reserve(members_.size() - slot.first_member);
            std::move(members_.begin() + static_cast<std::ptrdiff_t>(slot.first_member), members_.end(),
                      std::back_inserter(node.members));
            // The erase is needed because std::move leaves the moved-from entries in place;
            // without it, they would land in the parent.
            members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(slot.first_member), members_.end());
        } else {
            node.elements.reserve(elements_.size() - slot.first_element);
            std::move(elements_.begin() + static_cast<std::ptrdiff_t>(slot.first_element), elements_.end(),
                      std::back_inserter(node.elements));
            elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(slot.first_element), elements_.end());
        }
        // Restores the name this container was opened under, so that add files it in its parent
        // object.
        pending_key_ = std::move(slot.key);
        return add(std::move(node));
    }
    bool add(Node node) {
        // The end offset is the one the reader had reached when the value finished. For a
        // container, that is after its closing bracket.
        node.end = *furthest_;
        // With no container open, the value is the whole document.
        if (stack_.empty()) {
            root_ = std::move(node);
            return true;
        }
        if (stack_.back().kind == Node::Kind::Object) {
            // A repeated name is appended again rather than merged, which is what lets read_struct
            // see duplicates.
            members_.push_back(Member{std::move(pending_key_), std::move(node)});
        } else {
            elements_.push_back(std::move(node));
        }
        // Cleared after every value so that a later array element or container cannot inherit this
        // name.
        pending_key_.clear();
        return true;
    }

    // One entry for each open container, innermost last.
    struct Slot {
        Node::Kind kind;
        std::string key;            // the member name the node will be stored under in its parent object
        std::size_t first_member;   // where its children start in `members_` (an object's)
        std::size_t first_element;  // or in `elements_` (an array's)
    };
    const std::size_t* furthest_;
    std::vector<Slot> stack_;
    // Children of all open objects, outermost first; each slot's first_member marks where its
    // share begins.
    std::vector<Member> members_;
    // Children of all open arrays, laid out the same way as members_.
    std::vector<Node> elements_;
    std::string pending_key_;
    Node root_;
    std::optional<Problem> problem_;
};

// Wraps text in backticks for messages; for example, 5 becomes `5`.
std::string backticked(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 2);
    result.append(1, '`').append(text).append(1, '`');
    return result;
}

}  // namespace

std::variant<Node, Problem> parse(std::string_view text) {
    // The library would skip a byte-order mark; the stores are written without one and refuse it.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") return Problem{"expected value", 1};
    // Written by the begin iterator and read by the builder; it lives on this frame for the whole
    // parse.
    std::size_t furthest = 0;
    TreeBuilder builder(&furthest);
    const char* base = text.data();
    CountingIterator first(base, base, &furthest);
    // The end sentinel has no counter, so comparing against it records nothing.
    CountingIterator last(base + text.size(), base, nullptr);
    const bool ok = Json::sax_parse(first, last, &builder);
    // A builder problem is reported even if the parser returned true. Without one, a failed parse
    // gets a generic message at the furthest offset.
    if (!ok || builder.problem()) {
        if (auto problem = builder.problem()) return *problem;
        return Problem{"invalid JSON", furthest};
    }
    return builder.take_root();
}

std::string describe(const Problem& problem, std::string_view text) {
    const std::size_t offset = std::min(problem.offset, text.size());
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    return problem.message + " at line " + std::to_string(line) + " column " + std::to_string(offset - line_start);
}

std::string unexpected(const Node& node) {
    switch (node.kind) {
        case Node::Kind::Null: return "null";
        case Node::Kind::Boolean: return node.boolean ? "boolean `true`" : "boolean `false`";
        case Node::Kind::Integer: return "integer " + backticked(std::to_string(node.integer));
        case Node::Kind::Unsigned: return "integer " + backticked(std::to_string(node.unsigned_value));
        // The float is rendered through write_json_compact rather than std::to_string.
        case Node::Kind::Float: return "floating point " + backticked(write_json_compact(Json(node.number)));
        // Strings are written as JSON, so they appear quoted rather than backticked.
        case Node::Kind::String: return "string " + write_json_compact(Json(node.text));
        case Node::Kind::Array: return "sequence";
        case Node::Kind::Object: return "map";
    }
    // Reached only if kind holds a value outside the enum.
    return "value";
}

Problem invalid_type(const Node& node, std::string_view expected) {
    // The problem is placed at the node's end; for example, "invalid type: map, expected a
    // string".
    return Problem{"invalid type: " + unexpected(node) + ", expected " + std::string(expected), node.end};
}

std::optional<Problem> read_struct(const Node& node, std::string_view struct_name,
                                   std::initializer_list<std::string_view> names, std::vector<const Node*>& fields) {
    // Every slot starts unfilled. On failure, some entries may already point into node.
    fields.assign(names.size(), nullptr);
    const std::string expected = "struct " + std::string(struct_name);
    if (node.kind == Node::Kind::Array) {
        // Example: an array of 2 elements read with 3 names gives "invalid length 2, expected
        // struct X with 3 elements".
        if (node.elements.size() != names.size()) {
            return Problem{"invalid length " + std::to_string(node.elements.size()) + ", expected " + expected +
                               " with " + std::to_string(names.size()) + " elements",
                           node.end};
        }
        for (std::size_t i = 0; i < names.size(); ++i) fields[i] = &node.elements[i];
        return std::nullopt;
    }
    if (node.kind != Node::Kind::Object) return invalid_type(node, expected);
    // Each member is matched by a linear scan of names; an index equal to names.size() means no
    // match.
    for (const auto& [name, value] : node.members) {
        std::size_t index = 0;
        for (const auto field : names) {
            if (field == name) break;
            ++index;
        }
        if (index == names.size()) continue;  // unknown members are skipped
        // A repeated known field is reported at the end of its second occurrence.
        if (fields[index] != nullptr) return Problem{"duplicate field " + backticked(name), value.end};
        fields[index] = &value;
    }
    // The first missing field, in the order of names, is reported at the object's end.
    std::size_t index = 0;
    for (const auto field : names) {
        if (fields[index++] == nullptr) return Problem{"missing field " + backticked(field), node.end};
    }
    return std::nullopt;
}

std::variant<std::uint64_t, Problem> read_u64(const Node& node) {
    // Unsigned nodes pass whole; an Integer node that is not negative, such as the zero from "-0",
    // is accepted too.
    if (node.kind == Node::Kind::Unsigned) return node.unsigned_value;
    if (node.kind == Node::Kind::Integer && node.integer >= 0) return static_cast<std::uint64_t>(node.integer);  // "-0"
    if (node.kind == Node::Kind::Integer) {
        return Problem{"invalid value: integer " + backticked(std::to_string(node.integer)) + ", expected u64",
                       node.end};
    }
    return invalid_type(node, "u64");
}

std::variant<std::uint32_t, Problem> read_u32(const Node& node) {
    if (node.kind == Node::Kind::Unsigned) {
        // Range check: 4294967295 passes, while 4294967296 gives "invalid value: integer
        // `4294967296`, expected u32".
        if (node.unsigned_value <= std::numeric_limits<std::uint32_t>::max()) {
            return static_cast<std::uint32_t>(node.unsigned_value);
        }
        return Problem{"invalid value: integer " + backticked(std::to_string(node.unsigned_value)) + ", expected u32",
                       node.end};
    }
    if (node.kind == Node::Kind::Integer && node.integer >= 0) return static_cast<std::uint32_t>(node.integer);  // "-0"
    if (node.kind == Node::Kind::Integer) {
        return Problem{"invalid value: integer " + backticked(std::to_string(node.integer)) + ", expected u32", node.end};
    }
    return invalid_type(node, "u32");
}

std::variant<std::string, Problem> read_string(const Node& node) {
    if (node.kind == Node::Kind::String) return node.text;
    return invalid_type(node, "a string");
}

std::variant<bool, Problem> read_bool(const Node& node) {
    if (node.kind == Node::Kind::Boolean) return node.boolean;
    return invalid_type(node, "a boolean");
}

// Every numeric kind is accepted and narrowed to float, so 3 reads as 3.0f and values beyond float
// precision are rounded.
std::variant<float, Problem> read_f32(const Node& node) {
    switch (node.kind) {
        case Node::Kind::Integer: return static_cast<float>(node.integer);
        case Node::Kind::Unsigned: return static_cast<float>(node.unsigned_value);
        case Node::Kind::Float: return static_cast<float>(node.number);
        default: return invalid_type(node, "f32");
    }
}

}  // namespace core_model::json_tree
