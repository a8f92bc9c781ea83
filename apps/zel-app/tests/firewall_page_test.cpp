// The Firewall & Admin page on the element tree: tabs, profile cards, the rule list with its
// filter, paging, deletion and the new-rule form; scheduled tasks; diagnostics and the hosts editor.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture_world.h"
#include "harness.h"
#include "screen.h"
#include "switches.h"
#include "zel_app/kit/panels.h"
#include "zel_app/pages.h"
#include "zel_app/pages/firewall.h"

using namespace zel_app;
using zel_test::all_of;
using zel_test::Harness;
using zel_test::Screen;
using R = BackendRequest;
using C = core_model::AdminCommand;

namespace {

win_api::FirewallRule rule(std::string name, std::string direction = "Inbound", std::string action = "Allow",
                           std::string protocol = "TCP", std::string ports = "80", std::string application = "") {
    return win_api::FirewallRule{std::move(name), "", std::move(direction), std::move(action), std::move(application),
                                 std::move(protocol), std::move(ports), "Any", true};
}

win_api::ScheduledTask task(std::string name, std::string state, bool enabled = true, std::string author = "alex") {
    return win_api::ScheduledTask{"\\Folder\\" + name, name, std::move(state), "10/01/2025 02:00", "11/01/2025 02:00",
                                  std::move(author), enabled, false};
}

LoadKey tab_key(FirewallTasksTab tab) { return {LoadKind::FirewallTasksTab, tab_byte(tab)}; }

struct FirewallPage {
    explicit FirewallPage(std::string route = "firewall.profiles")
        : h(std::make_shared<zel_fixture::FixtureBackend>(), std::move(route)) {}
    PageSnapshot& data() {
        auto key = section_load_key(*h.app, Section::FirewallTasks);
        auto& slot = h.app->page_data[key];
        if (!slot) slot = std::make_shared<PageSnapshot>();
        return const_cast<PageSnapshot&>(*slot);
    }
    void set(PageSnapshot snapshot) {
        h.app->page_data[section_load_key(*h.app, Section::FirewallTasks)] = std::make_shared<PageSnapshot>(std::move(snapshot));
    }
    Screen& show() {
        screen = std::make_unique<Screen>(ui::Size{content_width(h.app->window_width), 16000});
        const PageSnapshot* d = section_page_data(*h.app, Section::FirewallTasks);
        static const PageSnapshot empty;
        screen->show(firewall_admin_view(*h.app, d ? *d : empty));
        screen->draw();
        return *screen;
    }
    Harness h;
    std::unique_ptr<Screen> screen;
};

std::optional<Message> only(std::vector<Message> sent) {
    if (sent.size() != 1) return std::nullopt;
    return sent.front();
}

bool enabled(Screen& s, std::string_view label) {
    ui::Button* b = s.button(label);
    EXPECT_NE(b, nullptr) << label;
    return b && !b->disabled();
}

std::size_t count(Screen& s, std::string_view text) {
    auto texts = s.texts();
    return std::count(texts.begin(), texts.end(), text);
}

// Clicks at the point and types one character; returns what was sent.
std::vector<Message> type_at(Screen& s, ui::Point at, std::string ch) {
    std::vector<ui::AnyMessage> sent;
    ui::TimePoint now = ui::TimePoint{} + std::chrono::hours(1);
    s.ui().handle_event(ui::mouse::Moved{at}, now, sent);
    s.ui().handle_event(ui::mouse::Pressed{ui::MouseButton::Left}, now, sent);
    s.ui().handle_event(ui::mouse::Released{ui::MouseButton::Left}, now, sent);
    s.ui().handle_event(ui::keyboard::Pressed{ui::Key(ch), {}, ch, false}, now, sent);
    std::vector<Message> out;
    for (const auto& any : sent)
        if (const auto* m = any.get<Message>()) out.push_back(*m);
    return out;
}

std::optional<FirewallRuleDraft> typed_draft(const std::vector<Message>& sent) {
    if (sent.size() != 1) return std::nullopt;
    if (const auto* changed = sent.front().get_if<Message::FirewallRuleDraftChanged>()) return changed->draft;
    return std::nullopt;
}

Message elevated(C command) { return Message(Message::Request{R(R::Elevated{std::move(command)})}); }

}  // namespace

TEST(FirewallPage, TabsSendTheirByteAndTheFixtureFillsTheFirewallTab) {
    FirewallPage p;
    Screen& s = p.show();
    EXPECT_EQ(only(s.press("Scheduled tasks")), Message(Message::FirewallTabSelected{FirewallTasksTab::ScheduledTasks}));
    EXPECT_EQ(only(s.press("Diagnostics & Hosts")), Message(Message::FirewallTabSelected{FirewallTasksTab::DiagnosticsHosts}));
    EXPECT_TRUE(s.shows("Firewall profiles"));
    EXPECT_TRUE(s.shows("Domain"));
    EXPECT_TRUE(s.shows("Public"));
    EXPECT_EQ(count(s, "Off"), 1u);
    EXPECT_EQ(count(s, "120 results · Page 1 of 2"), 2u);
    EXPECT_EQ(count(s, "Delete [Admin]"), 60u);
}

TEST(FirewallPage, LoadingTextOnlyWhileTheTabHasNoData) {
    FirewallPage p;
    p.h.app->page_data.erase(tab_key(FirewallTasksTab::Firewall));
    p.h.app->loads_in_flight[tab_key(FirewallTasksTab::Firewall)] = 1;
    EXPECT_TRUE(p.show().shows("Reading Windows settings…"));
    p.h.app->loads_in_flight.clear();
    Screen& s = p.show();
    EXPECT_FALSE(s.shows("Reading Windows settings…"));
    EXPECT_TRUE(s.shows("Firewall profiles unavailable"));
    EXPECT_EQ(count(s, "0 results · Page 1 of 1"), 2u);
}

TEST(FirewallProfiles, CardsSwitchesAndPolicies) {
    FirewallPage p;
    PageSnapshot d;
    d.firewall_profiles = {win_api::FirewallProfileState{"domain", "Domain", true, true, true},
                           win_api::FirewallProfileState{"public", "Public", false, true, false}};
    p.set(d);
    Screen& s = p.show();
    EXPECT_TRUE(s.shows("On"));
    EXPECT_TRUE(s.shows("Off"));
    EXPECT_EQ(count(s, "Inbound · Block"), 2u);
    EXPECT_EQ(count(s, "Outbound · Allow"), 1u);
    EXPECT_EQ(count(s, "Outbound · Block"), 1u);
    EXPECT_EQ(only(zel_test::flip(s, "Public")), elevated(C::SetFirewallProfileEnabled{"public", true}));
    EXPECT_EQ(only(zel_test::flip(s, "Domain")), elevated(C::SetFirewallProfileEnabled{"domain", false}));

    // While a change runs the switches show their state but send nothing.
    p.h.app->busy = true;
    Screen& busy = p.show();
    EXPECT_TRUE(zel_test::flip(busy, "Public").empty());
}

TEST(FirewallLayout, ColumnsFollowTheWindowWidth) {
    struct Case {
        float width;
        unsigned profiles;
        unsigned form;
    };
    const Case cases[] = {{1160, 3, 2}, {840, 3, 1}, {600, 1, 1}, {700, 2, 1}, {0, 1, 1}, {4000, 3, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(firewall_profile_columns(c.width), c.profiles) << c.width;
        EXPECT_EQ(rule_form_columns(c.width), c.form) << c.width;
    }
}

TEST(FirewallRules, ChipAndQueryFilter) {
    std::vector<win_api::FirewallRule> rules{rule("Web", "Inbound", "Allow", "TCP", "80", "C:\\web.exe"),
                                             rule("Dns", "OUTBOUND", "Block", "UDP", "53"),
                                             rule("Odd", "Both", "Allow", "Any", ""),
                                             rule("Ports only", "Inbound", "Allow", "TCP", "8080")};
    rules[3].description = "find me";
    struct Case {
        const char* chip;
        const char* query;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"All", "", {"Web", "Dns", "Odd", "Ports only"}},
        {"Inbound", "", {"Web", "Ports only"}},
        {"Outbound", "", {"Dns"}},
        {"All", "udp", {"Dns"}},          // the protocol, in another case
        {"All", "web.exe", {"Web"}},      // the application
        {"All", "8080", {}},              // ports are not searched
        {"All", "find", {}},              // nor the description
        {"Outbound", "web", {}},
    };
    Harness h;
    for (const Case& c : cases) {
        h.app->list_filter = c.chip;
        std::vector<std::string> names;
        for (const auto* r : collect_matching_rules(rules, *h.app, c.query)) names.push_back(r->name);
        EXPECT_EQ(names, c.names) << c.chip << " / " << c.query;
    }
    // The page trims and lower-cases the query itself.
    FirewallPage p;
    PageSnapshot d;
    d.firewall_rules = rules;
    p.set(d);
    p.h.app->list_query = "  UDP ";
    EXPECT_EQ(count(p.show(), "1 result · Page 1 of 1"), 2u);
}

TEST(FirewallRules, RowTextsTonesAndActions) {
    FirewallPage p;
    PageSnapshot d;
    d.firewall_rules = {rule("Web", "Inbound", "allow", "TCP", "80,443", "C:\\web.exe"), rule("Any rule", "Outbound", "Block", "", "")};
    d.firewall_rules[1].description = "Keeps it quiet";
    d.firewall_rules[1].enabled = false;
    p.set(d);
    Screen& s = p.show();
    EXPECT_TRUE(s.shows("TCP · Ports 80,443 · C:\\web.exe"));
    EXPECT_TRUE(s.shows("— · Any application"));
    EXPECT_TRUE(s.shows("Keeps it quiet"));

    auto selector = firewall_rule_selector(d.firewall_rules[1]);
    EXPECT_EQ(only(zel_test::flip(s, "Any rule")), elevated(C::SetFirewallRuleEnabled{selector, true}));
    // The second row's Delete: the press lands on the first button with that label, so show it alone.
    p.h.app->list_query = "any rule";
    EXPECT_EQ(only(p.show().press("Delete [Admin]")), Message(Message::ReviewRuleDeletion{selector}));
    p.h.app->list_query.clear();

    p.h.app->busy = true;
    Screen& busy = p.show();
    EXPECT_FALSE(enabled(busy, "Delete [Admin]"));
    EXPECT_TRUE(zel_test::flip(busy, "Web").empty());
    EXPECT_TRUE(enabled(busy, "＋ New rule"));
}

TEST(FirewallRules, SixtyOneRulesMakeTwoPages) {
    FirewallPage p;
    PageSnapshot d;
    for (int i = 0; i < 61; ++i) d.firewall_rules.push_back(rule("Rule " + std::to_string(i)));
    p.set(d);
    EXPECT_EQ(count(p.show(), "61 results · Page 1 of 2"), 2u);
    p.h.app->list_page = 9;  // kept from a longer list
    Screen& last = p.show();
    EXPECT_EQ(count(last, "61 results · Page 2 of 2"), 2u);
    EXPECT_EQ(count(last, "Delete [Admin]"), 1u);
    EXPECT_TRUE(last.shows("Rule 60"));
    d.firewall_rules.pop_back();
    p.set(d);
    EXPECT_EQ(count(p.show(), "60 results · Page 1 of 1"), 2u);
}

TEST(FirewallRules, DeleteConfirmation) {
    FirewallPage p;
    PageSnapshot d;
    d.firewall_rules = {rule("Game server", "Inbound", "Allow", "", "")};
    p.set(d);
    p.h.app->pending_rule_deletion = firewall_rule_selector(d.firewall_rules[0]);
    Screen& s = p.show();
    EXPECT_TRUE(s.shows("Delete firewall rule?"));
    EXPECT_TRUE(s.shows("Inbound · — · Ports — · Any application"));
    EXPECT_TRUE(s.shows("Windows will remove this rule from its firewall policy."));
    EXPECT_EQ(only(s.press("Confirm delete [Admin]")), Message(Message::ConfirmRuleDeletion{}));
    EXPECT_EQ(only(s.press("Cancel")), Message(Message::CancelRuleDeletion{}));
    p.h.app->busy = true;
    Screen& busy = p.show();
    EXPECT_FALSE(enabled(busy, "Confirm delete [Admin]"));
    EXPECT_TRUE(enabled(busy, "Cancel"));
}

TEST(FirewallRuleForm, CreateRequestFromTheDraft) {
    FirewallPage p;
    p.h.app->new_rule_form_open = true;
    struct Case {
        FirewallRuleDraft draft;
        std::optional<C::CreateFirewallRule> sent;
    };
    FirewallRuleDraft spaced{"  Web  ", " 80 ", " C:\\web.exe ", " site ", "Outbound", "Block", "UDP"};
    FirewallRuleDraft any{"Ping", "8080", "", "", "Inbound", "Allow", "Any"};
    FirewallRuleDraft blank{"   ", "80", "", "", "Inbound", "Allow", "TCP"};
    const Case cases[] = {
        {spaced, C::CreateFirewallRule{"Web", "Outbound", "Block", "UDP", "80", "C:\\web.exe", "site"}},
        {any, C::CreateFirewallRule{"Ping", "Inbound", "Allow", "Any", "", "", ""}},
        {blank, std::nullopt},
    };
    for (const Case& c : cases) {
        p.h.app->new_rule_draft = c.draft;
        Screen& s = p.show();
        EXPECT_TRUE(s.shows("Hide new rule"));
        if (c.sent)
            EXPECT_EQ(only(s.press("Create rule [Admin]")), elevated(*c.sent)) << c.draft.name;
        else
            EXPECT_FALSE(enabled(s, "Create rule [Admin]"));
    }
    EXPECT_EQ(only(p.show().press("Hide new rule")), Message(Message::ToggleNewRuleForm{}));
}

TEST(FirewallRuleForm, PortsFieldFollowsTheProtocolAndPickListsEditTheDraft) {
    FirewallPage p;
    p.h.app->new_rule_form_open = true;
    p.h.app->new_rule_draft = FirewallRuleDraft{"Ping", "8080", "", "", "Inbound", "Allow", "Any"};
    Screen& s = p.show();
    // Protocol Any: the ports input is empty and takes no typing.
    EXPECT_FALSE(s.shows("8080"));
    const ui::draw::Text* placeholder = s.find_text("e.g. 8080 or 80,443");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(type_at(s, placeholder->bounds.center(), "9").empty());
    // The name field still edits the draft, with that field alone replaced.
    // Focusing an input selects its text, so the typed character replaces it. The inputs in order:
    // rule name, local ports, application, description (the list search box last).
    auto inputs = all_of<ui::TextInput>(s.ui().root());
    ASSERT_GE(inputs.size(), 4u);
    FirewallRuleDraft named = p.h.app->new_rule_draft;
    named.name = "9";
    EXPECT_EQ(typed_draft(type_at(s, inputs[0]->bounds().center(), "9")), named);

    // Choosing TCP keeps the typed ports in the draft, and they come back.
    auto lists = all_of<ui::PickList>(s.ui().root());
    ASSERT_EQ(lists.size(), 3u);
    FirewallRuleDraft tcp = p.h.app->new_rule_draft;
    tcp.protocol = "TCP";
    EXPECT_EQ(only(zel_test::choose(s, lists[2], 0, 3)), Message(Message::FirewallRuleDraftChanged{tcp}));
    p.h.app->new_rule_draft = tcp;
    Screen& back = p.show();
    EXPECT_FALSE(back.shows("e.g. 8080 or 80,443"));
    std::optional<FirewallRuleDraft> ports = typed_draft(type_at(back, all_of<ui::TextInput>(back.ui().root())[1]->bounds().center(), "9"));
    ASSERT_TRUE(ports);
    EXPECT_EQ(ports->local_ports, "9");
    EXPECT_EQ(ports->protocol, "TCP");

    // While the tab cannot act the text inputs are disabled but the pick lists still send.
    p.h.app->busy = true;
    Screen& busy = p.show();
    EXPECT_TRUE(type_at(busy, all_of<ui::TextInput>(busy.ui().root())[0]->bounds().center(), "9").empty());
    EXPECT_EQ(zel_test::choose(busy, all_of<ui::PickList>(busy.ui().root())[0], 1, 2).size(), 1u);
}
