#pragma once
// Firewall profile switches, new rules, and changes to the one rule a selector names: the value
// mappings, the selector matching with its ambiguity refusals, and the handler steps, over a seam
// that the Windows build fills with the firewall policy objects.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands.h"
#include "win_api/result.h"

namespace zel_helper {

inline constexpr char kFirewallRuleNotFound[] = "Firewall rule not found";
inline constexpr char kFirewallRuleAmbiguous[] = "Multiple firewall rules match that selector; refusing ambiguous change";
inline constexpr char kFirewallNameShared[] =
    "Another firewall rule shares this name. Windows removes firewall rules by name, so deletion would be ambiguous.";

// "domain" 1, "private" 2, "public" 4, exactly; anything else none.
std::optional<std::int32_t> firewall_profile_type(std::string_view key);
// "Inbound" 1, anything else 2.
std::int32_t firewall_direction_value(std::string_view direction);
// "Allow" 1, anything else 0 (block).
std::int32_t firewall_action_value(std::string_view action);
// "TCP" 6, "UDP" 17, anything else 256 (any protocol).
std::int32_t firewall_protocol_value(std::string_view protocol);

// A new rule as it is handed to the firewall: ports and application only when given.
struct NewFirewallRule {
    std::string name;
    std::string description;
    std::int32_t direction = 0;
    std::int32_t action = 0;
    std::int32_t protocol = 0;
    std::optional<std::string> local_ports;  // trimmed
    std::optional<std::string> application;  // as received
    bool operator==(const NewFirewallRule&) const = default;
};
NewFirewallRule new_firewall_rule(const core_model::AdminCommand::CreateFirewallRule& request);

// Equal after full Unicode lower-casing of both sides, untrimmed.
bool selector_text_matches(std::string_view selector_text, std::string_view rule_text);

// The firewall's rules, walked once in the firewall's order.
class FirewallRuleCursor {
public:
    virtual ~FirewallRuleCursor() = default;
    // To the next rule; false after the last one. An element that is no object fails.
    virtual win_api::Result<bool> next() = 0;
    virtual win_api::Result<std::string> name() = 0;
    virtual win_api::Result<std::int32_t> direction() = 0;
    virtual win_api::Result<std::int32_t> protocol() = 0;
    virtual win_api::Result<std::string> local_ports() = 0;  // "" when not set
    virtual win_api::Result<std::string> application() = 0;  // "" when not set
    // Keeps the current rule as the one a later change applies to.
    virtual void keep_current() = 0;
    virtual win_api::Status set_kept_enabled(bool enabled) = 0;
    // Removes by name: Windows offers nothing finer.
    virtual win_api::Status remove_by_name(std::string_view name) = 0;
};

// The firewall policy; each call is one request's whole use of it.
class FirewallSystem {
public:
    virtual ~FirewallSystem() = default;
    virtual win_api::Status set_profile_enabled(std::int32_t profile_type, bool enabled) = 0;
    virtual win_api::Status add_rule(const NewFirewallRule& rule) = 0;
    virtual win_api::Result<std::unique_ptr<FirewallRuleCursor>> rules() = 0;
};

HandlerResult set_firewall_profile_enabled(FirewallSystem& firewall, std::string_view profile, bool enabled);
HandlerResult create_firewall_rule(FirewallSystem& firewall, const core_model::AdminCommand::CreateFirewallRule& request);
HandlerResult change_firewall_rule(FirewallSystem& firewall, const core_model::FirewallRuleSelector& selector,
                                   FirewallRuleChange change);

}  // namespace zel_helper
