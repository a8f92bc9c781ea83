/*
 * Pulls JSON one value at a time from a byte buffer, reading or skipping each token and turning
 * failures into JsonReadError values with line and column. Every step returns a JsonStatus that is
 * empty on success and carries the error otherwise, so callers chain steps with early returns. The
 * read_ and skip_ pairs share scan_string and scan_number, which check the same grammar and differ
 * only in whether the value is kept. skip_value walks a whole nested value with a stack of open
 * brackets, and invalid_type_here consumes a scalar to name what was found, using the describe_
 * helpers.
 */
#include "core_model/json_pull.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core_model/text.h"

namespace core_model {

namespace {

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Returns -1 for a byte that is not a hex digit.
int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Error wording shared by several readers, the same texts the strict parser uses.
constexpr const char* kEofValue = "EOF while parsing a value";
constexpr const char* kEofString = "EOF while parsing a string";
constexpr const char* kEofObject = "EOF while parsing an object";
constexpr const char* kEofList = "EOF while parsing a list";
constexpr const char* kInvalidNumber = "invalid number";
constexpr const char* kControlInString = "control character (\\u0000-\\u001F) found while parsing a string";

}  // namespace

// An error without a position is returned as its bare message.
std::string JsonReadError::text() const {
  if (!has_position()) return message;
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

std::string describe_json_number(const JsonNumber& number) {
  switch (number.kind) {
    case JsonNumber::Kind::Unsigned:
      return "integer `" + std::to_string(number.u) + "`";
    case JsonNumber::Kind::Signed:
      return "integer `" + std::to_string(number.i) + "`";
    case JsonNumber::Kind::Float: {
      char buf[64];
      auto res = std::to_chars(buf, buf + sizeof buf, number.f);
      std::string text(buf, res.ptr);
      // Text lacking '.', 'e', 'E' and 'n' (the last covers inf and nan) gets ".0", so 3.0 reads
      // "3.0" while 1e20 stays "1e+20".
      if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
      return "floating point `" + text + "`";
    }
  }
  return {};
}

std::string describe_json_string(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "string \"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    auto braced = [&](unsigned value) {
      out += "\\u{";
      if (value >= 0x10) out.push_back(kHex[value >> 4]);
      out.push_back(kHex[value & 0xF]);
      out += "}";
    };
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case 0: out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          braced(c);
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
          braced(static_cast<unsigned char>(text[i + 1]));  // C1 control, U+0080..U+009F
          ++i;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out += "\"";
  return out;
}

JsonReadError JsonPull::error_at(std::size_t index, std::string message) const {
  JsonReadError err{std::move(message), 1, 0};
  for (std::size_t i = 0; i < index && i < bytes_.size(); ++i) {
    if (bytes_[i] == '\n') {
      ++err.line;
      err.column = 0;
    } else {
      ++err.column;
    }
  }
  return err;
}

JsonReadError JsonPull::error(std::string message) const { return error_at(index_, std::move(message)); }

// Adding one makes the column name the byte under peek, which is not yet consumed; at the end the
// index stays at the buffer size.
JsonReadError JsonPull::peek_error(std::string message) const {
  return error_at(std::min(bytes_.size(), index_ + 1), std::move(message));
}

// Gives an error that has no position yet the current one; an error already placed is returned
// unchanged.
JsonReadError JsonPull::fix_position(JsonReadError err) const {
  if (err.has_position()) return err;
  JsonReadError placed = error(std::move(err.message));
  return placed;
}

std::optional<unsigned char> JsonPull::peek() const {
  if (index_ >= bytes_.size()) return std::nullopt;
  return static_cast<unsigned char>(bytes_[index_]);
}

// Stops on the first non-whitespace byte without consuming it and returns it, or nullopt with
// index_ at the end.
std::optional<unsigned char> JsonPull::skip_whitespace() {
  while (index_ < bytes_.size()) {
    const char c = bytes_[index_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return static_cast<unsigned char>(c);
    ++index_;
  }
  return std::nullopt;
}

JsonStatus JsonPull::read_hex4(std::uint16_t& out) {
  // Fewer than four bytes left is an EOF error with index_ moved to the end of the buffer.
  if (bytes_.size() - index_ < 4) {
    index_ = bytes_.size();
    return error(kEofString);
  }
  std::uint16_t value = 0;
  bool valid = true;
  // All four bytes are consumed before a bad digit is reported, so the error column is that of the
  // fourth.
  for (int k = 0; k < 4; ++k) {
    const int h = hex_value(static_cast<unsigned char>(bytes_[index_ + k]));
    if (h < 0) valid = false;
    value = static_cast<std::uint16_t>(value * 16 + (h < 0 ? 0 : h));
  }
  index_ += 4;
  if (!valid) return error("invalid escape");
  out = value;
  return std::nullopt;
}

JsonStatus JsonPull::read_unicode_escape(std::string& out) {
  std::uint16_t n = 0;
  if (auto err = read_hex4(n)) return err;
  // A trailing surrogate on its own is refused with this message.
  if (n >= 0xDC00 && n <= 0xDFFF) return error("lone leading surrogate in hex escape");
  if (n < 0xD800 || n > 0xDBFF) {
    append_utf8(out, n);
    return std::nullopt;
  }
  // A leading surrogate must be followed at once by the escape of a trailing one.
  if (at_end()) return error(kEofString);
  // The wrong byte is consumed before the error so its column is the one reported.
  if (bytes_[index_] != '\\') {
    ++index_;
    return error("unexpected end of hex escape");
  }
  ++index_;
  if (at_end()) return error(kEofString);
  if (bytes_[index_] != 'u') {
    ++index_;
    return error("unexpected end of hex escape");
  }
  ++index_;
  std::uint16_t n2 = 0;
  if (auto err = read_hex4(n2)) return err;
  if (n2 < 0xDC00 || n2 > 0xDFFF) return error("lone leading surrogate in hex escape");
  const std::uint32_t cp = ((static_cast<std::uint32_t>(n - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000;
  append_utf8(out, cp);
  return std::nullopt;
}

// Expects index_ past the opening quote; out is cleared so it holds only this string.
JsonStatus JsonPull::read_string(std::string& out) {
  out.clear();
  return scan_string(&out);
}

JsonStatus JsonPull::skip_string() { return scan_string(nullptr); }

// Reads a string body up to its closing quote. With `out`, escapes are decoded into it and the
// result must be UTF-8; without, the text is only checked for well-formed escapes (a skipped value
// is dropped unread, so its bytes need no decoding).
JsonStatus JsonPull::scan_string(std::string* out) {
  // Plain bytes are found in one run and appended at once, up to the next quote, backslash or
  // control byte.
  for (;;) {
    std::size_t run = index_;
    while (run < bytes_.size()) {
      const auto c = static_cast<unsigned char>(bytes_[run]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      ++run;
    }
    if (out) out->append(bytes_.data() + index_, run - index_);
    index_ = run;
    if (at_end()) return error(kEofString);
    const auto c = static_cast<unsigned char>(bytes_[index_]);
    if (c == '"') {
      ++index_;
      // UTF-8 is checked once over the whole decoded string, so a bad byte is reported after the
      // closing quote rather than where it sits.
      if (out && !is_valid_utf8(*out)) return error("invalid unicode code point");
      return std::nullopt;
    }
    // A raw control byte is consumed and reported at its own column.
    if (c != '\\') {
      ++index_;
      return error(kControlInString);
    }
    ++index_;
    if (at_end()) return error(kEofString);
    const char escape = bytes_[index_++];
    char decoded = 0;
    switch (escape) {
      case '"': decoded = '"'; break;
      case '\\': decoded = '\\'; break;
      case '/': decoded = '/'; break;
      case 'b': decoded = '\b'; break;
      case 'f': decoded = '\f'; break;
      case 'n': decoded = '\n'; break;
      case 'r': decoded = '\r'; break;
      case 't': decoded = '\t'; break;
      case 'u':
        if (out) {
          if (auto err = read_unicode_escape(*out)) return err;
        } else {
          std::uint16_t ignored = 0;
          if (auto err = read_hex4(ignored)) return err;
        }
        // read_unicode_escape has already appended the decoded text, so the push below is skipped.
        continue;
      default:
        return error("invalid escape");
    }
    if (out) out->push_back(decoded);
  }
}

// The caller has consumed the first letter; each following byte is consumed before comparing, so a
// mismatch is reported at its own column.
JsonStatus JsonPull::expect_ident(std::string_view rest) {
  for (char expected : rest) {
    if (at_end()) return error(kEofValue);
    if (bytes_[index_++] != expected) return error("expected ident");
  }
  return std::nullopt;
}

JsonStatus JsonPull::read_number(JsonNumber& out) { return scan_number(&out); }

JsonStatus JsonPull::skip_number() { return scan_number(nullptr); }

// Reads one number from its '-' or first digit. With `out`, its value is kept (and a value too
// large for a double is an error); without, the number is only checked for well-formedness.
JsonStatus JsonPull::scan_number(JsonNumber* out) {
  // Expects index_ on '-' or a digit.
  const std::size_t start = index_;
  const bool positive = peek() != '-';
  if (!positive) eat();
  if (at_end()) return error(kEofValue);
  const auto first = static_cast<unsigned char>(bytes_[index_++]);
  std::uint64_t significand = 0;
  bool is_float = false;
  if (first == '0') {
    // Only one leading zero.
    if (auto next = peek(); next && is_digit(*next)) return peek_error(kInvalidNumber);
  } else if (first >= '1' && first <= '9') {
    significand = first - '0';
    while (auto next = peek()) {
      if (!is_digit(*next)) break;
      const unsigned digit = *next - '0';
      eat();
      // Too wide for 64 bits: the remaining digits make it a floating-point value.
      if (is_float || significand > (UINT64_MAX - digit) / 10) {
        is_float = true;
        continue;
      }
      significand = significand * 10 + digit;
    }
  } else {
    return error(kInvalidNumber);
  }

  if (peek() == '.') {
    is_float = true;
    eat();
    bool any_digit = false;
    while (auto next = peek()) {
      if (!is_digit(*next)) break;
      eat();
      any_digit = true;
    }
    // A '.' must be followed by at least one digit.
    if (!any_digit) return at_end() ? peek_error(kEofValue) : peek_error(kInvalidNumber);
  }
  if (peek() == 'e' || peek() == 'E') {
    is_float = true;
    eat();
    if (peek() == '+' || peek() == '-') eat();
    if (at_end()) return error(kEofValue);
    // The first exponent digit is consumed before the test, so a bad one is reported at its own
    // column.
    if (!is_digit(static_cast<unsigned char>(bytes_[index_++]))) return error(kInvalidNumber);
    while (auto next = peek()) {
      if (!is_digit(*next)) break;
      eat();
    }
  }
  // Skipping stops here: only well-formedness was checked, and the range test below is not
  // applied.
  if (!out) return std::nullopt;

  if (!is_float) {
    if (positive) {
      *out = {JsonNumber::Kind::Unsigned, significand, 0, 0};
      return std::nullopt;
    }
    // Negative: it must fit a signed 64-bit value; minus zero and wider values are floating.
    if (significand != 0 && significand <= (std::uint64_t{1} << 63)) {
      const std::int64_t value = significand == (std::uint64_t{1} << 63)
                                     ? INT64_MIN
                                     : -static_cast<std::int64_t>(significand);
      *out = {JsonNumber::Kind::Signed, 0, value, 0};
      return std::nullopt;
    }
    *out = {JsonNumber::Kind::Float, 0, 0, -static_cast<double>(significand)};
    return std::nullopt;
  }
  // Floats, including integers too wide for 64 bits, are read by strtod from their exact text.
  const std::string text(bytes_.substr(start, index_ - start));
  const double value = std::strtod(text.c_str(), nullptr);
  // Only overflow is refused; an exponent too small reads as zero or a subnormal.
  if (std::isinf(value)) return error("number out of range");
  *out = {JsonNumber::Kind::Float, 0, 0, value};
  return std::nullopt;
}

JsonStatus JsonPull::skip_value() {
  // Open brackets are kept on an explicit stack, so depth is bounded only by the input's size.
  std::string open;
  for (;;) {
    auto next = skip_whitespace();
    // Nothing left where a value must start.
    if (!next) return peek_error(kEofValue);
    bool opened = false;
    switch (*next) {
      case 'n': eat(); if (auto err = expect_ident("ull")) return err; break;
      case 't': eat(); if (auto err = expect_ident("rue")) return err; break;
      case 'f': eat(); if (auto err = expect_ident("alse")) return err; break;
      case '"': eat(); if (auto err = skip_string()) return err; break;
      case '[': case '{':
        // open holds '[' or '{' for each container entered and not yet closed.
        open.push_back(static_cast<char>(*next));
        eat();
        opened = true;
        break;
      default:
        if (*next == '-' || is_digit(*next)) {
          if (auto err = skip_number()) return err;
          break;
        }
        return peek_error("expected value");
    }

    // After a scalar, close every container that ends here; stop at a comma or when done.
    bool accept_comma = !opened;
    // A scalar with nothing open is a complete value.
    if (!opened && open.empty()) return std::nullopt;
    // Right after an opener accept_comma is false, so only the matching closer is taken, which
    // handles "[]" and "{}"; after any value a comma moves on to the next element and closers may
    // pop several levels.
    for (;;) {
      const char frame = open.back();
      auto c = skip_whitespace();
      if (!c) return peek_error(frame == '[' ? kEofList : kEofObject);
      if (*c == ',' && accept_comma) {
        eat();
        break;
      }
      if ((*c == ']' && frame == '[') || (*c == '}' && frame == '{')) {
        eat();
        open.pop_back();
        if (open.empty()) return std::nullopt;
        accept_comma = true;
        continue;
      }
      // Right after an opener, anything but its closer drops out to read the first element or key.
      if (accept_comma) return peek_error(frame == '[' ? "expected `,` or `]`" : "expected `,` or `}`");
      break;
    }
    // Inside an object each value is preceded by a key string and a colon, read here both after
    // '{' and after a comma; so "[1,]" fails with expected value at the ']', and {"a":1,} with key
    // must be a string.
    if (open.back() == '{') {
      auto c = skip_whitespace();
      if (!c) return peek_error(kEofObject);
      if (*c != '"') return peek_error("key must be a string");
      eat();
      if (auto err = skip_string()) return err;
      if (auto err = expect_colon()) return err;
    }
  }
}

JsonStatus JsonPull::expect_colon() {
  auto c = skip_whitespace();
  if (!c) return peek_error(kEofObject);
  if (*c != ':') return peek_error("expected `:`");
  eat();
  return std::nullopt;
}

// Builds the invalid type error for the value at the current place; scalars are read through, so a
// malformed one yields its own syntax error instead, while '[' and '{' are named without being
// consumed.
JsonReadError JsonPull::invalid_type_here(std::string_view expected) {
  std::string found;
  // At the end the byte is taken as 0, which falls to the expected value error.
  const auto c = skip_whitespace().value_or(0);
  switch (c) {
    case 'n':
      eat();
      if (auto err = expect_ident("ull")) return *err;
      found = "null";
      break;
    case 't':
      eat();
      if (auto err = expect_ident("rue")) return *err;
      found = "boolean `true`";
      break;
    case 'f':
      eat();
      if (auto err = expect_ident("alse")) return *err;
      found = "boolean `false`";
      break;
    case '"': {
      eat();
      std::string text;
      if (auto err = read_string(text)) return *err;
      found = describe_json_string(text);
      break;
    }
    case '[': found = "sequence"; break;
    case '{': found = "map"; break;
    default: {
      if (c == '-' || is_digit(c)) {
        JsonNumber number;
        if (auto err = read_number(number)) return *err;
        found = describe_json_number(number);
        break;
      }
      return peek_error("expected value");
    }
  }
  // E.g. true where expected is "a string" gives "invalid type: boolean `true`, expected a
  // string", placed just after the value.
  return error("invalid type: " + found + ", expected " + std::string(expected));
}

}  // namespace core_model
