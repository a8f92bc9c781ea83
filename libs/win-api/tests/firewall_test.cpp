/*
 * Checks the firewall helpers: number-to-text mapping for direction, action and protocol, the
 * fixed profile table and how profile flags are formed, and the rule sort order. The rule() and
 * tags() helpers carry a label in each rule's description so the sorted order can be read back.
 */
#include "win_api/firewall.h"

#include <gtest/gtest.h>

namespace {

using win_api::FirewallRule;

TEST(FirewallTexts, DirectionActionProtocol) {
    EXPECT_EQ(win_api::firewall_direction_text(1), "Inbound");
    EXPECT_EQ(win_api::firewall_direction_text(2), "Outbound");
    // Only 1 and 2 have names. Any other direction, 0 included, prints as "Direction" and its
    // number.
    EXPECT_EQ(win_api::firewall_direction_text(3), "Direction 3");
    EXPECT_EQ(win_api::firewall_direction_text(0), "Direction 0");
    EXPECT_EQ(win_api::firewall_action_text(0), "Block");
    EXPECT_EQ(win_api::firewall_action_text(1), "Allow");
    EXPECT_EQ(win_api::firewall_action_text(2), "Action 2");

    struct Case {
        std::int32_t number;
        const char* want;
    } protocols[] = {{1, "ICMPv4"}, {6, "TCP"},  {17, "UDP"},  {58, "ICMPv6"},
                     {256, "Any"},  {41, "41"},  {0, "0"},     {-7, "-7"}};
    // Five protocol numbers have names, and every other value prints as its plain decimal,
    // negatives too.
    for (const auto& c : protocols) EXPECT_EQ(win_api::firewall_protocol_text(c.number), c.want) << c.number;
}

TEST(FirewallProfiles, OrderAndDefaultActions) {
    ASSERT_EQ(win_api::kFirewallProfiles.size(), 3u);
    EXPECT_EQ(win_api::kFirewallProfiles[0].type, 1);
    EXPECT_EQ(win_api::kFirewallProfiles[1].type, 2);
    EXPECT_EQ(win_api::kFirewallProfiles[2].type, 4);
    // Passing a pair of 1s gives the last two flags false then true, and a pair of 0s gives the
    // reverse.
    auto profile = win_api::firewall_profile_state(win_api::kFirewallProfiles[1], true, 1, 1);
    EXPECT_EQ(profile, (win_api::FirewallProfileState{"private", "Private", true, false, true}));
    profile = win_api::firewall_profile_state(win_api::kFirewallProfiles[2], false, 0, 0);
    EXPECT_EQ(profile, (win_api::FirewallProfileState{"public", "Public", false, true, false}));
}

// The tag is stored in description purely so tags() can report the order after sorting.
FirewallRule rule(std::string name, std::string direction, std::string application, std::string tag) {
    FirewallRule r;
    r.name = std::move(name);
    r.direction = std::move(direction);
    r.application = std::move(application);
    r.description = std::move(tag);
    return r;
}

std::vector<std::string> tags(const std::vector<FirewallRule>& rules) {
    std::vector<std::string> out;
    for (const auto& r : rules) out.push_back(r.description);
    return out;
}

TEST(FirewallRuleOrder, NameThenDirectionThenApplication) {
    using V = std::vector<std::string>;
    // Names equal but for case: the inbound rule first, whichever spelling it has.
    std::vector<FirewallRule> rules{rule("core networking", "Outbound", "", "out"),
                                    rule("Core Networking", "Inbound", "", "in")};
    win_api::sort_firewall_rules(rules);
    EXPECT_EQ(tags(rules), (V{"in", "out"}));

    // Same name and direction: applications compared lower-cased.
    rules = {rule("App", "Inbound", "C:\\B.exe", "b"), rule("App", "Inbound", "c:\\a.exe", "a")};
    win_api::sort_firewall_rules(rules);
    EXPECT_EQ(tags(rules), (V{"a", "b"}));

    // All three keys equal (after lower-casing) keep the policy's order; name decides first.
    rules = {rule("b", "Inbound", "", "b"),     rule("Rule", "Outbound", "X", "1"), rule("a", "Outbound", "", "a"),
             rule("rule", "Outbound", "x", "2"), rule("RULE", "Inbound", "", "0")};
    // Case-blind names give a, b and then the rule group. In that group the inbound "RULE" comes
    // first, and "Rule"/X and "rule"/x tie on every key, so they keep their input order 1, 2.
    win_api::sort_firewall_rules(rules);
    EXPECT_EQ(tags(rules), (V{"a", "b", "0", "1", "2"}));

    rules.clear();
    // An empty list must sort without error and stay empty.
    win_api::sort_firewall_rules(rules);
    EXPECT_TRUE(rules.empty());
}

}  // namespace
