/*
 * Checks the conversions between registry data and UTF-8 text: UTF-16 read up to the first NUL,
 * the little-endian UTF-16 bytes written for a string value, and a DWORD read from exactly four
 * bytes.
 */
#include "win_api/reg.h"

#include <gtest/gtest.h>

namespace {

// Builds a byte vector from int literals, so values like 0xAC need no cast each.
std::vector<std::uint8_t> bytes(std::initializer_list<int> list) {
    std::vector<std::uint8_t> out;
    for (int b : list) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

TEST(WideToString, CutsAtFirstNulAndReplacesLoneSurrogates) {
    EXPECT_EQ(win_api::wide_to_string(std::u16string_view(u"abc", 3)), "abc");
    EXPECT_EQ(win_api::wide_to_string(std::u16string_view(u"ab\0cd", 5)), "ab");
    EXPECT_EQ(win_api::wide_to_string(std::u16string_view(u"\0abc", 4)), "");
    const char16_t lone[] = {u'x', 0xD800, u'y'};
    // A high surrogate with nothing to pair with becomes U+FFFD, the three bytes EF BF BD in
    // UTF-8.
    EXPECT_EQ(win_api::wide_to_string(std::u16string_view(lone, 3)), "x\xEF\xBF\xBDy");
}

TEST(RegStringFromBytes, OddByteDroppedAndEmbeddedNulCuts) {
    EXPECT_EQ(win_api::reg_string_from_bytes(bytes({'h', 0, 'i', 0})), "hi");              // no terminator
    EXPECT_EQ(win_api::reg_string_from_bytes(bytes({'h', 0, 'i', 0, 0, 0})), "hi");
    EXPECT_EQ(win_api::reg_string_from_bytes(bytes({'a', 0, 0, 0, 'b', 0, 0, 0})), "a");   // text after NUL
    EXPECT_EQ(win_api::reg_string_from_bytes(bytes({'a', 0, 'b'})), "a");                 // odd last byte
    EXPECT_EQ(win_api::reg_string_from_bytes(bytes({0xAC, 0x20})), "\xE2\x82\xAC");       // U+20AC
    EXPECT_EQ(win_api::reg_string_from_bytes({}), "");
}

TEST(RegStringBytes, Utf16WithOneTerminator) {
    EXPECT_EQ(win_api::reg_string_bytes(""), bytes({0, 0}));
    // The three UTF-8 bytes of U+20AC become one UTF-16 unit, written low byte first, followed by
    // one two-byte terminator.
    EXPECT_EQ(win_api::reg_string_bytes("A\xE2\x82\xAC"), bytes({'A', 0, 0xAC, 0x20, 0, 0}));
}

TEST(DwordFromBytes, ExactlyFourBytesLittleEndian) {
    EXPECT_EQ(win_api::dword_from_bytes(bytes({1, 2, 3, 4})), 0x04030201u);
    EXPECT_EQ(win_api::dword_from_bytes(bytes({1, 2, 3})), std::nullopt);
    EXPECT_EQ(win_api::dword_from_bytes(bytes({1, 2, 3, 4, 5})), std::nullopt);
}

}  // namespace
