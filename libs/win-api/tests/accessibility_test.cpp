/*
 * Checks the accessibility reader and writer against a fake system-parameters object. The tests
 * cover which values a read takes as stored, how a write clamps and orders its steps, and that the
 * keyboard switches change only their own flag. They also check that the first refused step ends
 * the call with that step's error text.
 */
#include "win_api/accessibility.h"

#include <gtest/gtest.h>

#include "fake_system_parameters.h"

namespace {

using win_api::AccessibilitySettings;
using win_test::FakeSystemParameters;

TEST(AccessibilityRead, MissingValuesAndKeyboardSwitches) {
    FakeSystemParameters system;
    system.sticky.flags = 0x1FB;
    auto read = win_api::read_accessibility(system);
    ASSERT_TRUE(read) << read.error();
    // With no registry values stored, the two sizes read as 100 and 1.
    EXPECT_EQ(*read, (AccessibilitySettings{100, 1, false, false, true, false, false, false}));

    struct Case {
        std::optional<std::uint32_t> dynamic_scrollbars;
        bool always_show;
    } cases[] = {{std::nullopt, false}, {0, true}, {1, false}, {7, false}};
    for (const auto& c : cases) {
        FakeSystemParameters s;
        if (c.dynamic_scrollbars) s.registry[{win_api::kAccessibilityKey, "DynamicScrollbars"}] = *c.dynamic_scrollbars;
        s.registry[{win_api::kAccessibilityKey, "TextScaleFactor"}] = 300;  // read as stored, not clamped
        // An Active value of 2 still reads as a color filter that is on.
        s.registry[{win_api::kColorFilteringKey, "Active"}] = 2;
        s.registry[{win_api::kAudioAccessibilityKey, "AccessibilityMonoMixState"}] = 0;
        auto r = win_api::read_accessibility(s);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->always_show_scrollbars, c.always_show);
        EXPECT_EQ(r->text_scale_percent, 300u);
        EXPECT_TRUE(r->color_filter);
        EXPECT_FALSE(r->mono_audio);
    }
}

TEST(AccessibilityRead, KeyboardStructureFailureEndsTheRead) {
    FakeSystemParameters system;
    // A refused filter-keys query fails the whole read with that call's error rather than
    // returning partial settings.
    system.refuse_get = win_api::kSpiGetFilterKeys;
    auto read = win_api::read_accessibility(system);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), "Access is denied. (0x80070005)");
}

TEST(AccessibilityWrite, EveryValueWrittenClampedInOrder) {
    struct Case {
        std::uint32_t text_scale, cursor, stored_scale, stored_cursor;
    } cases[] = {{90, 0, 100, 1}, {300, 20, 225, 15}, {101, 15, 101, 15}, {150, 3, 150, 3}};
    for (const auto& c : cases) {
        FakeSystemParameters system;
        AccessibilitySettings wanted{c.text_scale, c.cursor, true, true, false, false, false, true};
        ASSERT_TRUE(win_api::write_accessibility(system, wanted));
        EXPECT_EQ(system.writes, (std::vector<std::string>{
                                     "TextScaleFactor=" + std::to_string(c.stored_scale),
                                     "CursorSize=" + std::to_string(c.stored_cursor),
                                     "DynamicScrollbars=0",
                                     "AccessibilityMonoMixState=1",
                                     "Active=1",
                                 }));
        // The three switches are set even when unchanged.
        ASSERT_EQ(system.sets.size(), 3u);
        EXPECT_EQ(system.sets[0].action, 0x3Bu);
        EXPECT_EQ(system.sets[1].action, 0x33u);
        EXPECT_EQ(system.sets[2].action, 0x35u);
        for (const auto& set : system.sets) EXPECT_EQ(set.win_ini, win_api::kSpiUpdateAndSend);
    }
}

TEST(AccessibilityWrite, SwitchesKeepEveryOtherFlagAndTiming) {
    FakeSystemParameters system;
    const win_api::FilterKeysParams filter_before = system.filter;
    AccessibilitySettings wanted{};
    wanted.sticky_keys = true;
    wanted.filter_keys = false;
    wanted.toggle_keys = true;
    // Setting bit 1 first shows that switching filter keys off clears just that bit and leaves the
    // timings alone.
    system.filter.flags |= 1;
    ASSERT_TRUE(win_api::write_accessibility(system, wanted));
    EXPECT_EQ(system.sticky.flags, 0x1FBu);  // hot-key and other bits as they were
    EXPECT_EQ(system.toggle.flags, 0x3Bu);
    EXPECT_EQ(system.filter.flags, filter_before.flags & ~1u);
    EXPECT_EQ(system.filter.wait_ms, 1000u);
    EXPECT_EQ(system.filter.delay_ms, 500u);
    EXPECT_EQ(system.filter.repeat_ms, 300u);
    auto read = win_api::read_accessibility(system);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->sticky_keys);
    EXPECT_FALSE(read->filter_keys);
    EXPECT_TRUE(read->toggle_keys);
}

TEST(AccessibilityWrite, FirstFailureStopsAndEarlierStepsStay) {
    FakeSystemParameters system;
    system.refuse_write = "DynamicScrollbars";
    auto wrote = win_api::write_accessibility(system, AccessibilitySettings{125, 2, true, true, true, true, true, true});
    ASSERT_FALSE(wrote);
    // The registry error is prefixed with the value's name, while the earlier text-scale write and
    // the sticky switch stay applied.
    EXPECT_EQ(wrote.error(), "DynamicScrollbars: Access is denied. (0x80070005)");
    EXPECT_EQ(system.writes.size(), 3u);
    EXPECT_EQ((system.registry[{win_api::kAccessibilityKey, "TextScaleFactor"}]), 125u);
    EXPECT_TRUE(system.sticky.flags & 1u);

    FakeSystemParameters refused;
    // The refused filter-keys call leaves two recorded switch calls and no registry writes, so all
    // switches go before the registry values.
    refused.refuse_set = [](const win_test::SpiSet& set) { return set.action == win_api::kSpiSetFilterKeys; };
    wrote = win_api::write_accessibility(refused, AccessibilitySettings{});
    ASSERT_FALSE(wrote);
    EXPECT_EQ(wrote.error(), "The parameter is incorrect. (0x80070057)");
    EXPECT_EQ(refused.sets.size(), 2u);
    EXPECT_TRUE(refused.writes.empty());
}

}  // namespace
