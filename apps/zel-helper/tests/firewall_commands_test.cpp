// Profile switches, new rules and the five-text selector over a fake rule list: the value
// mappings, what a new rule carries, and every refusal that keeps an ambiguous change from running.
#include "firewall_commands.h"

#include <gtest/gtest.h>

namespace zel_helper {
namespace {

using C = core_model::AdminCommand;

// One listed rule as the fake cursor reports it: direction and protocol are raw integers, and
// `enabled` starts true and changes only through `set_kept_enabled`.
struct FakeRule {
    FakeRule(std::string n, std::int32_t d, std::int32_t p, std::optional<std::string> local_ports, std::string app = "")
        : name(std::move(n)), direction(d), protocol(p), ports(std::move(local_ports)), application(std::move(app)) {}
    std::string name;
    std::int32_t direction;
    std::int32_t protocol;
    std::optional<std::string> ports;  // none: reading them fails
    std::string application;
    bool enabled = true;
};

// Records every side effect as a text line in `log`, so a test can compare the exact sequence of
// calls. The one exception is `add_rule`, which stores its rule in `added` instead of logging it.
class FakeFirewall final : public FirewallSystem {
public:
    std::vector<FakeRule> rules_list;
    std::vector<std::string> log;
    // When set, the cursor's first `next()` fails, so no rule can be read at all.
    bool non_object_element = false;

    win_api::Status set_profile_enabled(std::int32_t type, bool enabled) override {
        log.push_back("profile " + std::to_string(type) + (enabled ? " on" : " off"));
        return win_api::Ok{};
    }
    // Stays empty until `add_rule` runs. Each case compares it whole against the expected
    // `NewFirewallRule`.
    std::optional<NewFirewallRule> added;
    win_api::Status add_rule(const NewFirewallRule& rule) override {
        added = rule;
        return win_api::Ok{};
    }
    // Each call hands out a new cursor that starts before the first rule.
    win_api::Result<std::unique_ptr<FirewallRuleCursor>> rules() override {
        return std::unique_ptr<FirewallRuleCursor>(new Cursor(*this));
    }

private:
    // Walks `rules_list` by index. The accessors read the rule at the current index, so they are
    // only valid after `next()` has returned true.
    class Cursor final : public FirewallRuleCursor {
    public:
        explicit Cursor(FakeFirewall& fw) : fw_(fw) {}
        // `at_` starts at the largest `size_t`, so the first increment wraps it to 0. With two
        // rules the calls return true, true, then false.
        win_api::Result<bool> next() override {
            ++at_;
            // Only the first advance fails, before any rule has been seen.
            if (fw_.non_object_element && at_ == 1) return win_api::fail("Catastrophic failure (0x8000FFFF)");
            return at_ < fw_.rules_list.size();
        }
        win_api::Result<std::string> name() override { return rule().name; }
        win_api::Result<std::int32_t> direction() override { return rule().direction; }
        win_api::Result<std::int32_t> protocol() override { return rule().protocol; }
        win_api::Result<std::string> local_ports() override {
            if (!rule().ports) return win_api::fail("ports unreadable");
            return *rule().ports;
        }
        win_api::Result<std::string> application() override { return rule().application; }
        // Remembers the current index so that a later `set_kept_enabled` changes that rule even
        // after the cursor has moved on.
        void keep_current() override { kept_ = at_; }
        win_api::Status set_kept_enabled(bool enabled) override {
            // Logs the remembered index, for example "set 1 off" for the second rule in the list.
            fw_.rules_list[kept_].enabled = enabled;
            fw_.log.push_back("set " + std::to_string(kept_) + (enabled ? " on" : " off"));
            return win_api::Ok{};
        }
        // Logs whatever name it is given without checking the list, so a test sees exactly which
        // name the code removes by.
        win_api::Status remove_by_name(std::string_view name) override {
            fw_.log.push_back("remove " + std::string(name));
            return win_api::Ok{};
        }

    private:
        FakeRule& rule() { return fw_.rules_list[at_]; }
        FakeFirewall& fw_;
        std::size_t at_ = static_cast<std::size_t>(-1);
        std::size_t kept_ = 0;
    };
};

// Collapses a result to one string: the error text, "ok" for `Success`, or "other" for any other
// alternative.
std::string text(const HandlerResult& r) {
    if (auto* e = std::get_if<win_api::Error>(&r)) return e->text;
    return std::holds_alternative<Success>(r) ? "ok" : "other";
}

// The keys map to 1, 2 and 4. The variants with a capital letter or a leading space are refused
// before they reach the firewall, which leaves a single logged call.
TEST(FirewallProfiles, OnlyTheExactKeysSwitchAProfile) {
    const std::pair<const char*, std::int32_t> known[] = {{"domain", 1}, {"private", 2}, {"public", 4}};
    for (auto [key, type] : known) EXPECT_EQ(firewall_profile_type(key), type);
    FakeFirewall fw;
    EXPECT_EQ(text(set_firewall_profile_enabled(fw, "public", false)), "ok");
    EXPECT_EQ(text(set_firewall_profile_enabled(fw, "Public", true)), "Invalid firewall profile");
    EXPECT_EQ(text(set_firewall_profile_enabled(fw, " public", true)), "Invalid firewall profile");
    EXPECT_EQ(fw.log, std::vector<std::string>{"profile 4 off"});
}

TEST(NewFirewallRules, ValuesPortsAndApplicationAsTheFirewallGetsThem) {
    struct Case {
        C::CreateFirewallRule request;
        NewFirewallRule rule;
    };
    // The expected values show the mapping: Outbound is 2 and Inbound is 1, Block is 0 and Allow
    // is 1, Any is 256, TCP is 6 and UDP is 17. Ports are trimmed and blank ports become absent,
    // and a blank application becomes absent. The name and a non-blank application keep their
    // spaces.
    const Case cases[] = {
        {{"Any out", "Outbound", "Block", "Any", "", "", ""}, {"Any out", "", 2, 0, 256, std::nullopt, std::nullopt}},
        {{"Web", "Inbound", "Allow", "TCP", "  80, 443 ", "   ", "Serves pages"},
         {"Web", "Serves pages", 1, 1, 6, "80, 443", std::nullopt}},
        {{" Game ", "Inbound", "Allow", "UDP", "", "C:\\Games\\game.exe ", ""},
         {" Game ", "", 1, 1, 17, std::nullopt, "C:\\Games\\game.exe "}},
    };
    for (const Case& c : cases) {
        // A fresh fake for each case keeps `added` from carrying over from the previous case.
        FakeFirewall fw;
        EXPECT_EQ(text(create_firewall_rule(fw, c.request)), "ok");
        EXPECT_EQ(fw.added, c.rule) << c.request.name;
    }
}

// Case is folded, including for the non-ASCII pairs listed, but the whole text must match. A
// trailing space fails, and so does "80" against a longer port list that merely begins with it.
TEST(FirewallSelector, LettersMatchInAnyCaseButNothingIsTrimmed) {
    const std::pair<const char*, const char*> same[] = {
        {"ÉCOLE", "école"}, {"STRASSE", "strasse"}, {"Σ", "σ"}, {"", ""}, {"Inbound", "INBOUND"}};
    for (auto [a, b] : same) EXPECT_TRUE(selector_text_matches(a, b)) << a;
    EXPECT_FALSE(selector_text_matches("Web ", "Web"));
    EXPECT_FALSE(selector_text_matches("80", "80,443"));
}

TEST(FirewallRuleChanges, TheOneMatchingRuleChangesAndAmbiguityIsRefused) {
    // The five texts, in order, are name, direction, protocol, ports and application. All are
    // lower case, so every match here depends on case folding.
    const core_model::FirewallRuleSelector web{"web server", "inbound", "tcp", "80", ""};
    struct Case {
        std::vector<FakeRule> rules;
        FirewallRuleChange change;
        std::string text;
        std::vector<std::string> log;
    };
    // In the first pair only the rule at index 1 carries port 80, so disabling it logs "set 1
    // off". Removal goes through `remove_by_name`, which takes only a name, so that route would
    // reach both rules.
    const Case cases[] = {
        // Two rules share the name but not the ports: the described one changes, deletion cannot.
        {{{"Web Server", 1, 6, "443"}, {"Web Server", 1, 6, "80"}}, FirewallRuleChange::Disable, "ok", {"set 1 off"}},
        {{{"Web Server", 1, 6, "443"}, {"Web Server", 1, 6, "80"}}, FirewallRuleChange::Delete, kFirewallNameShared, {}},
        // Identical in all five texts: nothing may change.
        {{{"Web Server", 1, 6, "80"}, {"WEB SERVER", 1, 6, "80"}}, FirewallRuleChange::Enable, kFirewallRuleAmbiguous, {}},
        {{{"Web Server", 1, 6, "80"}, {"web server", 1, 6, "80"}}, FirewallRuleChange::Delete, kFirewallRuleAmbiguous, {}},
        // A unique rule is removed by the name Windows gave it.
        {{{"Other", 2, 17, ""}, {"Web SERVER", 1, 6, "80"}}, FirewallRuleChange::Delete, "ok", {"remove Web SERVER"}},
        {{{"Other", 1, 6, "80"}}, FirewallRuleChange::Enable, kFirewallRuleNotFound, {}},
        {{{"Web Server", 2, 6, "80"}}, FirewallRuleChange::Enable, kFirewallRuleNotFound, {}},
        // Unreadable ports fail a TCP rule with the selector's name, not one of another name.
        {{{"Other", 1, 6, std::nullopt}, {"Web Server", 1, 6, "80"}}, FirewallRuleChange::Enable, "ok", {"set 1 on"}},
        {{{"Web Server", 1, 6, std::nullopt}}, FirewallRuleChange::Enable, "ports unreadable", {}},
    };
    // The log is compared exactly, so an expected empty log proves that nothing was switched or
    // removed.
    for (const Case& c : cases) {
        FakeFirewall fw;
        fw.rules_list = c.rules;
        EXPECT_EQ(text(change_firewall_rule(fw, web, c.change)), c.text);
        EXPECT_EQ(fw.log, c.log);
    }
}

// The Ping rule's ports are unreadable, yet it still matches with empty selector ports, so ports
// are not read for ICMPv4 (protocol 1). Unnamed values are matched as the texts "Direction 7" and
// "-3", and the application path is compared with case folded.
TEST(FirewallRuleChanges, PortlessProtocolsAndBadElements) {
    FakeFirewall fw;
    fw.rules_list = {{"Ping", 1, 1, std::nullopt, ""}};
    EXPECT_EQ(text(change_firewall_rule(fw, {"Ping", "Inbound", "ICMPv4", "", ""}, FirewallRuleChange::Disable)), "ok");
    fw.rules_list = {{"Odd", 7, -3, "", "C:\\a.exe"}};
    EXPECT_EQ(text(change_firewall_rule(fw, {"odd", "Direction 7", "-3", "", "c:\\A.EXE"}, FirewallRuleChange::Enable)),
              "ok");

    // Two identical rules would be ambiguous, but the enumeration error on the first `next()` is
    // returned unchanged and nothing is logged.
    FakeFirewall broken;
    broken.non_object_element = true;
    broken.rules_list = {{"Ping", 1, 1, "", ""}, {"Ping", 1, 1, "", ""}};
    EXPECT_EQ(text(change_firewall_rule(broken, {"Ping", "Inbound", "ICMPv4", "", ""}, FirewallRuleChange::Delete)),
              "Catastrophic failure (0x8000FFFF)");
    EXPECT_TRUE(broken.log.empty());
}

}  // namespace
}  // namespace zel_helper
