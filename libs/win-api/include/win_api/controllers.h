#pragma once
// Game controllers: XInput pads (slots 0 to 3) and WinMM joysticks as polled, and the rumble test.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win_api/result.h"

namespace win_api {

// One controller as polled. Only controllers that answer are listed, so `connected` is true in
// every returned reading.
struct ControllerReading {
    std::string id;     // "xinput:{slot}" or "winmm:{joystick id}"
    std::string name;   // "{kind} {slot + 1}" or "WinMM joystick {id + 1} ({product name})"
    std::string kind;   // the XInput subtype name, or "HID / DirectInput Joystick (WinMM)"
    std::vector<std::string> pressed_buttons;
    std::optional<std::string> battery;        // XInput only
    std::optional<std::uint32_t> xinput_slot;  // XInput only
    std::optional<std::uint32_t> pov_degrees;  // WinMM only, 0 to 359; absent without a hat or centred
    std::uint32_t index = 0;                   // the slot or the joystick id
    float left_x = 0.0f;   // -1.0 to 1.0
    float left_y = 0.0f;
    float right_x = 0.0f;
    float right_y = 0.0f;
    float left_trigger = 0.0f;   // 0.0 to 1.0
    float right_trigger = 0.0f;
    bool connected = false;
    bool operator==(const ControllerReading&) const = default;
};

// ---- Maps and names -----------------------------------------------------------------------------

// A thumbstick value: -32768 maps to -1.0 and 32767 to 1.0 (Y keeps XInput's sign, up positive).
float thumb_axis(std::int16_t value);
// A trigger byte: 0 to 255 onto 0.0 to 1.0.
float trigger_axis(std::uint8_t value);
// A joystick axis clamped into its range and mapped onto -1.0 to 1.0; 0.0 for an empty range.
float joystick_axis(std::uint32_t position, std::uint32_t min, std::uint32_t max);

// The XInput subtype name; nullopt is a failed or missing capabilities query.
std::string xinput_kind(std::optional<std::uint8_t> subtype);
// Names of the pressed XINPUT_GAMEPAD buttons, in the fixed order A B X Y LB RB Back Start LS RS
// D-Up D-Down D-Left D-Right.
std::vector<std::string> xinput_button_names(std::uint16_t buttons);
// "Wired", or the level of a battery-powered pad; nullopt when Windows does not know.
std::optional<std::string> xinput_battery_text(std::uint8_t battery_type, std::uint8_t battery_level);
// "Button {n}" (1-based) for each set bit among the first min(count, 32) buttons.
std::vector<std::string> joystick_button_names(std::uint32_t buttons, std::uint32_t button_count);
// Whole degrees of a hat; nullopt without a hat or when centred.
std::optional<std::uint32_t> joystick_pov_degrees(bool has_pov, std::uint32_t pov);

// ---- Readings from raw values -----------------------------------------------------------------

// One pad's XINPUT_GAMEPAD.
struct XInputPad {
    std::uint16_t buttons = 0;
    std::uint8_t left_trigger = 0;
    std::uint8_t right_trigger = 0;
    std::int16_t thumb_lx = 0;
    std::int16_t thumb_ly = 0;
    std::int16_t thumb_rx = 0;
    std::int16_t thumb_ry = 0;
};
ControllerReading xinput_reading(std::uint32_t slot, const XInputPad& pad, std::string kind,
                                 std::optional<std::string> battery);

// One joystick's capabilities and position.
struct JoystickRange {
    std::uint32_t min = 0;
    std::uint32_t max = 0;
};
struct JoystickSample {
    std::string product_name;
    JoystickRange x, y, z, r;
    std::uint32_t button_count = 0;
    bool has_pov = false;
    std::uint32_t x_pos = 0, y_pos = 0, z_pos = 0, r_pos = 0;
    std::uint32_t buttons = 0;
    std::uint32_t pov = 0;
};
ControllerReading joystick_reading(std::uint32_t joystick_id, const JoystickSample& sample);

// ---- Windows ------------------------------------------------------------------------------------

inline constexpr char kXInputUnavailable[] = "XInput is unavailable";
inline constexpr char kXInputRumbleUnavailable[] = "XInput rumble is unavailable";
inline constexpr char kXInputSlotRange[] = "XInput slot must be between 0 and 3";

#ifdef _WIN32
// XInput pads first (when XInput loaded), then WinMM joysticks; never fails.
Result<std::vector<ControllerReading>> list_game_controllers();
// Motors on for 280 ms, then off; tests run one at a time across the process.
Status rumble_controller(std::uint32_t slot);

std::optional<ControllerReading> read_xinput_pad(std::uint32_t slot);
std::optional<ControllerReading> read_winmm_joystick(std::uint32_t joystick_id);
std::vector<ControllerReading> collect_xinput_pads();
std::vector<ControllerReading> collect_winmm_joysticks();
#endif

}  // namespace win_api
