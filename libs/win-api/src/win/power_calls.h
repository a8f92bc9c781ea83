#pragma once
// The powrprof and SetupAPI functions the power readers use, passed in so the readers can be
// driven by the tests' own functions (Wine's powrprof reads no schemes and Wine has no batteries).
#include <windows.h>
#include <powrprof.h>
#include <setupapi.h>

#include <functional>
#include <optional>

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

struct BatteryDeviceApi {
    decltype(&::SetupDiGetClassDevsW) get_class_devs = nullptr;
    decltype(&::SetupDiEnumDeviceInterfaces) enum_interfaces = nullptr;
    decltype(&::SetupDiGetDeviceInterfaceDetailW) interface_detail = nullptr;
    decltype(&::SetupDiDestroyDeviceInfoList) destroy_list = nullptr;
    // Opens one battery by its device path and asks for its tag and information.
    std::function<std::optional<BatteryReading>(const wchar_t* device_path)> query_battery;
};

// The counted batteries among the first 100 present battery interfaces; sums stay 0 when the
// device list cannot be opened.
BatteryCapacitySums sum_battery_capacities_with(const BatteryDeviceApi& api);

}  // namespace win_api
