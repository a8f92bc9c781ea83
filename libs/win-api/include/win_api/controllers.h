#pragma once
// Game controllers: XInput pads (slots 0 to 3) and WinMM joysticks as polled, and the rumble test.
#include <cstdint>
#include <optional>
#include <string>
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

}  // namespace win_api
