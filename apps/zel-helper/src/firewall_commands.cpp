/*
 * Maps firewall request strings to numeric values, builds new rules, and carries out profile
 * switches, rule creation and single-rule enable, disable or delete through the FirewallSystem and
 * FirewallRuleCursor seams. change_firewall_rule walks every rule once, matching by name and then
 * by direction, protocol, ports and application. It refuses a second match and marks the match
 * with keep_current, so the later set_kept_enabled applies to it. Every failed read or write
 * becomes a win_api::Error result.
 */
#include "firewall_commands.h"

#include "core_model/text.h"
#include "win_api/firewall.h"

namespace zel_helper {

using win_api::fail;
using win_api::Result;

namespace {
// IANA protocol numbers, compared with the rules' protocol values below.
constexpr std::int32_t kProtocolTcp = 6;
constexpr std::int32_t kProtocolUdp = 17;
}  // namespace

std::optional<std::int32_t> firewall_profile_type(std::string_view key) {
    for (const auto& profile : win_api::kFirewallProfiles)
        if (profile.key == key) return profile.type;
    return std::nullopt;
}

// Exact, case-sensitive compare: "inbound" in lower case also maps to 2.
std::int32_t firewall_direction_value(std::string_view direction) { return direction == "Inbound" ? 1 : 2; }

std::int32_t firewall_action_value(std::string_view action) { return action == "Allow" ? 1 : 0; }

std::int32_t firewall_protocol_value(std::string_view protocol) {
    if (protocol == "TCP") return kProtocolTcp;
    if (protocol == "UDP") return kProtocolUdp;
    // Also the fallback for lower-case or empty input: "tcp" gives 256.
    return 256;
}

NewFirewallRule new_firewall_rule(const core_model::AdminCommand::CreateFirewallRule& request) {
    NewFirewallRule rule;
    rule.name = request.name;
    rule.description = request.description;
    rule.direction = firewall_direction_value(request.direction);
    rule.action = firewall_action_value(request.action);
    rule.protocol = firewall_protocol_value(request.protocol);
    // Blank or whitespace-only ports stay unset rather than becoming ""; given ports are stored
    // trimmed.
    const std::string_view ports = core_model::trim(request.local_ports);
    if (!ports.empty()) rule.local_ports = std::string(ports);
    // The application is tested trimmed but stored as received, so surrounding spaces in a
    // non-blank path are kept.
    if (!core_model::trim(request.application).empty()) rule.application = request.application;
    return rule;
}

bool selector_text_matches(std::string_view selector_text, std::string_view rule_text) {
    return core_model::to_lower(selector_text) == core_model::to_lower(rule_text);
}

HandlerResult set_firewall_profile_enabled(FirewallSystem& firewall, std::string_view profile, bool enabled) {
    const auto type = firewall_profile_type(profile);
    // An unknown profile key fails before the firewall is touched.
    if (!type) return win_api::Error{"Invalid firewall profile"};
    if (auto set = firewall.set_profile_enabled(*type, enabled); !set) return win_api::Error{set.error()};
    return Success{};
}

HandlerResult create_firewall_rule(FirewallSystem& firewall, const core_model::AdminCommand::CreateFirewallRule& request) {
    if (auto added = firewall.add_rule(new_firewall_rule(request)); !added) return win_api::Error{added.error()};
    return Success{};
}

HandlerResult change_firewall_rule(FirewallSystem& firewall, const core_model::FirewallRuleSelector& selector,
                                   FirewallRuleChange change) {
    auto opened = firewall.rules();
    if (!opened) return win_api::Error{opened.error()};
    // The cursor stays owned by opened until return, so this reference remains valid for the whole
    // walk.
    FirewallRuleCursor& rules = **opened;

    std::optional<std::string> match_name;  // as Windows spells it
    // Counts every rule whose name matches the selector, whether or not its other fields match;
    // deletion needs exactly one.
    std::size_t same_name = 0;
    while (true) {
        auto more = rules.next();
        if (!more) return win_api::Error{more.error()};
        if (!*more) break;
        auto name = rules.name();
        if (!name) return win_api::Error{name.error()};
        if (!selector_text_matches(selector.name, *name)) continue;

        auto direction = rules.direction();
        if (!direction) return win_api::Error{direction.error()};
        auto protocol = rules.protocol();
        if (!protocol) return win_api::Error{protocol.error()};
        auto ports = rules.local_ports();
        // Only TCP and UDP rules have ports to read; for the others a failed read means none.
        if (!ports && (*protocol == kProtocolTcp || *protocol == kProtocolUdp)) return win_api::Error{ports.error()};
        // A failed port read on a rule that is neither TCP nor UDP is treated as "", so a selector
        // with empty ports matches it.
        const std::string local_ports = ports ? *ports : std::string();
        auto application = rules.application();
        if (!application) return win_api::Error{application.error()};

        if (selector_text_matches(selector.direction, win_api::firewall_direction_text(*direction)) &&
            selector_text_matches(selector.protocol, win_api::firewall_protocol_text(*protocol)) &&
            selector_text_matches(selector.local_ports, local_ports) &&
            selector_text_matches(selector.application, *application)) {
            // A second full match aborts at once, before anything is changed, instead of picking
            // one.
            if (match_name) return win_api::Error{kFirewallRuleAmbiguous};
            // Kept as Windows spells it, because removal later goes by this exact name.
            match_name = *name;
            rules.keep_current();
        }
        ++same_name;
    }

    if (!match_name) return win_api::Error{kFirewallRuleNotFound};
    if (change == FirewallRuleChange::Delete) {
        // Two rules named alike that differ only in protocol give same_name 2 and this refusal,
        // since removing by name would hit both.
        if (same_name != 1) return win_api::Error{kFirewallNameShared};
        if (auto removed = rules.remove_by_name(*match_name); !removed) return win_api::Error{removed.error()};
        return Success{};
    }
    // Every change other than Delete lands here; only Enable gives true, so Disable gives false.
    if (auto set = rules.set_kept_enabled(change == FirewallRuleChange::Enable); !set) return win_api::Error{set.error()};
    return Success{};
}

}  // namespace zel_helper
