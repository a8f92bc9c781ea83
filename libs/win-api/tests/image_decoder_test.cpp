/*
 * Tests thumbnail sizing. Each box bound is first clamped into 16–512. The source is then scaled
 * down to fit that box with its aspect ratio kept, and it is never enlarged. Each side is rounded
 * down but never drops below 1.
 */
#include "win_api/image_decoder.h"

#include <gtest/gtest.h>

namespace {

using win_api::ImageSize;

TEST(ThumbnailSize, FitsIntoTheClampedBoxWithoutEnlarging) {
    struct Case {
        ImageSize source;
        std::uint32_t box_w, box_h;
        ImageSize expected;
    };
    // The bound side takes the box size and the other side is derived. For 1080x1920 in 220x124,
    // the width is 1080·124/1920 = 69.75, floored to 69. The last case needs 64-bit products,
    // since 0xFFFFFFFF·512 does not fit in 32 bits.
    const Case cases[] = {
        {{3840, 2160}, 220, 124, {220, 123}},  // 220 * 2160 / 3840 = 123.75, rounded down
        {{1920, 1080}, 220, 124, {220, 123}},
        {{1080, 1920}, 220, 124, {69, 124}},   // height-bound: 1080 * 124 / 1920 = 69.75
        {{100, 50}, 220, 124, {100, 50}},      // inside the box: kept
        {{220, 124}, 220, 124, {220, 124}},
        {{221, 124}, 220, 124, {220, 123}},
        {{10000, 10}, 220, 124, {220, 1}},     // 0.22 raised to 1
        {{10, 10000}, 220, 124, {1, 124}},
        {{100, 100}, 0, 0, {16, 16}},          // bounds below 16 act as 16
        {{4000, 4000}, 4000, 4000, {512, 512}},  // bounds above 512 act as 512
        {{16, 16}, 0, 0, {16, 16}},
        {{0xFFFFFFFFu, 0xFFFFFFFFu}, 512, 512, {512, 512}},  // products stay in 64 bits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win_api::fit_image_size(c.source, c.box_w, c.box_h), c.expected)
            << c.source.width << "x" << c.source.height << " in " << c.box_w << "x" << c.box_h;
    }
}

TEST(ThumbnailSize, BoundsClampTo16Through512) {
    EXPECT_EQ(win_api::clamp_image_bound(0), 16u);
    EXPECT_EQ(win_api::clamp_image_bound(16), 16u);
    EXPECT_EQ(win_api::clamp_image_bound(220), 220u);
    EXPECT_EQ(win_api::clamp_image_bound(513), 512u);
}

}  // namespace
