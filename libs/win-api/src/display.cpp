// The display module's decisions: name checks, scale steps, brightness arithmetic, mode lists,
// HDR flags and the arithmetic of moving the primary display.
#include "win_api/display.h"

#include <algorithm>
#include <limits>

namespace win_api {

// Accepts only "\\.\DISPLAY" followed by one or more ASCII digits, so "\\.\DISPLAY" alone or
// "\\.\DISPLAY1a" fails.
Status check_gdi_display_name(std::string_view name) {
    constexpr std::string_view prefix = "\\\\.\\DISPLAY";
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return fail(kInvalidGdiDisplayName);
    for (char c : name.substr(prefix.size())) {
        if (c < '0' || c > '9') return fail(kInvalidGdiDisplayName);
    }
    return Ok{};
}

// For example, high -1, low 5 and target 3 give "-1:5:3"; the high part is signed, so it may carry
// a minus sign.
std::string monitor_id(std::int32_t adapter_luid_high, std::uint32_t adapter_luid_low, std::uint32_t target_id) {
    return std::to_string(adapter_luid_high) + ":" + std::to_string(adapter_luid_low) + ":" +
           std::to_string(target_id);
}

std::uint32_t rotation_degrees_from_ccd(std::uint32_t rotation) {
    // Maps 2, 3 and 4 to 90, 180 and 270 degrees; every other value, including 1, gives 0.
    switch (rotation) {
        case 2: return 90;
        case 3: return 180;
        case 4: return 270;
        default: return 0;
    }
}

Result<DpiScaleRange> accept_dpi_scale_range(const DpiScaleRange& range) {
    // The minimum must lie in -11..0 and the maximum must be at least 0; current is not checked
    // here.
    if (range.minimum < -11 || range.minimum > 0 || range.maximum < 0) {
        return fail("Windows returned an unsupported display DPI scale range");
    }
    return range;
}

DpiScaleChoice dpi_scale_choice(const DpiScaleRange& range) {
    // Widened so that an extreme answer cannot overflow the subtraction.
    const std::int64_t span = static_cast<std::int64_t>(range.maximum) - range.minimum;
    // The list holds span+1 steps, capped at the table's length.
    const std::int64_t last = std::clamp<std::int64_t>(span, 0, kDpiScaleSteps.size() - 1);
    DpiScaleChoice choice;
    choice.steps.assign(kDpiScaleSteps.begin(), kDpiScaleSteps.begin() + last + 1);
    // For example, minimum -2, maximum 3 and current 0 give six steps and index 2. A current value
    // outside the range is clamped to the first or last step.
    const std::int64_t index = std::clamp<std::int64_t>(static_cast<std::int64_t>(range.current) - range.minimum, 0, last);
    choice.percent = kDpiScaleSteps[static_cast<std::size_t>(index)];
    return choice;
}

Result<std::int32_t> dpi_step_for_percent(const DpiScaleRange& range, std::uint32_t percent) {
    const auto found = std::find(kDpiScaleSteps.begin(), kDpiScaleSteps.end(), percent);
    if (found == kDpiScaleSteps.end()) {
        return fail(std::to_string(percent) + "% is not a supported Windows DPI scale step");
    }
    // The step is the percent's table index counted from minimum. For example, minimum -2 and
    // index 4 give 2; with maximum 1 this is clamped to 1.
    const std::int64_t step = static_cast<std::int64_t>(range.minimum) + (found - kDpiScaleSteps.begin());
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(step, range.minimum, std::max(range.minimum, range.maximum)));
}

std::optional<std::uint32_t> brightness_percent(std::uint32_t minimum, std::uint32_t current, std::uint32_t maximum) {
    // A range whose maximum is not above its minimum gives nullopt.
    if (minimum >= maximum) return std::nullopt;
    const std::uint64_t range = static_cast<std::uint64_t>(maximum) - minimum;
    const std::uint64_t above = static_cast<std::uint64_t>(std::clamp(current, minimum, maximum)) - minimum;
    // Rounds half up: minimum 0, maximum 3 and current 2 give (200 + 1) / 3 = 67.
    return static_cast<std::uint32_t>((above * 100 + range / 2) / range);
}

std::uint32_t brightness_setting(std::uint32_t minimum, std::uint32_t maximum, std::uint32_t percent) {
    const std::uint64_t p = std::min<std::uint32_t>(percent, 100);
    const std::uint64_t range = maximum > minimum ? static_cast<std::uint64_t>(maximum) - minimum : 0;
    // For example, minimum 10, maximum 20 and percent 55 give 10 + (550 + 50) / 100 = 16. A
    // percent above 100 counts as 100, and an empty range returns minimum.
    return static_cast<std::uint32_t>(minimum + (range * p + 50) / 100);
}

void add_display_mode(std::vector<DisplayMode>& modes, const EnumeratedMode& mode, std::uint32_t current_bits_per_pixel) {
    // Modes at other colour depths are ignored, and duplicates by width, height and refresh are
    // dropped, keeping first-seen order.
    if (mode.bits_per_pixel != current_bits_per_pixel) return;
    const DisplayMode candidate{mode.width, mode.height, mode.refresh_hz};
    if (std::find(modes.begin(), modes.end(), candidate) == modes.end()) modes.push_back(candidate);
}

bool uses_newer_hdr_interface(const std::optional<std::uint32_t>& build) {
    // An unknown build counts as older.
    return build && *build >= kHdrInterfaceBuild;
}

HdrState hdr_from_color_info_2(std::uint32_t flags, std::uint32_t active_color_mode) {
    constexpr std::uint32_t kHdrColorMode = 2;
    // The first two fields come from separate flag bits; the third is whether the active colour
    // mode equals kHdrColorMode.
    return HdrState{(flags & 0x10u) != 0, (flags & 0x20u) != 0, active_color_mode == kHdrColorMode};
}

HdrState hdr_from_color_info(std::uint32_t flags, bool newer_interface) {
    const bool enabled = (flags & 0x2u) != 0;
    // On the newer interface the third field is forced false; otherwise it repeats the enabled
    // bit.
    return HdrState{(flags & 0x1u) != 0, enabled, newer_interface ? false : enabled};
}

std::int32_t hdr_set_request_type(const std::optional<std::uint32_t>& build) {
    return uses_newer_hdr_interface(build) ? 16 : 10;
}

void order_primary_first(std::vector<MonitorInfo>& monitors) {
    // The partition is stable, so the primary moves to the front and the other monitors keep their
    // order.
    std::stable_partition(monitors.begin(), monitors.end(), [](const MonitorInfo& m) { return m.is_primary; });
}

std::optional<std::uint32_t> orientation_from_degrees(std::uint32_t degrees) {
    // This is the inverse of the degrees mapping; any other angle gives nullopt.
    switch (degrees) {
        case 0: return 0u;
        case 90: return 1u;
        case 180: return 2u;
        case 270: return 3u;
        default: return std::nullopt;
    }
}

bool rotation_swaps_size(std::uint32_t current_orientation, std::uint32_t new_orientation) {
    // Orientations 1 and 3 count as portrait, so 0 to 1 swaps width and height but 1 to 3 does
    // not.
    const auto portrait = [](std::uint32_t o) { return o == 1 || o == 3; };
    return portrait(current_orientation) != portrait(new_orientation);
}

std::uint32_t topology_flags(DisplayTopology topology) {
    switch (topology) {
        case DisplayTopology::Extend: return 0x84;
        case DisplayTopology::Duplicate: return 0x82;
        case DisplayTopology::InternalOnly: return 0x81;
        case DisplayTopology::ExternalOnly: return 0x88;
    }
    // Reached only for a value outside the enumerators, which gets the same flags as Extend.
    return 0x84;
}

Result<std::pair<std::int32_t, std::int32_t>> primary_shifted_position(std::int32_t x, std::int32_t y,
                                                                       std::int32_t shift_x, std::int32_t shift_y) {
    const auto fits = [](std::int64_t v) {
        return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
    };
    // Computed in 64 bits; for example, x at INT32_MIN with shift 1 falls below the int32 range
    // and fails.
    const std::int64_t nx = static_cast<std::int64_t>(x) - shift_x;
    if (!fits(nx)) return fail("Display X position overflow");
    const std::int64_t ny = static_cast<std::int64_t>(y) - shift_y;
    if (!fits(ny)) return fail("Display Y position overflow");
    return std::pair{static_cast<std::int32_t>(nx), static_cast<std::int32_t>(ny)};
}

std::string primary_failure_text(std::int32_t code, bool rollback_good) {
    std::string text = "Could not set the primary display (result " + std::to_string(code) + ")";
    // The rollback sentence is added only when restoring the previous layout failed.
    if (!rollback_good) text += ". Restoring the previous layout also failed";
    return text;
}

std::string change_display_settings_text(std::int32_t result) {
    return "ChangeDisplaySettingsExW returned " + std::to_string(result);
}

}  // namespace win_api
