// Portable half of the controller readings: axis maps, button names, battery texts.
#include "win_api/controllers.h"

#include <algorithm>
#include <array>
#include <utility>

namespace win_api {

namespace {

// Maps XInput button bits to names; this table order is the order in which pressed buttons are
// reported.
constexpr std::array<std::pair<std::uint16_t, const char*>, 14> kXInputButtons = {{
    {0x1000, "A"},
    {0x2000, "B"},
    {0x4000, "X"},
    {0x8000, "Y"},
    {0x0100, "LB"},
    {0x0200, "RB"},
    {0x0020, "Back"},
    {0x0010, "Start"},
    {0x0040, "LS"},
    {0x0080, "RS"},
    {0x0001, "D-Up"},
    {0x0002, "D-Down"},
    {0x0004, "D-Left"},
    {0x0008, "D-Right"},
}};

constexpr std::uint8_t kBatteryDisconnected = 0;
constexpr std::uint8_t kBatteryWired = 1;
constexpr std::uint8_t kBatteryUnknown = 0xFF;
// POV readings of 36000 and above mean the hat is centred.
constexpr std::uint32_t kPovCentredFrom = 36000;

}  // namespace

float thumb_axis(std::int16_t value) {
    // Negative values are divided by 32768 and positive ones by 32767, so -32768 maps to exactly
    // -1.0 and 32767 to exactly 1.0.
    return value < 0 ? static_cast<float>(value) / 32768.0f : static_cast<float>(value) / 32767.0f;
}

// Maps 0 to 0.0 and 255 to 1.0.
float trigger_axis(std::uint8_t value) { return static_cast<float>(value) / 255.0f; }

// Maps [min, max] linearly onto [-1, 1] after clamping; an empty or reversed range gives 0. With 0
// and 65535, position 32767 gives 2*32767/65535 - 1, about -0.0000153.
float joystick_axis(std::uint32_t position, std::uint32_t min, std::uint32_t max) {
    if (max <= min) return 0.0f;
    const double clamped = std::clamp(position, min, max);
    return static_cast<float>(2.0 * (clamped - min) / (static_cast<double>(max) - min) - 1.0);
}

std::string xinput_kind(std::optional<std::uint8_t> subtype) {
    // A missing subtype counts as 0 and, like any unlisted code, reads as a gamepad; codes 6, 7
    // and 11 all read as a guitar.
    switch (subtype.value_or(0)) {
    case 2: return "XInput Wheel";
    case 3: return "XInput Arcade Stick";
    case 4: return "XInput Flight Stick";
    case 5: return "XInput Dance Pad";
    case 6:
    case 7:
    case 11: return "XInput Guitar";
    case 8: return "XInput Drum Kit";
    default: return "XInput Gamepad";
    }
}

std::vector<std::string> xinput_button_names(std::uint16_t buttons) {
    std::vector<std::string> names;
    for (const auto& [mask, name] : kXInputButtons)
        if (buttons & mask) names.emplace_back(name);
    return names;
}

std::optional<std::string> xinput_battery_text(std::uint8_t battery_type, std::uint8_t battery_level) {
    // Wired wins whatever the level; disconnected or unknown types give no text.
    if (battery_type == kBatteryWired) return "Wired";
    if (battery_type == kBatteryDisconnected || battery_type == kBatteryUnknown) return std::nullopt;
    static constexpr const char* kLevels[] = {"Empty", "Low", "Medium", "Full"};
    // Levels 0 to 3 index the table; higher levels give nothing.
    if (battery_level > 3) return std::nullopt;
    return kLevels[battery_level];
}

std::vector<std::string> joystick_button_names(std::uint32_t buttons, std::uint32_t button_count) {
    std::vector<std::string> names;
    // At most 32 bits are examined, which also keeps the shift below 32; names are one-based, so
    // bit 0 is "Button 1".
    const std::uint32_t count = std::min<std::uint32_t>(button_count, 32);
    for (std::uint32_t b = 0; b < count; ++b)
        if (buttons & (std::uint32_t{1} << b)) names.push_back("Button " + std::to_string(b + 1));
    return names;
}

std::optional<std::uint32_t> joystick_pov_degrees(bool has_pov, std::uint32_t pov) {
    if (!has_pov || pov >= kPovCentredFrom) return std::nullopt;
    // Hundredths of a degree become whole degrees, truncated: 4500 gives 45 and 35999 gives 359.
    return pov / 100;
}

ControllerReading xinput_reading(std::uint32_t slot, const XInputPad& pad, std::string kind,
                                 std::optional<std::string> battery) {
    ControllerReading r;
    r.id = "xinput:" + std::to_string(slot);
    // The id uses the zero-based slot and the name the one-based one, so slot 0 is named "XInput
    // Gamepad 1".
    r.name = kind + " " + std::to_string(slot + 1);
    r.kind = std::move(kind);
    r.pressed_buttons = xinput_button_names(pad.buttons);
    r.battery = std::move(battery);
    r.xinput_slot = slot;
    r.index = slot;
    r.left_x = thumb_axis(pad.thumb_lx);
    r.left_y = thumb_axis(pad.thumb_ly);
    r.right_x = thumb_axis(pad.thumb_rx);
    r.right_y = thumb_axis(pad.thumb_ry);
    r.left_trigger = trigger_axis(pad.left_trigger);
    r.right_trigger = trigger_axis(pad.right_trigger);
    r.connected = true;
    return r;
}

ControllerReading joystick_reading(std::uint32_t joystick_id, const JoystickSample& sample) {
    ControllerReading r;
    r.id = "winmm:" + std::to_string(joystick_id);
    // The id is widened to 64 bits before adding 1, so the largest 32-bit id does not wrap to 0.
    r.name = "WinMM joystick " + std::to_string(std::uint64_t{joystick_id} + 1) + " (" + sample.product_name + ")";
    r.kind = "HID / DirectInput Joystick (WinMM)";
    r.pressed_buttons = joystick_button_names(sample.buttons, sample.button_count);
    r.pov_degrees = joystick_pov_degrees(sample.has_pov, sample.pov);
    r.index = joystick_id;
    // X and Y fill the left stick and Z and R the right one; trigger values are left at their
    // defaults.
    r.left_x = joystick_axis(sample.x_pos, sample.x.min, sample.x.max);
    r.left_y = joystick_axis(sample.y_pos, sample.y.min, sample.y.max);
    r.right_x = joystick_axis(sample.z_pos, sample.z.min, sample.z.max);
    r.right_y = joystick_axis(sample.r_pos, sample.r.min, sample.r.max);
    r.connected = true;
    return r;
}

}  // namespace win_api
