// Power plans over fake power functions that log every call: GUID parsing, the writing and
// reverse restoring order of the ten values, the new plan's rollback, and hibernation.
#include "power_commands.h"

#include <gtest/gtest.h>

#include <map>

#include "fake_tool_runner.h"

namespace zel_helper {
namespace {

using C = core_model::AdminCommand;
using testing::FakeToolRunner;

// `kPlan` is the plan being edited, `kOther` is the fake's default active plan, and `kBalanced` is
// the built-in plan used both as the duplication source and for the deletion refusal.
const std::string kPlan = "0b6f7a1c-3d2e-4f50-9a8b-7c6d5e4f3a2b";
const std::string kOther = "11111111-2222-3333-4444-555555555555";
const std::string kBalanced = "381b4222-f694-41f0-9685-ff5bb260df2e";

// Dereferences without checking, so it is only used on texts known to parse.
PlanGuid guid(const std::string& text) { return *win_api::parse_power_plan_guid(text); }

// The plan with no value given.
C::UpdatePowerPlanSettings plan_values() {
    C::UpdatePowerPlanSettings settings;
    settings.guid = kPlan;
    return settings;
}

// Logs every call. `answers` maps a call text to an error code, with 0 (success) for any call not
// listed. Reads hand out 100, 101 and so on in call order, so restore writes show which read value
// they put back.
class FakePower final : public PowerSystem {
public:
    std::optional<PlanGuid> active = guid(kOther);
    // The code returned by `get_active_scheme`.
    std::uint32_t active_answer = 0;
    // The GUID that `duplicate_scheme` reports; `nullopt` means no GUID came back.
    std::optional<PlanGuid> created = guid(kPlan);
    // Answers by call text ("write 3" is the third write; "name", "activate", "delete", "duplicate").
    std::map<std::string, std::uint32_t> answers;
    std::vector<std::string> log;
    // Counts every write, restores included, so "write 4" in `answers` can target the first
    // restore.
    int writes = 0;
    std::uint32_t previous_base = 100;

    std::uint32_t answer(const std::string& call) {
        auto it = answers.find(call);
        return it == answers.end() ? 0 : it->second;
    }
    // A value's log name: its setting's first hex group and the side.
    static std::string slot(const PlanGuid& setting, bool ac) {
        return win_api::power_plan_guid_text(setting).substr(0, 4) + (ac ? "ac" : "dc");
    }

    std::uint32_t get_active_scheme(std::optional<PlanGuid>& scheme) override {
        log.push_back("active?");
        scheme = active;
        return active_answer;
    }
    std::uint32_t set_active_scheme(const PlanGuid& g) override {
        log.push_back("activate " + win_api::power_plan_guid_text(g));
        return answer("activate");
    }
    std::uint32_t duplicate_scheme(const PlanGuid& source, std::optional<PlanGuid>& out) override {
        log.push_back("duplicate " + win_api::power_plan_guid_text(source));
        out = created;
        return answer("duplicate");
    }
    std::uint32_t write_friendly_name(const PlanGuid&, std::u16string_view name) override {
        // Logs the name's length in units. "name 6" is the trimmed "Quiet" plus its terminating
        // NUL, and "no nul" marks a name without one.
        log.push_back("name " + std::to_string(name.size()) + (name.empty() || name.back() != u'\0' ? " no nul" : ""));
        return answer("name");
    }
    std::uint32_t delete_scheme(const PlanGuid& g) override {
        log.push_back("delete " + win_api::power_plan_guid_text(g));
        return answer("delete");
    }
    std::uint32_t read_value(const PlanGuid&, const PlanGuid&, const PlanGuid& setting, bool ac,
                             std::uint32_t& value) override {
        log.push_back("read " + slot(setting, ac));
        value = previous_base++;
        return answer("read " + slot(setting, ac));
    }
    std::uint32_t write_value(const PlanGuid&, const PlanGuid&, const PlanGuid& setting, bool ac,
                              std::uint32_t value) override {
        ++writes;
        log.push_back("write " + slot(setting, ac) + "=" + std::to_string(value));
        return answer("write " + std::to_string(writes));
    }
    // Builds "error <code>", which the expected messages below rely on.
    std::string error_text(std::uint32_t code) override { return "error " + std::to_string(code); }
};

// Unlike the other files' helpers, this one also returns the text of a `SuccessText`.
std::string text(const HandlerResult& r) {
    if (auto* e = std::get_if<win_api::Error>(&r)) return e->text;
    if (auto* t = std::get_if<SuccessText>(&r)) return t->text;
    return std::holds_alternative<Success>(r) ? "ok" : "other";
}

// Blanks and braces around the GUID are stripped, even doubled braces, and hex case is ignored. A
// blank inside the braces, a wrong length or a wrong separator is refused.
TEST(PowerGuids, BracesAndBlanksAroundButNotInside) {
    for (const std::string& ok : std::vector<std::string>{kPlan, " {" + kPlan + "} ", "{{" + kPlan + "}}", "0B6F7A1C-3D2E-4F50-9A8B-7C6D5E4F3A2B"})
        EXPECT_EQ(parse_guid(ok).value(), guid(kPlan)) << ok;
    for (const std::string& bad : std::vector<std::string>{"{ " + kPlan + " }", kPlan.substr(1), kPlan + "0", "0b6f7a1c_3d2e-4f50-9a8b-7c6d5e4f3a2b"})
        EXPECT_EQ(parse_guid(bad).error(), "Invalid power plan GUID") << bad;
}

// The ten values cover five settings, each written AC first and then DC. Value i + 1 follows the
// order of the aggregate's fields. The fourth setting's subgroup equals the fifth's.
TEST(PowerValues, WrittenInTableOrderMainsFirst) {
    C::UpdatePowerPlanSettings all{kPlan, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const auto writes = power_value_writes(all);
    ASSERT_EQ(writes.size(), 10u);
    const char* expected[] = {"3C0Bac", "3C0Bdc", "29F6ac", "29F6dc", "BC50ac", "BC50dc", "5CA8ac", "5CA8dc", "7648ac", "7648dc"};
    for (std::size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(FakePower::slot(writes[i].setting, writes[i].ac), expected[i]);
        EXPECT_EQ(writes[i].value, i + 1);
    }
    EXPECT_EQ(win_api::power_plan_guid_text(writes[0].subgroup), "7516B95F-F776-4464-8C53-06167F40CC99");
    EXPECT_EQ(writes[6].subgroup, writes[8].subgroup);
}

// With no value present, not even the active plan is queried.
TEST(PowerValues, NothingPresentTouchesNothing) {
    FakePower power;
    EXPECT_EQ(text(update_power_plan_settings(power, plan_values())), "ok");
    EXPECT_TRUE(power.log.empty());
}

TEST(PowerValues, OneValueIsReadOnceAndWrittenOnce) {
    FakePower power;
    C::UpdatePowerPlanSettings lid = plan_values();
    lid.dc_lid_action = 1;
    EXPECT_EQ(text(update_power_plan_settings(power, lid)), "ok");
    // The single value is read and then written, and only after that is the active plan queried.
    EXPECT_EQ(power.log, (std::vector<std::string>{"read 5CA8dc", "write 5CA8dc=1", "active?"}));
}

TEST(PowerValues, AFailedWriteRestoresTheEarlierOnesNewestFirst) {
    C::UpdatePowerPlanSettings three = plan_values();
    three.ac_display_timeout_sec = 60;
    three.dc_display_timeout_sec = 120;
    three.ac_sleep_timeout_sec = 300;
    struct Case {
        std::map<std::string, std::uint32_t> answers;
        std::string text;
        std::vector<std::string> log;
    };
    // All reads finish before the first write. When the third write fails, only the two earlier
    // writes are restored, newest first, with read values 101 and 100. A failing second read stops
    // before the third read and before any write.
    const Case cases[] = {
        {{{"write 3", 5}},
         "error 5",
         {"read 3C0Bac", "read 3C0Bdc", "read 29F6ac", "write 3C0Bac=60", "write 3C0Bdc=120", "write 29F6ac=300",
          "write 3C0Bdc=101", "write 3C0Bac=100"}},
        // Every restore is tried even after one fails.
        {{{"write 3", 5}, {"write 4", 6}},
         "error 5. Restoring power settings also failed",
         {"read 3C0Bac", "read 3C0Bdc", "read 29F6ac", "write 3C0Bac=60", "write 3C0Bdc=120", "write 29F6ac=300",
          "write 3C0Bdc=101", "write 3C0Bac=100"}},
        // A failed read writes nothing.
        {{{"read 3C0Bdc", 2}}, "error 2", {"read 3C0Bac", "read 3C0Bdc"}},
    };
    for (const Case& c : cases) {
        FakePower power;
        power.answers = c.answers;
        EXPECT_EQ(text(update_power_plan_settings(power, three)), c.text);
        EXPECT_EQ(power.log, c.log);
    }
}

// After writing, the active plan is queried, and the plan is activated again only when it is the
// edited one. A failed activation, or an active GUID that cannot be obtained, restores every
// written value.
TEST(PowerValues, TheActivePlanIsAppliedAgainAndAFailureThereRestoresAll) {
    C::UpdatePowerPlanSettings two = plan_values();
    two.ac_display_timeout_sec = 60;
    two.dc_display_timeout_sec = 120;
    FakePower inactive;
    EXPECT_EQ(text(update_power_plan_settings(inactive, two)), "ok");
    EXPECT_EQ(inactive.log.back(), "active?");

    FakePower active;
    active.active = guid(kPlan);
    EXPECT_EQ(text(update_power_plan_settings(active, two)), "ok");
    EXPECT_EQ(active.log.back(), "activate " + win_api::power_plan_guid_text(guid(kPlan)));

    FakePower refused;
    refused.active = guid(kPlan);
    refused.answers = {{"activate", 5}};
    EXPECT_EQ(text(update_power_plan_settings(refused, two)), "error 5");
    EXPECT_EQ(std::vector<std::string>(refused.log.end() - 2, refused.log.end()),
              (std::vector<std::string>{"write 3C0Bdc=101", "write 3C0Bac=100"}));

    FakePower unknown;
    unknown.active = std::nullopt;
    EXPECT_EQ(text(update_power_plan_settings(unknown, two)), kNoPowerSchemeGuid);
    EXPECT_EQ(unknown.log.back(), "write 3C0Bac=100");
}

TEST(NewPowerPlans, CreatedNamedActivatedOrRemovedAgain) {
    // This is the upper-case text form that `power_plan_guid_text` produces for `kPlan`.
    const std::string created = "0B6F7A1C-3D2E-4F50-9A8B-7C6D5E4F3A2B";
    struct Case {
        bool activate;
        std::map<std::string, std::uint32_t> answers;
        std::string text;
        std::string last_call;
    };
    // The plan is duplicated from the braced balanced GUID, named with the trimmed name, and
    // activated when asked. A naming or activation failure deletes the new plan, and a failed
    // delete is appended to the message. A failed duplication stops there.
    const Case cases[] = {
        {true, {}, "Created power plan Quiet (" + created + ")", "activate " + created},
        {false, {}, "Created power plan Quiet (" + created + ")", "name 6"},
        {false, {{"name", 5}}, "error 5", "delete " + created},
        {true, {{"activate", 5}}, "error 5", "delete " + created},
        {true, {{"activate", 5}, {"delete", 32}}, "error 5. Could not remove the new power plan " + created + ": error 32",
         "delete " + created},
        {true, {{"duplicate", 2}}, "error 2", "duplicate " + win_api::power_plan_guid_text(guid(kBalanced))},
    };
    for (const Case& c : cases) {
        FakePower power;
        power.answers = c.answers;
        EXPECT_EQ(text(create_power_plan(power, "{" + kBalanced + "}", "  Quiet ", c.activate)), c.text);
        EXPECT_EQ(power.log.back(), c.last_call);
    }
    // When no GUID comes back, the duplicate call is the only one made.
    FakePower nothing;
    nothing.created = std::nullopt;
    EXPECT_EQ(text(create_power_plan(nothing, kBalanced, "Quiet", false)), kNoPowerSchemeGuid);
    EXPECT_EQ(nothing.log.size(), 1u);
}

// The built-in plan is refused before any call, even braced and in upper case. The active plan is
// refused after a single query. Any other plan is deleted, and a blank inside the braces is
// refused.
TEST(PowerPlanDeletion, BuiltInAndActivePlansStay) {
    for (const std::string& builtin : std::vector<std::string>{kBalanced, " {381B4222-F694-41F0-9685-FF5BB260DF2E} "}) {
        FakePower power;
        EXPECT_EQ(text(delete_power_plan(power, builtin)), "Refusing to delete a built-in Windows power plan");
        EXPECT_TRUE(power.log.empty());
    }
    FakePower active;
    active.active = guid(kPlan);
    EXPECT_EQ(text(delete_power_plan(active, kPlan)), "Refusing to delete the active power plan");
    EXPECT_EQ(active.log, std::vector<std::string>{"active?"});

    FakePower other;
    EXPECT_EQ(text(delete_power_plan(other, kPlan)), "ok");
    EXPECT_EQ(other.log.back(), "delete " + win_api::power_plan_guid_text(guid(kPlan)));
    EXPECT_EQ(text(delete_power_plan(other, "{ " + kPlan + "}")), "Invalid power plan GUID");
}

// Runs powercfg from the system folder with "/hibernate" and "off" or "on". A failure uses the
// system tool's one-sentence form.
TEST(Hibernation, ThroughPowercfg) {
    FakeToolRunner runner;
    EXPECT_EQ(text(set_hibernate_enabled(runner, false)), "ok");
    ASSERT_EQ(runner.starts.size(), 1u);
    EXPECT_EQ(runner.starts[0].path, "C:\\Windows\\system32\\powercfg.exe");
    EXPECT_EQ(runner.starts[0].arguments, (std::vector<std::string>{"/hibernate", "off"}));
    runner.answer = win_api::ProcessOutput{1, "", "Hibernation failed."};
    EXPECT_EQ(text(set_hibernate_enabled(runner, true)), "powercfg.exe failed (exit code: 1): Hibernation failed.");
    EXPECT_EQ(runner.starts[1].arguments.back(), "on");
}

}  // namespace
}  // namespace zel_helper
