#pragma once
// The Firewall & Admin page's pieces: the rule and task filters, the profile cards, the new-rule
// form's text field and the Diagnostics & Hosts tab.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/widgets.h"
#include "win_api/diagnostics.h"
#include "win_api/firewall.h"
#include "win_api/scheduled_tasks.h"
#include "zel_app/app.h"

namespace zel_app {

// The chip "All", or the rule's direction equal to the chip ignoring ASCII case; and the lower-cased
// query in the name, the application or the protocol.
bool firewall_rule_filter(const App& app, std::string_view lowered_query, const win_api::FirewallRule& rule);
std::vector<const win_api::FirewallRule*> collect_matching_rules(const std::vector<win_api::FirewallRule>& rules,
                                                                 const App& app, std::string_view lowered_query);

// The chip "All"; "Disabled" for every task that is not enabled, whatever its state; any other chip
// equal to the state ignoring ASCII case. And the query in the name, the path or the author.
bool task_filter(const App& app, std::string_view lowered_query, const win_api::ScheduledTask& task);
std::vector<const win_api::ScheduledTask*> collect_matching_tasks(const std::vector<win_api::ScheduledTask>& tasks,
                                                                  const App& app, std::string_view lowered_query);

// One card per profile, in list order, appended to `out`; the switch acts only with `can_act`.
void firewall_profile_card(const std::vector<win_api::FirewallProfileState>& profiles, bool can_act,
                           std::vector<ui::Element>& out);

// A caption over a one-line input; typing sends the draft with `field` replaced, only when enabled.
ui::Element rule_form_field(std::string label, std::string placeholder, std::string value, std::string tooltip,
                            bool enabled, std::function<Message(std::string)> on_input);

// Profile columns: floor((content width + 14) / 174) within 1..3; form columns:
// floor((content width - 36 + 14) / 274) within 1..2.
unsigned firewall_profile_columns(float window_width);
unsigned rule_form_columns(float window_width);

ui::Element scheduled_tasks_view(const App& app, const PageSnapshot& data);
ui::Element diagnostics_hosts_view(const App& app, const PageSnapshot& data);

}  // namespace zel_app
