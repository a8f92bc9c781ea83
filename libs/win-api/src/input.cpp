// Mouse, keyboard and touchpad settings: reading, clamping and the undoable write.
#include "win_api/input.h"

#include <algorithm>
#include <vector>

namespace win_api {
namespace {

// Stored forms of the three registry flags.
std::uint32_t taps_value(bool tap_to_click) { return tap_to_click ? 1 : 0; }
// Stored inverted: natural scrolling is 0 and the other direction is 1, matching how
// read_pointer_keyboard_settings reads ScrollDirection.
std::uint32_t scroll_direction_value(bool natural_scroll) { return natural_scroll ? 0 : 1; }
std::uint32_t disable_autoplay_value(bool autoplay) { return autoplay ? 0 : 1; }

// Carries a number in the pointer argument, which mouse speed uses in place of ui_param.
void* number_as_pointer(std::uint32_t value) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(value));
}

// One system parameter call that puts a setting back to the value read before the write.
struct UndoEntry {
    std::uint32_t action;
    std::uint32_t ui_param;
    void* pv_param;
};

}  // namespace

InputSettings clamp_input_settings(InputSettings s) {
    // Wheel lines stay within 1 to 12 unless set to the one-screen value, which passes untouched;
    // for example, 40 becomes 12 and 0 becomes 1. Keyboard delay and speed only have upper bounds.
    s.mouse_speed = std::clamp<std::uint32_t>(s.mouse_speed, 1, 20);
    if (s.wheel_scroll_lines != kWheelScrollOneScreen) s.wheel_scroll_lines = std::clamp<std::uint32_t>(s.wheel_scroll_lines, 1, 12);
    s.keyboard_delay = std::min<std::uint32_t>(s.keyboard_delay, 3);
    s.keyboard_speed = std::min<std::uint32_t>(s.keyboard_speed, 31);
    return s;
}

MouseParams mouse_params_for(const MouseParams& current, bool precision) {
    MouseParams params = current;
    // Word 2 is the precision flag. When it already matches, the current parameters come back
    // unchanged, so the comparison in write_input_settings skips the write.
    if ((current[2] != 0) == precision) return params;
    params[2] = precision ? 1 : 0;
    // Acceleration with both thresholds at 0 would never engage.
    if (precision && params[0] == 0 && params[1] == 0) {
        params[0] = 6;
        params[1] = 10;
    }
    return params;
}

Result<MouseParams> read_mouse_params(SystemParameters& system) {
    MouseParams params{};
    // Reads the whole parameter array in one call, and a failure names the action in the message.
    auto status = system.call(kSpiGetMouse, 0, params.data(), 0);
    if (!status) return fail("Reading system parameter " + spi_action_text(kSpiGetMouse) + ": " + status.error());
    return params;
}

Result<std::uint32_t> read_spi_u32(SystemParameters& system, std::uint32_t action) {
    std::uint32_t value = 0;
    auto status = system.call(action, 0, &value, 0);
    if (!status) return fail("Reading system parameter " + spi_action_text(action) + ": " + status.error());
    return value;
}

Result<InputSettings> read_pointer_keyboard_settings(SystemParameters& system, bool enhance_pointer_precision) {
    InputSettings s;
    s.enhance_pointer_precision = enhance_pointer_precision;
    const std::pair<std::uint32_t, std::uint32_t*> reads[] = {
        {kSpiGetMouseSpeed, &s.mouse_speed},
        {kSpiGetWheelScrollLines, &s.wheel_scroll_lines},
        {kSpiGetKeyboardDelay, &s.keyboard_delay},
        {kSpiGetKeyboardSpeed, &s.keyboard_speed},
    };
    // The four reads run in order, and the first failure returns its error.
    for (const auto& [action, field] : reads) {
        auto value = read_spi_u32(system, action);
        if (!value) return Error{value.error()};
        *field = *value;
    }
    const auto taps = system.read_dword(kPrecisionTouchpadKey, "TapsEnabled");
    const auto scroll = system.read_dword(kPrecisionTouchpadKey, "ScrollDirection");
    const auto autoplay = system.read_dword(kAutoplayHandlersKey, "DisableAutoplay");
    // A registry value that cannot be read counts as the default: tapping on, natural scrolling
    // on, autoplay on.
    s.tap_to_click = !taps || *taps != 0;
    s.natural_scroll = !scroll || *scroll == 0;
    s.autoplay = !autoplay || *autoplay == 0;
    return s;
}

Result<InputSettings> read_input_settings(SystemParameters& system) {
    auto mouse = read_mouse_params(system);
    if (!mouse) return Error{mouse.error()};
    // Precision comes from word 2 of the mouse parameters rather than from a read of its own.
    return read_pointer_keyboard_settings(system, (*mouse)[2] != 0);
}

Status write_input_settings(SystemParameters& system, const InputSettings& wanted) {
    auto mouse = read_mouse_params(system);
    if (!mouse) return Error{mouse.error()};
    // Reads current values afresh, so only settings that differ are written and the undo entries
    // hold the values just seen.
    auto read = read_pointer_keyboard_settings(system, (*mouse)[2] != 0);
    if (!read) return Error{read.error()};
    const InputSettings& current = *read;
    const InputSettings desired = clamp_input_settings(wanted);
    MouseParams new_mouse = mouse_params_for(*mouse, desired.enhance_pointer_precision);

    struct Change {
        std::uint32_t action;
        std::uint32_t ui_param;
        void* pv_param;
        UndoEntry undo;
        bool needed;
    };
    // Mouse speed passes its value through the pointer argument, and the other three pass theirs
    // through ui_param. Each entry carries the call that restores the current value.
    const Change changes[] = {
        {kSpiSetMouseSpeed, 0, number_as_pointer(desired.mouse_speed),
         {kSpiSetMouseSpeed, 0, number_as_pointer(current.mouse_speed)}, desired.mouse_speed != current.mouse_speed},
        {kSpiSetWheelScrollLines, desired.wheel_scroll_lines, nullptr,
         {kSpiSetWheelScrollLines, current.wheel_scroll_lines, nullptr},
         desired.wheel_scroll_lines != current.wheel_scroll_lines},
        {kSpiSetKeyboardDelay, desired.keyboard_delay, nullptr, {kSpiSetKeyboardDelay, current.keyboard_delay, nullptr},
         desired.keyboard_delay != current.keyboard_delay},
        {kSpiSetKeyboardSpeed, desired.keyboard_speed, nullptr, {kSpiSetKeyboardSpeed, current.keyboard_speed, nullptr},
         desired.keyboard_speed != current.keyboard_speed},
    };

    std::vector<UndoEntry> undo;
    // Restores in reverse order of writing. A failed restore is appended to the message rather
    // than stopping the roll back.
    auto roll_back = [&](const std::string& failure) -> Status {
        std::string text = "Could not set input settings: " + failure;
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
            auto restored = system.call(it->action, it->ui_param, it->pv_param, kSpiUpdateAndSend);
            if (!restored) {
                text += ". Restoring system parameter " + spi_action_text(it->action) + " failed: " + restored.error();
            }
        }
        return fail(std::move(text));
    };
    for (const auto& change : changes) {
        if (!change.needed) continue;
        auto status = system.call(change.action, change.ui_param, change.pv_param, kSpiUpdateAndSend);
        if (!status) return roll_back(status.error());
        // Only successful writes are recorded, so a write that failed is never undone.
        undo.push_back(change.undo);
    }
    if (new_mouse != *mouse) {
        // The last system parameter set, so it never needs putting back.
        auto status = system.call(kSpiSetMouse, 0, new_mouse.data(), kSpiUpdateAndSend);
        if (!status) return roll_back(status.error());
    }

    struct Flag {
        const char* key;
        const char* name;
        std::uint32_t desired;
        std::uint32_t current;
    };
    // Registry flags come after all system parameters. A failed flag write returns its error as
    // is, with no roll back, and leaves later flags unwritten.
    const Flag flags[] = {
        {kPrecisionTouchpadKey, "TapsEnabled", taps_value(desired.tap_to_click), taps_value(current.tap_to_click)},
        {kPrecisionTouchpadKey, "ScrollDirection", scroll_direction_value(desired.natural_scroll),
         scroll_direction_value(current.natural_scroll)},
        {kAutoplayHandlersKey, "DisableAutoplay", disable_autoplay_value(desired.autoplay),
         disable_autoplay_value(current.autoplay)},
    };
    for (const auto& flag : flags) {
        if (flag.desired == flag.current) continue;
        auto status = system.write_dword(flag.key, flag.name, flag.desired);
        if (!status) return status;
    }
    return Ok{};
}

}  // namespace win_api
