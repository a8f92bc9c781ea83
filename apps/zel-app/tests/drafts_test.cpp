// Form drafts and editors: what each edit keeps and when an edit is refused.
#include <gtest/gtest.h>

#include "harness.h"

using namespace zel_app;
using namespace zel_test;
using R = BackendRequest;
using C = core_model::AdminCommand;

// Tests how draft-editing messages change App fields. The cases cover deadzone slider clamping,
// page-bound setters that are dropped while the page cannot act, choices cleared when another
// monitor or plan is picked, proxy edits that need loaded settings, hosts editor edits and the
// confirmation they cancel, theme toggling, and which sections wait for the History load. Each
// test drives its own Harness with messages and then reads App fields directly, so no screen is
// rendered.
TEST(Drafts, DeadzoneSlidersClampToThePagesRules) {
    struct Case {
        std::uint8_t field;
        std::uint8_t percent;
        core_model::ControllerDeadzoneConfig expected;
    };
    // Defaults are 0.24, 0.98, 0.26, 0.98, 0.12. Field 1 sets right inner (10% → 0.10), and field
    // 3 sets the trigger threshold, capped at 0.45 (90% → 0.45).
    const Case cases[] = {
        {0, 80, {0.45f, 0.98f, 0.26f, 0.98f, 0.12f}},  // left inner at most 0.45
        {1, 10, {0.24f, 0.98f, 0.10f, 0.98f, 0.12f}},
        {2, 30, {0.24f, 0.60f, 0.26f, 0.60f, 0.12f}},  // outer ceiling 0.6 to 1.0, both sticks
        {2, 150, {0.24f, 1.00f, 0.26f, 1.00f, 0.12f}},
        {3, 90, {0.24f, 0.98f, 0.26f, 0.98f, 0.45f}},
        {9, 50, {0.24f, 0.98f, 0.26f, 0.98f, 0.12f}},  // an unknown field still creates the defaults
    };
    for (const auto& c : cases) {
        // Traces field · 1000 + percent, e.g. 2150 for field 2 at 150%.
        SCOPED_TRACE(static_cast<int>(c.field) * 1000 + c.percent);
        Harness h;
        h.send(Message::DeadzoneChanged{"pad", c.field, c.percent});
        EXPECT_TRUE(h.app->deadzones_dirty);
        const auto& got = h.app->deadzones.at("pad");
        EXPECT_FLOAT_EQ(got.left_inner, c.expected.left_inner);
        EXPECT_FLOAT_EQ(got.left_outer, c.expected.left_outer);
        EXPECT_FLOAT_EQ(got.right_inner, c.expected.right_inner);
        EXPECT_FLOAT_EQ(got.right_outer, c.expected.right_outer);
        EXPECT_FLOAT_EQ(got.trigger_threshold, c.expected.trigger_threshold);
    }
    // A controller with saved values keeps them and changes only the one field.
    Harness h;
    h.app->deadzones["pad"] = {0.1f, 0.9f, 0.2f, 0.8f, 0.3f};
    h.send(Message::DeadzoneChanged{"pad", 1, 5});
    // Field 1 at 5% gives a right inner of 0.05; the other four saved values are unchanged.
    EXPECT_EQ(h.app->deadzones.at("pad"), (core_model::ControllerDeadzoneConfig{0.1f, 0.9f, 0.05f, 0.8f, 0.3f}));
}

TEST(Drafts, PageBoundSettersOnlyTakeEffectWhileThePageCanAct) {
    Harness h;
    App& app = *h.app;
    win_api::AccessibilitySettings larger;
    larger.text_scale_percent = 150;
    // With busy set the page cannot act, so each page-bound setter below is ignored and its draft
    // stays empty or at its default.
    app.busy = true;
    h.send(Message::AccessibilityDraftChanged{larger});
    h.send(Message::SolidColorChanged{1, 2, 3});
    h.send(Message::InputDraftChanged{win_api::InputSettings{}});
    FirewallRuleDraft web;
    web.name = "Web";
    h.send(Message::FirewallRuleDraftChanged{web});
    h.send(Message::UpdatePolicyDraftChanged{UpdatePolicyDraft{8, 17, std::nullopt, std::nullopt}});
    EXPECT_FALSE(app.accessibility_draft);
    EXPECT_FALSE(app.solid_color);
    EXPECT_FALSE(app.input_draft);
    EXPECT_EQ(app.new_rule_draft, FirewallRuleDraft{});
    EXPECT_FALSE(app.update_policy_draft);
    // Plain setters do not depend on the page.
    h.send(Message::ComputerNameChanged{""});
    EXPECT_EQ(app.computer_name_draft, std::string());
    app.busy = false;
    h.send(Message::AccessibilityDraftChanged{larger});
    h.send(Message::SolidColorChanged{1, 2, 3});
    EXPECT_EQ(app.accessibility_draft, larger);
    EXPECT_EQ(app.solid_color, (std::array<std::uint8_t, 3>{1, 2, 3}));
}

TEST(Drafts, ChoosingAnotherMonitorOrPlanClearsItsChoices) {
    Harness h;
    App& app = *h.app;
    h.send(Message::DisplayModeSelected{win_api::DisplayMode{1280, 720, 60}});
    h.send(Message::DisplayRotationSelected{90});
    // Selecting another monitor clears both pending choices, so an Apply never carries a choice
    // made for a different display.
    h.send(Message::SelectMonitor{"0:1:2"});
    EXPECT_FALSE(app.display_mode_choice);
    EXPECT_FALSE(app.display_rotation_choice);

    PowerPlanDraft draft;
    draft.dc_sleep_timeout_sec = 300;
    h.send(Message::PlanDraftChanged{draft});
    // Picking a plan to edit resets the plan draft to its default, dropping the 300-second
    // timeout.
    h.send(Message::EditPlanSelected{"11111111-2222-3333-4444-555555555555"});
    EXPECT_EQ(app.power_form.plan_draft, PowerPlanDraft{});
}

TEST(Drafts, ProxyEditsNeedTheLoadedSettings) {
    Harness h;
    App& app = *h.app;
    // The proxy settings are not loaded yet, so the toggle creates no draft and marks nothing
    // dirty.
    h.send(Message::ProxyEnabledToggled{true});
    EXPECT_FALSE(app.proxy_draft);
    EXPECT_FALSE(app.proxy_draft_dirty);
    h.send(Message::NavigateTo{Section::Network});
    h.send(Message::NetworkTabSelected{NetworkTab::Proxy});
    // Once the Proxy tab has loaded, an edit creates the draft from the loaded settings and marks
    // it dirty.
    h.send(Message::ProxyBypassChanged{"*.local"});
    EXPECT_EQ(app.proxy_draft->bypass, "*.local");
    EXPECT_TRUE(app.proxy_draft_dirty);
}

TEST(Drafts, HostsEditorEditsOnlyWhileThePageCanActAndCancelAPendingWrite) {
    Harness h;
    App& app = *h.app;
    h.send(Message::NavigateTo{Section::FirewallTasks});
    h.send(Message::FirewallTabSelected{FirewallTasksTab::DiagnosticsHosts});
    h.send(Message::RequestConfirmation{"Write the hosts file?", R::Elevated{C::WriteHostsFile{"x"}}});
    ASSERT_TRUE(app.pending_confirmation);
    // An edit to the hosts text drops the pending write confirmation, so a confirmation never
    // writes text other than what the user was shown.
    h.send(Message::HostsEditorAction{ui::editor::Insert{"#"}});
    EXPECT_FALSE(app.pending_confirmation);
    EXPECT_TRUE(app.hosts_dirty);
    // The insert lands at the start of the fixture's hosts text.
    EXPECT_EQ(app.hosts_editor.text(), "#127.0.0.1 localhost\n");

    app.busy = true;
    // While busy, the insert is ignored and the text stays as it was.
    h.send(Message::HostsEditorAction{ui::editor::Insert{"!"}});
    h.send(Message::HostsEditorAction{ui::editor::Move{ui::editor::Motion::DocumentEnd}});
    EXPECT_EQ(app.hosts_editor.text(), "#127.0.0.1 localhost\n");
    EXPECT_EQ(app.hosts_editor.cursor().line, 1u);
}

TEST(Drafts, ToggleThemeLeavesFollowWindows) {
    Harness h;
    App& app = *h.app;
    EXPECT_EQ(app.theme, ThemeChoice::FollowWindows);
    // The harness starts with FollowWindows resolving to dark. ToggleTheme then leaves
    // FollowWindows for Light, and a second toggle gives Dark.
    EXPECT_EQ(effective_dark_theme(app), ThemeChoice::Dark);  // Windows apps use the dark theme
    h.send(Message::ToggleTheme{});
    EXPECT_EQ(app.theme, ThemeChoice::Light);
    h.send(Message::ToggleTheme{});
    EXPECT_EQ(app.theme, ThemeChoice::Dark);

    // Before the first Overview answer, FollowWindows draws dark; a light Windows theme then wins.
    Harness fresh(std::nullopt, false);
    EXPECT_EQ(effective_dark_theme(*fresh.app), ThemeChoice::Dark);
    fresh.backend().system_info.apps_light = true;
    // Once the Overview summary reports a light apps theme, FollowWindows resolves to Light.
    fresh.settle(reload_overview_summary(*fresh.app));
    EXPECT_EQ(effective_dark_theme(*fresh.app), ThemeChoice::Light);
}

TEST(SectionCanAct, JournalledSectionsWaitForTheHistoryLoad) {
    Harness h;
    App& app = *h.app;
    h.settle(request_section_data(app, LoadKind::Section, static_cast<std::uint8_t>(Section::Power), false));
    // run leaves the History load's answers undelivered, so the History load stays pending.
    auto held = h.run(request_section_data(app, LoadKind::Section, static_cast<std::uint8_t>(Section::History), false));
    // Journalled sections cannot act until the History load finishes, while the rest can act as
    // soon as their own data is in.
    for (Section s : {Section::Power, Section::Devices, Section::Apps, Section::Privacy, Section::Personalize})
        EXPECT_FALSE(section_can_act(app, s)) << static_cast<int>(s);
    for (Section s : {Section::Services, Section::TimeUpdates, Section::Display})
        EXPECT_TRUE(section_can_act(app, s)) << static_cast<int>(s);
    // Delivering the held History answers lets Power act, and its loaded plan list contains the
    // fixture plan.
    for (auto& m : held) h.send(m);
    EXPECT_TRUE(section_can_act(app, Section::Power));
    EXPECT_TRUE(power_plan_exists("11111111-2222-3333-4444-555555555555", section_page_data(app, Section::Power)->power_plans));
}
