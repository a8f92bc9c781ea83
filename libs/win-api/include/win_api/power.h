#pragma once
// Power schemes with the five settings the Power page edits (mains and battery), the battery and
// AC state, and activating a scheme with the elevated helper as fallback when Windows refuses.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core_model/admin_command.h"
#include "win_api/result.h"

namespace win_api {

struct PowerPlan {
    std::string guid;  // upper-case 8-4-4-4-12, no braces
    std::string name;
    bool active = false;
    bool builtin = false;
    std::optional<std::uint32_t> ac_display_timeout_sec;
    std::optional<std::uint32_t> dc_display_timeout_sec;
    std::optional<std::uint32_t> ac_sleep_timeout_sec;
    std::optional<std::uint32_t> dc_sleep_timeout_sec;
    std::optional<std::uint32_t> ac_max_cpu_percent;
    std::optional<std::uint32_t> dc_max_cpu_percent;
    std::optional<std::uint32_t> ac_lid_action;
    std::optional<std::uint32_t> dc_lid_action;
    std::optional<std::uint32_t> ac_power_button_action;
    std::optional<std::uint32_t> dc_power_button_action;
    bool operator==(const PowerPlan&) const = default;
};

struct PowerStatus {
    std::optional<std::uint32_t> battery_life_time_sec;
    std::optional<std::uint8_t> battery_percent;
    std::optional<std::uint32_t> design_capacity_mwh;
    std::optional<std::uint32_t> full_charge_capacity_mwh;
    std::optional<std::uint8_t> battery_health_percent;
    bool has_battery = false;
    bool on_ac = false;
    std::optional<bool> hibernate_enabled;
    bool operator==(const PowerStatus&) const = default;
};

// A GUID in Windows' field layout, kept portable.
struct PlanGuid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};
    bool operator==(const PlanGuid&) const = default;
};

inline constexpr char kInvalidPowerPlanGuid[] = "Invalid power plan GUID";
inline constexpr char kNoActivePowerScheme[] = "Windows returned no active power scheme";
inline constexpr char kPowerControlKey[] = "SYSTEM\\CurrentControlSet\\Control\\Power";

std::string power_plan_guid_text(const PlanGuid& guid);
// The user's text trimmed, one surrounding pair of braces dropped, and checked as 8-4-4-4-12
// hexadecimal digits in either case; the 36 characters as given, or nothing when malformed.
std::optional<std::string> power_plan_guid_body(std::string_view text);
// A 36-character body as above.
std::optional<PlanGuid> parse_power_plan_guid(std::string_view body);

// What GetSystemPowerStatus reports, in its own units.
struct RawPowerStatus {
    std::uint8_t ac_line_status = 255;
    std::uint8_t battery_flag = 255;
    std::uint8_t battery_life_percent = 255;
    std::uint32_t battery_life_time = 0xFFFFFFFFu;
};

// One battery's IOCTL_BATTERY_QUERY_INFORMATION answer, the fields that count.
struct BatteryReading {
    std::uint32_t capabilities = 0;
    std::uint32_t designed_capacity = 0;
    std::uint32_t full_charged_capacity = 0;
};

// A system battery with absolute, known, non-zero capacities.
bool battery_counted(const BatteryReading& battery);

struct BatteryCapacitySums {
    std::uint32_t design = 0;
    std::uint32_t full = 0;
    // Adds a counted battery; each sum saturates at 0xFFFFFFFF.
    void add(const BatteryReading& battery);
};

// Full charge as a rounded percentage of design, at most 100; nothing unless both are non-zero.
std::optional<std::uint8_t> battery_health_percent(std::uint32_t design, std::uint32_t full);
// BatteryFlag is neither unknown (255) nor "no system battery" (bit 128).
bool has_system_battery(std::uint8_t battery_flag);
PowerStatus power_status_from(const RawPowerStatus& raw, const BatteryCapacitySums& sums,
                              std::optional<std::uint32_t> hibernate_enabled);

// The elevated road: runs one administrator request and returns the helper's response or the
// reason none arrived. The application passes the elevation client here.
using AdminCommandRunner = std::function<Result<core_model::AdminResponse>(core_model::AdminCommand)>;
// PowerSetActiveScheme's Win32 result for a scheme.
using PowerSchemeSetter = std::function<std::uint32_t(const PlanGuid&)>;
// The Windows error text of a Win32 code.
using Win32ErrorText = std::function<std::string(std::uint32_t)>;

// The activation decisions: validation, Windows' answer, and the elevated fallback on
// ERROR_ACCESS_DENIED carrying the 36-character text with its letter case kept.
Status activate_power_plan_with(std::string_view guid_text, const PowerSchemeSetter& set_active,
                                const Win32ErrorText& error_text, const AdminCommandRunner& run_admin);

#ifdef _WIN32
Result<std::vector<PowerPlan>> list_power_plans();
Result<PowerStatus> read_power_status();
Status activate_power_plan(std::string_view guid_text, const AdminCommandRunner& run_admin);
// The same, falling back to the elevation helper (its progress events are not shown).
Status activate_power_plan(std::string_view guid_text);
#endif

}  // namespace win_api
