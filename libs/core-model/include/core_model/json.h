#pragma once
// JSON conventions on nlohmann/json: insertion-ordered values, a compact and a two-space pretty
// writer with the program's exact escaping and number forms, and strict reading helpers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace core_model {

using Json = nlohmann::ordered_json;

// Writers. Escaping: '"' and '\\' escaped; \b \f \n \r \t by their short forms; other control
// characters as \u00xx (lower-case hex); everything else, '/' and non-ASCII included, as is.
// Floating values are written in shortest round-trip form, with ".0" when integral.
std::string write_json_compact(const Json& value);
std::string write_json_pretty(const Json& value);  // two spaces, "key": value, [] and {} when empty

// A float32 stored so that the writers print its shortest float32 form (0.15f -> 0.15, not
// 0.15000000596046448).
double json_f32(float value);

// Strict parse: refuses duplicate member names (at any depth), invalid UTF-8 and trailing data.
// On failure returns nullopt and fills `error` with a sentence.
std::optional<Json> parse_json_strict(std::string_view text, std::string* error = nullptr);

}  // namespace core_model
