/*
 * Checks that saturating_cast turns floating-point values into integers. Out-of-range values clamp
 * to the target's minimum or maximum, in-range fractions truncate toward zero, and NaN gives zero.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core_model/numeric.h"

using core_model::saturating_cast;

TEST(SaturatingCast, ClampsTruncatesAndZeroesNan) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(saturating_cast<std::uint8_t>(300.0), 255);
    EXPECT_EQ(saturating_cast<std::uint8_t>(-1.0), 0);
    EXPECT_EQ(saturating_cast<std::uint8_t>(254.9), 254);
    EXPECT_EQ(saturating_cast<std::int32_t>(-2.7), -2);
    EXPECT_EQ(saturating_cast<std::int32_t>(std::nan("")), 0);
    EXPECT_EQ(saturating_cast<std::int32_t>(inf), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(saturating_cast<std::int32_t>(-inf), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(saturating_cast<std::int64_t>(9.3e18), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(saturating_cast<std::uint64_t>(1.9e19), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(saturating_cast<std::uint64_t>(1.8e19), 18000000000000000000ull);
    // As a float, 4294967295 rounds up to 4294967296, one past the uint32 maximum, so it clamps
    // rather than converting exactly.
    EXPECT_EQ(saturating_cast<std::uint32_t>(4294967295.0f), std::numeric_limits<std::uint32_t>::max());
}
