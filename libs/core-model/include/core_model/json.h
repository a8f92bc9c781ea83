#pragma once
// JSON conventions on nlohmann/json: insertion-ordered values, a compact and a two-space pretty
// writer with the program's exact escaping and number forms, and strict reading helpers.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace core_model {

using Json = nlohmann::ordered_json;

// Writers. Escaping: '"' and '\\' escaped; \b \f \n \r \t by their short forms; other control
// characters as \u00xx (lower-case hex); everything else, '/' and non-ASCII included, as is.
// Floating values are written in shortest round-trip form, with ".0" when integral.
std::string write_json_compact(const Json& value);
std::string write_json_pretty(const Json& value);  // two spaces, "key": value, [] and {} when empty

// A float32 stored so that the writers print its shortest float32 form (0.15f -> 0.15, not
// 0.15000000596046448). The writers recognise such a value and lay it out as a 32-bit float
// (exponent form below 1e-6 and from 1e13); other doubles switch below 1e-5 and from 1e16. A double
// that happens to equal a short float32 text (1e15, 0.000002) is therefore laid out as a float32;
// both forms read back as the same value. Non-finite values are written as null.
double json_f32(float value);

// Strict parse: refuses duplicate member names (at any depth), invalid UTF-8 and trailing data.
// On failure returns nullopt and fills `error` with a sentence.
std::optional<Json> parse_json_strict(std::string_view text, std::string* error = nullptr);

// How a reader names a value it did not expect: "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"abc\"", "null", "sequence" or "map".
std::string json_value_description(const Json& value);

// Reads a record given as an object (members in any order, unknown ones skipped) or as an array of
// its member values in `fields` order. Returns one value per field (pointing into `value`), or nullopt with `error` set to
// "missing field `x`", "invalid length n, expected <expected> with N elements", "trailing
// characters" (an array with more values) or "invalid type: <description>, expected <expected>".
// `expected` names the record, for example "struct UndoEntry". Duplicates are refused earlier by
// parse_json_strict; positions are not known here, so the texts carry none.
std::optional<std::vector<const Json*>> json_record_fields(const Json& value,
                                                           std::initializer_list<std::string_view> fields,
                                                           std::string_view expected,
                                                           std::string* error = nullptr);

}  // namespace core_model
