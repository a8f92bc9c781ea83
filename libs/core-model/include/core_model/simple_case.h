#pragma once
// Simple (one code point to one) upper case from the generated Unicode tables: how Windows compares
// names such as registry value names and service names, character by character.
#include <string>
#include <string_view>

namespace core_model {

// "ı" -> "I", "ſ" -> "S"; "ß" keeps itself, having no one-character upper case.
char32_t simple_upper(char32_t c);
// Every code point of the text through `simple_upper`; invalid sequences become U+FFFD.
std::string simple_upper(std::string_view utf8);

}  // namespace core_model
