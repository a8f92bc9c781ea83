/*
 * Checks the helpers behind the system facts: build-number parsing, edition and tamper readings,
 * memory and drive sizes, and splitting a NUL-separated list of drive roots.
 */
#include "win_api/storage.h"
#include "win_api/system.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseBuildNumber, DigitsWithOptionalPlus) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> want;
    } cases[] = {
        {"26100", 26100u}, {"+22631", 22631u},         {"0", 0u},           {"4294967295", 4294967295u},
        {"4294967296", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt}, {" 26100", std::nullopt},
        {"26100a", std::nullopt},     {"-1", std::nullopt}, {"++1", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    // An optional single plus, then only decimal digits that fit in 32 bits: 4294967295 is
    // accepted and one more is refused. Empty text, a bare plus, a leading space, trailing
    // letters, a minus and a doubled plus all fail.
    for (const auto& c : cases) EXPECT_EQ(win_api::parse_build_number(c.text), c.want) << c.text;
}

TEST(SystemFacts, EditionTamperAndMemory) {
    // Edition ids are compared exactly and case-sensitively, so "core" does not count as a home
    // edition.
    EXPECT_TRUE(win_api::is_home_edition_id("Core"));
    EXPECT_TRUE(win_api::is_home_edition_id("CoreSingleLanguage"));
    EXPECT_FALSE(win_api::is_home_edition_id("core"));
    EXPECT_FALSE(win_api::is_home_edition_id("Professional"));
    EXPECT_FALSE(win_api::is_home_edition_id(""));

    // A stored 5 gives 1, a stored 4 gives 0, and an absent value gives the separate state 2.
    EXPECT_EQ(win_api::tamper_protection_state(5u), 1);
    EXPECT_EQ(win_api::tamper_protection_state(4u), 0);
    EXPECT_EQ(win_api::tamper_protection_state(std::nullopt), 2);

    // Used memory is total minus available, in MiB: (8 - 2) GiB gives 6144. When available exceeds
    // total, the result is held at 0 instead of wrapping.
    EXPECT_EQ(win_api::used_memory_mib(8ull << 30, 2ull << 30), 6144u);
    EXPECT_EQ(win_api::used_memory_mib(1ull << 30, 2ull << 30), 0u);
}

TEST(Drives, SizesAndRootList) {
    EXPECT_DOUBLE_EQ(win_api::bytes_to_gib(1ull << 39), 512.0);
    EXPECT_DOUBLE_EQ(win_api::bytes_to_gib(0), 0.0);
    // The nine code units are two roots, each ended by a NUL, then a closing NUL. The split yields
    // exactly those two roots, and a buffer holding only a NUL yields none.
    std::u16string buffer(u"C:\\\0D:\\\0\0", 9);
    auto roots = win_api::split_drive_strings(buffer);
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0], u"C:\\");
    EXPECT_EQ(roots[1], u"D:\\");
    EXPECT_TRUE(win_api::split_drive_strings(std::u16string_view(u"\0", 1)).empty());
}

}  // namespace
