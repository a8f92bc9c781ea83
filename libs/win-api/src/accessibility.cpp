// Accessibility settings: reading, the stored forms and the write of every value.
#include "win_api/accessibility.h"

#include <algorithm>

namespace win_api {

// Keeps a text scale within 100 to 225 percent before it is stored, so 80 becomes 100, 300 becomes
// 225 and 150 is kept.
std::uint32_t stored_text_scale(std::uint32_t percent) { return std::clamp<std::uint32_t>(percent, 100, 225); }

// Keeps a cursor size within 1 to 15 before it is stored, so 0 becomes 1 and 20 becomes 15.
std::uint32_t stored_cursor_size(std::uint32_t size) { return std::clamp<std::uint32_t>(size, 1, 15); }

// Replaces only bit 0, the on switch, and keeps every other flag bit: 0x7E with on gives 0x7F, and
// 0x7F with off gives 0x7E.
std::uint32_t with_switch(std::uint32_t flags, bool on) { return (flags & ~1u) | (on ? 1u : 0u); }

Status spi_sticky_toggle_keys(SystemParameters& system, std::uint32_t action, StickyKeysParams params,
                              std::uint32_t win_ini) {
    // The size field is overwritten with the struct size before the call, whatever the caller put
    // there; params is a by-value copy, so the caller's struct is not changed.
    params.size = sizeof params;
    return system.call(action, sizeof params, &params, win_ini);
}

Status spi_filter_keys(SystemParameters& system, std::uint32_t action, FilterKeysParams params, std::uint32_t win_ini) {
    params.size = sizeof params;
    return system.call(action, sizeof params, &params, win_ini);
}

Result<AccessibilityKeys> read_accessibility_keys(SystemParameters& system) {
    AccessibilityKeys keys;
    // The three structs are read in order, and each later call runs only if the earlier ones
    // succeeded, so the first failing status is the error that is returned.
    Status status = system.call(kSpiGetStickyKeys, sizeof keys.sticky, &keys.sticky, 0);
    if (status) status = system.call(kSpiGetFilterKeys, sizeof keys.filter, &keys.filter, 0);
    if (status) status = system.call(kSpiGetToggleKeys, sizeof keys.toggle, &keys.toggle, 0);
    if (!status) return Error{status.error()};
    return keys;
}

Result<AccessibilitySettings> read_accessibility(SystemParameters& system) {
    // Failing to read the key structs fails the whole read, while each registry value below is
    // optional and falls back to a default.
    auto keys = read_accessibility_keys(system);
    if (!keys) return Error{keys.error()};
    AccessibilitySettings s;
    const auto text_scale = system.read_dword(kAccessibilityKey, "TextScaleFactor");
    const auto cursor = system.read_dword(kAccessibilityKey, "CursorSize");
    const auto dynamic_scrollbars = system.read_dword(kAccessibilityKey, "DynamicScrollbars");
    const auto mono = system.read_dword(kAudioAccessibilityKey, "AccessibilityMonoMixState");
    const auto filter_active = system.read_dword(kColorFilteringKey, "Active");
    // Missing values read as 100 percent and cursor size 1; stored values are not clamped on read.
    s.text_scale_percent = text_scale.value_or(100);
    s.cursor_size = cursor.value_or(1);
    // A missing DynamicScrollbars value counts as off; only a stored 0 means the scroll bars are
    // always shown.
    s.always_show_scrollbars = dynamic_scrollbars && *dynamic_scrollbars == 0;
    s.mono_audio = mono && *mono != 0;
    // Bit 0 of each flags word is the same on switch that with_switch writes.
    s.sticky_keys = (keys->sticky.flags & 1u) != 0;
    s.filter_keys = (keys->filter.flags & 1u) != 0;
    s.toggle_keys = (keys->toggle.flags & 1u) != 0;
    s.color_filter = filter_active && *filter_active != 0;
    return s;
}

Status write_accessibility(SystemParameters& system, const AccessibilitySettings& desired) {
    // The current structs are read first, so only bit 0 changes and every other field and flag bit
    // is written back as it was read.
    auto keys = read_accessibility_keys(system);
    if (!keys) return Error{keys.error()};
    keys->sticky.flags = with_switch(keys->sticky.flags, desired.sticky_keys);
    keys->filter.flags = with_switch(keys->filter.flags, desired.filter_keys);
    keys->toggle.flags = with_switch(keys->toggle.flags, desired.toggle_keys);
    // The sets run in the order sticky, filter, toggle and stop at the first failure; sets already
    // made stay applied, and no registry value is written.
    if (auto s = spi_sticky_toggle_keys(system, kSpiSetStickyKeys, keys->sticky, kSpiUpdateAndSend); !s) return s;
    if (auto s = spi_filter_keys(system, kSpiSetFilterKeys, keys->filter, kSpiUpdateAndSend); !s) return s;
    if (auto s = spi_sticky_toggle_keys(system, kSpiSetToggleKeys, keys->toggle, kSpiUpdateAndSend); !s) return s;

    struct Value {
        const char* key;
        const char* name;
        std::uint32_t value;
    };
    // DynamicScrollbars is stored inverted, so always showing the scroll bars writes 0; the other
    // switches write 1 for on.
    const Value values[] = {
        {kAccessibilityKey, "TextScaleFactor", stored_text_scale(desired.text_scale_percent)},
        {kAccessibilityKey, "CursorSize", stored_cursor_size(desired.cursor_size)},
        {kAccessibilityKey, "DynamicScrollbars", desired.always_show_scrollbars ? 0u : 1u},
        {kAudioAccessibilityKey, "AccessibilityMonoMixState", desired.mono_audio ? 1u : 0u},
        {kColorFilteringKey, "Active", desired.color_filter ? 1u : 0u},
    };
    // The first failing write is returned, and the values written before it stay written.
    for (const auto& v : values) {
        if (auto s = system.write_dword(v.key, v.name, v.value); !s) return s;
    }
    return Ok{};
}

}  // namespace win_api
