/*
 * Table-driven tests for the display module's pure helpers. They cover checking GDI display names,
 * turning DPI scale ranges into percent steps and back, and converting brightness between monitor
 * units and percent. They also cover filtering enumerated modes, putting the primary monitor
 * first, building monitor ids and rotations, reading HDR flags for two request kinds, the topology
 * apply flags, and shifting positions for a new primary. No state is shared; each test calls the
 * functions with literal inputs and compares against fixed results or error sentences.
 */
#include "win_api/display.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using win_api::DisplayMode;
using win_api::DpiScaleRange;
using Steps = std::vector<std::uint32_t>;

// Accepted: "\\.\DISPLAY" in this exact case, followed by one or more ASCII digits and nothing
// else. The 13-byte case keeps its embedded NUL, which must be refused.
TEST(CheckGdiDisplayName, OnlyThePrefixAndDigits) {
    struct Case {
        std::string name;
        bool accepted;
    } cases[] = {
        {"\\\\.\\DISPLAY1", true},
        {"\\\\.\\DISPLAY12", true},
        {"\\\\.\\DISPLAY", false},
        {"\\\\.\\DISPLAY1a", false},
        {"\\\\.\\display1", false},
        {"DISPLAY1", false},
        {"\\\\?\\DISPLAY1", false},
        {" \\\\.\\DISPLAY1", false},
        {"\\\\.\\DISPLAY1 ", false},
        {std::string("\\\\.\\DISPLAY1\0", 13), false},
        {"\\\\.\\DISPLAY\xD9\xA1", false},  // a non-ASCII digit
    };
    for (const auto& c : cases) {
        auto status = win_api::check_gdi_display_name(c.name);
        EXPECT_EQ(status.ok(), c.accepted) << c.name;
        if (!status) {
            EXPECT_EQ(status.error(), "Invalid GDI display name");
        }
    }
}

// The range holds minimum, current and maximum steps relative to the default. The steps list
// starts at 100 and has maximum - minimum + 1 entries, capped at the 12-value table. For {-2,0,3}
// that gives 6 steps, and current sits at index 0 - (-2) = 2, which is 150. An out-of-range index
// is clamped: {0,20,3} gives index 3, which is 175, and {-3,-9,0} gives index 0, which is 100.
TEST(DpiScale, RangeGivesStepsAndCurrentPercent) {
    struct Case {
        DpiScaleRange range;
        Steps steps;
        std::uint32_t percent;
    } cases[] = {
        {{-2, 0, 3}, {100, 125, 150, 175, 200, 225}, 150},
        {{0, 0, 0}, {100}, 100},
        {{-1, -1, 2}, {100, 125, 150, 175}, 100},
        {{-11, 0, 5}, {100, 125, 150, 175, 200, 225, 250, 300, 350, 400, 450, 500}, 500},
        {{0, 20, 3}, {100, 125, 150, 175}, 175},  // current beyond the offered steps
        {{-3, -9, 0}, {100, 125, 150, 175}, 100},
        {{-11, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()},
         {100, 125, 150, 175, 200, 225, 250, 300, 350, 400, 450, 500},
         500},
    };
    for (const auto& c : cases) {
        auto choice = win_api::dpi_scale_choice(c.range);
        EXPECT_EQ(choice.steps, c.steps) << c.range.minimum << " " << c.range.current << " " << c.range.maximum;
        EXPECT_EQ(choice.percent, c.percent) << c.range.minimum << " " << c.range.current << " " << c.range.maximum;
    }
}

TEST(DpiScale, UnsupportedRangesAreRefused) {
    // Refused here: a minimum below -11, a negative maximum, and a positive minimum. The accepted
    // cases show that current is not checked against the range.
    for (DpiScaleRange bad : {DpiScaleRange{-12, 0, 0}, DpiScaleRange{0, 0, -1}, DpiScaleRange{1, 1, 2}}) {
        auto accepted = win_api::accept_dpi_scale_range(bad);
        ASSERT_FALSE(accepted);
        EXPECT_EQ(accepted.error(), "Windows returned an unsupported display DPI scale range");
    }
    for (DpiScaleRange good : {DpiScaleRange{-11, 99, 0}, DpiScaleRange{0, -5, 0}, DpiScaleRange{-3, 0, 40}}) {
        EXPECT_TRUE(win_api::accept_dpi_scale_range(good));
    }
}

// The step is the percent's table index minus (current - minimum): for {-2,0,3}, 175 has index 3,
// and 3 - 2 = 1. A result above maximum is clamped to maximum, so 500 in {-1,0,2} gives 2.
TEST(DpiScale, PercentBecomesARelativeStepWithinTheRange) {
    struct Case {
        DpiScaleRange range;
        std::uint32_t percent;
        std::int32_t step;
    } cases[] = {
        {{-1, 0, 2}, 500, 2},    // above the display's largest step: its maximum
        {{-1, 0, 2}, 100, -1},   // 100 % is always the minimum
        {{-2, 0, 3}, 150, 0},
        {{-2, 0, 3}, 175, 1},
        {{0, 0, 0}, 125, 0},
    };
    for (const auto& c : cases) {
        auto step = win_api::dpi_step_for_percent(c.range, c.percent);
        ASSERT_TRUE(step) << c.percent;
        EXPECT_EQ(*step, c.step) << c.percent;
    }
    // Only percents in the table are accepted: 550 is refused, while 500 is accepted and clamped.
    for (std::uint32_t unsupported : {130u, 0u, 99u, 275u, 550u}) {
        auto step = win_api::dpi_step_for_percent({-1, 0, 2}, unsupported);
        ASSERT_FALSE(step);
        EXPECT_EQ(step.error(), std::to_string(unsupported) + "% is not a supported Windows DPI scale step");
    }
}

// percent = (current - minimum) * 100 / (maximum - minimum), rounded half up and clamped to
// 0..100. For {10,55,100}: 45 * 100 / 90 = 50; for {0,1,8}: 12.5 rounds to 13. When maximum is not
// above minimum the result is nullopt.
TEST(Brightness, ReadingRoundsHalfUpWithinTheRange) {
    struct Case {
        std::uint32_t minimum, current, maximum;
        std::optional<std::uint32_t> percent;
    } cases[] = {
        {0, 37, 100, 37},
        {10, 55, 100, 50},
        {20, 5, 100, 0},    // below the minimum
        {0, 150, 100, 100},  // above the maximum
        {0, 1, 8, 13},       // 12.5 rounds up
        {0, 1, 3, 33},
        {50, 50, 50, std::nullopt},
        {60, 50, 50, std::nullopt},
        // 64-bit intermediates: the product overflows 32 bits.
        {0, 0xFFFFFFFEu, 0xFFFFFFFFu, 100},
        {0, 0x80000000u, 0xFFFFFFFFu, 50},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win_api::brightness_percent(c.minimum, c.current, c.maximum), c.percent)
            << c.minimum << " " << c.current << " " << c.maximum;
    }
}

// value = minimum + (maximum - minimum) * percent / 100, with percent clamped to 100 and halves
// rounded up. For {0,50,33}: 16.5 becomes 17; for {0,0xFFFFFFFF,50}: 2147483647.5 becomes
// 0x80000000.
TEST(Brightness, SettingScalesThePercentIntoTheMonitorRange) {
    struct Case {
        std::uint32_t minimum, maximum, percent, value;
    } cases[] = {
        {0, 100, 37, 37}, {0, 50, 33, 17}, {0, 100, 150, 100}, {10, 90, 0, 10},
        {10, 90, 100, 90}, {0, 0xFFFFFFFFu, 100, 0xFFFFFFFFu}, {0, 0xFFFFFFFFu, 50, 0x80000000u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win_api::brightness_setting(c.minimum, c.maximum, c.percent), c.value)
            << c.minimum << " " << c.maximum << " " << c.percent;
    }
}

// Only modes at the given depth (32) are kept, without their depth. Each width, height and
// frequency is kept once, at its first occurrence: the second 1920x1080@60 is dropped, and
// 1280x720 enters when its 32-bit entry arrives.
TEST(DisplayModes, CurrentDepthOnlyFirstOccurrenceKept) {
    const win_api::EnumeratedMode enumerated[] = {
        {1920, 1080, 60, 32}, {1920, 1080, 60, 16}, {1280, 720, 60, 16},  // only at 16 bits
        {1280, 720, 60, 32},  {1920, 1080, 144, 32}, {1920, 1080, 60, 32}, {800, 600, 60, 8},
    };
    std::vector<DisplayMode> modes;
    for (const auto& m : enumerated) win_api::add_display_mode(modes, m, 32);
    EXPECT_EQ(modes, (std::vector<DisplayMode>{{1920, 1080, 60}, {1280, 720, 60}, {1920, 1080, 144}}));
}

TEST(DisplayOrder, PrimaryFirstOthersKeepPathOrder) {
    // The primary moves to the front and the rest keep their relative order, which gives "cabd".
    std::vector<win_api::MonitorInfo> monitors(4);
    const char* ids[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i) monitors[i].id = ids[i];
    monitors[2].is_primary = true;
    win_api::order_primary_first(monitors);
    std::string order;
    for (const auto& m : monitors) order += m.id;
    EXPECT_EQ(order, "cabd");
}

TEST(DisplayIdentity, IdAndRotation) {
    // The three numbers are joined with colons; the first is printed signed and the second
    // unsigned.
    EXPECT_EQ(win_api::monitor_id(-1, 4294967295u, 7), "-1:4294967295:7");
    EXPECT_EQ(win_api::monitor_id(0, 52341, 4352), "0:52341:4352");
    // CCD values 1 to 4 map to 0, 90, 180 and 270 degrees; 0, 5 and other values give 0.
    const std::pair<std::uint32_t, std::uint32_t> rotations[] = {{1, 0}, {2, 90}, {3, 180}, {4, 270}, {0, 0}, {5, 0}};
    for (auto [ccd, degrees] : rotations) EXPECT_EQ(win_api::rotation_degrees_from_ccd(ccd), degrees) << ccd;
}

TEST(DisplayHdr, FlagsByInterface) {
    using H = win_api::HdrState;
    // Newer request: bit 4 supported, bit 5 switched on; active from the colour mode.
    EXPECT_EQ(win_api::hdr_from_color_info_2(0x30, 2), (H{true, true, true}));
    // 0x13 has bit 4 but not bit 5, and colour mode 1 is not active, so only the supported flag is
    // set.
    EXPECT_EQ(win_api::hdr_from_color_info_2(0x13, 1), (H{true, false, false}));
    // Older request: bit 0 supported, bit 1 enabled; enabled counts as active only on older builds.
    EXPECT_EQ(win_api::hdr_from_color_info(0x3, false), (H{true, true, true}));
    EXPECT_EQ(win_api::hdr_from_color_info(0x3, true), (H{true, true, false}));
    // 0x30 sets neither bit 0 nor bit 1, so all three flags are false.
    EXPECT_EQ(win_api::hdr_from_color_info(0x30, false), (H{false, false, false}));

    // Build 26100 and above use request type 16; lower or unknown builds use 10.
    EXPECT_EQ(win_api::hdr_set_request_type(26100u), 16);
    EXPECT_EQ(win_api::hdr_set_request_type(26099u), 10);
    EXPECT_EQ(win_api::hdr_set_request_type(std::nullopt), 10);
    EXPECT_TRUE(win_api::uses_newer_hdr_interface(26200u));
    EXPECT_FALSE(win_api::uses_newer_hdr_interface(std::nullopt));
}

TEST(DisplayRotation, DegreesAndSizeSwap) {
    // Only the multiples of 90 from 0 to 270 map, to orientations 0 to 3; any other angle gives
    // nullopt.
    EXPECT_EQ(win_api::orientation_from_degrees(0), 0u);
    EXPECT_EQ(win_api::orientation_from_degrees(90), 1u);
    EXPECT_EQ(win_api::orientation_from_degrees(180), 2u);
    EXPECT_EQ(win_api::orientation_from_degrees(270), 3u);
    EXPECT_EQ(win_api::orientation_from_degrees(45), std::nullopt);
    EXPECT_EQ(win_api::orientation_from_degrees(360), std::nullopt);
    // current -> new: landscape to portrait and back swap; portrait to portrait does not.
    struct Case {
        // Orientations 0 and 2 are landscape, 1 and 3 portrait; the size swaps only when the
        // parity of the two values differs.
        std::uint32_t from, to;
        bool swaps;
    } cases[] = {{0, 1, true}, {1, 3, false}, {1, 0, true}, {0, 2, false}, {3, 2, true}, {2, 3, true}};
    for (const auto& c : cases) EXPECT_EQ(win_api::rotation_swaps_size(c.from, c.to), c.swaps) << c.from << c.to;
}

TEST(DisplayTopology, ApplyFlags) {
    using T = win_api::DisplayTopology;
    // All four values share the 0x80 bit, and each topology adds its own low bit.
    EXPECT_EQ(win_api::topology_flags(T::Extend), 0x84u);
    EXPECT_EQ(win_api::topology_flags(T::Duplicate), 0x82u);
    EXPECT_EQ(win_api::topology_flags(T::InternalOnly), 0x81u);
    EXPECT_EQ(win_api::topology_flags(T::ExternalOnly), 0x88u);
}

TEST(PrimaryDisplay, EveryDisplayMovesByTheChosenOnesPosition) {
    // Each display's new position is its own minus the chosen primary's: 0 - 1920 = -1920.
    auto moved = win_api::primary_shifted_position(0, 0, 1920, 0);
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, std::make_pair(-1920, 0));
    moved = win_api::primary_shifted_position(1920, 0, 1920, 0);
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, std::make_pair(0, 0));

    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    // INT32_MIN - 1 overflows in both coordinates, and the X error is reported.
    auto x_over = win_api::primary_shifted_position(lo, lo, 1, 1);  // x is checked first
    ASSERT_FALSE(x_over);
    EXPECT_EQ(x_over.error(), "Display X position overflow");
    // INT32_MAX - (-1) overflows in Y.
    auto y_over = win_api::primary_shifted_position(0, hi, 0, -1);
    ASSERT_FALSE(y_over);
    EXPECT_EQ(y_over.error(), "Display Y position overflow");

    // When the second argument is false, a sentence says the restore of the previous layout failed
    // as well.
    EXPECT_EQ(win_api::primary_failure_text(-1, true), "Could not set the primary display (result -1)");
    EXPECT_EQ(win_api::primary_failure_text(-2, false),
              "Could not set the primary display (result -2). Restoring the previous layout also failed");
}

}  // namespace
