/*
 * Tests the jt tree parser against the library's own parser: each parsed tree is turned back into
 * a Json value by as_json and compared with Json::parse of the same text. Other tests check three
 * things. Repeated member names stay as separate members in file order. Each node's end offset is
 * the position just past its value's last byte. An unfinished or too deeply nested document comes
 * back as a Problem instead of a Node.
 */
#include <gtest/gtest.h>

#include "core_model/json.h"
#include "json_tree.h"

using namespace core_model;
namespace jt = core_model::json_tree;

namespace {

// The tree as the library's own document, to compare with the library's parse of the same text.
Json as_json(const jt::Node& node) {
    // Recurses by kind. Containers start from an empty Json array or object and add each converted
    // child in order, so nesting depth here follows the tree's depth.
    switch (node.kind) {
        case jt::Node::Kind::Null: return nullptr;
        case jt::Node::Kind::Boolean: return node.boolean;
        case jt::Node::Kind::Integer: return node.integer;
        case jt::Node::Kind::Unsigned: return node.unsigned_value;
        case jt::Node::Kind::Float: return node.number;
        case jt::Node::Kind::String: return node.text;
        case jt::Node::Kind::Array: {
            Json array = Json::array();
            for (const auto& element : node.elements) array.push_back(as_json(element));
            return array;
        }
        case jt::Node::Kind::Object: {
            Json object = Json::object();
            // Assigning by name keeps one value per name, so a repeated name would collapse here;
            // the documents passed in this file's first test have no repeated names.
            for (const auto& [name, value] : node.members) object[name] = as_json(value);
            return object;
        }
    }
    // Returned only for a kind value that none of the cases names.
    return nullptr;
}

}  // namespace

// Children of nested containers are gathered side by side while their parents are still open:
// each must land in its own parent, in file order.
TEST(JsonTree, NestedContainersKeepTheirOwnChildrenInOrder) {
    const char* const documents[] = {
        R"({})",
        R"([])",
        R"({"a": {}, "b": [], "c": [[], {}], "d": 1})",
        R"([1, [2, [3, [4, {"x": [5, 6], "y": {"z": [7]}}], 8], 9], 10])",
        R"({"outer": {"first": [1, 2, {"k": "v"}], "second": {"m": [true, false, null]}, "third": -3}, "after": 2.5})",
        R"([{"a": 1}, {"b": [2, {"c": 3}]}, [], [{"d": {}}], "tail"])",
    };
    for (const char* text : documents) {
        SCOPED_TRACE(text);
        auto parsed = jt::parse(text);
        ASSERT_TRUE(std::holds_alternative<jt::Node>(parsed));
        EXPECT_EQ(as_json(std::get<jt::Node>(parsed)), Json::parse(text));
    }
}

TEST(JsonTree, RepeatedNamesStayAndEachValueKnowsWhereItEnded) {
    const std::string text = R"({"a": [1, {"b": 2}], "a": {"c": []}})";
    auto parsed = jt::parse(text);
    ASSERT_TRUE(std::holds_alternative<jt::Node>(parsed));
    const auto& root = std::get<jt::Node>(parsed);
    ASSERT_EQ(root.members.size(), 2u);
    EXPECT_EQ(root.members[0].name, "a");
    EXPECT_EQ(root.members[1].name, "a");
    EXPECT_EQ(root.members[0].value.kind, jt::Node::Kind::Array);
    EXPECT_EQ(root.members[1].value.kind, jt::Node::Kind::Object);
    // end counts bytes from the start of the text: the first array closes at end 19, the length of
    // the expected prefix ending in "]".
    EXPECT_EQ(text.substr(0, root.members[0].value.end), R"({"a": [1, {"b": 2}])");
    EXPECT_EQ(text.substr(0, root.members[0].value.elements[1].end), R"({"a": [1, {"b": 2})");
    EXPECT_EQ(text.substr(0, root.members[1].value.members[0].value.end), R"({"a": [1, {"b": 2}], "a": {"c": [])");
    // Nothing follows the root's closing brace, so its end is the whole text's length.
    EXPECT_EQ(root.end, text.size());
}

TEST(JsonTree, AnUnfinishedOrTooDeepDocumentIsAProblem) {
    // The outer object is never closed, so the text ends inside it.
    EXPECT_TRUE(std::holds_alternative<jt::Problem>(jt::parse(R"({"a": [1, {"b": 2})")));
    // 200 nested arrays are refused while 100 are accepted, so the depth limit is at least 100 and
    // below 200.
    EXPECT_TRUE(std::holds_alternative<jt::Problem>(jt::parse(std::string(200, '[') + std::string(200, ']'))));
    EXPECT_TRUE(std::holds_alternative<jt::Node>(jt::parse(std::string(100, '[') + std::string(100, ']'))));
}
