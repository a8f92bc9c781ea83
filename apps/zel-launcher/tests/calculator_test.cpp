/*
 * Tests the launcher's calculator. calculate turns a query into a formatted result or nothing. The
 * evaluator's parts share an EvaluationState that tracks the read position and whether an operator
 * was read. format_number renders doubles in the form results are shown in.
 */
#include "calculator.h"

#include <gtest/gtest.h>

#include <string>

namespace zel_launcher {
namespace {

TEST(Calculate, Results) {
  // Power is right-associative and binds tighter than a prefix minus, % keeps the sign of the
  // dividend, and results switch to exponent form from 1e15 up and below 1e-8.
  const std::pair<const char*, const char*> cases[] = {
      {"2+3", "5"}, {"2+3*4^2", "50"}, {"(1+2)*3", "9"}, {"1-2-3", "-4"}, {"2^3^2", "512"},
      {"-2^2", "-4"}, {"2^-1", "0.5"}, {"2^10", "1024"}, {"2*-3", "-6"}, {"=--5", "5"},
      {"7%3", "1"}, {"-7%3", "-1"}, {"5.5%2", "1.5"},
      {"1/3", "0.33333333333333"}, {"2/3", "0.66666666666667"}, {"10/3", "3.3333333333333"},
      {"0.1+0.2", "0.3"}, {"2^0.5", "1.4142135623731"}, {"1/81", "0.012345679012346"},
      {"1e15*1", "1e15"}, {"2^60", "1.152921504607e18"}, {"-1e20/3", "-3.333333333333e19"},
      {"1e-9*1", "1e-9"}, {"1e-8*1", "0.00000001"}, {"999999999999999+0", "999999999999999"},
      {"1e14+0.5", "100000000000000"},  // the halfway case rounds to even
      {"1e14+1.5", "100000000000002"},
      {"0*-1", "0"}, {"=0", "0"}, {"1e-400+1", "1"},
      {"=12", "12"}, {"= 12", "12"}, {"=.5", "0.5"}, {"5.+1", "6"},
      {"1E3+1", "1001"}, {"1e+3+1", "1001"}, {"\xE3\x80\x80 2+2 \xC2\xA0", "4"},
      {" 2 * ( 3 + 4 ) ", "14"},
      {"1e-310*1", "1e-310"},  // a subnormal literal is kept; only a real underflow becomes 0
      {"2e-324+0", "0"},
  };
  for (const auto& [query, expected] : cases) EXPECT_EQ(calculate(query), std::optional<std::string>(expected)) << query;
}

TEST(Calculate, NotACalculation) {
  // Without a leading "=", a query needs a binary operator, so bare or parenthesised numbers and
  // "--5" are refused. Overflow, division by zero, implicit multiplication, names and a trailing %
  // are refused too.
  const char* cases[] = {"--5", "50%", "5/0", "0/0", "5%0", "10^400", "1e400+1", "12", ".5", "(12)", "=", "",
                         "2(3)", "2 3", "1,5+1", "0x10+1", "pi*2", "1.2.3+1", "5e+", "5e+1e", "(2+3", "2+3)",
                         ".+1", "2+\xE3\x80\x80" "3", "2+\xC2\xA0" "3", "2\v+3", "inf+1", "nan*1", "1e308*10"};
  for (const char* query : cases) EXPECT_EQ(calculate(query), std::nullopt) << query;
}

TEST(Calculate, LengthLimitAfterTrimAndEquals) {
  std::string body = "1";
  while (body.size() < 255) body += "+1";
  ASSERT_EQ(body.size(), 255u);
  EXPECT_EQ(calculate("  =" + body + " "), "128");
  EXPECT_EQ(calculate(body + " "), "128");
  const std::string longer = body + "+1";  // 257 bytes
  EXPECT_EQ(calculate(longer), std::nullopt);
  EXPECT_EQ(calculate("=" + longer), std::nullopt);
}

// The evaluator's parts stop at the first character they cannot use and report what they read.
TEST(Evaluate, StopsWhereTheExpressionEnds) {
  struct Case {
    const char* text;
    bool expression;  // evaluate_expression, else evaluate_factor
    std::optional<double> value;
    std::size_t pos;
    bool operator_seen;
  };
  // pos is the byte offset where reading stopped, past any trailing blanks; a failed parse yields
  // no value, so its position is not checked.
  const Case cases[] = {
      {"-2^2 + 1", false, -4.0, 5, true},   // a prefix sign covers the power; '+' is left
      {"--5 ", false, 5.0, 4, false},       // signs are not operators
      {"(1+2) * 3", false, 3.0, 6, true},   // the factor ends before '*'
      {"1 + 2 * 3 )", true, 7.0, 10, true},
      {"7 x", true, 7.0, 2, false},
      {"5e", true, std::nullopt, 0, false},
      {"(2", false, std::nullopt, 0, false},
  };
  for (const auto& c : cases) {
    EvaluationState state{c.text};
    const auto value = c.expression ? evaluate_expression(state) : evaluate_factor(state);
    EXPECT_EQ(value, c.value) << c.text;
    if (!value) continue;
    EXPECT_EQ(state.pos, c.pos) << c.text;
    EXPECT_EQ(state.operator_seen, c.operator_seen) << c.text;
  }
}

TEST(FormatNumber, Forms) {
  // Negative zero prints without a sign, and the sum 0.1+0.2 loses its binary error in the rounded
  // digits.
  const std::pair<double, const char*> cases[] = {
      {-0.0, "0"}, {0.5, "0.5"}, {123456.789, "123456.789"}, {1e13, "10000000000000"},
      {0.1 + 0.2, "0.3"}, {1e15, "1e15"}, {-2.5e-9, "-2.5e-9"}, {1e100, "1e100"},
      {123456789012345.6, "123456789012346"}, {1e-8, "0.00000001"}, {0.001, "0.001"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(format_number(value), expected) << value;
}

}  // namespace
}  // namespace zel_launcher
