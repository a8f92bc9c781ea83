/*
 * Handles the power plan commands through the PowerSystem seam, which returns Win32 codes that
 * error_text turns into messages. GUID text is trimmed and stripped of braces before parsing.
 * Settings updates read every old value first, write in table order, and roll back the writes
 * already made, newest first, on any failure. Plan creation deletes the new plan if naming or
 * activating it fails. Hibernation is switched through powercfg.
 */
#include "power_commands.h"

#include "core_model/shared_rules.h"
#include "core_model/text.h"

namespace zel_helper {

using win_api::Error;
using win_api::fail;
using win_api::Result;

namespace {

// Used only for the literal GUID strings in the settings table, which are expected to parse.
PlanGuid known_guid(std::string_view text) { return *win_api::parse_power_plan_guid(text); }

// Pairs a subgroup and setting GUID with pointers to the request's AC and DC fields, so a single
// loop can visit every supported setting.
struct PowerSettingRow {
    PlanGuid subgroup;
    PlanGuid setting;
    std::optional<std::uint32_t> core_model::AdminCommand::UpdatePowerPlanSettings::* ac;
    std::optional<std::uint32_t> core_model::AdminCommand::UpdatePowerPlanSettings::* dc;
};

const std::vector<PowerSettingRow>& power_setting_rows() {
    using S = core_model::AdminCommand::UpdatePowerPlanSettings;
    static const PlanGuid buttons = known_guid("4f971e89-eebd-4455-a8de-9e59040e7347");
    // Function-local statics are built once, on the first call. The row order here fixes the order
    // in which writes happen.
    static const std::vector<PowerSettingRow> rows{
        {known_guid("7516b95f-f776-4464-8c53-06167f40cc99"), known_guid("3c0bc021-c8a8-4e07-a973-6b14cbcb2b7e"),
         &S::ac_display_timeout_sec, &S::dc_display_timeout_sec},
        {known_guid("238c9fa8-0aad-41ed-83f4-97be242c8f20"), known_guid("29f6c1db-86da-48c5-9fdb-f2b67b1f44da"),
         &S::ac_sleep_timeout_sec, &S::dc_sleep_timeout_sec},
        {known_guid("54533251-82be-4824-96c1-47b60b740d00"), known_guid("bc5038f7-23e0-4960-96da-33abaf5935ec"),
         &S::ac_max_cpu_percent, &S::dc_max_cpu_percent},
        {buttons, known_guid("5ca83367-6e45-459f-a27b-476b1d01c936"), &S::ac_lid_action, &S::dc_lid_action},
        {buttons, known_guid("7648efa3-dd9c-4e3e-b566-50f929386280"), &S::ac_power_button_action,
         &S::dc_power_button_action},
    };
    return rows;
}

// A write with the value it replaced.
struct PendingWrite {
    PowerValueWrite write;
    std::uint32_t previous = 0;
};

// Puts back each previous value, newest first; every one is tried.
std::string restore_values(PowerSystem& power, const PlanGuid& plan, const std::vector<PendingWrite>& written,
                           std::string error) {
    bool all_restored = true;
    // Walks newest first and does not stop at a failure, so every earlier value still gets its
    // restore attempt.
    for (auto it = written.rbegin(); it != written.rend(); ++it) {
        if (power.write_value(plan, it->write.subgroup, it->write.setting, it->write.ac, it->previous) != 0)
            all_restored = false;
    }
    if (all_restored) return error;
    // The original error stays first in the text, and the restore failure is appended to it.
    return error + ". Restoring power settings also failed";
}

}  // namespace

Result<PlanGuid> parse_guid(std::string_view text) {
    text = core_model::trim(text);
    while (!text.empty() && text.front() == '{') text.remove_prefix(1);
    while (!text.empty() && text.back() == '}') text.remove_suffix(1);
    auto guid = win_api::parse_power_plan_guid(text);
    if (!guid) return fail(win_api::kInvalidPowerPlanGuid);
    return *guid;
}

std::vector<PowerValueWrite> power_value_writes(const core_model::AdminCommand::UpdatePowerPlanSettings& settings) {
    std::vector<PowerValueWrite> writes;
    for (const PowerSettingRow& row : power_setting_rows()) {
        // Only fields that are present produce writes, AC before DC within each row. For example,
        // ac_display and dc_sleep give the display AC write first, then the sleep DC write.
        if (const auto& ac = settings.*row.ac) writes.push_back({row.subgroup, row.setting, true, *ac});
        if (const auto& dc = settings.*row.dc) writes.push_back({row.subgroup, row.setting, false, *dc});
    }
    return writes;
}

Result<PlanGuid> active_power_scheme(PowerSystem& power) {
    std::optional<PlanGuid> scheme;
    // A nonzero code becomes Windows' text. A zero code that still returns no GUID is reported as
    // kNoPowerSchemeGuid.
    if (const std::uint32_t code = power.get_active_scheme(scheme); code != 0) return fail(power.error_text(code));
    if (!scheme) return fail(kNoPowerSchemeGuid);
    return *scheme;
}

HandlerResult set_active_power_plan(PowerSystem& power, std::string_view guid) {
    auto plan = parse_guid(guid);
    if (!plan) return Error{plan.error()};
    if (const std::uint32_t code = power.set_active_scheme(*plan); code != 0) return Error{power.error_text(code)};
    return Success{};
}

HandlerResult create_power_plan(PowerSystem& power, std::string_view source_guid, std::string_view name,
                                bool activate) {
    auto source = parse_guid(source_guid);
    if (!source) return Error{source.error()};
    // The trimmed name is used both as the friendly name and in the success text.
    const std::string_view trimmed = core_model::trim(name);
    std::optional<PlanGuid> created;
    if (const std::uint32_t code = power.duplicate_scheme(*source, created); code != 0)
        return Error{power.error_text(code)};
    if (!created) return Error{kNoPowerSchemeGuid};
    const std::string created_text = win_api::power_plan_guid_text(*created);

    std::optional<std::string> first_error;
    std::u16string units = core_model::utf8_to_utf16_lossy(trimmed);
    // An explicit NUL is appended so that the terminator is written together with the name.
    units.push_back(u'\0');
    // Activation is tried only after naming succeeds. Only the first failure is kept as the error.
    if (const std::uint32_t code = power.write_friendly_name(*created, units); code != 0) {
        first_error = power.error_text(code);
    } else if (activate) {
        if (const std::uint32_t code = power.set_active_scheme(*created); code != 0) first_error = power.error_text(code);
    }
    if (!first_error) return SuccessText{"Created power plan " + std::string(trimmed) + " (" + created_text + ")"};
    // A plan exists only when its creation is reported as done.
    if (const std::uint32_t code = power.delete_scheme(*created); code != 0)
        return Error{*first_error + ". Could not remove the new power plan " + created_text + ": " +
                     power.error_text(code)};
    return Error{*first_error};
}

HandlerResult delete_power_plan(PowerSystem& power, std::string_view guid) {
    // The built-in check runs on the raw request text, before trimming and parsing.
    if (core_model::is_builtin_power_plan(guid)) return Error{"Refusing to delete a built-in Windows power plan"};
    auto plan = parse_guid(guid);
    if (!plan) return Error{plan.error()};
    auto active = active_power_scheme(power);
    if (!active) return Error{active.error()};
    // The comparison is made on parsed GUIDs, so braces or surrounding spaces cannot hide the
    // active plan.
    if (*active == *plan) return Error{"Refusing to delete the active power plan"};
    if (const std::uint32_t code = power.delete_scheme(*plan); code != 0) return Error{power.error_text(code)};
    return Success{};
}

HandlerResult update_power_plan_settings(PowerSystem& power,
                                         const core_model::AdminCommand::UpdatePowerPlanSettings& settings) {
    auto plan = parse_guid(settings.guid);
    if (!plan) return Error{plan.error()};

    // Every previous value is read before the first write, so a failure can put them all back.
    std::vector<PendingWrite> pending;
    for (const PowerValueWrite& write : power_value_writes(settings)) {
        std::uint32_t previous = 0;
        // If any read fails, the handler returns before the first write, so the plan is left
        // untouched.
        if (const std::uint32_t code = power.read_value(*plan, write.subgroup, write.setting, write.ac, previous);
            code != 0)
            return Error{power.error_text(code)};
        pending.push_back({write, previous});
    }
    // A request with no setting fields succeeds without writing anything or setting the plan
    // active again.
    if (pending.empty()) return Success{};

    for (std::size_t k = 0; k < pending.size(); ++k) {
        const PowerValueWrite& write = pending[k].write;
        if (const std::uint32_t code = power.write_value(*plan, write.subgroup, write.setting, write.ac, write.value);
            code != 0) {
            // Only the k writes that already succeeded are rolled back. For example, if the third
            // write fails, the first two are restored.
            const std::vector<PendingWrite> written(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(k));
            return Error{restore_values(power, *plan, written, power.error_text(code))};
        }
    }
    // Windows applies a plan's new values only when the active plan is set again.
    auto active = active_power_scheme(power);
    // By this point every write has succeeded, so all of them are rolled back.
    if (!active) return Error{restore_values(power, *plan, pending, active.error())};
    // The plan is set active again only when it is the one in use. Changes to an inactive plan are
    // left in place.
    if (*active == *plan) {
        if (const std::uint32_t code = power.set_active_scheme(*plan); code != 0)
            return Error{restore_values(power, *plan, pending, power.error_text(code))};
    }
    return Success{};
}

HandlerResult set_hibernate_enabled(ToolRunner& runner, bool enabled) {
    // Runs powercfg with "/hibernate" followed by "on" or "off".
    if (auto ran = run_system_tool(runner, "powercfg.exe", {"/hibernate", enabled ? "on" : "off"}); !ran)
        return Error{ran.error()};
    return Success{};
}

}  // namespace zel_helper
