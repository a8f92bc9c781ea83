#pragma once
// Inline arithmetic of the palette: decimal numbers, + - * / % ^, parentheses. A text that is not a
// calculation simply gives nothing.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zel_launcher {

// Where the evaluator stands in the expression, and whether it has read an infix operator (a bare
// number is not a calculation).
struct EvaluationState {
  std::string_view text;
  std::size_t pos = 0;
  bool operator_seen = false;

  bool at_end() const { return pos >= text.size(); }
  char peek() const { return at_end() ? '\0' : text[pos]; }
  // ASCII white space only: space, tab, line feed, form feed, carriage return.
  void skip_space();
};

std::optional<std::string> calculate(std::string_view query);
// Sums and differences of products, quotients and remainders; advances `state.pos` over what it
// read. Nothing when the text is not a calculation or a step is not finite.
std::optional<double> evaluate_expression(EvaluationState& state);
// A signed number, parenthesised expression or power (right-associative).
std::optional<double> evaluate_factor(EvaluationState& state);
// 14 significant digits (whole numbers up to 1e15), else 13 digits in scientific form; trailing
// zeros dropped. Identical on every platform (std::to_chars, no locale, no libm formatting).
std::string format_number(double value);

#ifdef _WIN32
// Puts the text on the clipboard as Unicode text; nothing on success, else
// "Couldn't copy the result: {}" with the Windows error text (src/win).
std::optional<std::string> copy_result_to_clipboard(std::string_view text);
#endif

}  // namespace zel_launcher
