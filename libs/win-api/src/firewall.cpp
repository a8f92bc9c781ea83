// Portable decisions of the firewall readers.
#include "win_api/firewall.h"

#include <algorithm>
#include <numeric>

#include "core_model/text.h"

namespace win_api {

// An unlisted number keeps its value in the text, such as "Direction 3", instead of failing.
std::string firewall_direction_text(std::int32_t direction) {
    switch (direction) {
        case 1: return "Inbound";
        case 2: return "Outbound";
        default: return "Direction " + std::to_string(direction);
    }
}

std::string firewall_action_text(std::int32_t action) {
    switch (action) {
        case 0: return "Block";
        case 1: return "Allow";
        default: return "Action " + std::to_string(action);
    }
}

// Protocol numbers outside the named five come back as their plain digits.
std::string firewall_protocol_text(std::int32_t protocol) {
    switch (protocol) {
        case 1: return "ICMPv4";
        case 6: return "TCP";
        case 17: return "UDP";
        case 58: return "ICMPv6";
        case 256: return "Any";
        default: return std::to_string(protocol);
    }
}

// The two flags are true when inbound is 0 and outbound is 1, the values firewall_action_text
// shows as Block and Allow.
FirewallProfileState firewall_profile_state(const FirewallProfileKind& kind, bool enabled, std::int32_t inbound_action,
                                            std::int32_t outbound_action) {
    return FirewallProfileState{std::string(kind.key), std::string(kind.label), enabled, inbound_action == 0,
                                outbound_action == 1};
}

// Orders by lower-cased name, then by direction as stored, then by lower-cased application. Keys
// are lowered once per rule and indices are sorted, so each comparison reads the cached keys.
// stable_sort keeps fully equal rules in input order before they are moved into place.
void sort_firewall_rules(std::vector<FirewallRule>& rules) {
    struct Keys {
        std::string name;
        std::string application;
    };
    std::vector<Keys> keys;
    keys.reserve(rules.size());
    for (const auto& r : rules) keys.push_back({core_model::to_lower(r.name), core_model::to_lower(r.application)});
    std::vector<std::size_t> order(rules.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (int c = keys[a].name.compare(keys[b].name); c != 0) return c < 0;
        if (int c = rules[a].direction.compare(rules[b].direction); c != 0) return c < 0;
        return keys[a].application < keys[b].application;
    });
    std::vector<FirewallRule> sorted;
    sorted.reserve(rules.size());
    for (std::size_t i : order) sorted.push_back(std::move(rules[i]));
    rules = std::move(sorted);
}

}  // namespace win_api
