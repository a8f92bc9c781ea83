#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core_model/simple_case.h"
#include "core_model/text.h"

using namespace core_model;

TEST(CaseMapping, FullMappingsIncludingOneToMany) {
    struct Case {
        std::string in, lower, upper;
    };
    const std::vector<Case> cases = {
        {"Wi-Fi 6E", "wi-fi 6e", "WI-FI 6E"},
        {"stra\u00DFe", "stra\u00DFe", "STRASSE"},
        {"\u0130stanbul", "i\u0307stanbul", "\u0130STANBUL"},
        {"\uFB03 \u0149", "\uFB03 \u0149", "FFI \u02BCN"},
        {"\u00C9t\u00E9 \u00C5", "\u00E9t\u00E9 \u00E5", "\u00C9T\u00C9 \u00C5"},
        {"\u0414\u0436\u0443\u043B\u044C", "\u0434\u0436\u0443\u043B\u044C", "\u0414\u0416\u0423\u041B\u042C"},
        {"\u01C5", "\u01C6", "\u01C4"},  // title-case digraph
        {"\U00010400\U00010428", "\U00010428\U00010428", "\U00010400\U00010400"},  // Deseret
        {"\u2160\u24B6", "\u2170\u24D0", "\u2160\u24B6"},  // roman numeral, circled letter
        {"\u65E5\u672C 123", "\u65E5\u672C 123", "\u65E5\u672C 123"},
        {"bad\xC3(", "bad\uFFFD(", "BAD\uFFFD("},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_lower(c.in), c.lower) << c.in;
        EXPECT_EQ(to_upper(c.in), c.upper) << c.in;
    }
}

TEST(CaseMapping, FinalSigmaDependsOnTheNeighbours) {
    struct Case {
        std::string in, lower;
    };
    const std::vector<Case> cases = {
        {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"},            // word end
        {"\u039F\u0394\u039F\u03A3 X", "\u03BF\u03B4\u03BF\u03C2 x"},        // before a space
        {"\u03A3\u039F", "\u03C3\u03BF"},                                    // word start
        {"\u03A3", "\u03C3"},                                                // alone
        {"A\u03A3B", "a\u03C3b"},                                            // inside a word
        {"A'\u03A3", "a'\u03C2"},                                            // apostrophe is skipped before
        {"A\u03A3'B", "a\u03C3'b"},                                          // ... and after
        {"A\u0301\u03A3.", "a\u0301\u03C2."},                                // combining mark skipped
        {"1\u03A3", "1\u03C3"},                                              // digit is not cased
        {"\u00E9\x80\u03A3", "\u00E9\uFFFD\u03C3"},                          // broken byte is not cased
    };
    for (const auto& c : cases) EXPECT_EQ(to_lower(c.in), c.lower) << c.in;
    EXPECT_EQ(to_upper("\u03C2"), "\u03A3");
}

TEST(CaseMapping, SimpleLowerPerCodePoint) {
    EXPECT_EQ(simple_lower(U'A'), U'a');
    EXPECT_EQ(simple_lower(U'\x00C0'), U'\x00E0');
    EXPECT_EQ(simple_lower(U'\x0130'), U'i');
    EXPECT_EQ(simple_lower(U'\x03A3'), U'\x03C3');
    EXPECT_EQ(simple_lower(U'\x00DF'), U'\x00DF');
    EXPECT_EQ(simple_lower(U'1'), U'1');
}

// Simple upper case maps one code point to one: where the full mapping expands, the simple one is
// the Unicode data's own single character, or the character itself.
TEST(CaseMapping, SimpleUpperPerCodePoint) {
    struct Case {
        char32_t from, to;
    };
    const Case cases[] = {
        {U'a', U'A'},
        {U'1', U'1'},
        {U'\x0131', U'I'},            // dotless i
        {U'\x017F', U'S'},            // long s
        {U'\x00E9', U'\x00C9'},
        {U'\x00DF', U'\x00DF'},       // sharp s: "SS" only in the full mapping
        {U'\xFB01', U'\xFB01'},       // fi ligature: likewise
        {U'\x1F80', U'\x1F88'},       // full mapping two characters, simple one a title-case form
        {U'\x1FB3', U'\x1FBC'},
        {U'\xFF57', U'\xFF37'},       // full-width w stays full-width
        {U'\x200B', U'\x200B'},       // zero-width space
        {U'\x212A', U'\x212A'},       // Kelvin sign is upper case already
        {U'\U00010428', U'\U00010400'},
    };
    for (const Case& c : cases) EXPECT_EQ(simple_upper(c.from), c.to) << std::hex << std::uint32_t(c.from);
    EXPECT_EQ(simple_upper("w\xC4\xB1nd\xC4\xB1r"), "WINDIR");
    EXPECT_EQ(simple_upper("\xC5\xBFystemroot \xC3\x9F"), "SYSTEMROOT \xC3\x9F");
    EXPECT_EQ(simple_upper("a\xFF"), "A\xEF\xBF\xBD");
}

TEST(CharacterProperties, AlphabeticAndNumericAcrossScripts) {
    struct Case {
        char32_t c;
        bool alphabetic, numeric;
    };
    const std::vector<Case> cases = {
        {U'a', true, false},       {U'Z', true, false},       {U'5', false, true},
        {U'_', false, false},      {U' ', false, false},      {U'@', false, false},
        {U'\x00E9', true, false},  {U'\x00AA', true, false},  {U'\x02B0', true, false},  // Lm
        {U'\x05D0', true, false},  {U'\x4E2D', true, false},  {U'\xAC00', true, false},
        {U'\x16EE', true, true},   {U'\x2160', true, true},   // Nl: letter numbers are both
        {U'\x0663', false, true},  {U'\xFF19', false, true},  {U'\x00B2', false, true},  // Nd, No
        {U'\x00BD', false, true},  {U'\x2460', false, true},
        {U'\x0301', false, false}, {U'\x2028', false, false}, {U'\x00D7', false, false},
        {U'\x1F600', false, false}, {U'\x1D400', true, false}, {U'\x10FFFF', false, false},
        // Other_Alphabetic: vowel signs and points are letters, a virama or a plain accent is not.
        {U'\x05B8', true, false},  {U'\x05C1', true, false},  {U'\x0E34', true, false},   // Hebrew, Thai
        {U'\x093F', true, false},  {U'\x0940', true, false},  {U'\x094D', false, false},  // Devanagari
        {U'\x24B6', true, false},  {U'\x24D0', true, false},                            // circled letters
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_alphabetic(c.c), c.alphabetic) << std::hex << unsigned(c.c);
        EXPECT_EQ(is_numeric(c.c), c.numeric) << std::hex << unsigned(c.c);
        EXPECT_EQ(is_alphanumeric(c.c), c.alphabetic || c.numeric) << std::hex << unsigned(c.c);
    }
}
