#pragma once
// Mouse, keyboard and touchpad settings of the signed-in user: five system parameters and three
// registry values.
#include <array>
#include <cstdint>

#include "win_api/result.h"
#include "win_api/system_parameters.h"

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

inline constexpr char kPrecisionTouchpadKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\PrecisionTouchpad";
inline constexpr char kAutoplayHandlersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers";

// First threshold, second threshold, acceleration.
using MouseParams = std::array<std::uint32_t, 3>;

// The desired values brought into range: speed 1 to 20; wheel lines 1 to 12 or one screen;
// delay at most 3; rate at most 31.
InputSettings clamp_input_settings(InputSettings settings);
// The mouse parameters that give the wanted pointer precision, starting from the current ones.
MouseParams mouse_params_for(const MouseParams& current, bool precision);

Result<MouseParams> read_mouse_params(SystemParameters& system);
Result<std::uint32_t> read_spi_u32(SystemParameters& system, std::uint32_t action);
Result<InputSettings> read_pointer_keyboard_settings(SystemParameters& system, bool enhance_pointer_precision);
Result<InputSettings> read_input_settings(SystemParameters& system);
// Sets only what differs; when a system parameter cannot be set, the ones already changed are
// put back, newest first.
Status write_input_settings(SystemParameters& system, const InputSettings& desired);

#ifdef _WIN32
Result<MouseParams> read_mouse_params();
Result<std::uint32_t> read_spi_u32(std::uint32_t action);
Result<InputSettings> read_pointer_keyboard_settings(bool enhance_pointer_precision);
Result<InputSettings> read_input_settings();
Status write_input_settings(const InputSettings& desired);
#endif

}  // namespace win_api
