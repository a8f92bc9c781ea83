/*
 * Tests core_model's JSON writer and strict parser. On the writer side it covers string escaping,
 * compact and pretty layouts, full-range integers, and the shortest text for 32-bit and 64-bit
 * floats. On the parser side it covers key order, number typing, and refusals with "at line L
 * column C" messages. It also covers json_record_fields, which reads a record given as an object
 * or an array and reports mismatches as error text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core_model/json.h"

using namespace core_model;

TEST(JsonWrite, EscapesOnlyWhatJsonRequires) {
    // The NUL is appended separately, since constructing from the literal alone would stop at the
    // first '\0'.
    const Json s = std::string("q\" b\\ \b\f\n\r\t \x01\x1f\x7f / \u00E9\u20AC\U0001F600 ") + '\0';
    EXPECT_EQ(write_json_compact(s),
              "\"q\\\" b\\\\ \\b\\f\\n\\r\\t \\u0001\\u001f\x7f / \u00E9\u20AC\U0001F600 \\u0000\"");
    // A broken byte sequence is written as U+FFFD so the output stays valid UTF-8.
    EXPECT_EQ(write_json_compact(Json("a\xC3(")), "\"a\uFFFD(\"");
    EXPECT_EQ(write_json_compact(Json{{"k\n", "v"}}), "{\"k\\n\":\"v\"}");
}

// Object members keep insertion order. Pretty output indents by two spaces and puts ": " after
// keys, and empty arrays and objects stay "[]" and "{}" even there.
TEST(JsonWrite, CompactAndPrettyLayouts) {
    Json doc = Json::object();
    doc["entries"] = Json::array({Json{{"timestamp_unix", 1700000000}, {"setting_id", "panel.Display"}},
                                  Json::array(), Json::object()});
    doc["ok"] = true;
    doc["none"] = nullptr;
    doc["n"] = -3;
    EXPECT_EQ(write_json_compact(doc),
              R"({"entries":[{"timestamp_unix":1700000000,"setting_id":"panel.Display"},[],{}],"ok":true,"none":null,"n":-3})");
    EXPECT_EQ(write_json_pretty(doc),
              "{\n"
              "  \"entries\": [\n"
              "    {\n"
              "      \"timestamp_unix\": 1700000000,\n"
              "      \"setting_id\": \"panel.Display\"\n"
              "    },\n"
              "    [],\n"
              "    {}\n"
              "  ],\n"
              "  \"ok\": true,\n"
              "  \"none\": null,\n"
              "  \"n\": -3\n"
              "}");
    EXPECT_EQ(write_json_pretty(Json{{"records", Json::object()}}), "{\n  \"records\": {}\n}");
    EXPECT_EQ(write_json_pretty(Json::array()), "[]");
    EXPECT_EQ(write_json_compact(Json("Ping")), "\"Ping\"");
}

TEST(JsonWrite, IntegersKeepFullRange) {
    EXPECT_EQ(write_json_compact(Json(std::numeric_limits<std::int64_t>::min())), "-9223372036854775808");
    EXPECT_EQ(write_json_compact(Json(std::numeric_limits<std::uint64_t>::max())), "18446744073709551615");
    EXPECT_EQ(write_json_compact(Json(0)), "0");
}

// json_f32 makes the value print with the fewest digits that still read back as the same float.
// Whole values get ".0", so 1e12 prints in full while 1e13 prints as "1e13". NaN and infinity
// become null.
TEST(JsonWrite, Float32ValuesUseShortestSingleForm) {
    struct Case {
        float value;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0.15f, "0.15"},         {0.24f, "0.24"},          {1.0f, "1.0"},
        {-0.5f, "-0.5"},         {0.0f, "0.0"},            {-0.0f, "-0.0"},
        {1e-7f, "1e-7"},         {1.5e-7f, "1.5e-7"},      {0.000001f, "0.000001"},
        {1e12f, "1000000000000.0"}, {1e13f, "1e13"},       {1.25e15f, "1.25e15"},
        {16777216.0f, "16777216.0"}, {123.456f, "123.456"}, {3.4028235e38f, "3.4028235e38"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(write_json_compact(Json(json_f32(c.value))), c.text) << c.text;
        // What is written reads back as the same 32-bit value.
        EXPECT_EQ(static_cast<float>(parse_json_strict(c.text)->get<double>()), c.value) << c.text;
    }
    EXPECT_EQ(write_json_compact(Json(json_f32(std::nanf("")))), "null");
    EXPECT_EQ(write_json_compact(Json(json_f32(std::numeric_limits<float>::infinity()))), "null");
}

// Doubles get the fewest digits that still round-trip, so 0.1 + 0.2 needs seventeen.
// 1.2345678901e-5 is written plainly, while 1.2345678901e-6 uses an exponent.
TEST(JsonWrite, DoublesUseShortestRoundTripForm) {
    struct Case {
        double value;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0.1 + 0.2, "0.30000000000000004"},
        {2.5, "2.5"},
        {1000000000000001.0, "1000000000000001.0"},
        {1.0000000000000002e16, "1.0000000000000002e16"},
        {1.2345678901e-6, "1.2345678901e-6"},
        {1.2345678901e-5, "0.000012345678901"},
        {-1.7976931348623157e308, "-1.7976931348623157e308"},
        {5e-324, "5e-324"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(write_json_compact(Json(c.value)), c.text) << c.text;
        EXPECT_EQ(parse_json_strict(c.text)->get<double>(), c.value) << c.text;
    }
}

TEST(JsonParse, AcceptsValidDocumentsAndKeepsOrder) {
    const auto doc = parse_json_strict(" \r\n\t{\"z\":1,\"a\":[true,false,null,-0.5e1,\"\\u00e9\\ud83d\\ude00\\/\"]} \n");
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->begin().key(), "z");
    EXPECT_EQ((*doc)["a"][3].get<double>(), -5.0);
    EXPECT_EQ((*doc)["a"][4].get<std::string>(), "\u00E9\U0001F600/");
    EXPECT_EQ(write_json_compact(*doc), R"({"z":1,"a":[true,false,null,-5.0,"é😀/"]})");
    // Integers beyond 64 bits become floats; negatives stay exact.
    EXPECT_TRUE(parse_json_strict("18446744073709551616")->is_number_float());
    EXPECT_EQ(parse_json_strict("-9223372036854775808")->get<std::int64_t>(),
              std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(parse_json_strict("18446744073709551615")->get<std::uint64_t>(),
              std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(parse_json_strict("1e-400")->get<double>(), 0.0);
    // Same-named keys in different objects are not duplicates.
    EXPECT_TRUE(parse_json_strict(R"({"a":{"a":1},"b":{"a":2}})").has_value());
}

TEST(JsonParse, RefusesWithPositionedMessages) {
    struct Case {
        std::string text;
        const char* message;
    };
    const std::string deep = std::string(129, '[') + std::string(129, ']');
    const std::vector<Case> cases = {
        {R"({"a":1,"a":2})", "duplicate field `a` at line 1 column 8"},
        {"{\"x\":[{\"k\":1,\n\"k\":2}]}", "duplicate field `k` at line 2 column 1"},
        {R"({"\u0061":1,"a":2})", "duplicate field `a` at line 1 column 13"},
        {"{} x", "trailing characters at line 1 column 4"},
        {"1 2", "trailing characters at line 1 column 3"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"[1,", "EOF while parsing a value at line 1 column 3"},
        {"[1", "EOF while parsing a list at line 1 column 2"},
        {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
        {"{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"{1:2}", "key must be a string at line 1 column 2"},
        {"\"a\xC0\xAF\"", "invalid unicode code point at line 1 column 3"},
        {"\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 2"},
        {R"("\ud800")", "invalid unicode code point at line 1 column 2"},
        {R"("\udc00\ud800")", "invalid unicode code point at line 1 column 2"},
        {R"("\x")", "invalid escape at line 1 column 3"},
        {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"\"abc", "EOF while parsing a string at line 1 column 4"},
        {"01", "invalid number at line 1 column 2"},
        {"1.", "EOF while parsing a value at line 1 column 2"},
        {"-x", "invalid number at line 1 column 2"},
        {"1e400", "number out of range at line 1 column 1"},
        {"nul", "EOF while parsing a value at line 1 column 3"},
        {"truth", "expected ident at line 1 column 4"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        {deep, "recursion limit exceeded at line 1 column 129"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parse_json_strict(c.text, &error).has_value()) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
    }
    EXPECT_TRUE(parse_json_strict(std::string(128, '[') + std::string(128, ']')).has_value());
}

// -0 becomes a float rather than the integer 0, so its sign survives and it writes back as "-0.0".
TEST(JsonParse, MinusZeroIsAFloat) {
    const auto v = parse_json_strict("-0");
    ASSERT_TRUE(v && v->is_number_float());
    EXPECT_TRUE(std::signbit(v->get<double>()));
    EXPECT_EQ(write_json_compact(*v), "-0.0");
}

// In object form, fields are looked up by name and extra members are ignored. In array form, the
// elements must match the fields in order and in number. On success the result holds pointers into
// the document, in field order.
TEST(JsonRecord, ObjectOrArrayFormWithReaderTexts) {
    const auto fields = {std::string_view("timestamp_unix"), std::string_view("setting_id")};
    std::string error;

    const Json object = *parse_json_strict(R"({"extra":{"x":[1]},"setting_id":"a","timestamp_unix":5})");
    auto got = json_record_fields(object, fields, "struct UndoEntry", &error);
    ASSERT_TRUE(got.has_value()) << error;
    EXPECT_EQ(*(*got)[0], 5);
    EXPECT_EQ(*(*got)[1], "a");

    const Json array = *parse_json_strict(R"([5,"a"])");
    got = json_record_fields(array, fields, "struct UndoEntry", &error);
    ASSERT_TRUE(got.has_value()) << error;
    EXPECT_EQ(*(*got)[1], "a");

    struct Case {
        const char* json;
        const char* message;
    };
    for (const Case& c : std::vector<Case>{
             {R"({"timestamp_unix":5})", "missing field `setting_id`"},
             {"[5]", "invalid length 1, expected struct UndoEntry with 2 elements"},
             {R"([5,"a",null])", "trailing characters"},
             {R"("a\"b\n")", "invalid type: string \"a\\\"b\\n\", expected struct UndoEntry"},
             {"7", "invalid type: integer `7`, expected struct UndoEntry"},
             {"-2", "invalid type: integer `-2`, expected struct UndoEntry"},
             {"2.0", "invalid type: floating point `2.0`, expected struct UndoEntry"},
             {"true", "invalid type: boolean `true`, expected struct UndoEntry"},
             {"null", "invalid type: null, expected struct UndoEntry"},
         }) {
        EXPECT_FALSE(json_record_fields(*parse_json_strict(c.json), fields, "struct UndoEntry", &error)) << c.json;
        EXPECT_EQ(error, c.message) << c.json;
    }
    // The message says "element" for a count of one and "elements" otherwise.
    EXPECT_EQ(json_record_fields(Json::array(), {"a"}, "struct R", &error), std::nullopt);
    EXPECT_EQ(error, "invalid length 0, expected struct R with 1 element");
}
