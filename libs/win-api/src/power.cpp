// Portable decisions of the power readers and of plan activation.
#include "win_api/power.h"

#include <algorithm>
#include <cstdio>

#include "core_model/text.h"

namespace win_api {

namespace {
// battery_counted needs the system-battery flag set and the relative-capacity flag clear before it
// sums a battery's capacities.
constexpr std::uint32_t kBatterySystemBattery = 0x80000000u;
constexpr std::uint32_t kBatteryCapacityRelative = 0x40000000u;
// A capacity equal to this value is treated as not known, as is 0.
constexpr std::uint32_t kBatteryUnknownCapacity = 0xFFFFFFFFu;
// These codes are compared with the value that set_active returns.
constexpr std::uint32_t kErrorSuccess = 0;
constexpr std::uint32_t kErrorAccessDenied = 5;

// Returns -1 for any character that is not a hex digit, which power_plan_guid_body treats as a
// rejection.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The sum is done in 64 bits and capped, so 0xFFFFFFF0 + 0x20 gives 0xFFFFFFFF instead of
// wrapping.
std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
    const std::uint64_t sum = static_cast<std::uint64_t>(a) + b;
    return sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(sum);
}
}  // namespace

std::string power_plan_guid_text(const PlanGuid& g) {
    char buffer[40];
    // The output is 36 upper-case characters plus the NUL, which fits the 40-byte buffer.
    std::snprintf(buffer, sizeof buffer, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.data1, g.data2, g.data3,
                  g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return buffer;
}

// Trims the text and strips one pair of braces. It then requires 36 characters with dashes at 8,
// 13, 18 and 23 and hex digits everywhere else. The body is returned with its case unchanged.
std::optional<std::string> power_plan_guid_body(std::string_view text) {
    text = core_model::trim(text);
    if (text.size() >= 2 && text.front() == '{' && text.back() == '}') text = text.substr(1, text.size() - 2);
    if (text.size() != 36) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash_place = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash_place ? text[i] != '-' : hex_value(text[i]) < 0) return std::nullopt;
    }
    return std::string(text);
}

std::optional<PlanGuid> parse_power_plan_guid(std::string_view body) {
    auto checked = power_plan_guid_body(body);
    // The size check rejects input that only passed after trimming or brace removal, so only a
    // bare body is parsed.
    if (!checked || checked->size() != body.size()) return std::nullopt;
    auto hex = [&](std::size_t from, std::size_t digits) {
        std::uint32_t v = 0;
        // Each digit shifts in 4 bits. hex_value cannot return -1 here because every character was
        // already checked.
        for (std::size_t i = 0; i < digits; ++i) v = (v << 4) | static_cast<std::uint32_t>(hex_value(body[from + i]));
        return v;
    };
    PlanGuid g;
    g.data1 = hex(0, 8);
    g.data2 = static_cast<std::uint16_t>(hex(9, 4));
    g.data3 = static_cast<std::uint16_t>(hex(14, 4));
    g.data4[0] = static_cast<std::uint8_t>(hex(19, 2));
    g.data4[1] = static_cast<std::uint8_t>(hex(21, 2));
    // The last six bytes start at offset 24, just after the dash at 23.
    for (std::size_t i = 0; i < 6; ++i) g.data4[2 + i] = static_cast<std::uint8_t>(hex(24 + 2 * i, 2));
    return g;
}

bool battery_counted(const BatteryReading& b) {
    if ((b.capabilities & kBatterySystemBattery) == 0 || (b.capabilities & kBatteryCapacityRelative) != 0) return false;
    auto known = [](std::uint32_t c) { return c != 0 && c != kBatteryUnknownCapacity; };
    return known(b.designed_capacity) && known(b.full_charged_capacity);
}

void BatteryCapacitySums::add(const BatteryReading& battery) {
    design = saturating_add(design, battery.designed_capacity);
    full = saturating_add(full, battery.full_charged_capacity);
}

std::optional<std::uint8_t> battery_health_percent(std::uint32_t design, std::uint32_t full) {
    if (design == 0 || full == 0) return std::nullopt;
    // The percentage is rounded to nearest. With full 4500 and design 5000, (450000 + 2500) / 5000
    // gives 90. It is capped at 100, so full 5200 against design 5000 gives 100, not 104.
    const std::uint64_t percent = (static_cast<std::uint64_t>(full) * 100 + design / 2) / design;
    return static_cast<std::uint8_t>(std::min<std::uint64_t>(100, percent));
}

// 255 means the status is unknown, and bit 128 means there is no system battery. Either gives
// false.
bool has_system_battery(std::uint8_t battery_flag) { return battery_flag != 255 && (battery_flag & 128) == 0; }

PowerStatus power_status_from(const RawPowerStatus& raw, const BatteryCapacitySums& sums,
                              std::optional<std::uint32_t> hibernate_enabled) {
    PowerStatus s;
    // The sentinel values leave their fields unset: a life time of 0xFFFFFFFF, or a percentage
    // above 100.
    if (raw.battery_life_time != 0xFFFFFFFFu) s.battery_life_time_sec = raw.battery_life_time;
    if (raw.battery_life_percent <= 100) s.battery_percent = raw.battery_life_percent;
    if (sums.design > 0) s.design_capacity_mwh = sums.design;
    if (sums.full > 0) s.full_charge_capacity_mwh = sums.full;
    s.battery_health_percent = battery_health_percent(sums.design, sums.full);
    s.has_battery = has_system_battery(raw.battery_flag);
    // Only 1 counts as on AC. Any other value gives false.
    s.on_ac = raw.ac_line_status == 1;
    if (hibernate_enabled) s.hibernate_enabled = *hibernate_enabled != 0;
    return s;
}

// The GUID is validated, parsed and then set directly. Only access-denied, and only when a runner
// is given, falls back to the elevated command, which receives the brace-free body text. Other
// errors become error_text messages.
Status activate_power_plan_with(std::string_view guid_text, const PowerSchemeSetter& set_active,
                                const Win32ErrorText& error_text, const AdminCommandRunner& run_admin) {
    auto body = power_plan_guid_body(guid_text);
    if (!body) return fail(kInvalidPowerPlanGuid);
    auto guid = parse_power_plan_guid(*body);
    if (!guid) return fail(kInvalidPowerPlanGuid);
    const std::uint32_t code = set_active(*guid);
    if (code == kErrorSuccess) return Ok{};
    if (code != kErrorAccessDenied) return fail(error_text(code));
    if (!run_admin) return fail(error_text(code));
    auto response = run_admin(core_model::AdminCommand{core_model::AdminCommand::SetActivePowerPlan{*body}});
    if (!response) return fail(response.error());
    if (!response->ok) return fail(response->message);
    return Ok{};
}

}  // namespace win_api
