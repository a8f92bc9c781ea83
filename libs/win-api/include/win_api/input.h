#pragma once
// Mouse, keyboard and touchpad settings of the signed-in user: five system parameters and three
// registry values.
#include <cstdint>

namespace win_api {

// Also the Mouse & Touchpad tab's draft.
struct InputSettings {
    std::uint32_t mouse_speed = 10;        // 1 to 20
    std::uint32_t wheel_scroll_lines = 3;  // 0xFFFFFFFF: one screen at a time
    std::uint32_t keyboard_delay = 1;      // 0 (shortest) to 3
    std::uint32_t keyboard_speed = 31;     // 0 to 31
    bool enhance_pointer_precision = true;
    bool tap_to_click = true;
    bool natural_scroll = true;
    bool autoplay = true;
    bool operator==(const InputSettings&) const = default;
};

inline constexpr std::uint32_t kWheelScrollOneScreen = 0xFFFFFFFFu;

}  // namespace win_api
