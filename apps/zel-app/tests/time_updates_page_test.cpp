// The Time & Updates page on the element tree: Windows Update states, the clock and time zone, the
// language and update policy panels and the history; the time zone choice and the close prompt in
// the core.
#include <gtest/gtest.h>

#include <algorithm>

#include "../src/views/time_updates_views.h"
#include "fixture_world.h"
#include "harness.h"
#include "page_test_support.h"
#include "screen.h"
#include "zel_app/app.h"
#include "zel_app/kit/rows.h"
#include "zel_app/pages.h"

using namespace zel_app;
using zel_test::all_of;
using zel_test::Screen;
using zel_test::elevated;
using zel_test::one;
using zel_test::request;
using C = core_model::AdminCommand;
using R = BackendRequest;

namespace {

// Builds a default App opened on the Time & Updates section. Every test starts from it, so the
// view renders that page and nothing else sets state.
App time_app() {
    App app;
    app.section = Section::TimeUpdates;
    return app;
}

// Makes a fixed time-and-language record with three zones. W. Europe is both the current zone and
// the second list entry, and Nepal's +05:45 gives the list an offset that is not a whole hour.
win_api::TimeLanguageSettings settings() {
    win_api::TimeLanguageSettings t;
    t.local_time = "Tuesday 09:41";
    t.timezone_id = "W. Europe Standard Time";
    t.timezone_display = "(UTC+01:00) Amsterdam";
    t.utc_offset_minutes = 60;
    t.time_zones = {{"GMT Standard Time", "(UTC+00:00) London"}, {"W. Europe Standard Time", "(UTC+01:00) Amsterdam"},
                    {"Nepal Standard Time", "(UTC+05:45) Kathmandu"}};
    t.locale = "en-GB";
    t.ntp_server = "time.windows.com";
    t.short_date_format = "dd/MM/yyyy";
    t.time_format = "HH:mm";
    t.keyboard_layouts = {"English (United Kingdom)", "German"};
    return t;
}

// Wraps a record in a PageSnapshot. Passing std::nullopt yields a page with no time-and-region
// record, which the clock test uses for its unavailable state.
PageSnapshot page(std::optional<win_api::TimeLanguageSettings> t = settings()) {
    PageSnapshot data;
    data.time_language = std::move(t);
    return data;
}

// Renders the page at the app's window width into a fresh Screen. A screen does not follow later
// App changes, so tests call this again after editing state.
std::unique_ptr<Screen> show(const App& app, const PageSnapshot& data) {
    return zel_test::show_page(app.window_width, time_updates_view(app, data));
}

// Makes a pending update titled "Update " plus the id. An empty kbs list is what the panel renders
// as "—", and mb is shown as "N MB".
win_api::PendingUpdate update(std::string id, std::vector<std::string> kbs, std::uint64_t mb, bool mandatory = false) {
    win_api::PendingUpdate u;
    u.update_id = id;
    u.title = "Update " + id;
    u.kb_articles = std::move(kbs);
    u.size_mb = mb;
    u.is_mandatory = mandatory;
    return u;
}

// Opens the n-th pick list of the screen (of `options` entries) and chooses one of them.
std::vector<ui::AnyMessage> choose(Screen& s, std::size_t list_index, std::size_t option, std::size_t options) {
    // list_index counts pick lists in tree order. Index 0 is the time zone list, and index 2 in
    // the policy test is the active hours end list.
    ui::PickList* list = all_of<ui::PickList>(s.ui().root()).at(list_index);
    // The click opens the menu. Anything the click itself sends is kept and returned together with
    // the messages from the choice.
    std::vector<ui::AnyMessage> sent = zel_test::click(s, *list);
    // The same instant is passed to every event below, so no event is judged by elapsed time.
    auto now = ui::TimePoint{} + std::chrono::hours(1);
    // Drawing lays out the open menu, so menu_bounds reports real geometry for the rows.
    s.draw();
    ui::Rect menu = list->menu_bounds();
    // The menu height, less 2, is split evenly into rows. For example, 24 hour rows in a menu 242
    // high are 10 each, so option 3 is hit at y + 35.
    float row = (menu.height - 2) / static_cast<float>(options);
    // The pointer moves to the middle of the chosen row, then a left press and release picks it.
    s.ui().handle_event(ui::mouse::Moved{{menu.center().x, menu.y + row * (static_cast<float>(option) + 0.5f)}}, now, sent);
    s.ui().handle_event(ui::mouse::Pressed{ui::MouseButton::Left}, now, sent);
    s.ui().handle_event(ui::mouse::Released{ui::MouseButton::Left}, now, sent);
    return sent;
}

}  // namespace

// Each case sets the App fields that decide the update panel's state. It then checks the state
// line, whether the check and restart buttons are enabled, and whether an outcome (the list or the
// failure line) is shown.
TEST(WindowsUpdatePanel, StateLineButtonsAndOutcomeByState) {
    win_api::UpdateSearchResult found;
    // u1 is mandatory with one KB article and 92 MB. u2 has no KB article, so its line renders as
    // "— · 5 MB".
    found.updates = {update("u1", {"KB5050009"}, 92, true), update("u2", {}, 5)};
    found.checked_at = "14/01/2025 09:38";
    struct Case {
        const char* name;
        std::function<void(App&)> set;
        const char* state;
        bool check_enabled;
        bool outcome_shown;
    };
    // "checking" sets an empty result alongside the running flag, and "installing" keeps a found
    // result while installing. In both, the running state decides the line and hides the outcome.
    const Case cases[] = {
        {"never checked", [](App&) {}, "Check for the latest updates", true, false},
        {"checking", [](App& a) { a.update_scan_running = true; a.update_scan = win_api::UpdateSearchResult{}; },
         "Checking for updates…", false, false},
        {"failed", [](App& a) { a.update_scan = win_api::fail("Windows Update service is stopped"); }, "Update check failed",
         true, true},
        {"found", [&](App& a) { a.update_scan = found; }, "Updates available", true, true},
        {"up to date", [](App& a) { a.update_scan = win_api::UpdateSearchResult{}; }, "You're up to date", true, true},
        {"installing", [&](App& a) { a.update_scan = found; a.update_install.running = true; }, "Installing updates…", false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app = time_app();
        c.set(app);
        auto s = show(app, page());
        EXPECT_TRUE(s->shows(c.state));
        // While a scan runs, the check button's label becomes the progress text, so the lookup
        // must use whichever label is present.
        const char* check = app.update_scan_running ? "Checking for updates…" : "Check for updates";
        EXPECT_EQ(!s->button(check)->disabled(), c.check_enabled);
        // The restart button follows the same enabled rule as the check button in every case.
        EXPECT_EQ(!s->button("Restart PC [Admin]")->disabled(), c.check_enabled);
        EXPECT_EQ(s->shows("Pending updates") || s->shows("Update check failed · Windows Update service is stopped"),
                  c.outcome_shown);
    }

    // With updates found, the detail lines and each action's message are checked on one screen.
    App app = time_app();
    app.update_scan = found;
    auto s = show(app, page());
    EXPECT_TRUE(s->shows("Last checked 14/01/2025 09:38"));
    EXPECT_TRUE(s->shows("KB5050009 · 92 MB"));
    EXPECT_TRUE(s->shows("— · 5 MB"));
    EXPECT_TRUE(s->shows("Mandatory"));
    EXPECT_EQ(s->press("Install all pending [Admin]"), one(elevated(C::InstallWindowsUpdates{})));
    // The row button sends only u1's id, while the install-all command above carries no ids.
    EXPECT_EQ(s->press("Install [Admin]"), one(elevated(C::InstallWindowsUpdates{{"u1"}})));
    EXPECT_EQ(s->press("Check for updates"), one(Message::CheckForUpdates{}));
    EXPECT_EQ(s->press("Restart PC [Admin]"), one(Message::AskRestart{}));
    EXPECT_EQ(s->press("Open Windows Update ↗"), one(request(R::OpenInWindows{"ms-settings:windowsupdate"})));

    // An empty result switches to the empty text and removes the install-all button entirely; it
    // is not merely disabled.
    app.update_scan = win_api::UpdateSearchResult{};
    s = show(app, page());
    EXPECT_TRUE(s->shows("No pending updates found"));
    EXPECT_FALSE(s->button("Install all pending [Admin]"));
}

TEST(WindowsUpdatePanel, InstallationProgressRestartRequiredAndTheConfirmation) {
    App app = time_app();
    app.update_install.running = true;
    auto s = show(app, page());
    // Before any progress event arrives, the panel shows a starting placeholder.
    EXPECT_TRUE(s->shows("Windows Update progress"));
    EXPECT_TRUE(s->shows("Starting Windows Update…"));

    // The progress fields are: stage, percent 140, item 2 of 3, title, then 1,250,000 of
    // 92,400,000 bytes. The bytes show as "1.2 / 92.4 MB", i.e. millions with one decimal.
    app.update_install.progress = core_model::AdminEvent::Progress{"Downloading", 140, 2, 3, "Cumulative Update", 1250000,
                                                                   92400000};
    s = show(app, page());
    EXPECT_FALSE(s->shows("Starting Windows Update…"));
    EXPECT_TRUE(s->shows("Downloading"));
    EXPECT_TRUE(s->shows("140%"));
    EXPECT_TRUE(s->shows("Cumulative Update (2 / 3)"));
    EXPECT_TRUE(s->shows("1.2 / 92.4 MB"));
    auto bars = all_of<ui::ProgressBar>(s->ui().root());
    ASSERT_EQ(bars.size(), 1u);
    // Above 100 the bar is full: the track and the fill are both as wide as the bar.
    ui::Rect bar = bars[0]->bounds();
    // Counts quads that share the bar's origin and width. Two means the track and the fill both
    // span the whole bar, so 140% is drawn full and no wider.
    int full = 0;
    for (const auto* q : s->draw().all<ui::draw::Quad>())
        if (q->bounds.x == bar.x && q->bounds.y == bar.y && q->bounds.width == bar.width) ++full;
    EXPECT_EQ(full, 2);
    // Clearing the title and the byte total drops both the item line and the byte line. Otherwise
    // a zero total would read "1.2 / 0.0 MB".
    app.update_install.progress->current_title.clear();
    app.update_install.progress->bytes_total = 0;
    s = show(app, page());
    EXPECT_FALSE(s->shows("Cumulative Update (2 / 3)"));
    EXPECT_FALSE(s->shows("1.2 / 0.0 MB"));

    // With a reboot pending, the plain restart button gives way to the restart-required block. The
    // open confirmation then shows its own buttons.
    App reboot = time_app();
    reboot.reboot_required = true;
    reboot.restart_confirmation_open = true;
    // busy disables the restart and confirm buttons, but Cancel still sends its message.
    reboot.busy = true;
    s = show(reboot, page());
    EXPECT_FALSE(s->button("Restart PC [Admin]"));
    EXPECT_TRUE(s->shows("Restart required to finish updates"));
    EXPECT_TRUE(s->button("Restart PC now [Admin]")->disabled());
    EXPECT_TRUE(s->button("Confirm restart")->disabled());
    EXPECT_EQ(s->press("Cancel"), one(Message::CancelRestart{}));
    reboot.busy = false;
    s = show(reboot, page());
    EXPECT_EQ(s->press("Restart PC now [Admin]"), one(Message::AskRestart{}));
    EXPECT_EQ(s->press("Confirm restart"), one(Message::ConfirmRestart{}));
}

TEST(ClockPanel, OffsetLocaleAndTheTimeZoneChoice) {
    struct Offset {
        std::int32_t minutes;
        const char* text;
    };
    // The offsets cover a negative half hour, zero, a quarter hour and the -12:00 extreme. For
    // example, -210 minutes is formatted "UTC-03:30": the sign, then two-digit hours and minutes.
    for (auto c : {Offset{-210, "UTC-03:30"}, Offset{0, "UTC+00:00"}, Offset{345, "UTC+05:45"}, Offset{-720, "UTC-12:00"}}) {
        auto t = settings();
        t.utc_offset_minutes = c.minutes;
        EXPECT_EQ(timezone_line(t), std::string("(UTC+01:00) Amsterdam · ") + c.text + " · DST inactive");
    }
    App app = time_app();
    auto t = settings();
    // An empty locale renders as "—" in the locale line.
    t.locale.clear();
    auto s = show(app, page(t));
    EXPECT_TRUE(s->shows("Locale — · NTP server time.windows.com"));
    // Before a pick, the current zone is shown and cannot be set again.
    EXPECT_TRUE(s->shows("(UTC+01:00) Amsterdam"));
    EXPECT_TRUE(s->button("Set timezone [Admin]")->disabled());
    EXPECT_EQ(s->press("Sync clock now [Admin]"), one(elevated(C::SyncSystemTime{})));
    // Picks the third of three entries in the first list, Nepal. This sends only the selection
    // message with the zone id, not an elevated command.
    auto sent = choose(*s, 0, 2, 3);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(*sent[0].get<Message>(), Message(Message::TimeZoneSelected{"Nepal Standard Time"}));

    // The core keeps the pick; the page then offers to apply it.
    zel_test::Harness h(std::string("time.region"));
    h.send(Message::TimeZoneSelected{"Nepal Standard Time"});
    ASSERT_TRUE(h.app->timezone_choice);
    app.timezone_choice = *h.app->timezone_choice;
    s = show(app, page());
    EXPECT_TRUE(s->shows("(UTC+05:45) Kathmandu"));
    EXPECT_EQ(s->press("Set timezone [Admin]"), one(elevated(C::SetTimeZone{"Nepal Standard Time"})));
    // Choosing the zone that is already current disables the button again, just as before any
    // pick.
    app.timezone_choice = "W. Europe Standard Time";
    EXPECT_TRUE(show(app, page())->button("Set timezone [Admin]")->disabled());

    // A current zone missing from the list: no selection, nothing to set.
    App missing = time_app();
    t = settings();
    t.timezone_id = "Mars Standard Time";
    s = show(missing, page(t));
    // When the current id matches no list entry, the list shows its placeholder text instead of a
    // name.
    EXPECT_TRUE(s->shows("Select timezone"));
    EXPECT_TRUE(s->button("Set timezone [Admin]")->disabled());

    // Without the record: the sync button alone, no language or policy panels.
    s = show(missing, page(std::nullopt));
    EXPECT_TRUE(s->shows("Time and region information unavailable"));
    EXPECT_FALSE(s->button("Sync clock now [Admin]")->disabled());
    EXPECT_FALSE(s->shows("Language & Typing"));
    EXPECT_FALSE(s->shows("Update Policy"));
}

TEST(ClockPanel, ALongZoneNameEndsInAnEllipsisWithTheWholeNameAsTip) {
    // Longer than any field width the panel gives it, as a zone name can be in other languages.
    const std::string zone =
        "(UTC+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna, Belgrade, Bratislava, Budapest, Ljubljana, Prague";
    // Counts the widths at which the label was shortened. The final check needs at least one, so
    // the test cannot pass by never cutting.
    int cut = 0;
    for (float width : {840.f, 1160.f}) {
        App app = time_app();
        app.window_width = width;
        auto t = settings();
        t.time_zones.push_back({"W. Europe Standard Time 2", zone});
        t.timezone_id = "W. Europe Standard Time 2";
        auto s = show(app, page(t));
        // The zone list is the first pick list. Its label is whichever drawn text has its centre
        // inside the list's bounds.
        auto* pick = all_of<ui::PickList>(s->ui().root()).front();
        const ui::draw::Text* label = nullptr;
        for (const auto* d : s->draw().all<ui::draw::Text>())
            if (pick->bounds().contains(d->bounds.center())) label = d;
        ASSERT_NE(label, nullptr) << width;
        if (label->content == zone) continue;  // room enough at this width
        ++cut;
        // Cut at a whole character, never past the field's handle.
        EXPECT_TRUE(label->content.ends_with("…")) << label->content;
        // Removes the three UTF-8 bytes of "…" and checks that what remains is a prefix of the
        // full name.
        EXPECT_TRUE(zone.starts_with(label->content.substr(0, label->content.size() - 3))) << label->content;
        // The label's right edge stays at least 10 left of the list's right edge, so it never runs
        // into the handle.
        EXPECT_LE(label->bounds.right(), pick->bounds().right() - 10);
        // Hovering for a second shows a tip with the whole name, in place of the list's usual help
        // text.
        s->hover(label->bounds.center());
        s->wait(std::chrono::seconds(1));
        EXPECT_TRUE(s->shows(zone));
        EXPECT_FALSE(s->shows("Choose a Windows timezone for this PC."));  // the name stands in its place
    }
    EXPECT_GT(cut, 0);
}

TEST(UpdateHistory, RowsOrTheEmptyStateByTheLoadErrors) {
    App app = time_app();
    PageSnapshot data = page();
    // h1 has two KB articles, joined with ", ", and a date. h2 has neither, so both of its fields
    // show "—".
    auto installed = update("h1", {"KB1", "KB2"}, 0);
    installed.date = "2025-01-14";
    installed.is_installed = true;
    auto failed = update("h2", {}, 0);
    data.update_history = {installed, failed};
    auto s = show(app, data);
    EXPECT_TRUE(s->shows("KB1, KB2 · 2025-01-14"));
    EXPECT_TRUE(s->shows("— · —"));
    EXPECT_TRUE(s->shows("Installed"));
    EXPECT_TRUE(s->shows("Not installed"));
    // History rows offer no install button, even though they are built from the same update
    // records.
    EXPECT_FALSE(s->button("Install [Admin]"));

    struct Case {
        std::vector<std::string> errors;
        const char* shown;
    };
    // The unavailable text appears only when an error entry starts with "Update history" in
    // exactly that case. A lowercase start, or the phrase in the middle of the text, leaves the
    // plain empty text.
    for (const Case& c : {Case{{}, "No update history reported"},
                          Case{{"Time · denied", "Update history · 0x80240022"}, "Update history unavailable"},
                          Case{{"Update history"}, "Update history unavailable"},
                          Case{{"update history · denied"}, "No update history reported"},  // the case counts
                          Case{{"The Update history failed"}, "No update history reported"}}) {
        PageSnapshot empty = page();
        empty.errors = c.errors;
        EXPECT_TRUE(show(app, empty)->shows(c.shown)) << c.shown;
    }
}

TEST(LanguagePolicyPanels, TypingTogglesAndTheEditCondition) {
    App app = time_app();
    auto t = settings();
    t.autocorrect = true;
    t.spellcheck = false;
    auto s = show(app, page(t));
    EXPECT_TRUE(s->shows("Locale · en-GB"));
    EXPECT_TRUE(s->shows("Short date · dd/MM/yyyy   Time · HH:mm"));
    EXPECT_TRUE(s->shows("Keyboards · English (United Kingdom), German"));
    EXPECT_TRUE(s->shows("Windows reports no pause date."));
    // When idle there are four lists: the time zone, the start and end hours, and the pause
    // length.
    EXPECT_EQ(all_of<ui::PickList>(s->ui().root()).size(), 4u);  // time zone, two hours, pause
    EXPECT_EQ(s->press("Open Language & Region ↗"), one(request(R::OpenInWindows{"ms-settings:regionlanguage"})));

    // While a check runs every policy and typing control is read-only; the link stays.
    App checking = time_app();
    checking.update_scan_running = true;
    // An empty keyboard list leaves the line ending right after "Keyboards · ". A pause expiry
    // replaces the no-pause text with the reported date.
    t.keyboard_layouts.clear();
    t.pause_updates_expiry = "2025-02-01";
    s = show(checking, page(t));
    EXPECT_TRUE(s->shows("Keyboards · "));
    EXPECT_TRUE(s->shows("Reported pause end · 2025-02-01"));
    EXPECT_EQ(all_of<ui::PickList>(s->ui().root()).size(), 1u);  // the time zone list only
    EXPECT_TRUE(s->button("Save Update Policy [Admin]")->disabled());
    EXPECT_FALSE(s->button("Open Language & Region ↗")->disabled());
    for (ui::Toggler* toggler : all_of<ui::Toggler>(s->ui().root()))
        EXPECT_TRUE(zel_test::click(*s, *toggler).empty());

    // Idle: each typing toggle sends both values, the flipped one new.
    s = show(app, page(settings()));
    auto togglers = all_of<ui::Toggler>(s->ui().root());
    ASSERT_EQ(togglers.size(), 3u);
    std::vector<Message> messages;
    for (std::size_t i = 0; i < 2; ++i) {
        auto out = zel_test::click(*s, *togglers[i]);
        ASSERT_EQ(out.size(), 1u);
        messages.push_back(*out[0].get<Message>());
    }
    EXPECT_EQ(messages[0], request(R::SetTypingOption{false, true}));
    EXPECT_EQ(messages[1], request(R::SetTypingOption{true, false}));
}

TEST(LanguagePolicyPanels, SaveCarriesTheDraftAndRefusesActiveHoursWindowsIgnores) {
    auto t = settings();  // active hours 8 to 17
    struct Case {
        const char* name;
        UpdatePolicyDraft draft;
        std::optional<C::SetUpdatePolicy> sent;
        const char* refusal;
    };
    // Draft fields are start hour, end hour, pause days and p2p. When only one hour is edited, the
    // other comes from the reported hours, so "end only" sends 8 to 22. A span of 6 to 1 runs 19
    // hours across midnight and is refused, while 20 to 14 is exactly 18 hours and is sent.
    const Case cases[] = {
        {"end only", {std::nullopt, 22, std::nullopt, std::nullopt}, C::SetUpdatePolicy{8, 22, std::nullopt, std::nullopt},
         nullptr},
        {"pause only", {std::nullopt, std::nullopt, 7, std::nullopt},
         C::SetUpdatePolicy{std::nullopt, std::nullopt, 7, std::nullopt}, nullptr},
        {"resume", {std::nullopt, std::nullopt, 0, std::nullopt}, C::SetUpdatePolicy{std::nullopt, std::nullopt, 0, std::nullopt},
         nullptr},
        {"p2p only", {std::nullopt, std::nullopt, std::nullopt, true},
         C::SetUpdatePolicy{std::nullopt, std::nullopt, std::nullopt, true}, nullptr},
        {"start equals end", {17, std::nullopt, std::nullopt, std::nullopt}, std::nullopt,
         "active hours must start and end at different hours"},
        {"over 18 hours", {6, 1, std::nullopt, std::nullopt}, std::nullopt, "active hours must span at most 18 hours"},
        {"18 hours across midnight", {20, 14, std::nullopt, std::nullopt},
         C::SetUpdatePolicy{20, 14, std::nullopt, std::nullopt}, nullptr},
        {"nothing edited", {}, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app = time_app();
        app.update_policy_draft = c.draft;
        auto s = show(app, page(t));
        // A draft that is refused or empty disables Save instead of sending a command.
        if (c.sent) {
            EXPECT_EQ(s->press("Save Update Policy [Admin]"), one(elevated(*c.sent)));
        } else {
            EXPECT_TRUE(s->button("Save Update Policy [Admin]")->disabled());
        }
        if (c.refusal) {
            EXPECT_TRUE(s->shows(c.refusal));
        }
    }

    // Picking an hour sends the whole draft with that field replaced.
    App app = time_app();
    // The draft already holds a 14-day pause, so the test can see that other fields survive an
    // hour pick.
    app.update_policy_draft = UpdatePolicyDraft{std::nullopt, std::nullopt, 14, std::nullopt};
    auto s = show(app, page(t));
    // The third list, end hour, has 24 rows, and row 3 is 03:00. The message carries end 3, keeps
    // the 14-day pause, and leaves the start empty.
    auto sent = choose(*s, 2, 3, 24);  // "Active Hours End", 03:00
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(*sent[0].get<Message>(),
              Message(Message::UpdatePolicyDraftChanged{{std::nullopt, 3, 14, std::nullopt}}));
    // There are four pause choices, and the last is 35 days.
    auto pause = collect_pause_options();
    ASSERT_EQ(pause.size(), 4u);
    EXPECT_EQ(pause.back(), (PickOption{"5 weeks (35 days)", 35}));
    // The hour range is inclusive at both ends, so 0 to 23 gives 24 labels.
    EXPECT_EQ(collect_hour_labels(0, 23).size(), 24u);
}

TEST(TimeUpdatesCore, TheClosePromptEndsWithTheInstallation) {
    zel_test::Harness h(std::string("time.updates"));
    App& app = *h.app;
    app.update_install.running = true;
    // With an install running, a close request opens the confirmation instead of closing the
    // window.
    h.send(Message::CloseRequested{7});
    ASSERT_TRUE(app.close_confirmation);
    h.send(Message::WindowsUpdateEvent{WindowsUpdateJobEvent{
        WindowsUpdateJobEvent::Progress{"Installing", 50, 1, 1, "Update", 0, 0}}});
    EXPECT_TRUE(app.close_confirmation);  // progress does not end it
    h.send(Message::WindowsUpdateEvent{
        WindowsUpdateJobEvent{WindowsUpdateJobEvent::Done{core_model::AdminResponse{true, "Updates installed", false}}}});
    // The Done event ends the prompt even though its response is a success.
    EXPECT_FALSE(app.close_confirmation);

    // A failed installation ends it too.
    app.update_install.running = true;
    h.send(Message::CloseRequested{7});
    ASSERT_TRUE(app.close_confirmation);
    h.send(Message::WindowsUpdateEvent{WindowsUpdateJobEvent{WindowsUpdateJobEvent::Failed{"helper stopped"}}});
    EXPECT_FALSE(app.close_confirmation);
}

TEST(TimeUpdatesPage, FixtureIsPopulated) {
    // Uses the fixture backend instead of the default harness world, so the section's page data
    // comes from fixture records.
    zel_test::Harness h(std::make_shared<zel_fixture::FixtureBackend>(), std::string("time.updates"));
    const PageSnapshot* data = section_page_data(*h.app, Section::TimeUpdates);
    ASSERT_TRUE(data);
    // An 8000-high screen gives the long history room to lay out below the panels.
    Screen s({1160, 8000});
    s.show(time_updates_view(*h.app, *data));
    // The fixture's local time reads as a full date, unlike the short text in settings().
    EXPECT_TRUE(s.shows("Tuesday, 14 January 2025 09:41"));
    EXPECT_GE(data->update_history.size(), 40u);
    EXPECT_TRUE(s.shows("Update history"));
}
