#pragma once
// The Windows Firewall policy read in process through INetFwPolicy2: every rule as display texts
// in a stable display order, and the three profiles' on/off state and default actions. Changing
// them is an elevated request made elsewhere.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "win_api/result.h"

#ifdef _WIN32
struct INetFwPolicy2;
#endif

namespace win_api {

struct FirewallRule {
    std::string name;
    std::string description;
    std::string direction;
    std::string action;
    std::string application;
    std::string protocol;
    std::string local_ports;
    std::string remote_ports;
    bool enabled = false;
    bool operator==(const FirewallRule&) const = default;
};

struct FirewallProfileState {
    std::string key;
    std::string label;
    bool enabled = false;
    bool inbound_blocked = false;
    bool outbound_allowed = false;
    bool operator==(const FirewallProfileState&) const = default;
};

struct FirewallProfileKind {
    std::int32_t type;  // NET_FW_PROFILE_TYPE2
    std::string_view key;
    std::string_view label;
};
// Read in this order, always all three.
inline constexpr std::array<FirewallProfileKind, 3> kFirewallProfiles{{
    {1, "domain", "Domain"},
    {2, "private", "Private"},
    {4, "public", "Public"},
}};

// 1 "Inbound", 2 "Outbound", else "Direction {n}".
std::string firewall_direction_text(std::int32_t direction);
// 0 "Block", 1 "Allow", else "Action {n}".
std::string firewall_action_text(std::int32_t action);
// The IANA numbers the firewall names; other numbers in decimal.
std::string firewall_protocol_text(std::int32_t protocol);
// Default actions: inbound blocked is action 0, outbound allowed is action 1.
FirewallProfileState firewall_profile_state(const FirewallProfileKind& kind, bool enabled, std::int32_t inbound_action,
                                            std::int32_t outbound_action);
// Stable, by lower-cased name, then direction text, then lower-cased application, byte order.
void sort_firewall_rules(std::vector<FirewallRule>& rules);

#ifdef _WIN32
Result<std::vector<FirewallRule>> list_firewall_rules();
Result<std::vector<FirewallProfileState>> read_firewall_profiles();
// One profile of an open policy: FirewallEnabled, DefaultInboundAction and DefaultOutboundAction
// for that profile type; the first failing read gives its Windows error text.
Result<FirewallProfileState> read_firewall_profile(INetFwPolicy2* policy, std::int32_t profile_type,
                                                   std::string_view key, std::string_view label);
#endif

}  // namespace win_api
