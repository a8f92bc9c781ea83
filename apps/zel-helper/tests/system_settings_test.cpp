// Machine-wide settings over an in-memory registry: what each command writes and leaves alone,
// the environment variable's type rule, the pause's end as text, and the refusals.
#include "system_settings.h"

#include <gtest/gtest.h>

#include "fake_registry.h"
#include "win_api/environment.h"
#include "win_api/time_language.h"

namespace zel_helper {
namespace {

using C = core_model::AdminCommand;
using testing::FakeRegistry;

// Stands in for the non-registry system calls. Each call with a side effect appends one text line
// to `log`, so a test can check which calls a command made and in what order. The public fields
// set the answers for domain membership, the firewall-rule step and the clock.
class FakeSystem final : public SystemSettingsCalls {
public:
    // A Result rather than a plain bool, so a test can make the membership check itself fail.
    win_api::Result<bool> domain_member = false;
    // Returned by set_remote_desktop_rules, so a case can make only the firewall step fail after
    // the registry write.
    win_api::Status rules_answer = win_api::Ok{};
    // File time handed out by now_file_time. Tests that compute a pause end set it, for example to
    // kDec13.
    std::uint64_t now = 0;
    std::vector<std::string> log;

    win_api::Result<bool> is_domain_member() override { return domain_member; }
    win_api::Status set_computer_name(std::string_view name) override {
        log.push_back("rename " + std::string(name));
        return win_api::Ok{};
    }
    // The environment test counts these lines to prove there is one broadcast per completed write
    // or delete.
    void broadcast_environment_change() override { log.push_back("broadcast"); }
    win_api::Status set_remote_desktop_rules(bool enabled) override {
        log.push_back(enabled ? "rules on" : "rules off");
        return rules_answer;
    }
    std::uint64_t now_file_time() override { return now; }
};

// Reduces a HandlerResult to one comparable string: an error's text, a SuccessText's text, "ok"
// for plain Success, and "other" for anything else, so an unexpected alternative shows up as a
// mismatch.
std::string text(const HandlerResult& r) {
    if (auto* e = std::get_if<win_api::Error>(&r)) return e->text;
    if (auto* t = std::get_if<SuccessText>(&r)) return t->text;
    return std::holds_alternative<Success>(r) ? "ok" : "other";
}

// 2026-12-13 15:04:05 UTC as a file time.
constexpr std::uint64_t kDec13 = (13441647845ull) * 10000000ull;

// The cases pin the rule down. Percent signs pair up from the left, and a value is expandable only
// when some pair encloses at least one character. For "%%x%y%", the empty "%%" pair is passed over
// and "%y%" makes it expandable. In "%%x%", the last percent has no partner, so it stays a plain
// string.
TEST(EnvironmentValues, PercentPairsDecideTheType) {
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"%SystemRoot%\\system32", kRegExpandSz}, {"a%b%", kRegExpandSz}, {"%ProgramFiles%\\Tools", kRegExpandSz},
        {"%%x%y%", kRegExpandSz}, {"50%", kRegSz}, {"%%", kRegSz}, {"%%x%", kRegSz}, {"100% sure", kRegSz},
        {"x%y", kRegSz}, {"", kRegSz}};
    // Streaming the value names the failing input, since the loop would otherwise report every
    // case alike.
    for (auto [value, type] : cases) EXPECT_EQ(env_value_type(value), type) << value;
}

// Ticks are 100 ns units, so the constants are seconds times 10^7. Zero prints the file-time epoch
// itself.
TEST(PauseExpiry, UtcTextOfAFileTime) {
    EXPECT_EQ(utc_time_text(kDec13), "2026-12-13T15:04:05Z");
    EXPECT_EQ(utc_time_text(pause_expiry_file_time(kDec13, 7)), "2026-12-20T15:04:05Z");
    // A 35-day pause carries the text across a year boundary while keeping the time of day.
    EXPECT_EQ(utc_time_text(pause_expiry_file_time(kDec13, 35)), "2027-01-17T15:04:05Z");
    EXPECT_EQ(utc_time_text(0), "1601-01-01T00:00:00Z");
    // 2028-02-28 23:59:59 plus one day is the leap day.
    const std::uint64_t feb28 = 13479868799ull * 10000000ull;
    EXPECT_EQ(utc_time_text(feb28), "2028-02-28T23:59:59Z");
    // Adding one day past 28 February in a leap year must land on the 29th, not in March.
    EXPECT_EQ(utc_time_text(pause_expiry_file_time(feb28, 1)), "2028-02-29T23:59:59Z");
    // A value with the top bit set has no text, while the largest value below it still formats, so
    // the boundary is the sign bit.
    EXPECT_EQ(utc_time_text(0x8000000000000000ull), std::nullopt);
    EXPECT_TRUE(utc_time_text(0x7FFFFFFFFFFFFFFFull).has_value());
}

TEST(SystemEnvironment, WritesWithTheTypeAndTellsRunningPrograms) {
    const std::string key = win_api::kSystemEnvironmentKey;
    FakeRegistry registry;
    // Creates the environment key with no values, so the writes below add values to an existing
    // key.
    registry.keys[key];
    FakeSystem system;
    EXPECT_EQ(text(set_system_env_var(registry, system, "TOOLS", std::string("%ProgramFiles%\\Tools"))), "ok");
    EXPECT_EQ(registry.value(key, "TOOLS")->type, kRegExpandSz);
    EXPECT_EQ(registry.string(key, "TOOLS"), "%ProgramFiles%\\Tools");
    EXPECT_EQ(text(set_system_env_var(registry, system, "RATE", std::string("25%"))), "ok");
    EXPECT_EQ(registry.value(key, "RATE")->type, kRegSz);
    EXPECT_EQ(text(set_system_env_var(registry, system, "RATE", std::nullopt)), "ok");
    EXPECT_EQ(registry.value(key, "RATE"), nullptr);
    // Deleting a variable that does not exist is done all the same.
    EXPECT_EQ(text(set_system_env_var(registry, system, "NEVER", std::nullopt)), "ok");
    // There are four calls so far, and each one broadcast, including the delete of a name that
    // never existed.
    EXPECT_EQ(system.log, std::vector<std::string>(4, "broadcast"));

    // The fake matches failing writes by "key|name".
    registry.failing_writes.insert(key + "|TOOLS");
    EXPECT_EQ(text(set_system_env_var(registry, system, "TOOLS", std::string("x"))), "write refused");
    // A refused write reports the registry's error text and broadcasts nothing, so the log does
    // not grow.
    EXPECT_EQ(system.log.size(), 4u);
}

TEST(GpuAndDeveloperOptions, OnlyPresentFieldsOpenTheirKeys) {
    FakeRegistry registry;
    // Disabling stores 1 and enabling stores 2. The key is not created first, so the write path
    // creates it.
    EXPECT_EQ(text(set_hags_enabled(registry, false)), "ok");
    EXPECT_EQ(registry.dword("SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers", "HwSchMode"), 1u);
    EXPECT_EQ(text(set_hags_enabled(registry, true)), "ok");
    EXPECT_EQ(registry.dword("SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers", "HwSchMode"), 2u);

    FakeRegistry sudo_only;
    // Only the third field is set, so only the Sudo key is created and written, in that order, and
    // the value is stored as given.
    EXPECT_EQ(text(set_developer_options(sudo_only, C::SetDeveloperOptions{std::nullopt, std::nullopt, 3})), "ok");
    EXPECT_EQ(sudo_only.log, (std::vector<std::string>{"create SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Sudo",
                                                       "set SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Sudo|Enabled"}));
    EXPECT_EQ(sudo_only.dword("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Sudo", "Enabled"), 3u);

    FakeRegistry none;
    // An empty command succeeds without opening, creating or writing any key.
    EXPECT_EQ(text(set_developer_options(none, C::SetDeveloperOptions{})), "ok");
    EXPECT_TRUE(none.log.empty());

    // The first failure ends it; what came before stays written.
    FakeRegistry stopped;
    // Makes opening the FileSystem key fail with the text "denied <key>".
    stopped.failing_keys.insert("SYSTEM\\CurrentControlSet\\Control\\FileSystem");
    // The fields are applied in order: AppModelUnlock first (true stored as 1), then FileSystem,
    // which fails, so the Sudo key is never created.
    EXPECT_EQ(text(set_developer_options(stopped, C::SetDeveloperOptions{true, false, 1})),
              "denied SYSTEM\\CurrentControlSet\\Control\\FileSystem");
    EXPECT_EQ(stopped.dword("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\AppModelUnlock",
                            "AllowDevelopmentWithoutDevLicense"),
              1u);
    EXPECT_FALSE(stopped.keys.count("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Sudo"));
}

// The EditionID is read first. In the cases, editions spelled "Core…" are refused with
// kRemoteDesktopOnHome and nothing is written, while lowercase "coreish" passes. Enabling writes
// fDenyTSConnections 0 and disabling writes 1. A failed firewall step still leaves the registry
// changed and returns a SuccessText that says so.
TEST(RemoteDesktop, EditionRuleRegistryAndFirewallRules) {
    const std::string current = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    const std::string terminal = "SYSTEM\\CurrentControlSet\\Control\\Terminal Server";
    struct Case {
        const char* edition;
        bool enable;
        win_api::Status rules;
        std::string text;
        std::optional<std::uint32_t> deny;
    };
    const Case cases[] = {
        {"Professional", true, win_api::Ok{}, "ok", 0},
        {"Enterprise", false, win_api::Ok{}, "ok", 1},
        {"coreish", true, win_api::Ok{}, "ok", 0},
        {"CoreSingleLanguage", true, win_api::Ok{}, kRemoteDesktopOnHome, std::nullopt},
        {"CoreN", false, win_api::Ok{}, kRemoteDesktopOnHome, std::nullopt},
        {"Professional", true, win_api::fail("no group (0x80070002)"),
         "Remote Desktop enabled. Its firewall rules were left unchanged: no group (0x80070002)", 0},
        {"Professional", false, win_api::fail("denied"), "Remote Desktop disabled. Its firewall rules were left unchanged: denied",
         1},
    };
    for (const Case& c : cases) {
        FakeRegistry registry;
        FakeSystem system;
        system.rules_answer = c.rules;
        registry.put_string(current, "EditionID", c.edition);
        // The Terminal Server key must already exist; the no_server case below shows that it is
        // never created.
        registry.keys[terminal];
        EXPECT_EQ(text(set_remote_desktop_enabled(registry, system, c.enable)), c.text) << c.edition;
        EXPECT_EQ(registry.dword(terminal, "fDenyTSConnections"), c.deny) << c.edition;
        // The firewall call happens only once the registry value is written, so a refused edition
        // leaves the log empty.
        EXPECT_EQ(system.log.size(), c.deny ? 1u : 0u);
    }
    FakeRegistry no_server;
    FakeSystem system;
    no_server.put_string(current, "EditionID", "Professional");
    // Without the Terminal Server key the command fails with the registry's error and does not
    // create the key.
    EXPECT_EQ(text(set_remote_desktop_enabled(no_server, system, true)), "error 2");
    EXPECT_FALSE(no_server.keys.count(terminal));
    // An EditionID of 130 characters makes the read fail, and that error is passed through as the
    // answer.
    no_server.put_string(current, "EditionID", std::string(130, 'P'));
    EXPECT_EQ(text(set_remote_desktop_enabled(no_server, system, true)), "error 234");
}

TEST(UpdatePolicy, WritesOnlyWhatIsGiven) {
    const std::string ux = win_api::kUpdateUxSettingsKey;
    const std::string delivery = win_api::kDeliveryOptimizationConfigKey;
    FakeSystem system;
    system.now = kDec13;

    FakeRegistry p2p_only;
    // Only the fourth field (peer-to-peer) is given, so only the Delivery Optimization key is
    // created and written, and true stores 1.
    EXPECT_EQ(text(set_update_policy(p2p_only, system, C::SetUpdatePolicy{std::nullopt, std::nullopt, std::nullopt, true})),
              "ok");
    EXPECT_EQ(p2p_only.log, (std::vector<std::string>{"create " + delivery, "set " + delivery + "|DODownloadMode"}));
    EXPECT_EQ(p2p_only.dword(delivery, "DODownloadMode"), 1u);

    FakeRegistry full;
    // The fields are start hour, end hour, pause days and peer-to-peer. A 20-to-6 window wraps
    // past midnight and spans 10 hours, which is accepted. The pause end is now plus 35 days,
    // stored as text, not as a number.
    EXPECT_EQ(text(set_update_policy(full, system, C::SetUpdatePolicy{20, 6, 35, false})), "ok");
    EXPECT_EQ(full.dword(ux, "ActiveHoursStart"), 20u);
    EXPECT_EQ(full.dword(ux, "ActiveHoursEnd"), 6u);
    EXPECT_EQ(full.string(ux, "PauseUpdatesExpiryTime"), "2027-01-17T15:04:05Z");
    EXPECT_EQ(full.value(ux, "PauseUpdatesExpiryTime")->type, kRegSz);
    EXPECT_EQ(full.dword(delivery, "DODownloadMode"), 0u);

    // Resuming removes the pause; with none stored it is done all the same.
    EXPECT_EQ(text(set_update_policy(full, system, C::SetUpdatePolicy{std::nullopt, std::nullopt, 0, std::nullopt})), "ok");
    EXPECT_EQ(full.value(ux, "PauseUpdatesExpiryTime"), nullptr);
    EXPECT_EQ(text(set_update_policy(full, system, C::SetUpdatePolicy{std::nullopt, std::nullopt, 0, std::nullopt})), "ok");
}

// Active hours Windows would ignore are refused before anything is written, also when only one
// hour is sent and the other is what Windows holds (or its default).
TEST(UpdatePolicy, ActiveHoursWindowsWouldIgnoreAreRefused) {
    const std::string ux = win_api::kUpdateUxSettingsKey;
    struct Case {
        std::optional<std::uint32_t> stored_start, stored_end;
        C::SetUpdatePolicy policy;
        std::string text;
    };
    // The span is counted forward and wraps at midnight. 5 to 0 is 19 hours, stored end 10 with
    // start 15 is 19 hours, and stored start 6 with end 23 is 17 hours. An unset start and a
    // stored start of 30 both clash with an end of 8, so each counts as 8.
    const Case cases[] = {
        {std::nullopt, std::nullopt, {9, 9, 7, std::nullopt}, "active hours must start and end at different hours"},
        {std::nullopt, std::nullopt, {5, 0, std::nullopt, true}, "active hours must span at most 18 hours"},
        {22, std::nullopt, {std::nullopt, 22, std::nullopt, std::nullopt}, "active hours must start and end at different hours"},
        {std::nullopt, 10, {15, std::nullopt, std::nullopt, std::nullopt}, "active hours must span at most 18 hours"},
        {30, std::nullopt, {std::nullopt, 8, std::nullopt, std::nullopt}, "active hours must start and end at different hours"},
        {std::nullopt, std::nullopt, {std::nullopt, 8, std::nullopt, std::nullopt}, "active hours must start and end at different hours"},
        {6, std::nullopt, {std::nullopt, 23, std::nullopt, std::nullopt}, "ok"},
    };
    for (const Case& c : cases) {
        FakeRegistry registry;
        FakeSystem system;
        if (c.stored_start) registry.put_dword(ux, "ActiveHoursStart", *c.stored_start);
        if (c.stored_end) registry.put_dword(ux, "ActiveHoursEnd", *c.stored_end);
        // A snapshot of every key and value, so a refusal can be shown to have written nothing,
        // including the pause in the first case.
        const auto before = registry.keys;
        EXPECT_EQ(text(set_update_policy(registry, system, c.policy)), c.text);
        if (c.text != "ok") {
            EXPECT_EQ(registry.keys, before);
        }
    }
}

// Membership is checked before any rename. A member gets kRenameOnDomainRefusal, a failed check
// returns its own error text, and set_computer_name is never called in either case.
TEST(RenameComputer, ADomainMemberIsNotRenamed) {
    FakeSystem workgroup;
    EXPECT_EQ(text(rename_computer(workgroup, "PC-01")), "ok");
    EXPECT_EQ(workgroup.log, std::vector<std::string>{"rename PC-01"});

    FakeSystem member;
    member.domain_member = true;
    EXPECT_EQ(text(rename_computer(member, "PC-01")), kRenameOnDomainRefusal);
    FakeSystem unknown;
    unknown.domain_member = win_api::fail("The RPC server is unavailable. (0x800706BA)");
    EXPECT_EQ(text(rename_computer(unknown, "PC-01")), "The RPC server is unavailable. (0x800706BA)");
    EXPECT_TRUE(member.log.empty());
    EXPECT_TRUE(unknown.log.empty());
}

}  // namespace
}  // namespace zel_helper
