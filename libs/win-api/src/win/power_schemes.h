#pragma once
// The powrprof functions the scheme listing uses, passed in so the listing can be driven by the
// tests' own functions (Wine's powrprof reads no schemes).
#include <windows.h>
#include <powrprof.h>

#include <vector>

#include "win_api/power.h"

namespace win_api {

struct PowerSchemeApi {
    decltype(&::PowerGetActiveScheme) get_active = nullptr;
    decltype(&::PowerEnumerate) enumerate = nullptr;
    // Optional: a missing reader leaves the name or values to their fallbacks.
    decltype(&::PowerReadFriendlyName) friendly_name = nullptr;
    decltype(&::PowerReadACValueIndex) read_ac = nullptr;
    decltype(&::PowerReadDCValueIndex) read_dc = nullptr;
};

Result<std::vector<PowerPlan>> list_power_plans_with(const PowerSchemeApi& api);

}  // namespace win_api
