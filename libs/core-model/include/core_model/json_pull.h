#pragma once
// A forward-only JSON pull reader over one byte buffer, for decoders that must report exactly what
// is wrong and where ("expected `,` or `}` at line 1 column 17"). It supplies the lexical layer:
// white space, strings with their escapes, numbers, skipping a whole value, and positions; the
// decoder above it decides what each place may hold.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core_model {

struct JsonReadError {
  std::string message;
  // Line counted from 1 by line feeds, column in bytes from the start of that line. Line 0 means
  // "no position yet": the decoder attaches one where the error surfaces, or leaves it out.
  std::size_t line = 0;
  std::size_t column = 0;

  bool has_position() const { return line != 0; }
  // The message, then " at line {} column {}" when a position is known.
  std::string text() const;
};

// Most reader calls return "no error" or the error that stopped reading.
using JsonStatus = std::optional<JsonReadError>;

// A number as JSON wrote it: non-negative integers that fit 64 bits, negative ones that fit a signed
// 64-bit value, and everything else (fractions, exponents, minus zero, larger integers) as double.
struct JsonNumber {
  enum class Kind { Unsigned, Signed, Float } kind = Kind::Unsigned;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;
};

// How a found value is named in "invalid type" texts: integer `5`, floating point `2.5`, ...
std::string describe_json_number(const JsonNumber& number);
// string "text", with quotes, backslashes and control characters escaped.
std::string describe_json_string(std::string_view text);

class JsonPull {
 public:
  explicit JsonPull(std::string_view bytes) : bytes_(bytes) {}

  std::size_t index() const { return index_; }
  bool at_end() const { return index_ >= bytes_.size(); }

  // Skips space, tab, line feed and carriage return; returns the next byte, if any, unconsumed.
  std::optional<unsigned char> skip_whitespace();
  std::optional<unsigned char> peek() const;
  void eat() { ++index_; }

  // An error placed at the current index (just after the last byte read) or at the next byte.
  JsonReadError error(std::string message) const;
  JsonReadError peek_error(std::string message) const;
  // Gives a position-less error the current position; others are returned unchanged.
  JsonReadError fix_position(JsonReadError err) const;

  // After the opening quote has been eaten: reads the rest of the string, escapes decoded, and
  // checks that the result is UTF-8.
  JsonStatus read_string(std::string& out);
  // After the first letter of a literal has been eaten: the rest must be exactly `rest`.
  JsonStatus expect_ident(std::string_view rest);
  // At a '-' (not yet eaten) or a digit: reads one number.
  JsonStatus read_number(JsonNumber& out);
  // Skips one complete value of any kind and depth, without recursion.
  JsonStatus skip_value();
  // Requires ':' (white space allowed before it) and eats it.
  JsonStatus expect_colon();

  // The description of the value that starts here, for an "invalid type: {}, expected {}" text, or
  // the syntax error met while reading it. Arrays and objects are named, not entered.
  JsonReadError invalid_type_here(std::string_view expected);

 private:
  JsonReadError error_at(std::size_t index, std::string message) const;
  JsonStatus scan_number(JsonNumber* out);
  JsonStatus read_unicode_escape(std::string& out);
  JsonStatus skip_string();
  JsonStatus scan_string(std::string* out);
  JsonStatus skip_number();
  JsonStatus read_hex4(std::uint16_t& out);

  std::string_view bytes_;
  std::size_t index_ = 0;
};

}  // namespace core_model
