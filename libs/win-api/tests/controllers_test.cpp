/*
 * Checks how game controller input becomes display readings. Raw axis values are scaled to -1..1
 * or 0..1, and button masks become names. XInput subtypes and battery codes become text, and the
 * hat switch becomes degrees. Whole XInput pads and WinMM joystick samples are built into one
 * reading type with id, name and kind.
 */
#include "win_api/controllers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

TEST(ControllerAxes, MapsOntoTheirRanges) {
    struct Case {
        float got, want;
    } cases[] = {
        {win_api::thumb_axis(-32768), -1.0f},
        {win_api::thumb_axis(0), 0.0f},
        {win_api::thumb_axis(32767), 1.0f},
        {win_api::thumb_axis(-16384), -0.5f},
        {win_api::trigger_axis(0), 0.0f},
        {win_api::trigger_axis(255), 1.0f},
        {win_api::joystick_axis(0, 0, 65535), -1.0f},
        {win_api::joystick_axis(65535, 0, 65535), 1.0f},
        {win_api::joystick_axis(70000, 0, 65535), 1.0f},   // beyond max is clamped
        {win_api::joystick_axis(5, 100, 200), -1.0f},      // below min is clamped
        {win_api::joystick_axis(150, 100, 200), 0.0f},
        {win_api::joystick_axis(32767, 0, 65535), -0.0000152590219f},
        {win_api::joystick_axis(7, 10, 10), 0.0f},         // empty range
        {win_api::joystick_axis(7, 20, 10), 0.0f},
        {win_api::joystick_axis(4294967295u, 0, 4294967295u), 1.0f},
    };
    // EXPECT_FLOAT_EQ allows a few units in the last place, and the index names the failing row.
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_FLOAT_EQ(cases[i].got, cases[i].want) << i;
}

// Names come out in a fixed order, not in bit order. The mask with 0x1000 lists "A" first although
// it is the highest bit used, and bits with no button add nothing.
TEST(ControllerNames, ButtonsKindsBatteryAndHat) {
    EXPECT_EQ(win_api::xinput_button_names(0), Names{});
    EXPECT_EQ(win_api::xinput_button_names(0xFFFF), (Names{"A", "B", "X", "Y", "LB", "RB", "Back", "Start", "LS", "RS",
                                                          "D-Up", "D-Down", "D-Left", "D-Right"}));
    EXPECT_EQ(win_api::xinput_button_names(0x1000 | 0x0008 | 0x0010), (Names{"A", "Start", "D-Right"}));
    EXPECT_EQ(win_api::xinput_button_names(0x0C00), Names{});  // bits without a button

    // The table is indexed by subtype 0 to 12. Unknown subtypes such as 19, or no subtype at all,
    // fall back to a gamepad.
    const char* kinds[] = {"XInput Gamepad", "XInput Gamepad", "XInput Wheel", "XInput Arcade Stick",
                           "XInput Flight Stick", "XInput Dance Pad", "XInput Guitar", "XInput Guitar",
                           "XInput Drum Kit", "XInput Gamepad", "XInput Gamepad", "XInput Guitar", "XInput Gamepad"};
    for (std::uint8_t subtype = 0; subtype < std::size(kinds); ++subtype)
        EXPECT_EQ(win_api::xinput_kind(subtype), kinds[subtype]) << int(subtype);
    EXPECT_EQ(win_api::xinput_kind(19), "XInput Gamepad");
    EXPECT_EQ(win_api::xinput_kind(std::nullopt), "XInput Gamepad");

    // Type 1 is wired whatever the level, and types 2 and 3 name levels 0 to 3. An unknown level
    // or type gives no text.
    struct Battery {
        std::uint8_t type, level;
        std::optional<std::string> text;
    } batteries[] = {
        {1, 0, "Wired"}, {1, 9, "Wired"}, {2, 0, "Empty"},       {2, 1, "Low"},          {3, 2, "Medium"},
        {2, 3, "Full"},  {2, 4, std::nullopt}, {0, 3, std::nullopt}, {0xFF, 3, std::nullopt},
    };
    for (const auto& b : batteries)
        EXPECT_EQ(win_api::xinput_battery_text(b.type, b.level), b.text) << int(b.type) << " " << int(b.level);

    // Bit n is named "Button n+1". Names stop at the button count and at the 32 bits of the mask,
    // even when the count is 40.
    EXPECT_EQ(win_api::joystick_button_names(0b1001, 4), (Names{"Button 1", "Button 4"}));
    EXPECT_EQ(win_api::joystick_button_names(0b1001, 3), (Names{"Button 1"}));  // beyond the count
    Names all32;
    for (int b = 1; b <= 32; ++b) all32.push_back("Button " + std::to_string(b));
    EXPECT_EQ(win_api::joystick_button_names(0xFFFFFFFF, 40), all32);

    // The value is in hundredths of a degree and is truncated, so 35999 gives 359. The value 65535
    // means the hat is centred.
    EXPECT_EQ(win_api::joystick_pov_degrees(true, 9000), 90u);
    EXPECT_EQ(win_api::joystick_pov_degrees(true, 35999), 359u);
    EXPECT_EQ(win_api::joystick_pov_degrees(true, 0), 0u);
    EXPECT_EQ(win_api::joystick_pov_degrees(true, 65535), std::nullopt);  // centred
    EXPECT_EQ(win_api::joystick_pov_degrees(false, 9000), std::nullopt);  // no hat
}

TEST(ControllerReadings, XInputPadAndWinmmJoystick) {
    // The fields run in this order: buttons, the two triggers, then left x, left y, right x and
    // right y, as the checks below bear out.
    win_api::XInputPad pad{0x2000 | 0x0100, 255, 0, -32768, 32767, 0, -1};
    // Slot 0 gives the id "xinput:0" but the one-based name "XInput Wheel 1".
    auto wheel = win_api::xinput_reading(0, pad, win_api::xinput_kind(2), std::string("Medium"));
    EXPECT_EQ(wheel.id, "xinput:0");
    EXPECT_EQ(wheel.name, "XInput Wheel 1");
    EXPECT_EQ(wheel.kind, "XInput Wheel");
    EXPECT_EQ(wheel.pressed_buttons, (Names{"B", "LB"}));
    EXPECT_EQ(wheel.battery, "Medium");
    EXPECT_EQ(wheel.xinput_slot, 0u);
    EXPECT_EQ(wheel.pov_degrees, std::nullopt);
    EXPECT_EQ(wheel.index, 0u);
    EXPECT_FLOAT_EQ(wheel.left_x, -1.0f);
    EXPECT_FLOAT_EQ(wheel.left_y, 1.0f);  // up stays positive
    EXPECT_FLOAT_EQ(wheel.right_x, 0.0f);
    EXPECT_FLOAT_EQ(wheel.right_y, -1.0f / 32768.0f);
    EXPECT_FLOAT_EQ(wheel.left_trigger, 1.0f);
    EXPECT_FLOAT_EQ(wheel.right_trigger, 0.0f);
    EXPECT_TRUE(wheel.connected);
    EXPECT_EQ(win_api::xinput_reading(3, {}, "XInput Gamepad", std::nullopt).name, "XInput Gamepad 4");

    // The z range 10..10 is empty and so reads 0, and r at 50 is the middle of 0..100, which also
    // reads 0. Bit 31 is named "Button 32" even though 40 buttons are claimed.
    win_api::JoystickSample sample;
    sample.product_name = "Flight Yoke";
    sample.x = {0, 65535};
    sample.y = {0, 65535};
    sample.z = {10, 10};
    sample.r = {0, 100};
    sample.x_pos = 0;
    sample.y_pos = 65535;
    sample.z_pos = 3;
    sample.r_pos = 50;
    sample.button_count = 40;
    sample.buttons = 0x80000001;
    sample.has_pov = true;
    sample.pov = 27000;
    auto stick = win_api::joystick_reading(1, sample);
    EXPECT_EQ(stick.id, "winmm:1");
    EXPECT_EQ(stick.name, "WinMM joystick 2 (Flight Yoke)");
    EXPECT_EQ(stick.kind, "HID / DirectInput Joystick (WinMM)");
    EXPECT_EQ(stick.pressed_buttons, (Names{"Button 1", "Button 32"}));
    EXPECT_EQ(stick.battery, std::nullopt);
    EXPECT_EQ(stick.xinput_slot, std::nullopt);
    EXPECT_EQ(stick.pov_degrees, 270u);
    EXPECT_EQ(stick.index, 1u);
    EXPECT_FLOAT_EQ(stick.left_x, -1.0f);
    EXPECT_FLOAT_EQ(stick.left_y, 1.0f);  // not inverted
    EXPECT_FLOAT_EQ(stick.right_x, 0.0f);
    EXPECT_FLOAT_EQ(stick.right_y, 0.0f);
    EXPECT_FLOAT_EQ(stick.left_trigger, 0.0f);
    EXPECT_TRUE(stick.connected);
}

}  // namespace
