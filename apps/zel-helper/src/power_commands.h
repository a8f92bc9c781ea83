#pragma once
// Power plans: activate, create (removed again when a later step fails), delete, the ten mains
// and battery values (earlier ones restored in reverse order when a write fails) and hibernation
// through powercfg. Over a seam that the Windows build fills with the power functions.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "system_tool.h"
#include "win_api/power.h"
#include "win_api/result.h"

namespace zel_helper {

using win_api::PlanGuid;

inline constexpr char kNoPowerSchemeGuid[] = "Windows returned no power scheme GUID";

// Surrounding white space, then every leading "{" and trailing "}" removed; the rest must be an
// 8-4-4-4-12 hexadecimal GUID, else "Invalid power plan GUID".
win_api::Result<PlanGuid> parse_guid(std::string_view text);

// The power functions, each answering its Win32 code (0 for success).
class PowerSystem {
public:
    virtual ~PowerSystem() = default;
    // `scheme` stays empty when Windows hands back no GUID.
    virtual std::uint32_t get_active_scheme(std::optional<PlanGuid>& scheme) = 0;
    virtual std::uint32_t set_active_scheme(const PlanGuid& scheme) = 0;
    virtual std::uint32_t duplicate_scheme(const PlanGuid& source, std::optional<PlanGuid>& created) = 0;
    // The name as UTF-16 with its terminating NUL.
    virtual std::uint32_t write_friendly_name(const PlanGuid& scheme, std::u16string_view name_with_nul) = 0;
    virtual std::uint32_t delete_scheme(const PlanGuid& scheme) = 0;
    virtual std::uint32_t read_value(const PlanGuid& scheme, const PlanGuid& subgroup, const PlanGuid& setting, bool ac,
                                     std::uint32_t& value) = 0;
    virtual std::uint32_t write_value(const PlanGuid& scheme, const PlanGuid& subgroup, const PlanGuid& setting,
                                      bool ac, std::uint32_t value) = 0;
    virtual std::string error_text(std::uint32_t win32_code) = 0;
};

// One requested value: where it lives, which side, and what it becomes.
struct PowerValueWrite {
    PlanGuid subgroup;
    PlanGuid setting;
    bool ac = true;
    std::uint32_t value = 0;
    bool operator==(const PowerValueWrite&) const = default;
};
// The present values in writing order: display, sleep, processor, lid, power button, each mains
// before battery.
std::vector<PowerValueWrite> power_value_writes(const core_model::AdminCommand::UpdatePowerPlanSettings& settings);

win_api::Result<PlanGuid> active_power_scheme(PowerSystem& power);

HandlerResult set_active_power_plan(PowerSystem& power, std::string_view guid);
HandlerResult create_power_plan(PowerSystem& power, std::string_view source_guid, std::string_view name,
                                bool activate);
HandlerResult delete_power_plan(PowerSystem& power, std::string_view guid);
HandlerResult update_power_plan_settings(PowerSystem& power,
                                         const core_model::AdminCommand::UpdatePowerPlanSettings& settings);
HandlerResult set_hibernate_enabled(ToolRunner& runner, bool enabled);

}  // namespace zel_helper
