// The Firewall & Admin page on the element tree: tabs, profile cards, the rule list with its
// filter, paging, deletion and the new-rule form; scheduled tasks; diagnostics and the hosts editor.
#include <gtest/gtest.h>

#include <algorithm>

#include "core_model/admin_validation.h"
#include "fixture_world.h"
#include "harness.h"
#include "page_test_support.h"
#include "screen.h"
#include "switches.h"
#include "zel_app/kit/panels.h"
#include "zel_app/pages.h"
#include "zel_app/pages/firewall.h"
#include "zel_app/theme.h"

using namespace zel_app;
using zel_test::all_of;
using zel_test::Harness;
using zel_test::Screen;
using zel_test::only;
using zel_test::enabled;
using zel_test::count;
using R = BackendRequest;
using C = core_model::AdminCommand;

namespace {

// Defaults describe an inbound TCP rule that allows port 80 with no application, so each case
// overrides only the fields it checks.
win_api::FirewallRule rule(std::string name, std::string direction = "Inbound", std::string action = "Allow",
                           std::string protocol = "TCP", std::string ports = "80", std::string application = "") {
    return win_api::FirewallRule{std::move(name), "", std::move(direction), std::move(action), std::move(application),
                                 std::move(protocol), std::move(ports), "Any", true};
}

// The task path is "\Folder\" plus the name, which lets the filter test find a task by a piece of
// its path. The last and next run texts are the same fixed strings for every task, so a query
// matching them shows that run times are not searched.
win_api::ScheduledTask task(std::string name, std::string state, bool enabled = true, std::string author = "alex") {
    return win_api::ScheduledTask{"\\Folder\\" + name, name, std::move(state), "10/01/2025 02:00", "11/01/2025 02:00",
                                  std::move(author), enabled, false};
}

// This is the load key for one tab of the section. The loading test uses it to drop that tab's
// data and to mark a load as in flight.
LoadKey tab_key(FirewallTasksTab tab) { return {LoadKind::FirewallTasksTab, tab_byte(tab)}; }

// Wraps a Harness over the fixture backend, opened at a route. data() and set() address the
// page_data slot that section_load_key computes from the app at call time, so they reach whichever
// tab the route or the app state has selected.
struct FirewallPage {
    explicit FirewallPage(std::string route = "firewall.profiles")
        : h(std::make_shared<zel_fixture::FixtureBackend>(), std::move(route)) {}
    // If the slot is empty, an empty snapshot is created first, so callers can always write into
    // the result. The slot holds a pointer to a const snapshot, which is why the result is cast to
    // mutable.
    PageSnapshot& data() {
        auto key = section_load_key(*h.app, Section::FirewallTasks);
        auto& slot = h.app->page_data[key];
        if (!slot) slot = std::make_shared<PageSnapshot>();
        return const_cast<PageSnapshot&>(*slot);
    }
    // Replaces the whole snapshot. Fixture data the given snapshot lacks, such as the 120 fixture
    // rules, is gone afterwards.
    void set(PageSnapshot snapshot) {
        h.app->page_data[section_load_key(*h.app, Section::FirewallTasks)] = std::make_shared<PageSnapshot>(std::move(snapshot));
    }
    // Each call builds a new Screen, so a Screen reference from an earlier call must not be used
    // after the next call. The 16000 height lets a full page of 60 rows lay out at once. The width
    // comes from the window width, so the column rules apply.
    Screen& show() {
        screen = std::make_unique<Screen>(ui::Size{content_width(h.app->window_width), 16000});
        // With no data for the tab, a static empty snapshot is rendered instead, so the page's
        // "unavailable" and "0 results" states still appear.
        const PageSnapshot* d = section_page_data(*h.app, Section::FirewallTasks);
        static const PageSnapshot empty;
        screen->show(firewall_admin_view(*h.app, d ? *d : empty));
        screen->draw();
        return *screen;
    }
    Harness h;
    std::unique_ptr<Screen> screen;
};

// Clicks at the point and types one character; returns what was sent.
std::vector<Message> type_at(Screen& s, ui::Point at, std::string ch) {
    // Every event goes into one list with the same timestamp: a move, a left press and release to
    // focus the control under the point, then the key.
    std::vector<ui::AnyMessage> sent;
    ui::TimePoint now = ui::TimePoint{} + std::chrono::hours(1);
    s.ui().handle_event(ui::mouse::Moved{at}, now, sent);
    s.ui().handle_event(ui::mouse::Pressed{ui::MouseButton::Left}, now, sent);
    s.ui().handle_event(ui::mouse::Released{ui::MouseButton::Left}, now, sent);
    // The key event carries the character as its text, which is what a focused text input inserts.
    s.ui().handle_event(ui::keyboard::Pressed{ui::Key(ch), {}, ch, false}, now, sent);
    std::vector<Message> out;
    // Only app Messages are kept; any other toolkit messages in the list are dropped.
    for (const auto& any : sent)
        if (const auto* m = any.get<Message>()) out.push_back(*m);
    return out;
}

// Yields a draft only when exactly one message was sent and it is FirewallRuleDraftChanged. A
// disabled input sends nothing and gives nullopt, so ASSERT_TRUE on the result fails.
std::optional<FirewallRuleDraft> typed_draft(const std::vector<Message>& sent) {
    if (sent.size() != 1) return std::nullopt;
    if (const auto* changed = sent.front().get_if<Message::FirewallRuleDraftChanged>()) return changed->draft;
    return std::nullopt;
}

// Every "[Admin]" control is expected to send its command this way: as a Request wrapping an
// Elevated backend request.
Message elevated(C command) { return Message(Message::Request{R(R::Elevated{std::move(command)})}); }

}  // namespace

// Pressing a tab only returns its message; the screen is not updated, so the fixture's firewall
// tab stays in view. The fixture has 120 rules with 60 Delete buttons per page, which gives "Page
// 1 of 2". The summary line appears twice on the page.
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

// With the tab's data erased and a load in flight, only the loading text shows. Once nothing is in
// flight, the page shows the unavailable message, and the empty list still reports one page.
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

// Each profile switch sends the opposite of its current state: Public is off and asks for true,
// Domain is on and asks for false.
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

// Profile cards use 3 columns at 840 and wider, 2 at 700, and 1 at 600. The rule form uses 2
// columns at 1160 and wider, otherwise 1. A zero width still yields one column, not zero.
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

// Direction chips compare case-insensitively ("OUTBOUND" passes the Outbound chip), and a "Both"
// rule passes only All. The query matches protocol and application in any case, but not ports or
// description. Chip and query must both match, and the result keeps input order.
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
        // collect_matching_rules is given the query as written, here already lower-case; trimming
        // and lower-casing happen on the page, as the end of this test shows.
        for (const auto* r : collect_matching_rules(rules, *h.app, c.query)) names.push_back(r->name);
        EXPECT_EQ(names, c.names) << c.chip << " / " << c.query;
    }
    // The page trims and lower-cases the query itself.
    FirewallPage p;
    PageSnapshot d;
    d.firewall_rules = rules;
    p.set(d);
    // The query "  UDP " becomes "udp" on the page, leaving only the Dns rule, and the summary
    // uses the singular "result".
    p.h.app->list_query = "  UDP ";
    EXPECT_EQ(count(p.show(), "1 result · Page 1 of 1"), 2u);
}

// Row detail reads protocol · Ports list · application. An empty protocol shows "—" and no
// application shows "Any application". The disabled second rule's switch asks for true, keyed by
// the selector firewall_rule_selector derives from that rule.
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

    // The same selector identifies the rule both in the enable command and in the deletion review.
    auto selector = firewall_rule_selector(d.firewall_rules[1]);
    EXPECT_EQ(only(zel_test::flip(s, "Any rule")), elevated(C::SetFirewallRuleEnabled{selector, true}));
    // The second row's Delete: the press lands on the first button with that label, so show it alone.
    p.h.app->list_query = "any rule";
    EXPECT_EQ(only(p.show().press("Delete [Admin]")), Message(Message::ReviewRuleDeletion{selector}));
    p.h.app->list_query.clear();

    // While busy, Delete is disabled and rule switches send nothing, but "＋ New rule" stays
    // enabled, since opening the form changes nothing in Windows.
    p.h.app->busy = true;
    Screen& busy = p.show();
    EXPECT_FALSE(enabled(busy, "Delete [Admin]"));
    EXPECT_TRUE(zel_test::flip(busy, "Web").empty());
    EXPECT_TRUE(enabled(busy, "＋ New rule"));
}

// Pages hold 60 rows, so 61 rules make two pages. A stale list_page of 9 is clamped to the last
// page, which holds only "Rule 60". With 60 rules the same index clamps to page 1 of 1.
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

// Setting pending_rule_deletion is enough to open the dialog. Its summary reads direction ·
// protocol · Ports · application, with empty fields shown as "—". While busy, Confirm is disabled
// but Cancel stays usable.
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

// Draft fields run name, local ports, application, description, direction, action, protocol. Text
// fields are trimmed before sending. Protocol Any sends empty ports even though "8080" was typed.
// A name of only spaces leaves Create disabled.
TEST(FirewallRuleForm, CreateRequestFromTheDraft) {
    FirewallPage p;
    p.h.app->new_rule_form_open = true;
    struct Case {
        FirewallRuleDraft draft;
        std::optional<C::CreateFirewallRule> sent;
    };
    // Expected result for this draft: " 80 " becomes "80" and " site " becomes "site", while the
    // three pick-list values pass through unchanged.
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

// Typed through the update, a draft the rules refuse anywhere (ports, application, a missing name)
// leaves "Create rule [Admin]" disabled with their sentence under the form; the untouched form only
// disables it, and an accepted draft reaches the helper.
TEST(FirewallRuleForm, TheWholeDraftIsCheckedAndARefusalSaysWhy) {
    // Builds a draft from name, ports, protocol and application, with an empty description and
    // Inbound Allow fixed.
    auto draft = [](std::string name, std::string ports, std::string protocol = "TCP", std::string application = "") {
        return FirewallRuleDraft{std::move(name), std::move(ports), std::move(application), "", "Inbound", "Allow",
                                 std::move(protocol)};
    };
    struct Case {
        FirewallRuleDraft draft;
        std::optional<std::string> sentence;
        bool enabled;
    };
    // Each refused draft shows exactly one of the listed sentences. The empty draft is disabled
    // without any sentence. The last case keeps inner spacing: " 80, 443 " is sent as "80, 443".
    const Case cases[] = {
        {draft("Web", "80,,443"), "empty item in the port list", false},
        {draft("Web", "80,"), "empty item in the port list", false},
        {draft("Web", "80,*"), "invalid port number: *", false},
        {draft("Web", "10-5"), "invalid port range: 10-5", false},
        {draft("Web", "0"), "port 0 is invalid", false},
        {draft("Web", "", "TCP", "C:\\a\tb.exe"), "invalid application path", false},
        {draft("", "80"), "firewall rule name must be 1..=128 visible characters", false},
        {draft("", ""), std::nullopt, false},
        {draft("Web", "80,,443", "Any"), std::nullopt, true},  // Any sends no ports
        {draft("Quorvane web", " 80, 443 "), std::nullopt, true},
    };
    // All refusal sentences are gathered so count_any can check that no second sentence appears
    // beside the expected one.
    std::vector<std::string> sentences;
    for (const Case& c : cases)
        if (c.sentence) sentences.push_back(*c.sentence);
    FirewallPage p;
    // The form is opened and edited through the update path, not by setting fields, so the stored
    // draft is exactly what the update kept.
    p.h.send(Message::ToggleNewRuleForm{});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draft.name + " | " + c.draft.local_ports + " | " + c.draft.protocol);
        p.h.send(Message::FirewallRuleDraftChanged{c.draft});
        ASSERT_EQ(p.h.app->new_rule_draft, c.draft);
        Screen& s = p.show();
        EXPECT_EQ(enabled(s, "Create rule [Admin]"), c.enabled);
        EXPECT_EQ(zel_test::count_any(s, sentences), c.sentence ? 1u : 0u);
        if (c.sentence) {
            EXPECT_TRUE(s.shows(*c.sentence));
        }
    }
    // After the loop the last, accepted draft is still stored, so Create sends it.
    auto pressed = only(p.show().press("Create rule [Admin]"));
    ASSERT_TRUE(pressed);
    EXPECT_EQ(*pressed, elevated(C::CreateFirewallRule{"Quorvane web", "Inbound", "Allow", "TCP", "80, 443", "", ""}));
    // Sending the request reaches the fixture backend's admin bridge exactly once.
    p.h.send(*pressed);
    EXPECT_EQ(p.h.backend().count("bridge_run_admin_command CreateFirewallRule"), 1u);
}

// With protocol Any, the ports input shows its placeholder instead of the stored ports and ignores
// typing, but the stored "8080" is kept for a later protocol change.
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
    // The inputs in order: rule name, local ports, application, description (the list search box last).
    auto inputs = all_of<ui::TextInput>(s.ui().root());
    ASSERT_GE(inputs.size(), 4u);
    EXPECT_TRUE(s.shows("Ping"));
    // Typing '9' grows "Ping" to five characters. Where the cursor lands is not asserted, only
    // that a '9' is now in the name.
    std::optional<FirewallRuleDraft> named = typed_draft(type_at(s, inputs[0]->bounds().center(), "9"));
    ASSERT_TRUE(named);
    EXPECT_EQ(named->name.size(), 5u);
    EXPECT_NE(named->name.find('9'), std::string::npos);
    // Restoring the name shows that every other field matches the stored draft.
    FirewallRuleDraft rest = *named;
    rest.name = "Ping";
    EXPECT_EQ(rest, p.h.app->new_rule_draft);

    // Choosing TCP keeps the typed ports in the draft, and they come back.
    auto lists = all_of<ui::PickList>(s.ui().root());
    // The protocol is the third pick list, and choosing its first of three options yields TCP.
    ASSERT_EQ(lists.size(), 3u);
    FirewallRuleDraft tcp = p.h.app->new_rule_draft;
    tcp.protocol = "TCP";
    EXPECT_EQ(only(zel_test::choose(s, lists[2], 0, 3)), Message(Message::FirewallRuleDraftChanged{tcp}));
    // A screen press does not apply its message, so the test stores the TCP draft before rendering
    // again.
    p.h.app->new_rule_draft = tcp;
    Screen& back = p.show();
    EXPECT_FALSE(back.shows("e.g. 8080 or 80,443"));
    EXPECT_TRUE(back.shows("8080"));
    // Under TCP the second input, local ports, takes typing again and grows "8080" to five
    // characters.
    std::optional<FirewallRuleDraft> ports = typed_draft(type_at(back, all_of<ui::TextInput>(back.ui().root())[1]->bounds().center(), "9"));
    ASSERT_TRUE(ports);
    EXPECT_EQ(ports->local_ports.size(), 5u);
    EXPECT_EQ(ports->protocol, "TCP");

    // While the tab cannot act the text inputs are disabled but the pick lists still send.
    p.h.app->busy = true;
    Screen& busy = p.show();
    EXPECT_TRUE(type_at(busy, all_of<ui::TextInput>(busy.ui().root())[0]->bounds().center(), "9").empty());
    // The first pick list still sends one message while busy.
    EXPECT_EQ(zel_test::choose(busy, all_of<ui::PickList>(busy.ui().root())[0], 1, 2).size(), 1u);
}

// The helper refuses a rule it cannot single out with a sentence: the status line shows it and the
// loaded rules stay as they were.
TEST(FirewallRules, HelperRefusalShowsItsSentenceAndKeepsTheList) {
    // The fixture loads 120 rules. For each case the backend is primed to refuse with the
    // sentence, and the test checks the status text, the error flag, the cleared busy flag, and an
    // unchanged rule list and pager.
    FirewallPage p;
    const std::vector<win_api::FirewallRule> before = section_page_data(*p.h.app, Section::FirewallTasks)->firewall_rules;
    ASSERT_EQ(before.size(), 120u);
    struct Case {
        const char* command;
        Message message;
    };
    auto selector = firewall_rule_selector(before[0]);
    const std::string sentence = "More than one firewall rule matches; change it in Windows Defender Firewall instead.";
    const Case cases[] = {
        {"SetFirewallRuleEnabled", elevated(C::SetFirewallRuleEnabled{selector, !before[0].enabled})},
        {"DeleteFirewallRule", Message(Message::ConfirmRuleDeletion{})},
    };
    for (const Case& c : cases) {
        p.h.backend().answer_admin(c.command, core_model::AdminResponse{false, sentence, false});
        // Confirming needs a pending deletion, so the rule is first put under review.
        if (std::string(c.command) == "DeleteFirewallRule") p.h.send(Message::ReviewRuleDeletion{selector});
        p.h.send(c.message);
        EXPECT_EQ(zel_test::status_text(*p.h.app), sentence) << c.command;
        EXPECT_TRUE(zel_test::status_is_error(*p.h.app));
        EXPECT_FALSE(p.h.app->busy);
        EXPECT_EQ(section_page_data(*p.h.app, Section::FirewallTasks)->firewall_rules, before) << c.command;
        EXPECT_EQ(count(p.show(), "120 results · Page 1 of 2"), 2u);
    }
}

// The Disabled chip goes by the enabled flag, not the state text, so "Off but ready" also passes
// the Ready chip. State chips compare case-insensitively ("RUNNING", "ready"). The query matches
// author and path in any case.
TEST(ScheduledTasks, ChipAndQueryFilter) {
    std::vector<win_api::ScheduledTask> tasks{task("Backup", "Ready"), task("Off but ready", "Ready", false),
                                              task("Busy", "RUNNING"), task("Shy", "Disabled", false, "Contoso"),
                                              task("Lower", "ready")};
    struct Case {
        const char* chip;
        const char* query;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"All", "", {"Backup", "Off but ready", "Busy", "Shy", "Lower"}},
        {"Disabled", "", {"Off but ready", "Shy"}},
        {"Ready", "", {"Backup", "Off but ready", "Lower"}},
        {"Running", "", {"Busy"}},
        {"All", "contoso", {"Shy"}},       // the author
        {"All", "\\folder\\bus", {"Busy"}},  // the path
        {"All", "2025", {}},               // run times are not searched
    };
    Harness h;
    for (const Case& c : cases) {
        h.app->list_filter = c.chip;
        std::vector<std::string> names;
        for (const auto* t : collect_matching_tasks(tasks, *h.app, c.query)) names.push_back(t->name);
        EXPECT_EQ(names, c.names) << c.chip << " / " << c.query;
    }
}

// The tasks route selects the Scheduled tasks tab. A cleared next run shows as "—", and
// is_windows_task adds the "System" badge. Each query narrows the list to one card so a press hits
// that card's buttons.
TEST(ScheduledTasks, CardsAndTheirRequests) {
    FirewallPage p("firewall.tasks");
    ASSERT_EQ(p.h.app->firewall_tab, FirewallTasksTab::ScheduledTasks);
    PageSnapshot d;
    d.scheduled_tasks = {task("Backup", "Ready"), task("Shy", "Disabled", false)};
    d.scheduled_tasks[1].next_run.clear();
    d.scheduled_tasks[1].is_windows_task = true;
    p.set(d);

    p.h.app->list_query = "backup";
    Screen& on = p.show();
    EXPECT_TRUE(on.shows("\\Folder\\Backup"));
    EXPECT_TRUE(on.shows("Last run 10/01/2025 02:00 · Next run 11/01/2025 02:00"));
    EXPECT_FALSE(on.shows("System"));
    EXPECT_EQ(only(on.press("Run now [Admin]")), elevated(C::RunScheduledTask{"\\Folder\\Backup"}));
    EXPECT_EQ(only(on.press("Disable [Admin]")), elevated(C::SetScheduledTaskEnabled{"\\Folder\\Backup", false}));

    p.h.app->list_query = "shy";
    Screen& off = p.show();
    EXPECT_TRUE(off.shows("System"));
    EXPECT_TRUE(off.shows("Last run 10/01/2025 02:00 · Next run —"));
    // A disabled task cannot be run now, and its toggle is labelled Enable, asking for true.
    EXPECT_FALSE(enabled(off, "Run now [Admin]"));
    EXPECT_EQ(only(off.press("Enable [Admin]")), elevated(C::SetScheduledTaskEnabled{"\\Folder\\Shy", true}));

    p.h.app->busy = true;
    EXPECT_FALSE(enabled(p.show(), "Enable [Admin]"));
}

// The fixture has 70 tasks: 60 cards on the first page and 10 on the second. list_page is
// zero-based, so index 1 is the second page, starting with tasks[60].
TEST(ScheduledTasks, FixtureAndPaging) {
    FirewallPage p("firewall.tasks");
    Screen& s = p.show();
    EXPECT_EQ(count(s, "70 results · Page 1 of 2"), 2u);
    EXPECT_EQ(count(s, "Run now [Admin]"), 60u);
    const auto& tasks = section_page_data(*p.h.app, Section::FirewallTasks)->scheduled_tasks;
    EXPECT_EQ(std::count_if(tasks.begin(), tasks.end(), [](const auto& t) { return t.state == "Running"; }), 1);
    EXPECT_GT(std::count_if(tasks.begin(), tasks.end(), [](const auto& t) { return !t.enabled; }), 5);
    p.h.app->list_page = 1;
    Screen& second = p.show();
    EXPECT_EQ(count(second, "Run now [Admin]"), 10u);
    EXPECT_TRUE(second.shows(tasks[60].task_path));
}

namespace {

// The route selects the Diagnostics & Hosts tab. report() dereferences the loaded diagnostics, so
// it assumes the fixture supplied a report. edit() replaces the editor text and marks it dirty, as
// typing would.
struct DiagnosticsPage : FirewallPage {
    DiagnosticsPage() : FirewallPage("firewall.diagnostics") {}
    win_api::DiagnosticsReport& report() { return *data().diagnostics; }
    void edit(std::string text) {
        h.app->hosts_editor = ui::EditorContent(text);
        h.app->hosts_dirty = true;
    }
};

}  // namespace

// The Remote Desktop switch sends only while section_can_act holds. Unsupported Remote Desktop
// removes the switch and shows a note instead. A stopped search service takes the danger tone, and
// a Warning event takes the warning tone.
TEST(DiagnosticsHosts, CardsFromTheReport) {
    DiagnosticsPage p;
    ASSERT_TRUE(p.data().diagnostics);
    Screen& s = p.show();
    EXPECT_TRUE(s.shows("Search Indexing"));
    EXPECT_TRUE(s.shows("Running"));
    EXPECT_EQ(only(s.press("Open Services ↗")), Message(Message::Request{R(R::OpenInWindows{"services.msc"})}));
    EXPECT_EQ(only(s.press("Open Event Viewer ↗")), Message(Message::Request{R(R::OpenInWindows{"eventvwr.msc"})}));
    EXPECT_TRUE(section_can_act(*p.h.app, Section::FirewallTasks));
    EXPECT_EQ(only(zel_test::flip(s, "Remote Desktop [Admin]")), elevated(C::SetRemoteDesktopEnabled{true}));
    EXPECT_TRUE(s.shows("Event 41"));
    EXPECT_TRUE(s.shows("The system has rebooted without cleanly shutting down first."));

    p.report().remote_desktop_supported = false;
    p.report().search_service = "Stopped";
    p.report().recent_events = {win_api::SystemEvent{"Odd", 7, "t", "Warning", "m"}};
    Screen& home = p.show();
    EXPECT_TRUE(home.shows("Windows Pro or Enterprise required"));
    EXPECT_EQ(zel_test::switch_for(home, "Remote Desktop [Admin]"), nullptr);
    EXPECT_EQ(home.find_text("Stopped")->color, tone_color(home.theme(), Tone::Danger));
    EXPECT_EQ(home.find_text("Warning")->color, tone_color(home.theme(), Tone::Warning));

    p.report().recent_events.clear();
    EXPECT_TRUE(p.show().shows("No recent system errors reported."));
    // With no report at all, the tab says diagnostics are unavailable.
    p.data().diagnostics.reset();
    EXPECT_TRUE(p.show().shows("Diagnostics unavailable."));
}

// The badge needs dirty text that differs from the loaded content, so text edited back to the
// original shows none. Save also needs the app not busy and the text to pass
// validate_admin_command. Oversized text fails validation and shows its sentence. Save first asks
// for confirmation, wrapping the elevated write.
TEST(DiagnosticsHosts, SaveRule) {
    DiagnosticsPage p;
    const std::string loaded = p.report().hosts_content;
    struct Case {
        const char* what;
        std::string text;
        bool dirty;
        bool busy;
        bool badge;
        bool save;
        bool sentence;
    };
    const Case cases[] = {
        {"as loaded", loaded, false, false, false, false, false},
        {"edited back to the loaded text", loaded, true, false, false, false, false},
        {"changed", loaded + "10.0.0.1 box\n", true, false, true, true, false},
        {"changed while busy", loaded + "10.0.0.1 box\n", true, true, true, false, false},
        {"too large", std::string(70000, '#'), true, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p.edit(c.text);
        // edit() always marks the text dirty, so each case sets its own dirty and busy flags
        // afterwards.
        p.h.app->hosts_dirty = c.dirty;
        p.h.app->busy = c.busy;
        Screen& s = p.show();
        EXPECT_EQ(s.shows("Unsaved changes"), c.badge);
        EXPECT_EQ(enabled(s, "Save Hosts [Admin]"), c.save);
        if (c.save) {
            EXPECT_EQ(only(s.press("Save Hosts [Admin]")),
                      Message(Message::RequestConfirmation{"Replace the Windows hosts file with this text?",
                                                           R(R::Elevated{C::WriteHostsFile{c.text}})}));
        }
        // The same validation runs here to get the sentence that must appear on screen.
        auto validation = core_model::validate_admin_command(C::WriteHostsFile{c.text});
        EXPECT_EQ(validation.has_value(), c.sentence);
        if (validation) {
            EXPECT_TRUE(s.shows(*validation));
        }
    }
}

// A hosts file that was not decoded exactly, or is too large to write back, is read-only: the tab
// says why beside the editor and its Save stays disabled even after an edit.
TEST(DiagnosticsHosts, ReadOnlyHostsFileSaysWhyAndOffersNoSave) {
    // Each case makes the editor read-only, one through lossy decoding and one through the write
    // limit, so a reason always exists.
    struct Case {
        bool lossless;
        bool over_limit;
    };
    for (Case c : {Case{false, false}, Case{true, true}}) {
        DiagnosticsPage p;
        p.report().hosts_decoded_losslessly = c.lossless;
        p.report().hosts_over_write_limit = c.over_limit;
        std::optional<std::string> reason = hosts_editor_read_only_reason(*p.h.app);
        ASSERT_TRUE(reason);
        p.edit(p.report().hosts_content + "# edited\n");
        Screen& s = p.show();
        EXPECT_TRUE(s.shows(*reason));
        EXPECT_FALSE(enabled(s, "Save Hosts [Admin]"));
        auto editor = all_of<ui::TextEditor>(s.ui().root());
        ASSERT_EQ(editor.size(), 1u);
        auto sentence = s.find_text(*reason);
        // The reason sits at or below the bottom edge of the only text editor.
        EXPECT_GE(sentence->bounds.y, editor[0]->bounds().bottom());
    }
}
