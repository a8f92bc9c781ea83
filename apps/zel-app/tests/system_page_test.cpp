// System & Gaming: the tab frame and its states, the switch rule, what every switch, pick list and
// button sends, the sender and feature filters and the grid columns.
#include <gtest/gtest.h>

#include "fixture_world.h"
#include "harness.h"
#include "screen.h"
#include "switches.h"
#include "zel_app/app.h"
#include "zel_app/kit/rows.h"
#include "zel_app/pages.h"
#include "zel_app/pages/system.h"
#include "zel_app/styles.h"
#include "zel_app/view.h"

using namespace zel_app;
using zel_test::Screen;
using R = BackendRequest;
using C = core_model::AdminCommand;

namespace {

// Wraps a backend request in the message a page sends.
Message request(BackendRequest r) { return Message::Request{std::move(r)}; }

// A snapshot with every Behavior tab filled. It has three notification senders and two optional
// features; the second of each has an empty display name, so the key must serve as the title.
PageSnapshot full_snapshot() {
    PageSnapshot data;
    data.gaming = win_api::GamingSettings{true, false, true, false};
    data.notifications = win_api::NotificationSettings{
        {{"Chat.App", "Team Chat", true}, {"Contoso.Updater_8wekyb3d8bbwe!App", "", false}, {"Mail.App", "Mail", true}},
        true,
        false,
        false};
    data.multitasking = win_api::MultitaskingSettings{false, true, false, true, 3};
    data.developer = win_api::DeveloperSettings{
        {{"Containers-DisposableClientVM", "Windows Sandbox", false}, {"TelnetClient", "", true}}, 0, false, true};
    return data;
}

// An App already on the Behavior section with the given tab selected.
App on_tab(BehaviorTab tab) {
    App app;
    app.section = Section::Behavior;
    app.behavior_tab = tab;
    return app;
}

// The screen is tall enough to lay out every row of a tab. A null data pointer stands for no
// snapshot at all.
std::unique_ptr<Screen> show(const App& app, const PageSnapshot* data) {
    auto s = std::make_unique<Screen>(ui::Size{863, 2400});
    s->show(system_features_view(app, data));
    return s;
}

}  // namespace

// Checks the tab bar and the body for no snapshot, a load in flight, and an empty snapshot.
TEST(SystemPage, TabsAndTheBodyInEachState) {
    App app = on_tab(BehaviorTab::Gaming);
    auto s = show(app, nullptr);
    for (const char* tab : {"Gaming", "Notifications & Focus", "Clipboard & Snap", "Developer & Features"})
        EXPECT_TRUE(s->button(tab)) << tab;
    // Without a snapshot and with no load in flight, the body is the generic unavailable text.
    EXPECT_TRUE(s->shows(kSettingsUnavailable));
    // Pressing a tab sends exactly one SystemTabSelected for that tab.
    auto sent = s->press("Developer & Features");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Message(Message::SystemTabSelected{BehaviorTab::DeveloperFeatures}));

    // A BehaviorTab load with index 0 in flight turns the same missing data into the reading text
    // instead.
    app.loads_in_flight[LoadKey{LoadKind::BehaviorTab, 0}] = 1;
    EXPECT_TRUE(show(app, nullptr)->shows(kReadingSettings));

    struct Case {
        BehaviorTab tab;
        const char* unavailable;
    };
    // An empty snapshot has none of the per-tab records, so each tab shows its own unavailable
    // line while the tab bar stays.
    PageSnapshot empty;
    for (Case c : {Case{BehaviorTab::Gaming, "Gaming settings unavailable."},
                   Case{BehaviorTab::NotificationsFocus, "Notification settings unavailable."},
                   Case{BehaviorTab::ClipboardSnap, "Clipboard and Snap settings unavailable."},
                   Case{BehaviorTab::DeveloperFeatures, "Developer settings unavailable."}}) {
        auto shown = show(on_tab(c.tab), &empty);
        EXPECT_TRUE(shown->shows(c.unavailable)) << c.unavailable;
        EXPECT_TRUE(shown->button("Gaming"));  // the tab bar in every state
    }
}

TEST(SystemPage, GamingSwitchesSendTheWholeRecordWithOneValueReplaced) {
    PageSnapshot data = full_snapshot();  // game mode on, Game Bar off, DVR on, GPU scheduling off
    App app = on_tab(BehaviorTab::Gaming);
    auto s = show(app, &data);
    struct Case {
        const char* label;
        Message sent;
    };
    // Every flip starts from the snapshot on the same screen. Each expected record is therefore
    // the original with one value negated: game mode on becomes {false, false, true}. GPU
    // scheduling is not part of that record and goes through an elevated admin command instead.
    for (const Case& c : {Case{"Game Mode", request(R::SetGamingOptions{false, false, true})},
                          Case{"Xbox Game Bar", request(R::SetGamingOptions{true, true, true})},
                          Case{"Background Capture (Game DVR)", request(R::SetGamingOptions{true, false, false})},
                          Case{"Hardware-Accelerated GPU Scheduling", request(R::Elevated{C::SetHagsEnabled{true}})}}) {
        auto sent = zel_test::flip(*s, c.label);
        ASSERT_EQ(sent.size(), 1u) << c.label;
        EXPECT_EQ(sent[0], c.sent) << c.label;
    }
    // The restart note stays visible after the flips, since the screen is not re-shown.
    EXPECT_TRUE(s->shows("Restart required after changing GPU scheduling."));

    // A change running, the tab's own load in flight or a display trial: inert, values and badge kept.
    App busy = on_tab(BehaviorTab::Gaming);
    // Three blocking conditions are set up: busy, a load in flight for this tab (index 0), and a
    // load in flight for another tab (index 1), which must not block.
    busy.busy = true;
    App loading = on_tab(BehaviorTab::Gaming);
    loading.loads_in_flight[LoadKey{LoadKind::BehaviorTab, 0}] = 3;
    App other_tab_loading = on_tab(BehaviorTab::Gaming);
    other_tab_loading.loads_in_flight[LoadKey{LoadKind::BehaviorTab, 1}] = 3;
    EXPECT_TRUE(behavior_switches_enabled(other_tab_loading));
    // In each blocked state the four switches are still drawn, keeping their values, but clicking
    // them sends nothing.
    for (const App* blocked : {&busy, &loading}) {
        EXPECT_FALSE(behavior_switches_enabled(*blocked));
        auto b = show(*blocked, &data);
        auto togglers = zel_test::all_of<ui::Toggler>(b->ui().root());
        ASSERT_EQ(togglers.size(), 4u);
        for (auto* t : togglers) EXPECT_TRUE(zel_test::flip(*b, t).empty());
        EXPECT_TRUE(b->shows("Restart required after changing GPU scheduling."));
    }
}

TEST(SystemPage, NotificationStatusBadgeAndSwitches) {
    struct Case {
        bool toasts, dnd;
        const char* status;
        const char* badge;
    };
    // Do Not Disturb wins over the toasts flag: with DND on, the status and the Focus badge are
    // the same whether toasts are on or off.
    for (Case c : {Case{true, false, "Notifications are on", "Normal"}, Case{false, false, "Notifications are off", "Normal"},
                   Case{false, true, "Do Not Disturb is on", "Focus"}, Case{true, true, "Do Not Disturb is on", "Focus"}}) {
        PageSnapshot data = full_snapshot();
        data.notifications->toasts_enabled = c.toasts;
        data.notifications->do_not_disturb = c.dnd;
        auto s = show(on_tab(BehaviorTab::NotificationsFocus), &data);
        EXPECT_TRUE(s->shows(c.status)) << c.status;
        EXPECT_TRUE(s->shows(c.badge)) << c.status;
    }
    PageSnapshot data = full_snapshot();  // toasts on, lock screen off, DND off
    auto s = show(on_tab(BehaviorTab::NotificationsFocus), &data);
    struct Flip {
        const char* label;
        R::SetNotificationsEnabled sent;
    };
    // The record's order, as these values show, is toasts, lock screen, DND. From toasts on, lock
    // off and DND off, each flip negates one field: Global gives {false, false, false}, DND gives
    // {true, false, true}.
    for (const Flip& f : {Flip{"Global Notifications", {false, false, false}}, Flip{"Do Not Disturb", {true, false, true}},
                          Flip{"Lock Screen Notifications", {true, true, false}}}) {
        auto sent = zel_test::flip(*s, f.label);
        ASSERT_EQ(sent.size(), 1u) << f.label;
        EXPECT_EQ(sent[0], request(f.sent)) << f.label;
    }
    // A sender's switch is found by its display name but sends its key with the enabled value
    // negated: Mail is on, so false.
    auto sender = zel_test::flip(*s, "Mail");
    ASSERT_EQ(sender.size(), 1u);
    EXPECT_EQ(sender[0], request(R::SetAppNotifications{"Mail.App", false}));
}

TEST(SystemPage, SendersMatchTheTrimmedLowerCasedQueryInNameOrKey) {
    PageSnapshot data = full_snapshot();
    const auto& senders = data.notifications->apps;
    struct Case {
        const char* query;
        std::vector<const char*> shown;
    };
    // The query is trimmed and lower-cased, then matched in name or key. ".app" matches the Team
    // Chat and Mail keys but not the updater key, whose text before "App" is "!", not ".". An
    // empty result shows the no-match line.
    for (const Case& c : {Case{"", {"Team Chat", "Contoso.Updater_8wekyb3d8bbwe!App", "Mail"}},
                          Case{"  TEAM  ", {"Team Chat"}},
                          Case{"updater", {"Contoso.Updater_8wekyb3d8bbwe!App"}},  // no display name: the key
                          Case{"mail.app", {"Mail"}},
                          Case{".app", {"Team Chat", "Mail"}},
                          Case{"zzz", {}}}) {
        App app = on_tab(BehaviorTab::NotificationsFocus);
        app.list_query = c.query;
        auto s = show(app, &data);
        for (const auto& sender : senders) {
            // The same title rule the page uses: display name, or the key when the name is empty.
            std::string name = sender.display_name.empty() ? sender.key : sender.display_name;
            bool expected = std::find(c.shown.begin(), c.shown.end(), name) != c.shown.end();
            EXPECT_EQ(s->shows(name), expected) << c.query << " / " << name;
        }
        EXPECT_EQ(s->shows("No matching notification senders."), c.shown.empty()) << c.query;
        // With an empty query the helper itself returns all three rows, whatever query the App
        // holds.
        EXPECT_EQ(notification_sender_rows(senders, "", true).size(), 3u);
    }
    // The key the sender's switch sends is its own, even when shown by display name.
    Screen s({400, 200});
    s.show(ui::Column(notification_sender_rows(senders, "updater", true)));
    auto sent = zel_test::flip(s, "Contoso.Updater_8wekyb3d8bbwe!App");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], request(R::SetAppNotifications{"Contoso.Updater_8wekyb3d8bbwe!App", true}));
    // With the last argument false the rows' switches are inert: every flip sends nothing.
    s.show(ui::Column(notification_sender_rows(senders, "", false)));
    for (auto* t : zel_test::all_of<ui::Toggler>(s.ui().root())) EXPECT_TRUE(zel_test::flip(s, t).empty());
}

TEST(SystemPage, ClipboardAndSnapSendTheWholeRecord) {
    PageSnapshot data = full_snapshot();  // history off, snap on, assist off, flyout on, Alt+Tab 3
    const win_api::MultitaskingSettings m = *data.multitasking;
    App app = on_tab(BehaviorTab::ClipboardSnap);
    auto s = show(app, &data);
    EXPECT_TRUE(s->shows("History is off"));
    EXPECT_TRUE(s->shows("Don't show tabs"));
    // Copies the snapshot's record, replaces one member through a pointer-to-member, and wraps it.
    // Each expected message therefore differs from the snapshot in exactly one field.
    auto with = [&](auto field, auto value) {
        auto next = m;
        next.*field = value;
        return request(R::SetMultitasking{next});
    };
    using M = win_api::MultitaskingSettings;
    struct Case {
        const char* label;
        Message sent;
    };
    for (const Case& c : {Case{"Clipboard History (Win+V)", with(&M::clipboard_history, true)},
                          Case{"Snap Windows", with(&M::snap_windows, false)},
                          Case{"Snap Assist", with(&M::snap_assist, true)},
                          Case{"Snap Layouts Flyout", with(&M::snap_assist_flyout, false)}}) {
        auto sent = zel_test::flip(*s, c.label);
        ASSERT_EQ(sent.size(), 1u) << c.label;
        EXPECT_EQ(sent[0], c.sent) << c.label;
    }
    auto lists = zel_test::all_of<ui::PickList>(s->ui().root());
    ASSERT_EQ(lists.size(), 1u);
    // Choosing option 1 of the four Alt+Tab choices sends the record with alt_tab_filter set to 1.
    auto chosen = zel_test::choose(*s, lists[0], 1, 4);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], with(&M::alt_tab_filter, 1u));
    auto cleared = s->press("Clear Clipboard");
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared[0], request(R::ClearClipboard{}));

    // While busy, the Clear Clipboard button is disabled and the pick list is replaced by
    // read-only text still showing the current choice.
    app.busy = true;
    auto b = show(app, &data);
    EXPECT_TRUE(b->button("Clear Clipboard")->disabled());
    EXPECT_TRUE(zel_test::all_of<ui::PickList>(b->ui().root()).empty());  // read-only, the choice still shown
    EXPECT_TRUE(b->shows("Don't show tabs"));
}

TEST(SystemPage, DeveloperOptionsChangeExactlyOneSetting) {
    PageSnapshot data = full_snapshot();  // developer mode off, long paths on, sudo 0
    App app = on_tab(BehaviorTab::DeveloperFeatures);
    auto s = show(app, &data);
    EXPECT_TRUE(s->shows("Disabled"));
    auto mode = zel_test::flip(*s, "Developer Mode [Admin]");
    ASSERT_EQ(mode.size(), 1u);
    // SetDeveloperOptions carries three optionals and sets only the one changed. Developer mode
    // off becomes true, long paths on becomes false, and choosing option 3 of the list sends 3.
    EXPECT_EQ(mode[0], request(R::Elevated{C::SetDeveloperOptions{true, std::nullopt, std::nullopt}}));
    auto paths = zel_test::flip(*s, "Win32 Long Paths (>260 chars) [Admin]");
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], request(R::Elevated{C::SetDeveloperOptions{std::nullopt, false, std::nullopt}}));
    auto lists = zel_test::all_of<ui::PickList>(s->ui().root());
    ASSERT_EQ(lists.size(), 1u);
    auto sudo = zel_test::choose(*s, lists[0], 3, 4);
    ASSERT_EQ(sudo.size(), 1u);
    EXPECT_EQ(sudo[0], request(R::Elevated{C::SetDeveloperOptions{std::nullopt, std::nullopt, 3u}}));
    // The Windows Features button opens the system's optional features program.
    auto open = s->press("Open Windows Features ↗");
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0], request(R::OpenInWindows{"OptionalFeatures.exe"}));

    // While busy, switches send nothing, the pick list disappears and the button is disabled.
    app.busy = true;
    auto b = show(app, &data);
    for (auto* t : zel_test::all_of<ui::Toggler>(b->ui().root())) EXPECT_TRUE(zel_test::flip(*b, t).empty());
    EXPECT_TRUE(zel_test::all_of<ui::PickList>(b->ui().root()).empty());
    EXPECT_TRUE(b->button("Open Windows Features ↗")->disabled());
}

TEST(SystemPage, OptionalFeaturesShowNameAndKeyAndMatchEither) {
    PageSnapshot data = full_snapshot();
    struct Case {
        const char* query;
        bool sandbox, telnet;
    };
    // The query is trimmed and matched case-insensitively against name or key. "disposable" finds
    // the sandbox through its key, and " telnet " finds the nameless feature after trimming.
    for (Case c : {Case{"", true, true}, Case{"SANDBOX", true, false}, Case{"disposable", true, false},
                   Case{" telnet ", false, true}, Case{"nothing", false, false}}) {
        App app = on_tab(BehaviorTab::DeveloperFeatures);
        app.list_query = c.query;
        auto s = show(app, &data);
        EXPECT_EQ(s->shows("Windows Sandbox"), c.sandbox) << c.query;
        EXPECT_EQ(s->shows("Containers-DisposableClientVM"), c.sandbox) << c.query;  // the key below the name
        EXPECT_EQ(s->shows("TelnetClient"), c.telnet) << c.query;                     // no name: the key as title
        EXPECT_EQ(s->shows("No matching optional features."), !c.sandbox && !c.telnet) << c.query;
    }
    // With no features at all, the section heading stays and the no-match line is shown.
    data.developer->optional_features.clear();
    auto s = show(on_tab(BehaviorTab::DeveloperFeatures), &data);
    EXPECT_TRUE(s->shows("Windows Optional Features"));
    EXPECT_TRUE(s->shows("No matching optional features."));
}

TEST(SystemPage, GridColumnsFollowTheWindowWidth) {
    struct Case {
        float width;
        BehaviorColumns columns;
    };
    // Column counts change with width. At 600 every grid has one column, and 797 gives only the
    // second grid two. A width of 3000 keeps the same counts as 1160.
    for (Case c : {Case{1160, {2, 3, 2, 3}}, Case{600, {1, 1, 1, 1}}, Case{797, {1, 2, 1, 1}},
                   Case{3000, {2, 3, 2, 3}}})
        EXPECT_EQ(behavior_columns(c.width), c.columns) << c.width;
}

TEST(SystemPage, FixtureRoutesShowTheirPagesPopulated) {
    struct Case {
        const char* route;
        const char* text;
    };
    for (Case c : {Case{"behavior.gaming", "Restart required after changing GPU scheduling."},
                   Case{"behavior.notifications", "Team Chat"}, Case{"behavior.clipboard", "History is on"},
                   Case{"behavior.developer", "Windows Subsystem for Linux"},
                   Case{"privacy.consent", "18 of 30 permissions allowed"}, Case{"history.undo", "80 recorded changes"},
                   Case{"panel.WindowsLinks", "Open ↗"}}) {
        // Each case starts the app on a fixture route with the fixture backend. The screen uses
        // the theme the app itself picks, and the page must show a populated line.
        zel_test::Harness h(std::make_shared<zel_fixture::FixtureBackend>(), std::string(c.route));
        Screen s({1160, 820}, app_theme(*h.app));
        s.show(app_view(*h.app));
        EXPECT_TRUE(s.shows(c.text)) << c.route;
    }
}
