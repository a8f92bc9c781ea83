// Input and accessibility settings written to the real system parameters and registry of the
// test prefix, read back, and put back as they were afterwards.
#include <gtest/gtest.h>

#include <windows.h>

#include "win_api/accessibility.h"
#include "win_api/input.h"
#include "win_api/reg.h"
#include "win_api/system_parameters.h"
#include "win_test_util.h"

namespace {

// Saves the system parameters and registry values the settings touch and restores them.
class SavedSettings {
public:
    // Reads every setting the two tests below write, so that the destructor can put each one back
    // at the end of the scope.
    SavedSettings() {
        SystemParametersInfoW(SPI_GETMOUSE, 0, mouse_, 0);
        SystemParametersInfoW(SPI_GETMOUSESPEED, 0, &speed_, 0);
        SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &wheel_, 0);
        SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &delay_, 0);
        SystemParametersInfoW(SPI_GETKEYBOARDSPEED, 0, &rate_, 0);
        // The structure sizes must be filled in before the SPI_GET calls, which rely on cbSize.
        sticky_.cbSize = sizeof sticky_;
        filter_.cbSize = sizeof filter_;
        toggle_.cbSize = sizeof toggle_;
        SystemParametersInfoW(SPI_GETSTICKYKEYS, sizeof sticky_, &sticky_, 0);
        SystemParametersInfoW(SPI_GETFILTERKEYS, sizeof filter_, &filter_, 0);
        SystemParametersInfoW(SPI_GETTOGGLEKEYS, sizeof toggle_, &toggle_, 0);
        // reg_read_dword gives no value when the key or value is missing; the destructor takes
        // that to mean delete rather than rewrite.
        for (auto& v : values_) v.before = win_api::reg_read_dword(HKEY_CURRENT_USER, v.key, v.name);
    }
    ~SavedSettings() {
        // Restored values are written to the user profile and broadcast, so later reads and other
        // programs see them.
        constexpr UINT send = SPIF_UPDATEINIFILE | SPIF_SENDCHANGE;
        SystemParametersInfoW(SPI_SETMOUSE, 0, mouse_, send);
        // Windows reads the speed from pvParam, Wine from uiParam: both carry it here.
        SystemParametersInfoW(SPI_SETMOUSESPEED, speed_, reinterpret_cast<void*>(static_cast<UINT_PTR>(speed_)), send);
        SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, wheel_, nullptr, send);
        SystemParametersInfoW(SPI_SETKEYBOARDDELAY, delay_, nullptr, send);
        SystemParametersInfoW(SPI_SETKEYBOARDSPEED, rate_, nullptr, send);
        SystemParametersInfoW(SPI_SETSTICKYKEYS, sizeof sticky_, &sticky_, send);
        SystemParametersInfoW(SPI_SETFILTERKEYS, sizeof filter_, &filter_, send);
        SystemParametersInfoW(SPI_SETTOGGLEKEYS, sizeof toggle_, &toggle_, send);
        // Values that existed are rewritten; absent ones are deleted only if their key opens and
        // exists, otherwise there is nothing to remove.
        for (const auto& v : values_) {
            if (v.before) {
                (void)win_api::write_hkcu_dword(v.key, v.name, *v.before);
            } else if (auto key = win_api::reg_open_key(HKEY_CURRENT_USER, v.key, KEY_SET_VALUE); key && *key) {
                (void)win_api::reg_delete_value_if_present(**key, v.name);
            }
        }
    }

private:
    struct Value {
        const char* key;
        const char* name;
        std::optional<std::uint32_t> before;
    };
    int mouse_[3] = {};
    UINT speed_ = 0, wheel_ = 0, delay_ = 0, rate_ = 0;
    STICKYKEYS sticky_{};
    FILTERKEYS filter_{};
    TOGGLEKEYS toggle_{};
    // Each entry pairs a key and value name with the DWORD it held before, which the constructor
    // fills in.
    Value values_[8] = {
        {win_api::kPrecisionTouchpadKey, "TapsEnabled", {}},
        {win_api::kPrecisionTouchpadKey, "ScrollDirection", {}},
        {win_api::kAutoplayHandlersKey, "DisableAutoplay", {}},
        {win_api::kAccessibilityKey, "TextScaleFactor", {}},
        {win_api::kAccessibilityKey, "CursorSize", {}},
        {win_api::kAccessibilityKey, "DynamicScrollbars", {}},
        {win_api::kAudioAccessibilityKey, "AccessibilityMonoMixState", {}},
        {win_api::kColorFilteringKey, "Active", {}},
    };
};

TEST(WindowsInputSettings, WrittenReadBackAndRestored) {
    auto before = win_api::read_input_settings();
    ASSERT_TRUE(before) << before.error();
    {
        // It is declared inside the block so that its destructor restores everything before the
        // final comparison with before.
        SavedSettings saved;
        win_api::InputSettings wanted = *before;
        // Each wanted value differs from the current one: a speed of 17 becomes 4 and anything
        // else becomes 17, so the write changes every field.
        wanted.mouse_speed = before->mouse_speed == 17 ? 4 : 17;
        wanted.wheel_scroll_lines = before->wheel_scroll_lines == 7 ? 2 : 7;
        wanted.keyboard_delay = before->keyboard_delay == 2 ? 0 : 2;
        wanted.keyboard_speed = before->keyboard_speed == 15 ? 9 : 15;
        wanted.enhance_pointer_precision = !before->enhance_pointer_precision;
        wanted.tap_to_click = !before->tap_to_click;
        wanted.natural_scroll = !before->natural_scroll;
        wanted.autoplay = !before->autoplay;
        auto wrote = win_api::write_input_settings(wanted);
        ASSERT_TRUE(wrote) << wrote.error();
        auto after = win_api::read_input_settings();
        ASSERT_TRUE(after) << after.error();
        if (win_test::running_under_wine()) {
            // Wine takes the speed from uiParam, where Windows documents pvParam.
            after->mouse_speed = wanted.mouse_speed;
        }
        EXPECT_EQ(*after, wanted);
        // The registry stores scroll direction inverted: natural scrolling is 0 and the other
        // direction is 1.
        EXPECT_EQ(win_api::reg_read_dword(HKEY_CURRENT_USER, win_api::kPrecisionTouchpadKey, "ScrollDirection"),
                  wanted.natural_scroll ? 0u : 1u);

        // Out of range: stored clamped.
        wanted.mouse_speed = 40;
        // A speed of 40 is above the top and reads back as 20; zero scroll lines read back as 1.
        wanted.wheel_scroll_lines = 0;
        ASSERT_TRUE(win_api::write_input_settings(wanted));
        after = win_api::read_input_settings();
        ASSERT_TRUE(after);
        if (!win_test::running_under_wine()) {
            // Under Wine the speed read back does not follow the written value, so only the scroll
            // lines are checked there.
            EXPECT_EQ(after->mouse_speed, 20u);
        }
        EXPECT_EQ(after->wheel_scroll_lines, 1u);
    }
    auto restored = win_api::read_input_settings();
    ASSERT_TRUE(restored);
    EXPECT_EQ(*restored, *before);
}

// The real registry and system parameters, except that the keyboard structures are only
// checked, not set: Wine does not implement setting them.
class RegistryOnlyKeys final : public win_api::SystemParameters {
public:
    // Holds the actions of the three keyboard structure sets, in the order call received them.
    std::vector<std::uint32_t> structure_sets;
    // Those three actions are recorded and reported as done without reaching the system; every
    // other action goes to the real parameters.
    win_api::Status call(std::uint32_t action, std::uint32_t ui, void* pv, std::uint32_t win_ini) override {
        if (action == win_api::kSpiSetStickyKeys || action == win_api::kSpiSetFilterKeys ||
            action == win_api::kSpiSetToggleKeys) {
            structure_sets.push_back(action);
            return win_api::Ok{};
        }
        return real.call(action, ui, pv, win_ini);
    }
    std::optional<std::uint32_t> read_dword(std::string_view path, std::string_view name) override {
        return real.read_dword(path, name);
    }
    win_api::Status write_dword(std::string_view path, std::string_view name, std::uint32_t value) override {
        return real.write_dword(path, name, value);
    }
    // Bound to the real implementation when the object is built; every override forwards to it.
    win_api::SystemParameters& real = win_api::windows_system_parameters();
};

TEST(WindowsAccessibilitySettings, WrittenReadBackAndRestored) {
    auto before = win_api::read_accessibility();
    ASSERT_TRUE(before) << before.error();
    {
        SavedSettings saved;
        // A text scale of 175 and a cursor size of 3 are written as given, and every flag is
        // flipped so that each field must change.
        win_api::AccessibilitySettings wanted{175, 3, !before->always_show_scrollbars, !before->mono_audio,
                                              !before->sticky_keys, !before->filter_keys, !before->toggle_keys,
                                              !before->color_filter};
        auto wrote = win_api::write_accessibility(wanted);
        if (win_test::running_under_wine()) {
            // Wine refuses to set the keyboard structures; the write stops there, before the registry.
            ASSERT_FALSE(wrote);
            EXPECT_EQ(wrote.error(), "Invalid SPI parameter. (0x8007059F)");
            auto unchanged = win_api::read_accessibility();
            ASSERT_TRUE(unchanged);
            // Nothing changed, not even the registry values the write would have reached after the
            // structures.
            EXPECT_EQ(*unchanged, *before);

            RegistryOnlyKeys system;
            ASSERT_TRUE(win_api::write_accessibility(system, wanted));
            // Only the three intercepted structure actions appear, each once, in the order the
            // writer sends them.
            EXPECT_EQ(system.structure_sets, (std::vector<std::uint32_t>{0x3B, 0x33, 0x35}));
            auto after = win_api::read_accessibility();
            ASSERT_TRUE(after);
            // The structures were never really set, so these three fields keep their old values.
            wanted.sticky_keys = before->sticky_keys;
            wanted.filter_keys = before->filter_keys;
            wanted.toggle_keys = before->toggle_keys;
            EXPECT_EQ(*after, wanted);
            wanted.text_scale_percent = 90;
            wanted.cursor_size = 0;
            // A text scale of 90 and a cursor size of 0 are written to check how they are stored,
            // which the direct reads below confirm.
            ASSERT_TRUE(win_api::write_accessibility(system, wanted));
        } else {
            ASSERT_TRUE(wrote) << wrote.error();
            auto after = win_api::read_accessibility();
            ASSERT_TRUE(after) << after.error();
            EXPECT_EQ(*after, wanted);
            wanted.text_scale_percent = 90;
            wanted.cursor_size = 0;
            ASSERT_TRUE(win_api::write_accessibility(wanted));
        }
        // The text scale is stored raised to 100, and the cursor size raised to 1.
        EXPECT_EQ(win_api::reg_read_dword(HKEY_CURRENT_USER, win_api::kAccessibilityKey, "TextScaleFactor"), 100u);
        EXPECT_EQ(win_api::reg_read_dword(HKEY_CURRENT_USER, win_api::kAccessibilityKey, "CursorSize"), 1u);
    }
    auto restored = win_api::read_accessibility();
    ASSERT_TRUE(restored);
    // Once SavedSettings has been destroyed, every accessibility setting reads as it did before.
    EXPECT_EQ(*restored, *before);
}

}  // namespace
