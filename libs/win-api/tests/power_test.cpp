/*
 * Checks power-plan GUID handling, battery accounting, building the power status record, and
 * activating a plan through injected callbacks. GUID text is reduced to a trimmed, brace-free
 * body, parsed into fields and printed in upper case. Battery readings are filtered, summed with
 * saturation and turned into a health percentage. The status record combines a system power
 * reading, the battery sums and a hibernation flag. Activation runs through the Activation
 * fixture, which scripts the result of setting the scheme and records each request sent for
 * elevation.
 */
#include "win_api/power.h"

#include <gtest/gtest.h>

namespace {

using core_model::AdminCommand;
using core_model::AdminResponse;
using win_api::BatteryCapacitySums;
using win_api::BatteryReading;
using win_api::PlanGuid;
using win_api::Result;

constexpr char kBalanced[] = "381b4222-f694-41f0-9685-ff5bb260df2e";
// Capability bits used in battery readings: the rows treat kSystem as marking a system battery and
// kRelative as marking capacities in relative units.
constexpr std::uint32_t kSystem = 0x80000000u;
constexpr std::uint32_t kRelative = 0x40000000u;

// The body keeps its letter case. Surrounding white space is trimmed and one matching pair of
// braces removed. An unmatched or doubled brace, a misplaced hyphen, a non-hex digit, one
// character too few or too many, empty text or bare braces all give no body.
TEST(PowerPlanGuid, BodyTrimmedBracesDroppedShapeChecked) {
    struct Case {
        const char* text;
        std::optional<std::string> want;
    } cases[] = {
        {"  {381B4222-F694-41F0-9685-FF5BB260DF2E}  ", "381B4222-F694-41F0-9685-FF5BB260DF2E"},
        {kBalanced, kBalanced},
        {"\t381b4222-F694-41f0-9685-ff5bb260df2e\n", "381b4222-F694-41f0-9685-ff5bb260df2e"},
        {"{381b4222-f694-41f0-9685-ff5bb260df2e", std::nullopt},  // no closing brace
        {"381b4222-f694-41f0-9685-ff5bb260df2e}", std::nullopt},
        {"{{381b4222-f694-41f0-9685-ff5bb260df2e}}", std::nullopt},
        {"381b4222f694-41f0-9685-ff5bb260df2e-", std::nullopt},
        {"381b4222-f694-41f0-9685-ff5bb260df2g", std::nullopt},
        {"381b4222-f694-41f0-9685-ff5bb260df2", std::nullopt},
        {"381b4222-f694-41f0-9685-ff5bb260df2ee", std::nullopt},
        {"", std::nullopt},
        {"{}", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(win_api::power_plan_guid_body(c.text), c.want) << c.text;
}

TEST(PowerPlanGuid, ParsedFieldsAndUpperCaseText) {
    auto guid = win_api::parse_power_plan_guid(kBalanced);
    ASSERT_TRUE(guid);
    EXPECT_EQ(guid->data1, 0x381b4222u);
    EXPECT_EQ(guid->data2, 0xf694u);
    EXPECT_EQ(guid->data3, 0x41f0u);
    // The last two groups, 9685 and ff5bb260df2e, fill the eight data4 bytes in text order.
    EXPECT_EQ(guid->data4, (std::array<std::uint8_t, 8>{0x96, 0x85, 0xff, 0x5b, 0xb2, 0x60, 0xdf, 0x2e}));
    EXPECT_EQ(win_api::power_plan_guid_text(*guid), "381B4222-F694-41F0-9685-FF5BB260DF2E");
    EXPECT_EQ(win_api::power_plan_guid_text(PlanGuid{}), "00000000-0000-0000-0000-000000000000");
    // Parsing itself does no trimming, so a leading space fails.
    EXPECT_FALSE(win_api::parse_power_plan_guid(" 381b4222-f694-41f0-9685-ff5bb260df2e"));
}

// A reading counts only with the system bit set, the relative bit clear, and both capacities
// neither 0 nor 0xFFFFFFFF. Other capability bits, such as 0x1, are ignored.
TEST(Battery, CountedOnlyWithAbsoluteKnownCapacities) {
    struct Case {
        BatteryReading battery;
        bool want;
    } cases[] = {
        {{kSystem, 50000, 45000}, true},
        {{kSystem | 0x1, 50000, 45000}, true},
        {{0, 50000, 45000}, false},                      // not a system battery (a UPS)
        {{kSystem | kRelative, 100, 90}, false},        // relative units
        {{kSystem, 0, 45000}, false},
        {{kSystem, 50000, 0}, false},
        {{kSystem, 0xFFFFFFFFu, 45000}, false},
        {{kSystem, 50000, 0xFFFFFFFFu}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(win_api::battery_counted(c.battery), c.want) << c.battery.capabilities;
}

TEST(Battery, SumsSaturateAndHealthRoundsHalfUpCappedAt100) {
    BatteryCapacitySums sums;
    sums.add({kSystem, 50000, 45000});
    sums.add({kSystem, 40000, 30000});
    EXPECT_EQ(sums.design, 90000u);
    EXPECT_EQ(sums.full, 75000u);
    // 75000 of 90000 is 83.3 per cent, which rounds to 83.
    EXPECT_EQ(win_api::battery_health_percent(sums.design, sums.full), 83);

    BatteryCapacitySums big;
    big.add({kSystem, 0xF0000000u, 0xF0000000u});
    big.add({kSystem, 0x20000000u, 0x10000000u});
    // 0xF0000000 + 0x20000000 exceeds 32 bits, so both sums stop at 0xFFFFFFFF instead of
    // wrapping.
    EXPECT_EQ(big.design, 0xFFFFFFFFu);
    EXPECT_EQ(big.full, 0xFFFFFFFFu);

    // 1 of 200 is exactly 0.5 per cent and rounds up to 1, while 1 of 300 is 0.33 per cent and
    // rounds down to 0. A zero on either side gives no value.
    struct Case {
        std::uint32_t design, full;
        std::optional<std::uint8_t> want;
    } cases[] = {
        {100, 120, 100},                 // more than designed is capped
        {200, 1, 1},                     // 0.5 rounds up
        {300, 1, 0},                     // 0.33 rounds down
        {0xFFFFFFFFu, 0xFFFFFFFFu, 100}, // no overflow in the products
        {0, 100, std::nullopt},
        {100, 0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win_api::battery_health_percent(c.design, c.full), c.want) << c.design << "/" << c.full;
}

TEST(PowerStatusRecord, FromSystemPowerStatus) {
    // A laptop on battery with two counted batteries.
    BatteryCapacitySums sums;
    sums.add({kSystem, 50000, 45000});
    // Per the expectations, the reading gives the AC status, battery presence, percent and
    // remaining seconds. The capacities and a health of 90 (45000 of 50000) come from the sums,
    // and 1u makes hibernation enabled.
    auto s = win_api::power_status_from({0, 1, 76, 5400}, sums, 1u);
    EXPECT_EQ(s.battery_life_time_sec, 5400u);
    EXPECT_EQ(s.battery_percent, 76);
    EXPECT_EQ(s.design_capacity_mwh, 50000u);
    EXPECT_EQ(s.full_charge_capacity_mwh, 45000u);
    EXPECT_EQ(s.battery_health_percent, 90);
    EXPECT_TRUE(s.has_battery);
    EXPECT_FALSE(s.on_ac);
    EXPECT_EQ(s.hibernate_enabled, true);

    // A desktop: no system battery, unknown charge and time, still AC and hibernation.
    s = win_api::power_status_from({1, 128, 255, 0xFFFFFFFFu}, {}, 0u);
    EXPECT_EQ(s, (win_api::PowerStatus{std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false,
                                       true, false}));
    // AC status 255 reads as not on AC. A percent of 101 is out of range and dropped, a time of 0
    // is kept, and an unknown hibernation state stays nullopt.
    s = win_api::power_status_from({255, 255, 101, 0}, {}, std::nullopt);
    EXPECT_FALSE(s.has_battery);
    EXPECT_FALSE(s.on_ac);
    EXPECT_EQ(s.battery_percent, std::nullopt);
    EXPECT_EQ(s.battery_life_time_sec, 0u);
    EXPECT_EQ(s.hibernate_enabled, std::nullopt);
    EXPECT_TRUE(win_api::has_system_battery(0));
    EXPECT_TRUE(win_api::has_system_battery(8));
    // Flag 128 means no battery even when bit 8 is also set.
    EXPECT_FALSE(win_api::has_system_battery(128 | 8));
}

// Activation with a scripted PowerSetActiveScheme and a fake elevation client.
struct Activation {
    // Code the scripted setter returns; 0 is success.
    std::uint32_t set_result = 0;
    // GUID the setter last received; it stays empty when activation stops before setting.
    std::optional<PlanGuid> set_with;
    // Commands handed to the elevation client, in order.
    std::vector<AdminCommand> sent;
    // Reply of the elevation client; as a Result, it can also script a failure to get any reply.
    Result<AdminResponse> admin_answer = AdminResponse{true, "", false};

    // Passes the setter, a formatter that produces "error N" and the elevation client as
    // callbacks, so each test controls the outcome without touching the system.
    win_api::Status run(std::string_view text) {
        return win_api::activate_power_plan_with(
            text,
            [&](const PlanGuid& g) {
                set_with = g;
                return set_result;
            },
            [](std::uint32_t code) { return "error " + std::to_string(code); },
            [&](AdminCommand command) {
                sent.push_back(std::move(command));
                return admin_answer;
            });
    }
};

TEST(ActivatePowerPlan, MalformedTextChangesNothing) {
    Activation a;
    // A missing closing brace fails validation before either callback runs.
    auto result = a.run("{381b4222-f694-41f0-9685-ff5bb260df2e");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Invalid power plan GUID");
    EXPECT_FALSE(a.set_with);
    EXPECT_TRUE(a.sent.empty());
}

TEST(ActivatePowerPlan, SuccessAndOtherFailuresStayLocal) {
    Activation a;
    EXPECT_TRUE(a.run(" {381B4222-F694-41F0-9685-FF5BB260DF2E} "));
    ASSERT_TRUE(a.set_with);
    EXPECT_EQ(win_api::power_plan_guid_text(*a.set_with), "381B4222-F694-41F0-9685-FF5BB260DF2E");
    EXPECT_TRUE(a.sent.empty());

    // Failure codes other than 5 are formatted and returned without asking for elevation.
    a.set_result = 2;
    auto result = a.run(kBalanced);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "error 2");
    EXPECT_TRUE(a.sent.empty());
}

TEST(ActivatePowerPlan, AccessDeniedGoesElevatedWithTheTextAsGiven) {
    Activation a;
    a.set_result = 5;
    // Blank space inside the braces is not trimmed, so the text is refused before any elevated
    // request.
    EXPECT_TRUE(a.run("{ 381b4222-f694-41f0-9685-ff5bb260df2e}").ok() == false);  // blank inside braces
    EXPECT_TRUE(a.sent.empty());

    EXPECT_TRUE(a.run(" {381b4222-F694-41f0-9685-ff5bb260df2e}\t"));
    ASSERT_EQ(a.sent.size(), 1u);
    const auto* sent = a.sent[0].get_if<AdminCommand::SetActivePowerPlan>();
    ASSERT_NE(sent, nullptr);
    // The elevated command carries the trimmed, brace-free body with its mixed case kept, not the
    // parsed upper-case form.
    EXPECT_EQ(sent->guid, "381b4222-F694-41f0-9685-ff5bb260df2e");

    // A refusing reply surfaces its own message as the error.
    a.admin_answer = AdminResponse{false, "Access is denied by policy", false};
    auto refused = a.run(kBalanced);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Access is denied by policy");

    // A failure to get any reply surfaces that failure's message.
    a.admin_answer = win_api::fail("Administrator approval was declined.");
    auto declined = a.run(kBalanced);
    ASSERT_FALSE(declined);
    EXPECT_EQ(declined.error(), "Administrator approval was declined.");
}

}  // namespace
