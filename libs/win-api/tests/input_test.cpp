/*
 * Tests reading and writing input settings against a fake system-parameters object that records
 * every parameter set and registry write. A read gathers the system parameters, then three
 * registry flags that default to on when their values are absent. A write first repeats that read.
 * It then sets only the changed parameters in a fixed order, putting earlier ones back newest
 * first if one fails. Last, it writes the registry flags whose stored form differs, without
 * rolling back if a registry write fails.
 */
#include "win_api/input.h"

#include <gtest/gtest.h>

#include "fake_system_parameters.h"

namespace {

using win_api::InputSettings;
using win_test::FakeSystemParameters;
using win_test::SpiSet;

// Each set these tests expect carries this flag as its fourth field.
constexpr std::uint32_t kSend = win_api::kSpiUpdateAndSend;

// On a failed read this records a test failure and returns default settings, so the caller's
// comparisons can still run.
InputSettings read_back(FakeSystemParameters& system) {
    auto read = win_api::read_input_settings(system);
    EXPECT_TRUE(read) << read.error();
    return read ? *read : InputSettings{};
}

TEST(InputSettingsRead, SystemParametersAndRegistryDefaults) {
    FakeSystemParameters system;
    system.mouse = {0, 0, 0};
    system.mouse_speed = 14;
    system.wheel_lines = win_api::kWheelScrollOneScreen;
    InputSettings read = read_back(system);
    // The mouse triple's acceleration of 0 makes precision read false. The one-screen wheel value
    // comes back as 0xFFFFFFFF. All three flags read true because no registry value exists yet.
    EXPECT_EQ(read, (InputSettings{14, 0xFFFFFFFFu, 1, 31, false, true, true, true}));

    // Stored values override the defaults. ScrollDirection 1 means natural scroll off, and
    // DisableAutoplay 1 means autoplay off.
    system.registry[{win_api::kPrecisionTouchpadKey, "TapsEnabled"}] = 0;
    system.registry[{win_api::kPrecisionTouchpadKey, "ScrollDirection"}] = 1;
    system.registry[{win_api::kAutoplayHandlersKey, "DisableAutoplay"}] = 1;
    read = read_back(system);
    EXPECT_FALSE(read.tap_to_click);
    EXPECT_FALSE(read.natural_scroll);
    EXPECT_FALSE(read.autoplay);
}

// Each case refuses one get. The error names that action in lower-case hex without leading zeros,
// followed by the system message and its code.
TEST(InputSettingsRead, FirstFailedParameterEndsTheRead) {
    struct Case {
        std::uint32_t action;
        const char* text;
    } cases[] = {
        {win_api::kSpiGetMouse, "Reading system parameter 0x3: Access is denied. (0x80070005)"},
        {win_api::kSpiGetWheelScrollLines, "Reading system parameter 0x68: Access is denied. (0x80070005)"},
        {win_api::kSpiGetKeyboardSpeed, "Reading system parameter 0xa: Access is denied. (0x80070005)"},
    };
    for (const auto& c : cases) {
        FakeSystemParameters system;
        system.refuse_get = c.action;
        auto read = win_api::read_input_settings(system);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), c.text);
        // A write starts with the same read and changes nothing.
        auto wrote = win_api::write_input_settings(system, InputSettings{});
        ASSERT_FALSE(wrote);
        EXPECT_EQ(wrote.error(), c.text);
        EXPECT_TRUE(system.sets.empty());
        EXPECT_TRUE(system.writes.empty());
    }
}

TEST(InputSettingsWrite, EqualDraftWritesNothing) {
    FakeSystemParameters system;
    ASSERT_TRUE(win_api::write_input_settings(system, read_back(system)));
    EXPECT_TRUE(system.sets.empty());
    EXPECT_TRUE(system.writes.empty());
}

// The cases show these ranges: mouse speed 1–20, keyboard delay 0–3 and keyboard speed 0–31. Wheel
// lines are held to 1–12, but 0xFFFFFFFF, the one-screen value, passes through unchanged.
// 0xFFFFFFFE is treated as an ordinary count and becomes 12.
TEST(InputSettingsWrite, OutOfRangeValuesAreClamped) {
    struct Case {
        std::uint32_t speed, wheel, delay, rate;
        std::uint32_t want_speed, want_wheel, want_delay, want_rate;
    } cases[] = {
        {0, 0, 0, 0, 1, 1, 0, 0},
        {25, 40, 9, 40, 20, 12, 3, 31},
        {20, 0xFFFFFFFFu, 3, 31, 20, 0xFFFFFFFFu, 3, 31},
        {7, 0xFFFFFFFEu, 2, 5, 7, 12, 2, 5},
    };
    for (const auto& c : cases) {
        FakeSystemParameters system;
        InputSettings wanted = read_back(system);
        wanted.mouse_speed = c.speed;
        wanted.wheel_scroll_lines = c.wheel;
        wanted.keyboard_delay = c.delay;
        wanted.keyboard_speed = c.rate;
        ASSERT_TRUE(win_api::write_input_settings(system, wanted));
        EXPECT_EQ(system.mouse_speed, c.want_speed) << c.speed;
        EXPECT_EQ(system.wheel_lines, c.want_wheel) << c.wheel;
        EXPECT_EQ(system.keyboard_delay, c.want_delay) << c.delay;
        EXPECT_EQ(system.keyboard_speed, c.want_rate) << c.rate;
    }
}

// Changed parameters are set in the order speed, wheel lines, keyboard delay, keyboard speed,
// mouse triple. Wheel lines and the keyboard values travel in the second field.
TEST(InputSettingsWrite, ChangedParametersInOrderWithTheirOwnCarriers) {
    FakeSystemParameters system;
    InputSettings wanted = read_back(system);
    wanted.mouse_speed = 12;
    wanted.wheel_scroll_lines = 5;
    wanted.keyboard_delay = 0;
    wanted.keyboard_speed = 20;
    wanted.enhance_pointer_precision = false;
    ASSERT_TRUE(win_api::write_input_settings(system, wanted));
    ASSERT_EQ(system.sets.size(), 5u);
    EXPECT_EQ(system.sets[0], (SpiSet{0x71, 0, 12, kSend}));  // the speed travels in pvParam
    EXPECT_EQ(system.sets[1], (SpiSet{0x69, 5, 0, kSend}));
    EXPECT_EQ(system.sets[2], (SpiSet{0x17, 0, 0, kSend}));
    EXPECT_EQ(system.sets[3], (SpiSet{0x0B, 20, 0, kSend}));
    EXPECT_EQ(system.sets[4].action, 0x04u);
    EXPECT_EQ(system.mouse, (win_api::MouseParams{6, 10, 0}));  // thresholds kept
    EXPECT_EQ(read_back(system), wanted);
}

// Turning precision on sets the acceleration to 1 and fills thresholds of 0,0 with 6,10. A
// non-zero threshold keeps both thresholds as they are. Turning precision off zeroes only the
// acceleration, and an existing acceleration of 2 already counts as on.
TEST(InputSettingsWrite, PointerPrecision) {
    struct Case {
        win_api::MouseParams current;
        bool precision;
        win_api::MouseParams want;
    } cases[] = {
        {{0, 0, 0}, true, {6, 10, 1}},
        {{4, 0, 0}, true, {4, 0, 1}},
        {{6, 10, 2}, false, {6, 10, 0}},
        {{0, 0, 2}, true, {0, 0, 2}},  // already on: left alone
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win_api::mouse_params_for(c.current, c.precision), c.want);
        FakeSystemParameters system;
        system.mouse = c.current;
        InputSettings wanted = read_back(system);
        wanted.enhance_pointer_precision = c.precision;
        ASSERT_TRUE(win_api::write_input_settings(system, wanted));
        EXPECT_EQ(system.mouse, c.want);
        // A set is made only when the computed triple differs from the current one.
        EXPECT_EQ(system.sets.size(), c.current == c.want ? 0u : 1u);
    }
}

// The keyboard delay set is refused. The two sets that succeeded are undone with the values read
// before the write, and the registry step is never reached.
TEST(InputSettingsWrite, FailedParameterPutsEarlierOnesBackNewestFirst) {
    FakeSystemParameters system;
    InputSettings wanted = read_back(system);
    wanted.mouse_speed = 15;
    wanted.wheel_scroll_lines = 8;
    wanted.keyboard_delay = 3;
    wanted.tap_to_click = false;
    system.refuse_set = [](const SpiSet& set) { return set.action == win_api::kSpiSetKeyboardDelay; };
    auto wrote = win_api::write_input_settings(system, wanted);
    ASSERT_FALSE(wrote);
    EXPECT_EQ(wrote.error(), "Could not set input settings: The parameter is incorrect. (0x80070057)");
    const std::vector<SpiSet> want{
        {0x71, 0, 15, kSend}, {0x69, 8, 0, kSend}, {0x17, 3, 0, kSend},
        {0x69, 3, 0, kSend},   // the wheel lines back first
        {0x71, 0, 10, kSend},  // then the speed
    };
    EXPECT_EQ(system.sets, want);
    EXPECT_EQ(system.mouse_speed, 10u);
    EXPECT_EQ(system.wheel_lines, 3u);
    EXPECT_TRUE(system.writes.empty());  // the registry is not touched
}

// The mouse set fails after three successes, and the later restore of wheel lines fails too. Its
// error is appended to the first, and the replay goes on to restore keyboard speed 31 and then
// speed 10.
TEST(InputSettingsWrite, FailedRestoresAreAppendedAndTheReplayGoesOn) {
    FakeSystemParameters system;
    InputSettings wanted = read_back(system);
    wanted.mouse_speed = 15;
    wanted.wheel_scroll_lines = 8;
    wanted.keyboard_speed = 2;
    wanted.enhance_pointer_precision = false;
    int wheel_calls = 0;
    system.refuse_set = [&](const SpiSet& set) {
        if (set.action == win_api::kSpiSetMouse) return true;
        return set.action == win_api::kSpiSetWheelScrollLines && ++wheel_calls == 2;  // only its restore
    };
    auto wrote = win_api::write_input_settings(system, wanted);
    ASSERT_FALSE(wrote);
    EXPECT_EQ(wrote.error(),
              "Could not set input settings: The parameter is incorrect. (0x80070057). Restoring system parameter "
              "0x69 failed: The parameter is incorrect. (0x80070057)");
    ASSERT_EQ(system.sets.size(), 7u);
    EXPECT_EQ(system.sets[4], (SpiSet{0x0B, 31, 0, kSend}));
    EXPECT_EQ(system.sets[5], (SpiSet{0x69, 3, 0, kSend}));
    EXPECT_EQ(system.sets[6], (SpiSet{0x71, 0, 10, kSend}));
    EXPECT_EQ(system.mouse_speed, 10u);
    EXPECT_EQ(system.keyboard_speed, 31u);
}

// With no registry values, every flag reads true. A write stores only the flags whose stored form
// differs, writing TapsEnabled before DisableAutoplay.
TEST(InputSettingsWrite, RegistryFlagsOnlyWhenTheirStoredFormDiffers) {
    struct Case {
        bool tap, natural, autoplay;
        std::vector<std::string> writes;
    } cases[] = {
        {true, true, true, {}},  // all match the missing values' defaults
        {true, false, true, {"ScrollDirection=1"}},
        {false, true, false, {"TapsEnabled=0", "DisableAutoplay=1"}},
    };
    for (const auto& c : cases) {
        FakeSystemParameters system;  // no registry values at all
        InputSettings wanted = read_back(system);
        wanted.tap_to_click = c.tap;
        wanted.natural_scroll = c.natural;
        wanted.autoplay = c.autoplay;
        ASSERT_TRUE(win_api::write_input_settings(system, wanted));
        EXPECT_EQ(system.writes, c.writes);
        EXPECT_EQ(read_back(system), wanted);
    }
}

// Parameters are set before any registry write, so the speed change stays applied. Writing stops
// at the refused ScrollDirection, so DisableAutoplay is never attempted, and the error is the
// value name followed by the system message.
TEST(InputSettingsWrite, RegistryFailureStopsWithoutRollingBack) {
    FakeSystemParameters system;
    InputSettings wanted = read_back(system);
    wanted.mouse_speed = 4;
    wanted.tap_to_click = false;
    wanted.natural_scroll = false;
    wanted.autoplay = false;
    system.refuse_write = "ScrollDirection";
    auto wrote = win_api::write_input_settings(system, wanted);
    ASSERT_FALSE(wrote);
    EXPECT_EQ(wrote.error(), "ScrollDirection: Access is denied. (0x80070005)");
    EXPECT_EQ(system.writes, (std::vector<std::string>{"TapsEnabled=0", "ScrollDirection=1"}));
    EXPECT_EQ(system.mouse_speed, 4u);  // the parameters already set stay set
    EXPECT_EQ(system.sets.size(), 1u);
}

}  // namespace
