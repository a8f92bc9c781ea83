#pragma once
// Accessibility settings of the signed-in user: the on-switches of Sticky, Filter and Toggle
// Keys (system parameters) and five registry values.
#include <cstdint>
#include <string_view>

#include "win_api/result.h"
#include "win_api/system_parameters.h"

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

inline constexpr char kAccessibilityKey[] = "Software\\Microsoft\\Accessibility";
inline constexpr char kAudioAccessibilityKey[] = "Software\\Microsoft\\Multimedia\\Audio";
inline constexpr char kColorFilteringKey[] = "Software\\Microsoft\\ColorFiltering";

// The keyboard structures as the system parameters exchange them; bit 0 of flags is the switch.
struct StickyKeysParams {
    std::uint32_t size = 8;
    std::uint32_t flags = 0;
    bool operator==(const StickyKeysParams&) const = default;
};
using ToggleKeysParams = StickyKeysParams;
struct FilterKeysParams {
    std::uint32_t size = 24;
    std::uint32_t flags = 0;
    std::uint32_t wait_ms = 0;
    std::uint32_t delay_ms = 0;
    std::uint32_t repeat_ms = 0;
    std::uint32_t bounce_ms = 0;
    bool operator==(const FilterKeysParams&) const = default;
};
struct AccessibilityKeys {
    StickyKeysParams sticky;
    FilterKeysParams filter;
    ToggleKeysParams toggle;
};

// The stored forms, clamped: text scale 100 to 225, cursor size 1 to 15.
std::uint32_t stored_text_scale(std::uint32_t percent);
std::uint32_t stored_cursor_size(std::uint32_t size);
// The flag word with only bit 0 replaced.
std::uint32_t with_switch(std::uint32_t flags, bool on);

Result<AccessibilityKeys> read_accessibility_keys(SystemParameters& system);
Status spi_sticky_toggle_keys(SystemParameters& system, std::uint32_t action, StickyKeysParams params,
                              std::uint32_t win_ini);
Status spi_filter_keys(SystemParameters& system, std::uint32_t action, FilterKeysParams params, std::uint32_t win_ini);
Result<AccessibilitySettings> read_accessibility(SystemParameters& system);
// Writes every value whether or not it changed; the first failure ends the write.
Status write_accessibility(SystemParameters& system, const AccessibilitySettings& desired);

#ifdef _WIN32
Result<AccessibilitySettings> read_accessibility();
Status write_accessibility(const AccessibilitySettings& desired);
Status write_hkcu_dword(std::string_view path, std::string_view name, std::uint32_t value);
#endif

}  // namespace win_api
