#pragma once
// Text foundations shared by every program: UTF-8 <-> UTF-16 conversion (strict and lossy), WTF-8
// for Windows names that may hold unpaired surrogates, Unicode White_Space trimming, ASCII-only case
// folding (what the shared model compares with), and full Unicode case mapping and properties from
// generated tables (identical on Linux and Windows).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace core_model {

inline constexpr char32_t kReplacementChar = U'\uFFFD';

// ---- UTF-8 / UTF-16 -------------------------------------------------------------------------
// Strict: nullopt on any invalid sequence (overlong, surrogate code points, truncated, > U+10FFFF).
std::optional<std::u16string> utf8_to_utf16(std::string_view utf8);
std::optional<std::string> utf16_to_utf8(std::u16string_view utf16);
// Lossy: each invalid byte sequence (maximal subpart) or unpaired surrogate becomes U+FFFD.
std::u16string utf8_to_utf16_lossy(std::string_view utf8);
std::string utf16_to_utf8_lossy(std::u16string_view utf16);
bool is_valid_utf8(std::string_view text);

// WTF-8: like UTF-8, but an unpaired surrogate is encoded as its own 3-byte sequence, so any UTF-16
// string round-trips exactly.
std::string utf16_to_wtf8(std::u16string_view utf16);
std::u16string wtf8_to_utf16(std::string_view wtf8);  // invalid bytes become U+FFFD

// Decodes one scalar value at `pos` and advances it; invalid sequences yield U+FFFD and advance by
// the maximal invalid subpart (at least one byte).
char32_t decode_utf8_at(std::string_view text, std::size_t& pos);
void append_utf8(std::string& out, char32_t c);

// Windows wide strings (wchar_t is 16 bits there) go through these.
template <class WString>
std::u16string to_u16(const WString& w) { return std::u16string(w.begin(), w.end()); }

// ---- White space and ASCII folding -----------------------------------------------------------
bool is_white_space(char32_t c);  // Unicode White_Space property
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

constexpr char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
constexpr char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);
bool eq_ignore_ascii_case(std::string_view a, std::string_view b);
bool starts_with_ignore_ascii_case(std::string_view text, std::string_view prefix);
bool ends_with_ignore_ascii_case(std::string_view text, std::string_view suffix);
// Byte offset of the first match, or npos.
std::size_t find_ignore_ascii_case(std::string_view haystack, std::string_view needle);

// ---- Unicode case mapping and properties (generated tables) -----------------------------------
// Full mappings: one code point may become several ("ß" -> "SS"); lower-casing applies the final
// sigma rule.
std::string to_lower(std::string_view utf8);
std::string to_upper(std::string_view utf8);
// Simple per-code-point lower case (first code point of the full mapping's single-char cases).
char32_t simple_lower(char32_t c);
bool is_alphabetic(char32_t c);  // Alphabetic property
bool is_numeric(char32_t c);     // General categories Nd, Nl, No
inline bool is_alphanumeric(char32_t c) { return is_alphabetic(c) || is_numeric(c); }

}  // namespace core_model
