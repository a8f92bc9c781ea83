/*
 * Checks the core_model text helpers against fixed inputs. Strict UTF-8 and UTF-16 conversion must
 * return no value on any malformed input. The lossy forms put one U+FFFD in place of each maximal
 * subpart or unpaired surrogate, and WTF-8 keeps lone surrogates so any UTF-16 string comes back
 * unchanged. Trimming must remove Unicode White_Space only. ASCII case folding and the ASCII
 * searches must leave every non-ASCII byte as it is.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_model/text.h"

using namespace core_model;

namespace {

// One malformed input together with the lossy UTF-16 its bytes must turn into; name labels the
// case in SCOPED_TRACE.
struct InvalidUtf8 {
    const char* name;
    std::string bytes;
    std::u16string lossy;  // U+FFFD per maximal subpart
};

const std::vector<InvalidUtf8>& invalid_utf8_cases() {
    static const std::vector<InvalidUtf8> cases = {
        {"overlong two-byte slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three-byte", "a\xE0\x80\xAFz", u"a\uFFFD\uFFFD\uFFFDz"},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"encoded high surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded low surrogate", "x\xED\xBF\xBF", u"x\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"F5 lead byte", "\xF5\x80", u"\uFFFD\uFFFD"},
        {"lone continuation", "a\x80" "b", u"a\uFFFDb"},
        {"truncated three-byte at end", "\xE2\x82", u"\uFFFD"},
        {"truncated four-byte then ASCII", "\xF0\x9F\x98" "A", u"\uFFFDA"},
        {"truncated two-byte before lead", "\xC3\xC3\xA9", u"\uFFFD\u00E9"},
        {"FF byte", "\xFF", u"\uFFFD"},
    };
    return cases;
}

}  // namespace

TEST(Utf8, ValidTextRoundTripsThroughUtf16) {
    const std::string text = "a\u00E9\u20AC\U0001F600\u0000z";
    // Built with an explicit length of 3 so the embedded NUL is kept; the conversions must carry a
    // NUL byte like any other character.
    const std::string with_nul = std::string("a\0b", 3) + text;
    // The empty string is included because strict conversion must give an empty value for it, not
    // an absent one.
    for (const std::string& t : {text, with_nul, std::string()}) {
        const auto wide = utf8_to_utf16(t);
        ASSERT_TRUE(wide.has_value());
        EXPECT_EQ(utf16_to_utf8(*wide), t);
        // On valid input the lossy conversion must give exactly what the strict one gives.
        EXPECT_EQ(utf8_to_utf16_lossy(t), *wide);
        EXPECT_TRUE(is_valid_utf8(t));
    }
    // A code point above U+FFFF becomes a surrogate pair, high surrogate first.
    EXPECT_EQ(*utf8_to_utf16("\U0001F600"), std::u16string(u"\xD83D\xDE00"));
    // Edges of each sequence length.
    EXPECT_EQ(*utf8_to_utf16("\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"),
              std::u16string(u"\x7F\x80\x7FF\x800\xFFFF\xD800\xDC00\xDBFF\xDFFF"));
}

TEST(Utf8, InvalidSequencesAreRefusedOrReplacedPerMaximalSubpart) {
    for (const auto& c : invalid_utf8_cases()) {
        SCOPED_TRACE(c.name);
        // Strict conversion and the validity check must both refuse every case, while the lossy
        // form must still give the full replacement text listed with it.
        EXPECT_FALSE(utf8_to_utf16(c.bytes).has_value());
        EXPECT_FALSE(is_valid_utf8(c.bytes));
        EXPECT_EQ(utf8_to_utf16_lossy(c.bytes), c.lossy);
    }
}

TEST(Utf8, DecodeAtAdvancesOverMaximalSubpart) {
    const std::string text = "\xE2\x82" "A\xF0\x9F\x98\x80";
    std::size_t pos = 0;
    // The first two bytes start a sequence that the next byte cannot continue, so one replacement
    // covers both and pos moves to 2, leaving the A to be read next.
    EXPECT_EQ(decode_utf8_at(text, pos), kReplacementChar);
    EXPECT_EQ(pos, 2u);
    EXPECT_EQ(decode_utf8_at(text, pos), U'A');
    EXPECT_EQ(decode_utf8_at(text, pos), U'\U0001F600');
    EXPECT_EQ(pos, text.size());

    std::string out;
    // A surrogate code point and a value past U+10FFFF cannot be written as UTF-8, so append_utf8
    // must write U+FFFD for each of them.
    for (char32_t c : {U'\x41', U'\xE9', U'\x20AC', U'\x1F600', char32_t(0xD800), char32_t(0x110000)})
        append_utf8(out, c);
    EXPECT_EQ(out, "A\u00E9\u20AC\U0001F600\uFFFD\uFFFD");
}

TEST(Utf16, UnpairedSurrogatesFailStrictAndBecomeReplacementLossy) {
    struct Case {
        std::u16string in;
        std::string lossy;
    };
    const std::vector<Case> cases = {
        {u"a\xD800", "a\uFFFD"},
        {u"\xDC00z", "\uFFFDz"},
        {u"\xDC00\xD800", "\uFFFD\uFFFD"},  // reversed pair
        {u"\xD800\xD800\xDC00", "\uFFFD\U00010000"},
    };
    // Each case fails strictly, while the lossy form replaces only the unpaired units; in the last
    // case the first high surrogate is unpaired and the two units after it still join into
    // U+10000.
    for (const auto& c : cases) {
        EXPECT_FALSE(utf16_to_utf8(c.in).has_value());
        EXPECT_EQ(utf16_to_utf8_lossy(c.in), c.lossy);
    }
}

TEST(Wtf8, AnyUtf16RoundTripsAndPairsStayUtf8) {
    const std::vector<std::u16string> inputs = {
        u"plain", u"a\xD800z", u"\xDC00", u"\xD83D\xDE00\xD83D", std::u16string(u"\0x", 2)};
    for (const auto& in : inputs) EXPECT_EQ(wtf8_to_utf16(utf16_to_wtf8(in)), in);
    // A proper surrogate pair is written as ordinary four-byte UTF-8, so the WTF-8 form of valid
    // UTF-16 is plain UTF-8.
    EXPECT_EQ(utf16_to_wtf8(u"\xD83D\xDE00"), "\U0001F600");
    // A lone surrogate is written as the three bytes its code point would take, a form that strict
    // UTF-8 refuses.
    EXPECT_EQ(utf16_to_wtf8(u"\xD800"), "\xED\xA0\x80");
    // Bytes that are not WTF-8 are read as the lossy UTF-8 reader would read them.
    EXPECT_EQ(wtf8_to_utf16("\xC0\xAF"), std::u16string(u"\uFFFD\uFFFD"));
}

TEST(WhiteSpace, TrimRemovesUnicodeWhiteSpaceOnly) {
    struct Case {
        std::string in, both, start, end;
    };
    const std::vector<Case> cases = {
        {" \t\n\r\v\fx y\r\n", "x y", "x y\r\n", " \t\n\r\v\fx y"},
        {"\u3000\u00A0name\u2028\u2029", "name", "name\u2028\u2029", "\u3000\u00A0name"},
        {"\u0085\u1680\u2000\u200A\u202F\u205Fv\u205F", "v", "v\u205F", "\u0085\u1680\u2000\u200A\u202F\u205Fv"},
        {"\u200Bz\u200B", "\u200Bz\u200B", "\u200Bz\u200B", "\u200Bz\u200B"},  // zero width space is not White_Space
        {"\uFEFFz", "\uFEFFz", "\uFEFFz", "\uFEFFz"},
        {"  \u3000 ", "", "", ""},
        {"", "", "", ""},
        {"a\xA0", "a\xA0", "a\xA0", "a\xA0"},      // a stray continuation byte is not NBSP
        {"\xE3\x80 ", "\xE3\x80", "\xE3\x80 ", "\xE3\x80"},  // truncated U+3000 stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        // Each case states all three results: trim_start must keep trailing white space, trim_end
        // must keep leading white space, and characters that only look blank stay on both ends.
        EXPECT_EQ(trim(c.in), c.both);
        EXPECT_EQ(trim_start(c.in), c.start);
        EXPECT_EQ(trim_end(c.in), c.end);
    }
}

TEST(AsciiFolding, FoldsOnlyAsciiLetters) {
    EXPECT_EQ(ascii_lower("AbZ@[`\u00C9"), "abz@[`\u00C9");
    EXPECT_EQ(ascii_upper("azA{\u00E9"), "AZA{\u00E9");
    EXPECT_TRUE(eq_ignore_ascii_case("Wi-Fi", "wI-fI"));
    EXPECT_FALSE(eq_ignore_ascii_case("\u00C9", "\u00E9"));
    EXPECT_FALSE(eq_ignore_ascii_case("@", "`"));  // differ by 0x20 but are not letters
    EXPECT_FALSE(eq_ignore_ascii_case("ab", "abc"));
    EXPECT_TRUE(starts_with_ignore_ascii_case("Panel.Display", "PANEL."));
    EXPECT_FALSE(starts_with_ignore_ascii_case("Pa", "PANEL"));
    EXPECT_TRUE(ends_with_ignore_ascii_case("setup.EXE", ".exe"));
    // The suffix is longer than the text, so the check must fail rather than compare past the
    // start.
    EXPECT_FALSE(ends_with_ignore_ascii_case("exe", ".exe"));

    struct Find {
        std::string_view hay, needle;
        std::size_t at;
    };
    // Offsets are in bytes: in the last case É takes two bytes and t one, so é is found at 3; in
    // aaB the try at 0 fails on its second letter and the search goes on to a match at 1.
    for (const Find& f : std::vector<Find>{{"Bluetooth Devices", "DEV", 10},
                                           {"abc", "", 0},
                                           {"abc", "abcd", std::string_view::npos},
                                           {"aaB", "AB", 1},
                                           {"\u00C9t\u00E9", "\u00E9", 3}}) {
        EXPECT_EQ(find_ignore_ascii_case(f.hay, f.needle), f.at) << f.hay << " / " << f.needle;
    }
}
