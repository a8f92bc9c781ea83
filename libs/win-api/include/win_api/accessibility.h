#pragma once
// Accessibility settings of the signed-in user: the on-switches of Sticky, Filter and Toggle
// Keys (system parameters) and five registry values.
#include <cstdint>

namespace win_api {

// Also the Accessibility page's draft.
struct AccessibilitySettings {
    std::uint32_t text_scale_percent = 100;  // 100 to 225
    std::uint32_t cursor_size = 1;           // 1 to 15
    bool always_show_scrollbars = false;
    bool mono_audio = false;
    bool sticky_keys = false;
    bool filter_keys = false;
    bool toggle_keys = false;
    bool color_filter = false;
    bool operator==(const AccessibilitySettings&) const = default;
};

}  // namespace win_api
