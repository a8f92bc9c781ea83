// Portable decisions of the time and language reader.
#include "win_api/time_language.h"

#include <cstdio>
#include <limits>

namespace win_api {

std::int32_t utc_offset_minutes(std::int32_t bias, std::int32_t standard_bias, std::int32_t daylight_bias,
                                bool daylight) {
    // Sums in 64 bits so that bias plus either extra bias cannot overflow; daylight chooses which
    // extra bias is added.
    const std::int64_t sum = static_cast<std::int64_t>(bias) + (daylight ? daylight_bias : standard_bias);
    // The sign is flipped, so a bias of -60 with a standard bias of 0 gives +60.
    const std::int64_t east = -sum;
    // Clamped to the int32 range, because negating a sum of two extremes can fall outside it.
    if (east > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (east < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(east);
}

std::string keyboard_layout_text(std::uint64_t handle_bits) {
    char buffer[16];
    // Only the low 32 bits are printed, as eight zero-padded upper-case hex digits.
    std::snprintf(buffer, sizeof buffer, "%08X", static_cast<unsigned>(handle_bits & 0xFFFFFFFFu));
    return buffer;
}

std::uint32_t active_hour_or(std::optional<std::uint32_t> stored, std::uint32_t fallback) {
    // Only hours 0 to 23 are kept; missing or larger values give the fallback.
    return stored && *stored < 24 ? *stored : fallback;
}

// A missing value counts as on.
bool typing_option_on(std::optional<std::uint32_t> stored) { return !stored || *stored != 0; }

bool delivery_optimisation_peers(std::optional<std::uint32_t> download_mode) {
    // True only for modes 1 to 3, and false when nothing is stored.
    return download_mode && *download_mode >= 1 && *download_mode <= 3;
}

std::optional<std::string> pause_expiry(std::optional<std::string> stored) {
    // An empty stored string is treated the same as a missing one.
    if (!stored || stored->empty()) return std::nullopt;
    return stored;
}

}  // namespace win_api
