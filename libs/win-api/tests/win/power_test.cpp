/*
 * Checks the power reads and plan activation against whatever the host provides, so each test
 * asserts only relations that must hold whatever the machine: read_power_status is compared with a
 * direct GetSystemPowerStatus call, each listed plan is checked for shape, and activate_power_plan
 * is driven with a runner lambda that stands in for the admin helper and records or counts what it
 * is sent. When the plan list cannot be read, only the accepted error forms are checked.
 */
#include "win_api/power.h"

#include <gtest/gtest.h>

#include "text_shapes.h"
#include "win_test_util.h"

namespace {

using core_model::AdminCommand;
using core_model::AdminResponse;

TEST(PowerStatusRead, BatteryFieldsAgreeWithEachOther) {
    auto status = win_api::read_power_status();
    ASSERT_TRUE(status) << status.error();
    SYSTEM_POWER_STATUS raw{};
    ASSERT_TRUE(GetSystemPowerStatus(&raw));
    // Only an ACLineStatus of exactly 1 counts as on AC; 0 and the unknown value 255 both read as
    // not on AC.
    EXPECT_EQ(status->on_ac, raw.ACLineStatus == 1);
    EXPECT_EQ(status->has_battery, win_api::has_system_battery(raw.BatteryFlag));
    if (!status->has_battery) {
        EXPECT_EQ(status->design_capacity_mwh, std::nullopt);
        EXPECT_EQ(status->full_charge_capacity_mwh, std::nullopt);
    }
    // Health is present exactly when both capacities are, since it is derived from the pair.
    EXPECT_EQ(status->battery_health_percent.has_value(),
              status->design_capacity_mwh.has_value() && status->full_charge_capacity_mwh.has_value());
    if (status->battery_health_percent) {
        // Both percentages are capped at 100 when present.
        EXPECT_LE(*status->battery_health_percent, 100);
    }
    if (status->battery_percent) {
        EXPECT_LE(*status->battery_percent, 100);
    }
}

TEST(PowerPlansRead, ListOrWindowsErrorText) {
    auto plans = win_api::list_power_plans();
    if (!plans) {
        // Wine's powrprof does not implement PowerGetActiveScheme.
        EXPECT_TRUE(win_test::is_windows_error_text(plans.error()) ||
                    plans.error().ends_with(" is not available on this system"))
            << plans.error();
        return;
    }
    int active = 0;
    for (const auto& plan : *plans) {
        EXPECT_EQ(plan.guid.size(), 36u);
        // Listed GUIDs are already in the form power_plan_guid_body yields, so normalising one
        // changes nothing.
        EXPECT_EQ(win_api::power_plan_guid_body(plan.guid), plan.guid);
        EXPECT_FALSE(plan.name.empty());
        active += plan.active ? 1 : 0;
    }
    // Zero active plans is accepted; more than one is not.
    EXPECT_LE(active, 1);
}

TEST(PowerPlanActivation, MalformedNeverReachesWindowsOrTheHelper) {
    int admin_calls = 0;
    auto runner = [&](AdminCommand) -> win_api::Result<AdminResponse> {
        ++admin_calls;
        return AdminResponse{true, "", false};
    };
    // The closing brace is missing, so validation refuses before any call and the runner count
    // stays 0.
    auto result = win_api::activate_power_plan("{381b4222-f694-41f0-9685-ff5bb260df2e", runner);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Invalid power plan GUID");
    EXPECT_EQ(admin_calls, 0);
}

TEST(PowerPlanActivation, ActiveSchemeActivatedAgain) {
    // Re-activating the scheme already active changes nothing, wherever the scheme list is readable.
    auto plans = win_api::list_power_plans();
    // Used as is when the list cannot be read under Wine, where the test still runs.
    std::string guid = "381b4222-f694-41f0-9685-ff5bb260df2e";
    if (plans) {
        for (const auto& plan : *plans)
            if (plan.active) guid = plan.guid;
    } else if (!win_test::running_under_wine()) {
        // Off Wine an unreadable list skips the test instead of failing it.
        GTEST_SKIP() << plans.error();
    }
    std::vector<AdminCommand> sent;
    auto result = win_api::activate_power_plan(guid, [&](AdminCommand command) -> win_api::Result<AdminResponse> {
        sent.push_back(command);
        return AdminResponse{true, "", false};
    });
    EXPECT_TRUE(result) << result.error();
    // The helper is consulted only when Windows refused for lack of rights, with the text as given.
    for (const auto& command : sent) {
        ASSERT_TRUE(command.is<AdminCommand::SetActivePowerPlan>());
        EXPECT_EQ(command.get_if<AdminCommand::SetActivePowerPlan>()->guid, guid);
    }
}

}  // namespace
