// Prompts waiting for "Confirm" on the fixture machine, pressed in the painted window and sent
// through the real `update`: what leaves them in place (opening a link, a Windows page or the undo
// file's save, pressing the sidebar item of the section shown, a reload that still holds their
// item) and what takes them away (a reload that no longer holds it).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "fixture_world.h"
#include "harness.h"
#include "screen.h"
#include "zel_app/app.h"
#include "zel_app/theme.h"
#include "zel_app/view.h"

using namespace zel_app;
using zel_test::Harness;
using zel_test::Screen;

namespace {

using World = std::shared_ptr<zel_fixture::FixtureBackend>;

// The main window, tall enough that every control of these pages is laid out and painted.
class Window {
public:
    explicit Window(Harness& h) : h_(h) {}

    Screen& show() {
        screen_.set_theme(app_theme(*h_.app));
        screen_.show(app_view(*h_.app));
        return screen_;
    }
    bool shows(std::string_view text) { return show().shows(text); }
    bool enabled(std::string_view label) {
        ui::Button* b = show().button(label);
        return b && !b->disabled();
    }
    // Presses the first button with this label and sends what it sent through `update`, settling
    // every job; false when the button is missing or sent nothing.
    bool press(std::string_view label) {
        auto sent = show().press(label);
        for (const auto& m : sent) h_.send(m);
        return !sent.empty();
    }
    bool press_sidebar(Section section) {
        ui::Widget* item = show().ui().find(sidebar_item_id(section));
        if (!item) return false;
        std::vector<ui::AnyMessage> sent;
        auto now = ui::TimePoint{} + std::chrono::hours(1);
        screen_.ui().handle_event(ui::mouse::Moved{item->bounds().center()}, now, sent);
        screen_.ui().handle_event(ui::mouse::Pressed{ui::MouseButton::Left}, now, sent);
        screen_.ui().handle_event(ui::mouse::Released{ui::MouseButton::Left}, now, sent);
        for (const auto& any : sent)
            if (const auto* m = any.get<Message>()) h_.send(*m);
        return !sent.empty();
    }

private:
    Harness& h_;
    Screen screen_{ui::Size{1160, 6000}};
};

}  // namespace

// Opening something changes nothing a prompt speaks of: the prompt stays, and its Confirm then
// does what it said.
TEST(PendingPrompts, OpeningALinkAWindowsPageOrTheUndoFileKeepsThePrompt) {
    struct Case {
        const char* route;
        std::function<void(Harness&)> prepare;
        const char* ask;      // the button that asks
        const char* open;     // the button that only opens something
        const char* opened;   // the call opening it makes
        const char* confirm;  // the prompt's own button
        const char* change;   // the call Confirm makes
    };
    auto nothing = [](Harness&) {};
    const Case cases[] = {
        {"streamline.changes", nothing, "Restore all Streamline changes", "Export undo .reg",
         "bridge_export_streamline_undo", "Confirm", "bridge_revert_streamline 7"},
        {"network.wifi", nothing, "Forget", "Open Windows Wi-Fi ↗", "bridge_open_windows_link", "Confirm",
         "bridge_forget_wifi_network"},
        {"devices.bluetooth", nothing, "Remove", "Pair New Device ↗", "bridge_open_windows_link", "Confirm",
         "bridge_remove_bluetooth_device"},
        {"firewall.diagnostics",
         [](Harness& h) { h.send(Message::HostsEditorAction{ui::editor::Insert{"# lab printer\n"}}); },
         "Save Hosts [Admin]", "Open Event Viewer ↗", "bridge_open_windows_link", "Confirm",
         "bridge_run_admin_command WriteHostsFile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        auto world = std::make_shared<zel_fixture::FixtureBackend>();
        Harness h(world, std::string(c.route));
        Window window(h);
        c.prepare(h);
        ASSERT_TRUE(window.press(c.ask));
        ASSERT_TRUE(h.app->pending_confirmation);
        const std::string prompt = h.app->pending_confirmation->prompt;
        ASSERT_TRUE(window.shows(prompt));

        ASSERT_TRUE(window.press(c.open));
        EXPECT_GE(world->count(c.opened), 1u);
        EXPECT_TRUE(window.shows(prompt));
        ASSERT_TRUE(window.enabled(c.confirm));
        ASSERT_TRUE(window.press(c.confirm));
        EXPECT_EQ(world->count(c.change), 1u);
    }
}

// Streamline reloads whenever its sidebar item is pressed: a prompt that the fresh data still
// bears out stays; one it no longer bears out goes.
TEST(PendingPrompts, StreamlinePromptsOutliveASidebarPressWhileTheirDataHolds) {
    {
        auto world = std::make_shared<zel_fixture::FixtureBackend>();
        Harness h(world, std::string("streamline.changes"));
        Window window(h);
        ASSERT_TRUE(window.press("Restore all Streamline changes"));
        ASSERT_TRUE(window.shows("Restore the original values for 7 tracked settings?"));
        const std::size_t loads = world->count("bridge_inspect_streamline");
        ASSERT_TRUE(window.press_sidebar(Section::Streamline));
        EXPECT_GT(world->count("bridge_inspect_streamline"), loads);  // it did reload
        EXPECT_TRUE(window.shows("Restore the original values for 7 tracked settings?"));
        ASSERT_TRUE(window.press("Confirm"));
        EXPECT_EQ(world->count("bridge_revert_streamline 7"), 1u);
    }
    {
        // Another tool reverted one of the seven meanwhile: "7 tracked settings" is no longer true.
        auto world = std::make_shared<zel_fixture::FixtureBackend>();
        Harness h(world, std::string("streamline.changes"));
        Window window(h);
        ASSERT_TRUE(window.press("Restore all Streamline changes"));
        for (auto& state : world->inspection.tweaks)
            if (state.baseline) {
                state.baseline.reset();
                break;
            }
        ASSERT_TRUE(window.press_sidebar(Section::Streamline));
        EXPECT_FALSE(h.app->pending_confirmation);
        EXPECT_FALSE(window.shows("Restore the original values for 7 tracked settings?"));
        EXPECT_TRUE(window.press("Restore all Streamline changes"));
        EXPECT_TRUE(window.shows("Restore the original values for 6 tracked settings?"));
    }
    {
        // An optional app's removal stays while the app is installed, and goes once it is not.
        auto world = std::make_shared<zel_fixture::FixtureBackend>();
        Harness h(world, std::string("streamline.tuneup"));
        Window window(h);
        ASSERT_TRUE(window.press("Remove"));
        ASSERT_TRUE(h.app->pending_confirmation);
        const std::string prompt = h.app->pending_confirmation->prompt;
        ASSERT_TRUE(window.press_sidebar(Section::Streamline));
        EXPECT_TRUE(window.shows(prompt));
        for (auto& package : world->inspection.packages) package.installed = false;
        ASSERT_TRUE(window.press_sidebar(Section::Streamline));
        EXPECT_FALSE(window.shows(prompt));
        EXPECT_FALSE(h.app->pending_confirmation);
    }
}

// The pages' own review prompts (uninstall, startup removal, firewall rule and power plan
// deletion) hold while a reload still reports their item, and go when it no longer does; their
// Confirm then sends nothing.
TEST(PendingPrompts, ReviewPromptsGoWhenAReloadReportsTheirItemGone) {
    using Prepare = std::function<void(Harness&, const zel_fixture::FixtureBackend&)>;
    struct Case {
        const char* route;
        Prepare prepare;
        const char* review;
        const char* confirm;
        std::function<bool(const App&)> pending;
        std::function<void(zel_fixture::FixtureBackend&, const App&)> remove_item;
        Message confirm_message;
    };
    auto erase = [](auto& list, auto same) { list.erase(std::remove_if(list.begin(), list.end(), same), list.end()); };
    Prepare nothing = [](Harness&, const zel_fixture::FixtureBackend&) {};
    // A startup entry offers its removal in its details.
    Prepare expand = [](Harness& h, const zel_fixture::FixtureBackend& w) {
        for (const auto& entry : w.startup_entries)
            if (!entry.machine_wide) return h.send(Message::ToggleStartupDetails{entry.id});
    };
    const Case cases[] = {
        {"apps.installed", nothing, "Uninstall", "Confirm uninstall", [](const App& a) { return a.pending_uninstall.has_value(); },
         [&](zel_fixture::FixtureBackend& w, const App& a) {
             erase(w.installed_apps, [&](const auto& x) { return x.id == a.pending_uninstall->id; });
         },
         Message::ConfirmUninstall{}},
        {"apps.startup", expand, "Remove", "Confirm removal", [](const App& a) { return a.pending_startup_removal.has_value(); },
         [&](zel_fixture::FixtureBackend& w, const App& a) {
             erase(w.startup_entries, [&](const auto& x) { return x.id == a.pending_startup_removal->id; });
         },
         Message::ConfirmStartupRemoval{}},
        {"firewall.profiles", nothing, "Delete [Admin]", "Confirm delete [Admin]",
         [](const App& a) { return a.pending_rule_deletion.has_value(); },
         [&](zel_fixture::FixtureBackend& w, const App& a) {
             erase(w.firewall_rules, [&](const auto& x) { return x.name == a.pending_rule_deletion->name; });
         },
         Message::ConfirmRuleDeletion{}},
        {"power.plans", nothing, "Delete [Admin]", "Confirm delete [Admin]",
         [](const App& a) { return a.power_form.pending_plan_deletion.has_value(); },
         [&](zel_fixture::FixtureBackend& w, const App& a) {
             erase(w.power_plans, [&](const auto& x) { return x.guid == *a.power_form.pending_plan_deletion; });
         },
         Message::ConfirmPlanDeletion{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        auto world = std::make_shared<zel_fixture::FixtureBackend>();
        Harness h(world, std::string(c.route));
        Window window(h);
        c.prepare(h, *world);
        ASSERT_TRUE(window.press(c.review));
        ASSERT_TRUE(c.pending(*h.app));
        ASSERT_TRUE(window.enabled(c.confirm));

        // Fresh data that still holds the item keeps the prompt.
        h.send(Message::Refresh{});
        EXPECT_TRUE(c.pending(*h.app));
        EXPECT_TRUE(window.enabled(c.confirm));

        // Fresh data without it takes the prompt away, and its Confirm starts nothing.
        c.remove_item(*world, *h.app);
        h.send(Message::Refresh{});
        EXPECT_FALSE(c.pending(*h.app));
        EXPECT_FALSE(window.show().button(c.confirm));
        EXPECT_TRUE(h.update(c.confirm_message).empty());
        EXPECT_FALSE(h.app->busy);
    }
}
