// Decimal texts in setting values.
#include "win_api/setting_values.h"

namespace win_api {

// Accepts one optional plus sign followed by ASCII digits only, so "+" alone, "-1" and " 1" all
// fail. Leading zeros are allowed. The value is checked after each digit: 4294967295 passes and
// 4294967296 fails.
std::optional<std::uint32_t> parse_unsigned_decimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace win_api
