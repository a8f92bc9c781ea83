/*
 * Evaluates the palette's arithmetic by recursive descent and turns the result into text.
 * calculate trims the query, takes an optional leading '=', and hands one EvaluationState to
 * evaluate_expression, which calls evaluate_term for * / % and evaluate_factor for signs,
 * parentheses, numbers and ^. Parentheses recurse back into evaluate_expression. Each level moves
 * the shared pos only over what it accepted and sets operator_seen on each infix operator, so
 * calculate can reject a bare number or an unread tail. format_number then writes the finite
 * result, using decimal_exponent to choose its decimal places.
 */
#include "calculator.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

#include "core_model/text.h"

namespace zel_launcher {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Scans digits[.digits][(e|E)[sign]digits] first, so from_chars parses exactly that span and pos
// moves only on success. '.5' and '5.' are accepted, '.' alone is not, and an 'e' with no digits
// after it, as in '2e', fails the whole number.
std::optional<double> read_number(EvaluationState& s) {
  const std::size_t start = s.pos;
  std::size_t p = s.pos;
  const auto digits = [&] {
    const std::size_t from = p;
    while (p < s.text.size() && is_digit(s.text[p])) ++p;
    return p - from;
  };
  std::size_t mantissa_digits = digits();
  if (p < s.text.size() && s.text[p] == '.') {
    ++p;
    mantissa_digits += digits();
  }
  if (mantissa_digits == 0) return std::nullopt;
  bool negative_exponent = false;
  if (p < s.text.size() && (s.text[p] == 'e' || s.text[p] == 'E')) {
    ++p;
    if (p < s.text.size() && (s.text[p] == '+' || s.text[p] == '-')) {
      negative_exponent = s.text[p] == '-';
      ++p;
    }
    if (digits() == 0) return std::nullopt;
  }
  double value = 0;
  const char* first = s.text.data() + start;
  const char* last = s.text.data() + p;
  const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
  // An underflow such as 1e-400 reads as 0, while an overflow such as 1e400 gives no number.
  if (ec == std::errc::result_out_of_range) {
    // Within 256 bytes only a negative exponent can underflow and only a positive one overflow.
    if (!negative_exponent) return std::nullopt;
    value = 0;
  } else if (ec != std::errc() || end != last || !std::isfinite(value)) {
    return std::nullopt;
  }
  s.pos = p;
  return value;
}

// Level 2: a factor followed by * / % factors.
std::optional<double> evaluate_term(EvaluationState& s) {
  auto value = evaluate_factor(s);
  if (!value) return std::nullopt;
  for (;;) {
    s.skip_space();
    const char op = s.peek();
    if (op != '*' && op != '/' && op != '%') return value;
    ++s.pos;
    s.operator_seen = true;
    const auto rhs = evaluate_factor(s);
    if (!rhs) return std::nullopt;
    const double r = op == '*' ? *value * *rhs : op == '/' ? *value / *rhs : std::fmod(*value, *rhs);
    // Non-finite steps end the calculation: 1/0 gives infinity and 5%0 gives NaN from fmod, so
    // both yield nothing.
    if (!std::isfinite(r)) return std::nullopt;
    value = r;
  }
}

}  // namespace

void EvaluationState::skip_space() {
  while (!at_end()) {
    const char c = text[pos];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\f' && c != '\r') break;
    ++pos;
  }
}

std::optional<double> evaluate_factor(EvaluationState& s) {
  s.skip_space();
  std::optional<double> value;
  const char c = s.peek();
  // A sign wraps a whole factor, power included, so -2^2 is -(2^2) = -4. It sets no operator_seen,
  // so '-5' alone is no calculation.
  if (c == '-') {
    ++s.pos;
    auto inner = evaluate_factor(s);
    if (!inner) return std::nullopt;
    return -*inner;
  }
  if (c == '+') {
    ++s.pos;
    return evaluate_factor(s);
  }
  if (c == '(') {
    ++s.pos;
    value = evaluate_expression(s);
    if (!value) return std::nullopt;
    s.skip_space();
    if (s.peek() != ')') return std::nullopt;
    ++s.pos;
  } else {
    value = read_number(s);
    if (!value) return std::nullopt;
  }
  s.skip_space();
  if (s.peek() == '^') {
    ++s.pos;
    s.operator_seen = true;
    // Recursing into evaluate_factor makes ^ right-associative and lets the exponent carry a sign:
    // 2^3^2 is 2^9 = 512, and 2^-1 is 0.5.
    const auto exponent = evaluate_factor(s);
    if (!exponent) return std::nullopt;
    const double r = std::pow(*value, *exponent);
    if (!std::isfinite(r)) return std::nullopt;
    return r;
  }
  return value;
}

std::optional<double> evaluate_expression(EvaluationState& s) {
  auto value = evaluate_term(s);
  if (!value) return std::nullopt;
  for (;;) {
    s.skip_space();
    const char op = s.peek();
    if (op != '+' && op != '-') return value;
    ++s.pos;
    s.operator_seen = true;
    const auto rhs = evaluate_term(s);
    if (!rhs) return std::nullopt;
    const double r = op == '+' ? *value + *rhs : *value - *rhs;
    if (!std::isfinite(r)) return std::nullopt;
    value = r;
  }
}

namespace {

// floor(log10(m)) for 1e-8 <= m < 1e15, by comparison with the doubles nearest to the powers of
// ten, so the result never depends on the platform's log10.
int decimal_exponent(double m) {
  static constexpr std::array<double, 23> powers = {
      1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2, 1e3,
      1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14};
  int e = -8;
  // Counts the powers that m reaches: for m = 123 the loop stops at 1e3, leaving e = 2. Any m
  // below 1e-8 gives -8.
  for (std::size_t i = 1; i < powers.size() && m >= powers[i]; ++i) e = -8 + static_cast<int>(i);
  return e;
}

}  // namespace

std::string format_number(double value) {
  if (value == 0) value = 0;  // no negative zero
  const double m = std::fabs(value);
  std::array<char, 64> buf{};
  std::to_chars_result r;
  if (m == 0 || (m >= 1e-8 && m < 1e15)) {
    // Places after the point that leave 14 significant digits: 123 gets 11 and 0.001 gets 16. From
    // 1e14 upward the clamp gives 0, and zero takes 21 places that the trimming below removes
    // again.
    int decimals = m == 0 ? 21 : 13 - decimal_exponent(m);
    decimals = decimals < 0 ? 0 : decimals > 21 ? 21 : decimals;
    r = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, decimals);
  } else {
    // 12 decimals, so 13 significant digits: 1.234500000000e+18 ends as 1.2345e18.
    r = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific, 12);
  }
  std::string text(buf.data(), r.ptr);
  const std::size_t e = text.find('e');
  std::string mantissa = text.substr(0, e);
  std::string exponent;
  if (e != std::string::npos) {
    // to_chars writes e+18 / e-09: drop the '+' and the leading zeros.
    std::string_view digits = std::string_view(text).substr(e + 1);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    if (negative) exponent.push_back('-');
    exponent.append(digits);
  }
  // Only a fraction is trimmed, so 100 keeps its zeros. 0.1+0.2 prints as 0.30000000000000 and
  // becomes 0.3.
  if (mantissa.find('.') != std::string::npos) {
    while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
    while (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
  }
  if (e == std::string::npos) return mantissa;
  return mantissa + "e" + exponent;
}

std::optional<std::string> calculate(std::string_view query) {
  std::string_view text = core_model::trim(query);
  bool leading_equals = false;
  if (!text.empty() && text.front() == '=') {
    text.remove_prefix(1);
    leading_equals = true;
  }
  // The 256-byte cap bounds how deep nested parentheses and signs can recurse.
  if (text.empty() || text.size() > 256) return std::nullopt;
  EvaluationState s{text};
  const auto value = evaluate_expression(s);
  if (!value) return std::nullopt;
  s.skip_space();
  // Any unread tail, as in '2+2 apples', means the whole query is no calculation.
  if (!s.at_end()) return std::nullopt;
  // A leading '=' lets a bare value through: '=5' gives 5, while '5' or '-5' gives nothing.
  if (!leading_equals && !s.operator_seen) return std::nullopt;
  return format_number(*value);
}

}  // namespace zel_launcher
