/*
 * Checks the helpers that turn stored time-zone, keyboard-layout, update-policy and typing values
 * into display values or fall back to defaults.
 */
#include "win_api/time_language.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(TimeZoneOffset, MinutesEastOfUtc) {
    struct Case {
        std::int32_t bias, standard_bias, daylight_bias;
        bool daylight;
        std::int32_t want;
    } cases[] = {
        {-60, 0, -60, true, 120},   // Central Europe in summer
        {-60, 0, -60, false, 60},   // and in winter
        {300, 0, -60, false, -300}, // US Eastern, standard time
        {300, 0, -60, true, -240},
        {-330, 0, 0, false, 330},   // India
        {0, 0, 0, false, 0},
        {std::numeric_limits<std::int32_t>::min(), 0, -1, true, std::numeric_limits<std::int32_t>::max()},
    };
    // The bias counts minutes west of UTC, and the result is its negation, with the daylight bias
    // added when daylight is true: -(-60 + -60) gives 120 for Central Europe in summer. The last
    // case would overflow, and the result is expected to be held at INT32_MAX instead of wrapping.
    for (const auto& c : cases)
        EXPECT_EQ(win_api::utc_offset_minutes(c.bias, c.standard_bias, c.daylight_bias, c.daylight), c.want)
            << c.bias << " " << c.daylight;
}

TEST(KeyboardLayouts, EightUpperCaseHexDigitsOfTheLowHalf) {
    // Only the low 32 bits are printed, as eight upper-case hex digits with leading zeros. So
    // 0xabc becomes 00000ABC, and the high bits of 0xFFFFFFFFF0A80409 are dropped.
    EXPECT_EQ(win_api::keyboard_layout_text(0x04090409), "04090409");
    EXPECT_EQ(win_api::keyboard_layout_text(0xF0020409ull), "F0020409");
    EXPECT_EQ(win_api::keyboard_layout_text(0xFFFFFFFFF0A80409ull), "F0A80409");
    EXPECT_EQ(win_api::keyboard_layout_text(0xabc), "00000ABC");
}

TEST(UpdatePolicyValues, LimitsAndDefaults) {
    // Hours 0 to 23 are kept, while 24, 30 and an absent value all give the fallback the caller
    // passes.
    EXPECT_EQ(win_api::active_hour_or(30u, 8), 8u);
    EXPECT_EQ(win_api::active_hour_or(24u, 17), 17u);
    EXPECT_EQ(win_api::active_hour_or(23u, 17), 23u);
    EXPECT_EQ(win_api::active_hour_or(0u, 17), 0u);
    EXPECT_EQ(win_api::active_hour_or(std::nullopt, 8), 8u);

    struct Case {
        std::optional<std::uint32_t> mode;
        bool want;
    } modes[] = {{std::nullopt, false}, {0u, false}, {1u, true}, {2u, true}, {3u, true}, {99u, false}, {100u, false}};
    // Only modes 1 to 3 allow peers; absent, 0, 99 and 100 all read as off.
    for (const auto& c : modes) EXPECT_EQ(win_api::delivery_optimisation_peers(c.mode), c.want) << c.mode.value_or(-1);

    // An empty or absent expiry gives no date, and any other text comes back unchanged.
    EXPECT_EQ(win_api::pause_expiry(std::string()), std::nullopt);
    EXPECT_EQ(win_api::pause_expiry(std::nullopt), std::nullopt);
    EXPECT_EQ(win_api::pause_expiry(std::string("2025-04-01T00:00:00Z")), "2025-04-01T00:00:00Z");
}

TEST(TypingOptions, OnUnlessStoredZero) {
    // A typing option is on unless the stored value is exactly 0, so an absent value also means
    // on.
    EXPECT_TRUE(win_api::typing_option_on(std::nullopt));
    EXPECT_TRUE(win_api::typing_option_on(1u));
    EXPECT_TRUE(win_api::typing_option_on(7u));
    EXPECT_FALSE(win_api::typing_option_on(0u));
}

}  // namespace
