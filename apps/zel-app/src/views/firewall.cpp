// The Firewall & Admin page: the tab frame, and the Firewall tab with its profile cards, the
// searchable rule list, the delete confirmation and the new-rule form.
#include <algorithm>
#include <array>
#include <cmath>

#include "core_model/admin_validation.h"
#include "core_model/text.h"
#include "zel_app/kit/buttons.h"
#include "zel_app/kit/cards.h"
#include "zel_app/kit/constructors.h"
#include "zel_app/kit/filters.h"
#include "zel_app/kit/layout.h"
#include "zel_app/kit/lists.h"
#include "zel_app/kit/panels.h"
#include "zel_app/kit/rows.h"
#include "zel_app/kit/tooltips.h"
#include "zel_app/pages.h"
#include "zel_app/pages/firewall.h"
#include "zel_app/styles.h"

namespace zel_app {

namespace {

using ui::Length;
using C = core_model::AdminCommand;
using core_model::eq_ignore_ascii_case;

ui::Element tip_above(ui::Element content, std::string tip) {
    return with_tooltip(std::move(content), std::move(tip), TooltipPosition::Top);
}

// Empty fields are shown as a dash, or "Any application" for the application, in rule rows and the
// delete confirmation.
std::string or_dash(const std::string& text) { return text.empty() ? std::string("—") : text; }
std::string or_any_application(const std::string& text) { return text.empty() ? std::string("Any application") : text; }

// The negated test sends NaN and anything below 1 to a single column; otherwise the value is
// floored and capped at most. Example: 2.7 with most 3 gives 2, and 5.1 gives 3.
unsigned clamp_columns(double raw, unsigned most) {
    if (!(raw >= 1)) return 1;
    return static_cast<unsigned>(std::min<double>(std::floor(raw), most));
}

ui::Element admin_heading(std::string title) {
    return ui::row(ui::text(std::move(title)).font(semibold_font()).size(16), status_badge("Admin", Tone::Warning))
        .spacing(8)
        .align_y(ui::Alignment::Center);
}

// The confirm message exists only when the section can act, so without permission the confirm
// button gets no message. Cancel always carries its message.
ui::Element delete_confirmation(const core_model::FirewallRuleSelector& pending, bool can_act) {
    std::optional<Message> confirm;
    if (can_act) confirm = Message(Message::ConfirmRuleDeletion{});
    return callout(
        Tone::Danger,
        ui::column(ui::text("Delete firewall rule?").font(semibold_font()), ui::text(pending.name),
                   body_text(std::string(pending.direction) + " · " + or_dash(pending.protocol) + " · Ports " +
                             or_dash(pending.local_ports) + " · " + or_any_application(pending.application)),
                   body_text("Windows will remove this rule from its firewall policy."),
                   ui::row(tip_above(action_button("Confirm delete [Admin]", std::move(confirm)).style(danger_button_style),
                                     "Permanently remove the named rule after Windows administrator approval."),
                           tip_above(action_button("Cancel", Message(Message::CancelRuleDeletion{})),
                                     "Keep the firewall rule and close this confirmation."))
                       .spacing(8))
            .spacing(6));
}

// The selector built from the rule identifies it for both the toggle and the deletion review, and
// both are wired only when can_act.
ui::Element rule_row(const win_api::FirewallRule& rule, bool can_act) {
    core_model::FirewallRuleSelector selector = firewall_rule_selector(rule);
    ui::Toggler toggle = ui::toggler(rule.enabled).size(16);
    if (can_act) std::move(toggle).on_toggle(firewall_rule_toggle(selector));
    std::optional<Message> review;
    if (can_act) review = Message(Message::ReviewRuleDeletion{selector});
    // Only an action equal to "allow", ignoring ASCII case, gets the success tone; every other
    // action, including unknown ones, is shown as danger.
    Tone action_tone = eq_ignore_ascii_case(rule.action, "allow") ? Tone::Success : Tone::Danger;

    ui::Column body =
        ui::column(ui::row(ui::text(rule.name).font(semibold_font()).width(Length::fill()),
                           tip_above(ui::row(status_badge(rule.direction, Tone::Neutral), status_badge(rule.action, action_tone))
                                         .spacing(4),
                                     "Direction and action for traffic matching this rule."),
                           tip_above(std::move(toggle), "Enable or disable this rule after Windows administrator approval."),
                           tip_above(action_button("Delete [Admin]", std::move(review)).style(danger_ghost_button_style),
                                     "Review and confirm removal of this firewall rule."))
                       .spacing(8)
                       .align_y(ui::Alignment::Center),
                   body_text(or_dash(rule.protocol) + (rule.local_ports.empty() ? "" : " · Ports " + rule.local_ports) +
                             " · " + or_any_application(rule.application)))
            .spacing(3);
    // The description line is added only when there is text, so rules without one keep a two-line
    // card.
    if (!rule.description.empty()) body.push(body_text(rule.description));
    return section_card(std::move(body));
}

// Binds one string field of the draft through a member pointer. Each choice copies the whole
// captured draft, replaces that field and sends the full draft, so the other fields keep the
// values they had when the view was built.
template <std::size_t N>
ui::Element draft_pick_list(std::string label, const std::array<std::string_view, N>& options, const FirewallRuleDraft& draft,
                            std::string FirewallRuleDraft::*field, std::string tip) {
    std::vector<std::string> labels(options.begin(), options.end());
    // The current field value is passed as the selection even if it is not one of the options.
    std::optional<std::string> selected = draft.*field;
    auto pick = ui::pick_list(labels, selected, [](const std::string& o) { return o; },
                              [draft, field](const std::string& o) {
                                  FirewallRuleDraft changed = draft;
                                  changed.*field = o;
                                  return Message(Message::FirewallRuleDraftChanged{std::move(changed)});
                              })
                    .padding({6, 10})
                    .width(Length::fill());
    return ui::column(ui::text(std::move(label)).size(12).style(secondary_text_style), tip_above(std::move(pick), std::move(tip)))
        .spacing(4);
}

constexpr std::array<std::string_view, 2> kDirections{"Inbound", "Outbound"};
constexpr std::array<std::string_view, 2> kActions{"Allow", "Block"};
// "Any" must match the exact string tested in new_rule_form, which blanks and disables the port
// input.
constexpr std::array<std::string_view, 3> kProtocols{"TCP", "UDP", "Any"};

ui::Element new_rule_form(const App& app, bool can_act) {
    const FirewallRuleDraft& draft = app.new_rule_draft;
    bool any_protocol = draft.protocol == "Any";

    std::vector<ui::Element> picks;
    picks.push_back(draft_pick_list("Direction", kDirections, draft, &FirewallRuleDraft::direction,
                                    "Choose whether the rule applies to incoming or outgoing traffic."));
    picks.push_back(draft_pick_list("Action", kActions, draft, &FirewallRuleDraft::action,
                                    "Choose what Windows Firewall does when traffic matches the rule."));
    picks.push_back(draft_pick_list("Protocol", kProtocols, draft, &FirewallRuleDraft::protocol,
                                    "Choose TCP or UDP for port matching, or Any to match all protocols."));

    std::vector<ui::Element> middle;
    // Under "Any", the port input shows blank and is disabled, but draft.local_ports keeps what
    // was typed, so switching back to TCP or UDP restores it.
    middle.push_back(rule_form_field("Local ports", "e.g. 8080 or 80,443", any_protocol ? std::string() : draft.local_ports,
                                     "For TCP and UDP, enter ports or ranges separated by commas. Leave blank for all ports.",
                                     can_act && !any_protocol,
                                     firewall_rule_draft_changed(draft, &FirewallRuleDraft::local_ports)));
    middle.push_back(rule_form_field("Application (optional)", "Full path to an .exe", draft.application,
                                     "Restrict the rule to this executable. Leave blank for all applications.", can_act,
                                     firewall_rule_draft_changed(draft, &FirewallRuleDraft::application)));

    // The whole draft goes through the shared rules, so a request they refuse is never offered.
    C command = C::CreateFirewallRule{std::string(core_model::trim(draft.name)), draft.direction, draft.action,
                                      draft.protocol,
                                      any_protocol ? std::string() : std::string(core_model::trim(draft.local_ports)),
                                      std::string(core_model::trim(draft.application)),
                                      std::string(core_model::trim(draft.description))};
    // The trimmed command is validated here, and the create message is built only when the section
    // can act and validation returns no refusal.
    std::optional<std::string> refusal = core_model::validate_admin_command(command);
    std::optional<Message> create;
    if (can_act && !refusal) create = Message(Message::Request{BackendRequest(BackendRequest::Elevated{std::move(command)})});

    ui::Column form =
        ui::column(ui::row(section_header("Create firewall rule", "New rules apply to all firewall profiles"),
                           status_badge("Admin", Tone::Warning))
                       .spacing(8)
                       .align_y(ui::Alignment::Center),
                   rule_form_field("Rule name", "Name shown in Windows Firewall", draft.name,
                                   "Enter a unique name for the new rule.", can_act,
                                   firewall_rule_draft_changed(draft, &FirewallRuleDraft::name)),
                   grid(3, std::move(picks), 10), grid(rule_form_columns(app.window_width), std::move(middle), 10),
                   rule_form_field("Description (optional)", "What this rule is for", draft.description,
                                   "Add a description to identify the rule’s purpose later.", can_act,
                                   firewall_rule_draft_changed(draft, &FirewallRuleDraft::description)),
                   ui::row(tip_above(action_button("Create rule [Admin]", std::move(create)).style(primary_button_style),
                                     "Create an enabled rule for all firewall profiles after Windows administrator "
                                     "approval.")))
            .spacing(12);
    // An empty form only leaves the button disabled; a typed draft the rules refuse says why.
    auto blank = [](const std::string& text) { return core_model::trim(text).empty(); };
    // Ports count as typed only when they would be sent, that is, when the protocol is not "Any",
    // matching the blanking in the command above.
    bool typed = !blank(draft.name) || (!any_protocol && !blank(draft.local_ports)) || !blank(draft.application) ||
                 !blank(draft.description);
    if (refusal && typed) form.push(refusal_text(*refusal));
    return card(std::move(form));
}

// Lays out top to bottom: the pending deletion confirmation, the profile cards, the rules header
// with the form toggle, the optional new-rule form, the search toolbar, then the current page of
// matching rules.
ui::Element firewall_tab(const App& app, const PageSnapshot& data) {
    bool can_act = section_can_act(app, Section::FirewallTasks);
    ui::Column tab = ui::column().spacing(14);
    if (app.pending_rule_deletion) tab.push(delete_confirmation(*app.pending_rule_deletion, can_act));
    tab.push(admin_heading("Firewall profiles"));
    if (data.firewall_profiles.empty()) {
        tab.push(empty_state("Firewall profiles unavailable"));
    } else {
        std::vector<ui::Element> cards;
        firewall_profile_card(data.firewall_profiles, can_act, cards);
        tab.push(grid(firewall_profile_columns(app.window_width), std::move(cards), 12));
    }

    auto toggle_form = action_button(app.new_rule_form_open ? "Hide new rule" : "＋ New rule",
                                     Message(Message::ToggleNewRuleForm{}));
    // The primary style marks the button only while the form is closed, when it offers to open it.
    if (!app.new_rule_form_open) std::move(toggle_form).style(primary_button_style);
    tab.push(ui::row(ui::container(section_header("Firewall rules",
                                                  "Toggle or remove rules. Changes require administrator approval."))
                         .width(Length::fill()),
                     tip_above(std::move(toggle_form), "Show or hide the form for creating a firewall rule."))
                 .spacing(8)
                 .align_y(ui::Alignment::Center));
    if (app.new_rule_form_open) tab.push(new_rule_form(app, can_act));
    tab.push(list_toolbar(app, "Search firewall rules", {"All", "Inbound", "Outbound"}));

    // matches holds pointers into data.firewall_rules, so data must outlive the loop. page_window
    // turns the match count and list_page into the begin and end indices shown.
    std::vector<const win_api::FirewallRule*> matches = collect_matching_rules(data.firewall_rules, app, lowered_list_query(app));
    PageWindow window = page_window(matches.size(), app.list_page);
    ui::Column list = ui::column(paged_list_head(matches.size(), window.page, window.pages)).spacing(8);
    for (std::size_t i = window.begin; i < window.end; ++i) list.push(rule_row(*matches[i], can_act));
    list.push(pager_row(matches.size(), window.page, window.pages));
    tab.push(std::move(list));
    return tab;
}

}  // namespace

// The "All" filter is compared exactly, while a direction filter ignores ASCII case. The query is
// checked against name, application and protocol only, so ports and descriptions are not
// searchable.
bool firewall_rule_filter(const App& app, std::string_view lowered_query, const win_api::FirewallRule& rule) {
    if (app.list_filter != "All" && !eq_ignore_ascii_case(app.list_filter, rule.direction)) return false;
    return matches_query(lowered_query, rule.name) || matches_query(lowered_query, rule.application) ||
           matches_query(lowered_query, rule.protocol);
}

// The returned pointers refer into rules and are valid only while that vector is unchanged.
std::vector<const win_api::FirewallRule*> collect_matching_rules(const std::vector<win_api::FirewallRule>& rules,
                                                                 const App& app, std::string_view lowered_query) {
    std::vector<const win_api::FirewallRule*> out;
    for (const auto& rule : rules)
        if (firewall_rule_filter(app, lowered_query, rule)) out.push_back(&rule);
    return out;
}

// Allows one column per 174 units of content width, counting one extra 14-unit gap, capped at 3.
// Example: content width 500 gives 514 / 174 = 2.95, so 2 columns.
unsigned firewall_profile_columns(float window_width) {
    return clamp_columns((static_cast<double>(content_width(window_width)) + 14) / 174, 3);
}

unsigned rule_form_columns(float window_width) {
    // Subtracts 36 before the same gap adjustment, allowing a column per 274 units, capped at 2.
    // Example: 600 gives 578 / 274 = 2.1, so 2 columns, while 500 gives 1.74, so 1.
    return clamp_columns((static_cast<double>(content_width(window_width)) - 36 + 14) / 274, 2);
}

// Appends one card per profile to out rather than returning one, so callers can place the cards in
// their own grid.
void firewall_profile_card(const std::vector<win_api::FirewallProfileState>& profiles, bool can_act,
                           std::vector<ui::Element>& out) {
    for (const auto& profile : profiles) {
        ui::Toggler toggle = ui::toggler(profile.enabled).size(16);
        // The toggle gets its handler only when the section can act.
        if (can_act) std::move(toggle).on_toggle(firewall_profile_toggle(profile.key));
        out.push_back(card(
            ui::column(ui::row(ui::text(profile.label).font(semibold_font()).size(15).line_height(1.3f).width(Length::fill()),
                               tip_above(std::move(toggle),
                                         "Turn Windows Firewall on or off for this profile. Windows requires administrator "
                                         "approval."))
                           .spacing(8)
                           .align_y(ui::Alignment::Center),
                       tip_above(profile.enabled ? status_badge("On", Tone::Success) : status_badge("Off", Tone::Danger),
                                 "Whether Windows Firewall is enabled for this network profile."),
                       tip_above(ui::column(body_text(std::string("Inbound · ") + (profile.inbound_blocked ? "Block" : "Allow")),
                                            body_text(std::string("Outbound · ") + (profile.outbound_allowed ? "Allow" : "Block")))
                                     .spacing(1),
                                 "Default policy for traffic that does not match an applicable rule."))
                .spacing(8)));
    }
}

ui::Element rule_form_field(std::string label, std::string placeholder, std::string value, std::string tooltip,
                            bool enabled, std::function<Message(std::string)> on_input) {
    auto input = ui::text_input(std::move(placeholder), std::move(value)).padding({7, 10}).width(Length::fill());
    // The input handler is attached only when enabled; a disabled field still shows its value.
    if (enabled) std::move(input).on_input(std::move(on_input));
    return ui::column(ui::text(std::move(label)).size(12).style(secondary_text_style), tip_above(std::move(input), std::move(tooltip)))
        .spacing(4);
}

ui::Element firewall_admin_view(const App& app, const PageSnapshot& data) {
    struct TabText {
        FirewallTasksTab tab;
        const char* label;
        const char* description;
    };
    // The static table fixes tab order and labels; each entry is marked active when it equals
    // app.firewall_tab.
    static constexpr TabText kTabs[] = {
        {FirewallTasksTab::Firewall, "Firewall", "Review network profiles and inspect traffic rules."},
        {FirewallTasksTab::ScheduledTasks, "Scheduled tasks", "Review tasks and control whether they can run on their triggers."},
        {FirewallTasksTab::DiagnosticsHosts, "Diagnostics & Hosts",
         "Inspect indexing, Remote Desktop, the hosts file and recent system errors."},
    };
    std::vector<TabEntry> tabs;
    for (const auto& t : kTabs)
        tabs.push_back(TabEntry{Message::FirewallTabSelected{t.tab}, t.label, app.firewall_tab == t.tab, t.description});

    ui::Element content = [&]() -> ui::Element {
        // The loading placeholder replaces the tab only while a load is in flight and no page data
        // exists yet, so a reload keeps the previous data on screen.
        if (app.loads_in_flight.contains(section_load_key(app, Section::FirewallTasks)) &&
            !section_page_data(app, Section::FirewallTasks))
            return empty_state(kReadingSettings);
        // The switch covers every tab; the Firewall case falls through to the shared return below.
        switch (app.firewall_tab) {
            case FirewallTasksTab::ScheduledTasks: return scheduled_tasks_view(app, data);
            case FirewallTasksTab::DiagnosticsHosts: return diagnostics_hosts_view(app, data);
            case FirewallTasksTab::Firewall: break;
        }
        return firewall_tab(app, data);
    }();
    return ui::column(tab_bar(std::move(tabs)), std::move(content)).spacing(14).width(Length::fill());
}

}  // namespace zel_app
