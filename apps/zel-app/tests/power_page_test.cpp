// The Power page on the element tree: the list builders, the status pair, the plan settings editor
// with its draft bound to one plan, and the creation, list and deletion of custom plans.
#include <gtest/gtest.h>

#include <algorithm>

#include "harness.h"
#include "page_test_support.h"
#include "screen.h"
#include "switches.h"
#include "zel_app/kit/pick_lists.h"
#include "zel_app/pages.h"
#include "zel_app/power_services.h"

using namespace zel_app;
using zel_test::all_of;
using zel_test::choose;
using zel_test::flip;
using zel_test::Harness;
using zel_test::Screen;
using zel_test::only;
using zel_test::enabled;
using R = BackendRequest;
using C = core_model::AdminCommand;

namespace {

constexpr char kBalancedGuid[] = "381B4222-F694-41F0-9685-FF5BB260DF2E";
constexpr char kQuietGuid[] = "11111111-2222-3333-4444-555555555555";

win_api::PowerPlan plan(std::string guid, std::string name, bool active, bool builtin) {
    win_api::PowerPlan p;
    p.guid = std::move(guid);
    p.name = std::move(name);
    p.active = active;
    p.builtin = builtin;
    p.ac_display_timeout_sec = 600;
    p.dc_display_timeout_sec = 180;
    p.ac_sleep_timeout_sec = 1800;
    p.dc_sleep_timeout_sec = 90;
    p.ac_max_cpu_percent = 100;
    p.dc_max_cpu_percent = 0;
    p.ac_lid_action = 1;
    p.dc_lid_action = 4;
    return p;
}

std::vector<win_api::PowerPlan> three_plans() {
    return {plan(kBalancedGuid, "Balanced", true, true), plan("8C5E7FDA-E8BF-4A96-9A85-A6E23A8C635C", "High performance", false, true),
            plan(kQuietGuid, "Quiet work", false, false)};
}

win_api::PowerStatus status_of(std::uint8_t percent, std::optional<std::uint32_t> design = {},
                               std::optional<std::uint32_t> full = {}, std::optional<std::uint8_t> health = {}) {
    win_api::PowerStatus s;
    s.has_battery = true;
    s.on_ac = true;
    s.battery_percent = percent;
    s.design_capacity_mwh = design;
    s.full_charge_capacity_mwh = full;
    s.battery_health_percent = health;
    s.hibernate_enabled = true;
    return s;
}

// An app on the Power section with this page data loaded.
struct PowerPage {
    explicit PowerPage(std::vector<win_api::PowerPlan> plans = three_plans(),
                       std::optional<win_api::PowerStatus> status = status_of(80, 60000, 54000, 90))
        : h(std::string("power.plans")) {
        set(std::move(plans), std::move(status));
    }
    void set(std::vector<win_api::PowerPlan> plans, std::optional<win_api::PowerStatus> status) {
        auto data = std::make_shared<PageSnapshot>();
        data->power_plans = std::move(plans);
        data->power_status = std::move(status);
        h.app->page_data[section_key(Section::Power)] = data;
    }
    const PageSnapshot& data() const { return *section_page_data(*h.app, Section::Power); }
    Screen& show() {
        screen = std::make_unique<Screen>(ui::Size{h.app->window_width - 297, 3000});
        screen->show(power_view(*h.app, data()));
        screen->draw();
        return *screen;
    }
    Harness h;
    std::unique_ptr<Screen> screen;
};

// Opens the n-th pick list and returns the texts then drawn, its options among them.
std::vector<std::string> open_pick_list(Screen& s, std::size_t n) {
    auto lists = all_of<ui::PickList>(s.ui().root());
    std::vector<ui::AnyMessage> sent;
    ui::TimePoint now = ui::TimePoint{} + std::chrono::hours(1);
    s.ui().handle_event(ui::mouse::Moved{lists.at(n)->bounds().center()}, now, sent);
    s.ui().handle_event(ui::mouse::Pressed{ui::MouseButton::Left}, now, sent);
    s.ui().handle_event(ui::mouse::Released{ui::MouseButton::Left}, now, sent);
    return s.texts();
}

bool has(const std::vector<std::string>& texts, std::string_view text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace

// ---- List builders ----

TEST(PowerLists, TimeoutLabels) {
    struct Case {
        std::optional<std::uint32_t> seconds;
        const char* label;
    };
    for (Case c : {Case{std::nullopt, "Unknown"}, Case{0, "Never"}, Case{60, "1 min"}, Case{90, "90 sec"}, Case{180, "3 min"},
                   Case{3600, "60 min"}, Case{7200, "120 min"}, Case{59, "59 sec"}})
        EXPECT_EQ(timeout_label(c.seconds), c.label) << c.seconds.value_or(999999);
}

TEST(PowerLists, TimeoutChoicesPlanChoicesAndPlanNames) {
    auto display = power_timeout_collect(kDisplayTimeoutMinutes);
    std::vector<std::string> labels;
    for (const auto& c : display) labels.push_back(c.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Never", "1 min", "2 min", "5 min", "10 min", "15 min", "30 min", "60 min"}));
    auto sleep = power_timeout_collect(kSleepTimeoutMinutes);
    ASSERT_EQ(sleep.size(), 7u);
    EXPECT_EQ(sleep.front(), (TimeoutChoice{"Never", 0}));
    EXPECT_EQ(sleep.back(), (TimeoutChoice{"120 min", 7200}));

    auto templates = collect_plan_choices(kPlanTemplates);
    ASSERT_EQ(templates.size(), 4u);
    EXPECT_EQ(templates[0], (PlanChoice{"381b4222-f694-41f0-9685-ff5bb260df2e", "Balanced"}));
    EXPECT_EQ(templates[3].name, "Ultimate Performance");
    EXPECT_EQ(collect_plan_choices(std::span(kPlanTemplates).subspan(1, 2)).front().name, "Power Saver");

    EXPECT_TRUE(collect_plan_names({}).empty());
    auto names = collect_plan_names({plan("A", "Same", false, true), plan("B", "Same", true, false)});
    EXPECT_EQ(names, (std::vector<PlanChoice>{{"A", "Same"}, {"B", "Same"}}));
}

// ---- Status pair ----

TEST(PowerPage, ActivePlanCardAndPlanButtons) {
    PowerPage p;
    Screen& s = p.show();
    EXPECT_TRUE(s.shows("ACTIVE POWER PLAN"));
    EXPECT_TRUE(s.shows("Turn off display · Plugged in 10 min · On battery 3 min"));
    EXPECT_TRUE(s.shows("Sleep · Plugged in 30 min · On battery 90 sec"));
    // The active plan's button has no action; the others activate their plan.
    EXPECT_FALSE(enabled(s, "Balanced"));
    EXPECT_EQ(only(s.press("Quiet work")), Message(Message::Request{R::ActivatePowerPlan{kQuietGuid}}));

    // No active plan: every plan button works and the timeout lines are gone.
    auto plans = three_plans();
    plans[0].active = false;
    p.set(plans, std::nullopt);
    Screen& none = p.show();
    EXPECT_TRUE(none.shows("No active plan"));
    EXPECT_FALSE(none.shows("Sleep · Plugged in 30 min · On battery 90 sec"));
    EXPECT_EQ(only(none.press("Balanced")), Message(Message::Request{R::ActivatePowerPlan{kBalancedGuid}}));

    // Busy: every plan button and the hibernation switch are disabled; the texts stay.
    p.set(three_plans(), status_of(80));
    p.h.app->busy = true;
    Screen& busy = p.show();
    EXPECT_FALSE(enabled(busy, "Quiet work"));
    EXPECT_FALSE(enabled(busy, "High performance"));
    EXPECT_TRUE(flip(busy, "Hibernate [Admin]").empty());
    EXPECT_TRUE(busy.shows("Balanced"));

    // An empty list.
    p.h.app->busy = false;
    p.set({}, std::nullopt);
    Screen& empty = p.show();
    EXPECT_TRUE(empty.shows("No power plans available"));
    EXPECT_TRUE(empty.shows("No power plans available."));
    EXPECT_TRUE(empty.shows("No custom plans yet."));
}

TEST(PowerPage, BatteryCard) {
    struct Case {
        win_api::PowerStatus status;
        std::vector<const char*> shown;
        bool bar;
    };
    auto status = [](bool battery, std::optional<std::uint8_t> percent, std::optional<std::uint8_t> health, bool ac) {
        win_api::PowerStatus s = status_of(0, std::nullopt, std::nullopt, health);
        s.has_battery = battery;
        s.battery_percent = percent;
        s.on_ac = ac;
        return s;
    };
    const Case cases[] = {
        {status(true, 20, 70, true), {"20% charged", "AC power connected", "Battery Health · 70%", "Wear 30%"}, true},
        {status(true, 21, 69, false), {"21% charged", "AC power disconnected", "Wear 31%"}, true},
        {status(true, std::nullopt, 120, true), {"Charge unknown", "Wear 0%"}, false},
        {status(false, 100, std::nullopt, true), {"No battery detected", "AC power connected"}, false},
    };
    for (const Case& c : cases) {
        PowerPage p(three_plans(), c.status);
        Screen& s = p.show();
        for (const char* text : c.shown) EXPECT_TRUE(s.shows(text)) << text;
        auto bars = all_of<ui::ProgressBar>(s.ui().root());
        EXPECT_EQ(bars.size(), c.bar ? 1u : 0u) << c.shown.front();
    }
    // The tone turns at 21 percent and at 70 percent health: the bar and the wear badge change colour.
    auto colour_of = [](std::uint8_t percent) {
        PowerPage p(three_plans(), status_of(percent));
        Screen& s = p.show();
        auto list = s.draw();
        std::vector<ui::Color> fills;
        for (const auto* q : list.all<ui::draw::Quad>())
            if (q->background) fills.push_back(*q->background);
        return fills;
    };
    EXPECT_NE(colour_of(20), colour_of(21));
    EXPECT_EQ(colour_of(21), colour_of(90));

    PowerPage unread(three_plans(), std::nullopt);
    Screen& s = unread.show();
    EXPECT_TRUE(s.shows("Battery information unavailable."));
    EXPECT_TRUE(s.shows("Hibernate status unavailable"));
}

TEST(PowerPage, HibernateSwitchSendsTheElevatedCommandAtOnce) {
    PowerPage p;
    Screen& s = p.show();
    EXPECT_TRUE(s.shows("Full charge / design capacity · 54000 / 60000 mWh"));
    // The first switch of the page is hibernation (on): flipping it turns it off.
    EXPECT_EQ(only(flip(s, "Hibernate [Admin]")), Message(Message::Request{R::Elevated{C::SetHibernateEnabled{false}}}));
}

// ---- Plan settings editor ----

TEST(PlanEditor, CleanDraftOneChangeAndSave) {
    PowerPage p;
    Screen& s = p.show();
    EXPECT_TRUE(s.shows("No pending changes."));
    EXPECT_FALSE(enabled(s, "Save plan settings [Admin]"));
    // Values the lists do not offer are shown as the plan has them; an unknown action has no choice.
    EXPECT_TRUE(s.shows("3 min"));
    EXPECT_TRUE(s.shows("90 sec"));
    EXPECT_TRUE(s.shows("0%"));  // the slider stands at 5, the text keeps the plan's value
    EXPECT_TRUE(s.shows(kPickPlaceholder));
    auto sliders = all_of<ui::Slider>(s.ui().root());
    ASSERT_EQ(sliders.size(), 2u);

    PowerPlanDraft draft;
    draft.dc_sleep_timeout_sec = 600;
    p.h.send(Message::PlanDraftChanged{draft});
    Screen& dirty = p.show();
    EXPECT_TRUE(dirty.shows("You have unsaved plan changes."));
    C::UpdatePowerPlanSettings expected;
    expected.guid = kBalancedGuid;
    expected.dc_sleep_timeout_sec = 600;
    EXPECT_EQ(only(dirty.press("Save plan settings [Admin]")), Message(Message::Request{R::Elevated{expected}}));

    // While the page cannot act the save is disabled and the action lists are read-only ("—").
    p.h.app->busy = true;
    Screen& busy = p.show();
    EXPECT_FALSE(enabled(busy, "Save plan settings [Admin]"));
    EXPECT_TRUE(busy.shows(kNoChoice));
    EXPECT_EQ(all_of<ui::PickList>(busy.ui().root()).size(), 1u + 4u + 1u);  // selector, timeouts, template
}

// Each control sends the whole draft with only its own field set; other edits stay as they are.
TEST(PlanEditor, ControlsSendTheDraftWithTheirOwnFieldSet) {
    PowerPage p;
    PowerPlanDraft draft;
    draft.dc_sleep_timeout_sec = 600;
    p.h.send(Message::PlanDraftChanged{draft});
    struct Case {
        std::size_t list;  // pick lists in page order: the plan selector, four timeouts, four actions
        int index, count;
        std::optional<std::uint32_t> PowerPlanDraft::*field;
        std::uint32_t value;
    };
    const Case cases[] = {
        {1, 0, 8, &PowerPlanDraft::ac_display_timeout_sec, 0},
        {2, 7, 8, &PowerPlanDraft::dc_display_timeout_sec, 3600},
        {3, 6, 7, &PowerPlanDraft::ac_sleep_timeout_sec, 7200},
        {5, 3, 4, &PowerPlanDraft::ac_lid_action, 3},
        {8, 2, 4, &PowerPlanDraft::dc_power_button_action, 2},
    };
    for (const Case& c : cases) {
        Screen& s = p.show();
        PowerPlanDraft expected = draft;
        expected.*c.field = c.value;
        EXPECT_EQ(only(choose(s, all_of<ui::PickList>(s.ui().root()).at(c.list), c.index, c.count)),
                  Message(Message::PlanDraftChanged{expected}))
            << c.list;
    }
    Screen& s = p.show();
    EXPECT_EQ(only(choose(s, all_of<ui::PickList>(s.ui().root()).at(0), 2, 3)),
              Message(Message::EditPlanSelected{kQuietGuid}));
}

TEST(PlanEditor, ChoosingAnotherPlanDiscardsTheDraftAndShowsThatPlan) {
    PowerPage p;
    PowerPlanDraft draft;
    draft.ac_max_cpu_percent = 50;
    p.h.send(Message::PlanDraftChanged{draft});
    EXPECT_EQ(p.h.app->power_form.plan_draft_guid, kBalancedGuid);
    Screen& s = p.show();
    auto texts = open_pick_list(s, 0);
    EXPECT_TRUE(has(texts, "Quiet work"));
    p.h.send(Message::EditPlanSelected{kQuietGuid});
    EXPECT_EQ(p.h.app->power_form.plan_draft, PowerPlanDraft{});
    Screen& quiet = p.show();
    EXPECT_TRUE(quiet.shows("No pending changes."));
}

// A reload that shows another plan (Windows switched the active plan, Refresh) keeps the draft for
// the plan it was made for: the editor says so, only reads, and Save stays disabled until a plan is
// chosen in the selector, which starts over.
TEST(PlanEditor, AReloadShowingAnotherPlanKeepsTheDraftForItsPlan) {
    Harness h(std::string("power.plans"));
    std::unique_ptr<Screen> screen;
    auto show = [&]() -> Screen& {
        screen = std::make_unique<Screen>(ui::Size{h.app->window_width - 297, 3000});
        screen->show(power_view(*h.app, *section_page_data(*h.app, Section::Power)));
        screen->draw();
        return *screen;
    };
    Screen& s = show();
    h.send(only(choose(s, all_of<ui::PickList>(s.ui().root()).at(1), 0, 8)).value());  // display, plugged in: Never
    const PowerPlanDraft edited = h.app->power_form.plan_draft;
    ASSERT_EQ(edited.ac_display_timeout_sec, 0u);
    ASSERT_EQ(h.app->power_form.plan_draft_guid, kBalancedGuid);

    for (auto& plan : h.backend().power_plans) plan.active = plan.name == "High performance";
    h.send(Message::Refresh{});
    EXPECT_EQ(h.app->power_form.plan_draft, edited);
    EXPECT_EQ(h.app->power_form.plan_draft_guid, kBalancedGuid);
    Screen& other = show();
    EXPECT_TRUE(other.shows(kPlanDraftForOtherPlan));
    EXPECT_TRUE(other.shows("You have unsaved plan changes."));
    EXPECT_FALSE(enabled(other, "Save plan settings [Admin]"));
    // Only the selector (and the new plan's template, below the editor) still take a choice: the
    // rows show the plan's own values and only read.
    EXPECT_EQ(all_of<ui::PickList>(other.ui().root()).size(), 2u);
    EXPECT_TRUE(all_of<ui::Slider>(other.ui().root()).empty());

    // Neither a stale edit nor a stale save moves the draft to the plan shown.
    PowerPlanDraft stale_edit = edited;
    stale_edit.dc_lid_action = 3;
    h.send(Message::PlanDraftChanged{stale_edit});
    C::UpdatePowerPlanSettings stale_save;
    stale_save.guid = "8C5E7FDA-E8BF-4A96-9A85-A6E23A8C635C";
    stale_save.ac_display_timeout_sec = 0;
    h.backend().clear_calls();
    h.send(Message::Request{R::Elevated{stale_save}});
    EXPECT_EQ(h.backend().count("bridge_run_admin_command"), 0u);
    EXPECT_EQ(h.app->power_form.plan_draft, edited);
    EXPECT_EQ(h.app->power_form.plan_draft_guid, kBalancedGuid);

    // Choosing a plan in the selector clears the draft and edits that plan.
    Screen& again = show();
    h.send(only(choose(again, all_of<ui::PickList>(again.ui().root()).at(0), 1, 3)).value());
    EXPECT_EQ(h.app->power_form.plan_draft, PowerPlanDraft{});
    Screen& fresh = show();
    EXPECT_FALSE(fresh.shows(kPlanDraftForOtherPlan));
    EXPECT_TRUE(fresh.shows("No pending changes."));
    EXPECT_EQ(all_of<ui::PickList>(fresh.ui().root()).size(), 10u);  // the selector, 8 rows, the template
}

// ---- Custom plans ----

TEST(NewPlanForm, CreateButtonFollowsTheNameCheck) {
    struct Case {
        std::string name;
        std::optional<std::string> sent;  // the trimmed name, or none when the button is disabled
    };
    const std::string eighty(80, 'x');
    auto times = [](std::string_view piece, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += piece;
        return out;
    };
    const Case cases[] = {
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"  Gaming  ", "Gaming"},
        {eighty, eighty},
        {" " + eighty + " ", eighty},
        {eighty + "y", std::nullopt},
        {"Tab\there", std::nullopt},
        {"Line\nbreak", std::nullopt},
        {"Ruhig · Büro", "Ruhig · Büro"},
        // Each character counts one, whatever its length in bytes.
        {times("é", 41), times("é", 41)},
        {times("é", 80), times("é", 80)},
        {times("é", 81), std::nullopt},
        {times("省", 80), times("省", 80)},
        {" " + times("省", 80) + " ", times("省", 80)},
        {times("省", 81), std::nullopt},
    };
    for (const Case& c : cases) {
        PowerPage p;
        p.h.app->power_form.new_plan_name = c.name;
        Screen& s = p.show();
        if (!c.sent) {
            EXPECT_FALSE(enabled(s, "Create plan [Admin]")) << c.name;
            continue;
        }
        C::CreatePowerPlan expected{"381b4222-f694-41f0-9685-ff5bb260df2e", *c.sent, false};
        EXPECT_EQ(only(s.press("Create plan [Admin]")), Message(Message::Request{R::Elevated{expected}})) << c.name;
    }
}

// Typed through the update, a name the rules refuse disables "Create plan [Admin]" with their
// sentence under the name; an empty or blank name only disables it.
TEST(NewPlanForm, RefusedNameSaysWhyUnderTheField) {
    const std::string sentence = "power plan name must be 1..=80 visible characters";
    struct Case {
        std::string typed;
        bool refused;  // the sentence is painted
        bool enabled;
    };
    const Case cases[] = {
        {"Tab\there", true, false}, {std::string(81, 'x'), true, false}, {"", false, false},
        {"   ", false, false},      {" Gaming ", false, true},
    };
    PowerPage p;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        p.h.send(Message::NewPlanNameChanged{c.typed});
        Screen& s = p.show();
        EXPECT_EQ(enabled(s, "Create plan [Admin]"), c.enabled);
        EXPECT_EQ(zel_test::count(s, sentence), c.refused ? 1u : 0u);
    }
    // The accepted name goes through the update to the helper.
    auto pressed = only(p.show().press("Create plan [Admin]"));
    ASSERT_TRUE(pressed);
    p.h.send(*pressed);
    EXPECT_EQ(p.h.backend().count("bridge_run_admin_command CreatePowerPlan"), 1u);
}

TEST(NewPlanForm, TemplateChoicesAndAVanishedTemplate) {
    PowerPage p;
    p.h.app->power_form.new_plan_name = "Copy";
    p.h.app->power_form.new_plan_template = kQuietGuid;
    p.h.app->power_form.activate_new_plan = true;
    Screen& s = p.show();
    EXPECT_EQ(only(s.press("Create plan [Admin]")),
              Message(Message::Request{R::Elevated{C::CreatePowerPlan{kQuietGuid, "Copy", true}}}));
    // The template list: the four standard schemes by their table names, then the custom plans.
    auto lists = all_of<ui::PickList>(s.ui().root());
    auto texts = open_pick_list(s, lists.size() - 1);
    for (const char* name : {"Balanced", "Power Saver", "High Performance", "Ultimate Performance", "Quiet work"})
        EXPECT_TRUE(has(texts, name)) << name;

    // The chosen custom plan was deleted: the form falls back to Balanced.
    auto plans = three_plans();
    plans.pop_back();
    p.set(plans, status_of(80));
    Screen& gone = p.show();
    EXPECT_EQ(only(gone.press("Create plan [Admin]")),
              Message(Message::Request{R::Elevated{C::CreatePowerPlan{"381b4222-f694-41f0-9685-ff5bb260df2e", "Copy", true}}}));

    // The activation switch sends the new flag; busy, it and the create button are disabled.
    EXPECT_EQ(only(flip(gone, "Activate after creating")), Message(Message::ActivateNewPlanToggled{false}));
    p.h.app->busy = true;
    Screen& busy = p.show();
    EXPECT_TRUE(flip(busy, "Activate after creating").empty());
    EXPECT_FALSE(enabled(busy, "Create plan [Admin]"));
}

TEST(CustomPlans, ListDeleteAndConfirmation) {
    auto plans = three_plans();
    plans.push_back(plan("22222222-2222-3333-4444-555555555555", "Night owl", false, false));
    plans[0].active = false;
    plans[3].active = true;
    PowerPage p(plans, std::nullopt);
    Screen& s = p.show();
    // The active custom plan has the badge and no delete button; built-in plans are not listed.
    EXPECT_TRUE(s.shows("Active"));
    auto texts = s.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Delete [Admin]"), 1);
    EXPECT_FALSE(has(texts, "High performance") && has(texts, "Delete High performance?"));
    EXPECT_EQ(only(s.press("Delete [Admin]")), Message(Message::ReviewPlanDeletion{kQuietGuid}));
    EXPECT_FALSE(s.shows("Confirm delete [Admin]"));

    p.h.send(Message::ReviewPlanDeletion{kQuietGuid});
    ASSERT_EQ(p.h.app->power_form.pending_plan_deletion, kQuietGuid);
    Screen& pending = p.show();
    EXPECT_TRUE(pending.shows("Delete Quiet work?"));
    EXPECT_TRUE(pending.shows("Windows will remove this custom plan and its settings."));
    EXPECT_EQ(only(pending.press("Confirm delete [Admin]")), Message(Message::ConfirmPlanDeletion{}));
    EXPECT_EQ(only(pending.press("Cancel")), Message(Message::CancelPlanDeletion{}));

    // While a change runs only Cancel still works.
    p.h.app->busy = true;
    Screen& busy = p.show();
    EXPECT_FALSE(enabled(busy, "Confirm delete [Admin]"));
    EXPECT_FALSE(enabled(busy, "Delete [Admin]"));
    EXPECT_TRUE(enabled(busy, "Cancel"));

    // A pending deletion of a plan that became active draws nothing.
    p.h.app->busy = false;
    plans[2].active = true;
    p.set(plans, std::nullopt);
    EXPECT_FALSE(p.show().shows("Delete Quiet work?"));
}

TEST(PowerPage, CreateCardColumns) {
    struct Case {
        float window;
        bool side_by_side;
    };
    // Two columns from a content width of 650 (window 947) on.
    for (Case c : {Case{1160, true}, Case{947, true}, Case{946, false}, Case{700, false}}) {
        PowerPage p;
        p.h.app->window_width = c.window;
        Screen& s = p.show();
        auto form = s.text_bounds("Base template");
        auto panel = s.text_bounds("CUSTOM PLANS");
        ASSERT_TRUE(form && panel);
        EXPECT_EQ(panel->x > form->x + 100, c.side_by_side) << c.window;
    }
}
