#pragma once
// Float-to-integer conversion that never invokes undefined behaviour: NaN becomes 0 and values
// outside the target type clamp to its range (the rule the whole program assumes for casts).
#include <cmath>
#include <concepts>
#include <limits>

namespace core_model {

template <std::integral To, std::floating_point From>
constexpr To saturating_cast(From value) noexcept {
    if (std::isnan(value)) return 0;
    constexpr From lo = static_cast<From>(std::numeric_limits<To>::min());
    // The maximum of a 64-bit type is not representable; compare against 2^N instead.
    constexpr From hi_excl = static_cast<From>(std::numeric_limits<To>::max() / 2 + 1) * From(2);
    if (value <= lo) return std::numeric_limits<To>::min();
    if (value >= hi_excl) return std::numeric_limits<To>::max();
    return static_cast<To>(value);  // truncates toward zero, now in range
}

}  // namespace core_model
