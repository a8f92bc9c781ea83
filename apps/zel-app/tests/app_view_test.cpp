// The main window's view on the element tree: sidebar, header, search results, banners and the
// content pane, drawn from fixture states.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "fake_backend.h"
#include "fixture_world.h"
#include "harness.h"
#include "screen.h"
#include "zel_app/app.h"
#include "zel_app/styles.h"
#include "zel_app/view.h"

using namespace zel_app;
using namespace std::chrono_literals;
using zel_test::Screen;

namespace {

std::unique_ptr<Screen> show(const App& app) {
    auto screen = std::make_unique<Screen>(ui::Size{app.window_width, 820}, app_theme(app));
    screen->show(app_view(app));
    return screen;
}

std::optional<ui::Rect> region(Screen& s, const char* id) {
    if (ui::Widget* w = s.ui().find(id)) return w->bounds();
    return std::nullopt;
}

SharedSnapshot overview_with(win_api::SystemInfo info) {
    auto data = std::make_shared<PageSnapshot>();
    data->system_info = std::move(info);
    return data;
}

core_model::SettingEntry entry(std::string title, Section section, std::optional<std::string> group = std::nullopt,
                               std::optional<std::string> external = std::nullopt, std::string description = "About it") {
    core_model::SettingEntry e;
    e.id = "test." + title;
    e.title = std::move(title);
    e.description = std::move(description);
    e.section = section;
    e.group_key = std::move(group);
    e.external_target = std::move(external);
    return e;
}

void search(App& app, std::string query, std::vector<core_model::SettingEntry> hits) {
    app.global_search_query = std::move(query);
    app.global_search_hits.clear();
    for (auto& e : hits) app.global_search_hits.push_back(core_model::SearchHit{std::move(e), 100});
}

std::size_t index_of(const std::vector<std::string>& texts, std::string_view text) {
    return std::find(texts.begin(), texts.end(), text) - texts.begin();
}

}  // namespace

TEST(MainWindow, SidebarShowsTheGroupsInOrderAndTheSelectedSection) {
    App app;
    app.section = Section::Display;
    auto s = show(app);
    // In the tree (the list scrolls, so its lower part may not be painted).
    std::vector<std::string> texts;
    for (ui::Text* t : zel_test::all_of<ui::Text>(s->ui().root())) texts.push_back(t->content());
    // Group headings upper-cased, each followed by its sections in the sidebar's order.
    const char* order[] = {"CORE",           "Overview", "Display",       "Sound",         "Network",
                           "Devices",        "APPS & POWER", "Apps & Startup", "Power",    "Personalize",
                           "Time & Updates", "SYSTEM & TUNING", "System & Gaming", "Accessibility", "Privacy",
                           "Streamline",     "ADMIN & TOOLS", "Services",     "Firewall & Admin", "Windows Links",
                           "Undo History"};
    for (std::size_t i = 1; i < std::size(order); ++i)
        EXPECT_LT(index_of(texts, order[i - 1]), index_of(texts, order[i])) << order[i];
    // Only the selected section is semibold and only its bar is painted.
    EXPECT_EQ(s->find_text("Display")->font.weight, ui::FontWeight::Semibold);
    EXPECT_EQ(s->find_text("Sound")->font.weight, ui::FontWeight::Normal);
    int bars = 0;
    for (const auto* q : s->draw().all<ui::draw::Quad>())
        if (q->bounds.width == 3 && q->bounds.height == 16 && q->background) ++bars;
    EXPECT_EQ(bars, 1);
    // Every button navigates, the current section's too (a refresh).
    EXPECT_EQ(s->press("Sound"), std::vector<Message>{Message(Message::NavigateTo{Section::Audio})});
    EXPECT_EQ(s->press("Display"), std::vector<Message>{Message(Message::NavigateTo{Section::Display})});
    app.busy = true;
    app.display_trial = DisplayTrial{};
    EXPECT_EQ(show(app)->press("Power"), std::vector<Message>{Message(Message::NavigateTo{Section::Power})});
}

TEST(MainWindow, StreamlineBadgeVersionBadgeAndStatusLine) {
    struct Badge {
        std::optional<std::uint32_t> tracked;  // none: not loaded
        std::uint32_t reset;
        std::optional<Tone> tone;
    };
    for (Badge b : {Badge{std::nullopt, 0, std::nullopt}, Badge{0, 0, std::nullopt}, Badge{3, 0, Tone::Accent},
                    Badge{3, 1, Tone::Warning}}) {
        App app;
        if (b.tracked) {
            auto data = std::make_shared<PageSnapshot>();
            data->streamline_inspection.tracked_count = *b.tracked;
            data->streamline_inspection.reset_count = b.reset;
            app.page_data[streamline_inspection_key()] = data;
        }
        auto badge = streamline_badge(app);
        ASSERT_EQ(badge.has_value(), b.tone.has_value());
        if (badge) {
            EXPECT_EQ(badge->tone, *b.tone);
        }
        EXPECT_EQ(show(app)->shows("3"), b.tone.has_value());
    }

    struct Version {
        std::optional<win_api::SystemInfo> info;
        const char* text;
    };
    win_api::SystemInfo home, pro, bare;
    home.display_version = pro.display_version = "24H2";
    home.is_home_edition = true;
    home.edition_id = pro.edition_id = bare.edition_id = "Professional";
    for (const Version& v : {Version{std::nullopt, "Windows 11"}, Version{home, "Win11 24H2 Home"},
                             Version{pro, "Win11 24H2 Professional"}, Version{bare, "Win11  Professional"}}) {
        App app;
        if (v.info) app.page_data[section_key(Section::Overview)] = overview_with(*v.info);
        EXPECT_EQ(version_badge_text(app), v.text);
        EXPECT_TRUE(show(app)->shows(v.text));
    }

    App app;
    app.section = Section::Services;
    EXPECT_EQ(sidebar_status(app).text, "Ready");
    app.loads_in_flight[section_key(Section::Services)] = 1;
    EXPECT_EQ(sidebar_status(app).text, "Reading Windows…");
    EXPECT_EQ(sidebar_status(app).tone, Tone::Accent);
    app.busy = true;
    EXPECT_EQ(sidebar_status(app).text, "Applying changes…");
    EXPECT_EQ(sidebar_status(app).tone, Tone::Warning);
    EXPECT_TRUE(show(app)->shows("Applying changes…"));
}

TEST(MainWindow, HeaderButtonsFollowTheStateAndTheTheme) {
    App app;
    app.section = Section::Power;
    auto s = show(app);
    EXPECT_TRUE(s->shows("Power plans, battery health and sleep behavior"));
    EXPECT_EQ(s->press("Refresh"), std::vector<Message>{Message(Message::Refresh{})});
    // Before the Overview summary has loaded, following Windows means dark: the button offers light.
    EXPECT_EQ(s->press("Light theme"), std::vector<Message>{Message(Message::ToggleTheme{})});
    EXPECT_FALSE(s->button("×"));  // nothing typed, nothing to clear

    app.busy = true;
    s = show(app);
    EXPECT_TRUE(s->button("Refresh")->disabled());
    EXPECT_FALSE(s->button("Light theme")->disabled());
    app.busy = false;
    app.loads_in_flight[section_key(Section::Power)] = 1;
    EXPECT_TRUE(show(app)->button("Refresh")->disabled());

    win_api::SystemInfo light;
    light.apps_light = true;
    app.page_data[section_key(Section::Overview)] = overview_with(light);
    EXPECT_TRUE(show(app)->button("Dark theme"));
    app.theme = ThemeChoice::Dark;
    EXPECT_TRUE(show(app)->button("Light theme"));

    // A query of spaces offers "×" but floats no results.
    search(app, "   ", {});
    s = show(app);
    EXPECT_EQ(s->press("×"), std::vector<Message>{Message(Message::ClearGlobalSearch{})});
    EXPECT_FALSE(region(*s, kSearchResultsId));
}

TEST(MainWindow, CompactBelowAContentWidthOf820) {
    struct Case {
        float width;
        bool compact;
    };
    for (Case c : {Case{1116, true}, Case{1117, false}, Case{840, true}, Case{1400, false}}) {
        SCOPED_TRACE(c.width);
        WindowMetrics m = window_metrics(c.width);
        EXPECT_EQ(m.compact, c.compact);
        App app;
        app.window_width = c.width;
        search(app, "wi", {entry("Wi-Fi", Section::Network, "wifi")});
        auto s = show(app);
        ui::Rect header = *region(*s, kHeaderId);
        ui::Rect panel = *region(*s, kSearchResultsId);
        ui::Rect box = s->ui().find(kGlobalSearchInput)->bounds();
        const float main_left = 232 + 1 + 24, main_right = c.width - 16;
        EXPECT_FLOAT_EQ(header.height, c.compact ? 104 : 56);
        // The panel's top edge 4 below the header.
        EXPECT_FLOAT_EQ(panel.y, 18 + header.height + 4);
        if (c.compact) {
            EXPECT_FLOAT_EQ(panel.x, main_left);
            EXPECT_FLOAT_EQ(panel.right(), main_right);
            EXPECT_GT(box.y, header.y + 40);  // the box takes the second header line
        } else {
            EXPECT_FLOAT_EQ(panel.width, 460);
            EXPECT_FLOAT_EQ(panel.right(), main_right);
            EXPECT_LT(box.right() - box.x, 300);  // in a 300-wide container, beside the "×"
            EXPECT_LT(box.y, header.y + 20);
        }
    }
}

TEST(SearchPanel, RowsNameTheirDestinationAndTheFirstIsSelected) {
    App app;
    search(app, "wi",
           {entry("Wi-Fi", Section::Network, "wifi"), entry("Resolution", Section::Display, "wifi"),
            entry("Adapters", Section::Network, "WIFI"), entry("Firewall", Section::Network, "wifi", "control.exe"),
            entry("Fonts", Section::Personalize, "fonts", std::nullopt, "")});
    auto s = show(app);
    EXPECT_TRUE(s->shows("5 results"));
    EXPECT_TRUE(s->shows("Enter to open"));
    for (const char* destination : {"Network · Wi-Fi", "Display", "Network", "Opens in Windows ↗", "Personalize · Fonts"})
        EXPECT_TRUE(s->shows(destination)) << destination;
    // Only the first row is semibold and drawn selected.
    EXPECT_EQ(s->find_text("Wi-Fi")->font.weight, ui::FontWeight::Semibold);
    EXPECT_EQ(s->find_text("Resolution")->font.weight, ui::FontWeight::Normal);
    // An empty description leaves the title alone in its row.
    auto row_of = [&](const char* title) { return s->button(title)->bounds().height; };
    EXPECT_LT(row_of("Fonts"), row_of("Resolution"));
    EXPECT_EQ(s->press("Resolution"),
              std::vector<Message>{Message(Message::OpenSearchResult{app.global_search_hits[1].entry})});

    // While a change runs or a display trial waits, only rows that open Windows are disabled.
    for (int state = 0; state < 2; ++state) {
        app.busy = state == 0;
        if (state == 1) app.display_trial = DisplayTrial{};
        auto b = show(app);
        EXPECT_TRUE(b->button("Firewall")->disabled());
        EXPECT_FALSE(b->button("Wi-Fi")->disabled());
        EXPECT_FALSE(b->button("Fonts")->disabled());
    }
    app.display_trial.reset();

    search(app, "wi", {entry("Wi-Fi", Section::Network, "wifi")});
    EXPECT_TRUE(show(app)->shows("1 result"));
    search(app, "zzz", {});
    s = show(app);
    EXPECT_TRUE(s->shows("No matching settings"));
    EXPECT_FALSE(s->shows("Enter to open"));
}

TEST(SearchPanel, DestinationTexts) {
    struct Case {
        core_model::SettingEntry entry;
        const char* destination;
    };
    const Case cases[] = {
        {entry("a", Section::Overview, "storage"), "Overview · Storage Cleanup"},
        {entry("b", Section::Apps, "apps"), "Apps & Startup · Installed Apps"},
        {entry("c", Section::Streamline, "running"), "Streamline · What's running"},
        {entry("d", Section::Network), "Network"},
        {entry("e", Section::Network, "Wifi"), "Network"},  // keys compare exactly
        {entry("f", Section::Audio, "wifi"), "Sound"},
        {entry("g", Section::Services, "apps"), "Services"},
        {entry("h", Section::Devices, "controllers", "ms-settings:devices"), "Opens in Windows ↗"},
    };
    for (const Case& c : cases) EXPECT_EQ(search_destination(c.entry), c.destination) << c.entry.title;
}

TEST(Banners, StandInOrderWithTheirTonesAndButtons) {
    App app;
    auto backend = std::make_shared<zel_test::FakeBackend>();
    app.backend_handle = backend;
    app.section = Section::Services;
    app.status = StatusLine{"Could not stop the service", true};
    app.display_trial = DisplayTrial{backend->fake_clock.monotonic_now() + 4200ms, "{}"};
    app.display_rollback = "{}";
    app.pending_confirmation = PendingConfirmation{"Stop this service?", section_key(Section::Services), {}};
    auto s = show(app);
    ui::Rect status = *region(*s, kStatusBannerId), display = *region(*s, kDisplayBannerId),
             confirm = *region(*s, kConfirmationBannerId);
    EXPECT_LT(status.y, display.y);
    EXPECT_LT(display.y, confirm.y);
    EXPECT_LT(confirm.y, s->ui().find(kDomainContent)->bounds().y);
    // An error: "!" in the danger colour in a danger-toned banner.
    EXPECT_EQ(s->find_text("!")->color, color_roles(s->theme()).danger);
    EXPECT_FALSE(s->shows("✓"));
    // The trial hides the rollback offer; its countdown rounds up.
    EXPECT_TRUE(s->shows("Windows reverts automatically in 5s"));
    EXPECT_FALSE(s->shows("Display rollback available"));
    // Trial buttons stay enabled while a change runs; Confirm needs the section to be able to act.
    EXPECT_FALSE(s->button("Keep changes")->disabled());
    EXPECT_FALSE(s->button("Revert now")->disabled());
    EXPECT_TRUE(s->button("Confirm")->disabled());  // a display trial is pending
    EXPECT_EQ(s->press("Cancel"), std::vector<Message>{Message(Message::CancelPending{})});
    EXPECT_EQ(s->press("Dismiss"), std::vector<Message>{Message(Message::DismissStatus{})});

    app.display_trial.reset();
    app.status = StatusLine{"Service stopped", false};
    s = show(app);
    EXPECT_EQ(s->find_text("✓")->color, color_roles(s->theme()).success);
    EXPECT_EQ(s->press("Retry rollback"), std::vector<Message>{Message(Message::RevertDisplayChanges{})});
    EXPECT_EQ(s->press("Confirm"), std::vector<Message>{Message(Message::ConfirmPending{})});
    app.busy = true;
    s = show(app);
    EXPECT_TRUE(s->button("Retry rollback")->disabled());
    EXPECT_TRUE(s->button("Confirm")->disabled());
    EXPECT_FALSE(s->button("Cancel")->disabled());

    // The Streamline page shows its own confirmation: no banner there.
    app.section = Section::Streamline;
    EXPECT_FALSE(region(*show(app), kConfirmationBannerId));
}

TEST(Banners, CountdownRoundsUpAndStopsAtZero) {
    const MonotonicTime now = MonotonicTime(std::chrono::hours(5));
    struct Case {
        std::chrono::milliseconds left;
        const char* text;
    };
    for (Case c : {Case{15000ms, "15s"}, Case{4200ms, "5s"}, Case{4000ms, "4s"}, Case{1ms, "1s"}, Case{0ms, "0s"},
                   Case{-3000ms, "0s"}}) {
        DisplayTrial trial{now + c.left, "{}"};
        EXPECT_EQ(trial_countdown_text(trial, now), std::string("Windows reverts automatically in ") + c.text);
    }
}

TEST(ContentPane, EachSectionWithOrWithoutItsData) {
    App app;
    app.section = Section::Display;
    app.loads_in_flight[section_key(Section::Display)] = 1;
    EXPECT_TRUE(show(app)->shows("Reading Windows settings…"));
    app.loads_in_flight.clear();
    EXPECT_TRUE(show(app)->shows("Settings unavailable. Select Refresh to try again."));
    app.page_data[section_key(Section::Display)] = std::make_shared<PageSnapshot>();
    EXPECT_TRUE(show(app)->shows("No display information available."));

    // Sections drawn without data never show the loading or unavailable placeholder.
    // (Overview, System & Gaming and Windows Links have their own tests.)
    for (Section s : {Section::Network, Section::Streamline, Section::Devices,
                      Section::FirewallTasks, Section::Personalize}) {
        App bare;
        bare.section = s;
        auto screen = show(bare);
        EXPECT_FALSE(screen->shows("Settings unavailable. Select Refresh to try again."))
            << core_model::section_display_name(s);
    }
}

TEST(ContentPane, TheWheelOverAClosedPickListScrollsThePageAndChangesNothing) {
    // Personalize's taskbar tab, as the window opens it, with "Start Menu Layout" under the pointer.
    zel_test::Harness h(std::make_shared<zel_fixture::FixtureBackend>(), std::string("personalize.taskbar"));
    h.backend().clear_calls();
    h.app->window_width = 840;  // one column of cards, taller than the pane
    Screen s({840, 610}, app_theme(*h.app));
    s.show(app_view(*h.app));
    auto lists = zel_test::all_of<ui::PickList>(s.ui().root());
    ASSERT_FALSE(lists.empty());
    auto* pane = static_cast<ui::Scrollable*>(s.ui().find(kDomainContent));
    ASSERT_GT(pane->max_offset(), 0);
    std::vector<ui::AnyMessage> sent;
    auto now = ui::TimePoint{} + std::chrono::hours(1);
    int tried = 0;
    for (ui::PickList* list : lists) {
        s.ui().scroll_to(kDomainContent, 0);
        ui::Point over = list->bounds().center();
        if (!pane->bounds().contains(over)) continue;  // out of sight at the page's top
        ++tried;
        s.ui().handle_event(ui::mouse::Moved{over}, now, sent);
        for (float notch : {-1.f, 1.f, -1.f})
            s.ui().handle_event(ui::mouse::Wheel{{0, notch}}, now, sent);
        EXPECT_GT(pane->offset(), 0);
    }
    EXPECT_GT(tried, 0);
    for (const auto& any : sent)
        if (const auto* m = any.get<Message>()) h.send(*m);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(h.backend().calls().empty());
}

// However the section changes (a sidebar press, a route, a search), the update asks for its sidebar
// button to be scrolled into view, and at the default 1160 × 820 window the selected button then
// lies whole inside the sidebar's list, whichever section it is and wherever the list was before.
TEST(MainWindow, TheSelectedSidebarItemIsScrolledIntoView) {
    zel_test::Harness h;
    Screen s({1160, 820}, app_theme(*h.app));
    auto apply = [&] {
        s.show(app_view(*h.app));
        for (const std::string& id : h.effects.revealed) s.ui().scroll_into_view(id);
        h.effects.revealed.clear();
    };
    auto selected_shows = [&] {
        ui::Widget* sidebar = s.ui().find(kSidebarId);
        auto lists = zel_test::all_of<ui::Scrollable>(sidebar);
        ui::Widget* item = s.ui().find(sidebar_item_id(h.app->section));
        if (lists.size() != 1 || !item) return ::testing::AssertionFailure() << "no sidebar list or item";
        ui::Rect view = lists[0]->bounds(), b = item->bounds();
        if (b.y >= view.y - 0.01f && b.bottom() <= view.bottom() + 0.01f) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "item at y " << b.y << ".." << b.bottom() << ", view " << view.y
                                             << ".." << view.bottom();
    };
    apply();
    // The list is taller than its view at this size, or the test would prove nothing.
    auto* list = zel_test::all_of<ui::Scrollable>(s.ui().find(kSidebarId))[0];
    ASSERT_GT(list->max_offset(), 0);

    // Down the sidebar and back up by presses, then jumps from one end to the other.
    std::vector<Section> visits;
    for (auto& group : sidebar_groups()) visits.insert(visits.end(), group.sections.begin(), group.sections.end());
    std::vector<Section> back(visits.rbegin(), visits.rend());
    visits.insert(visits.end(), back.begin(), back.end());
    visits.insert(visits.end(), {Section::History, Section::Overview, Section::WindowsLinks, Section::Display});
    for (Section section : visits) {
        h.send(Message::NavigateTo{section});
        apply();
        EXPECT_TRUE(selected_shows()) << core_model::section_display_name(section);
    }

    // A route and a search result reach the sidebar the same way.
    h.send(Message::OpenSettingRoute{"history.undo"});
    apply();
    EXPECT_EQ(h.app->section, Section::History);
    EXPECT_TRUE(selected_shows());
    h.send(Message::NavigateTo{Section::Overview});
    apply();
    h.send(Message::GlobalSearchChanged{"rollback"});
    h.send(Message::GlobalSearchSubmitted{});
    apply();
    EXPECT_EQ(h.app->section, Section::History);
    EXPECT_TRUE(selected_shows());

    // A window started on a route shows its section's button from the first frame.
    zel_test::Harness started(std::string("history.undo"));
    Screen first({1160, 820}, app_theme(*started.app));
    first.show(app_view(*started.app));
    ASSERT_EQ(started.effects.revealed, std::vector<std::string>{sidebar_item_id(Section::History)});
    first.ui().scroll_into_view(started.effects.revealed[0]);
    ui::Rect view = zel_test::all_of<ui::Scrollable>(first.ui().find(kSidebarId))[0]->bounds();
    ui::Rect item = first.ui().find(sidebar_item_id(Section::History))->bounds();
    EXPECT_GE(item.y, view.y - 0.01f);
    EXPECT_LE(item.bottom(), view.bottom() + 0.01f);
}

// The header holds its subtitle however many lines it takes (Streamline's wraps at 1160), and the
// search box and the two buttons stand at the same place in every section, wide and compact; in
// the compact header the search box has its own line below the title and subtitle, so only its x
// stays put there.
TEST(MainWindow, HeaderControlsStandAtTheSamePlaceInEverySection) {
    for (float width : {1160.f, 840.f}) {
        SCOPED_TRACE(width);
        std::optional<std::array<ui::Rect, 3>> first;
        bool some_subtitle_wraps = false;
        for (Section section : core_model::kAllSections) {
            SCOPED_TRACE(core_model::section_display_name(section));
            App app;
            app.window_width = width;
            app.section = section;
            app.status = StatusLine{"Saved", false};
            auto s = show(app);
            std::array<ui::Rect, 3> controls = {s->ui().find(kGlobalSearchInput)->bounds(),
                                                s->button("Refresh")->bounds(), s->button("Light theme")->bounds()};
            if (!first) first = controls;
            ui::Rect header = *region(*s, kHeaderId);
            ui::Rect subtitle = *s->text_bounds(section_subtitle(section));
            const bool compact = window_metrics(width).compact;
            for (std::size_t i = 0; i < controls.size(); ++i) {
                EXPECT_FLOAT_EQ(controls[i].x, (*first)[i].x) << i;
                if (i == 0 && compact)
                    EXPECT_GE(controls[i].y, subtitle.bottom());
                else
                    EXPECT_FLOAT_EQ(controls[i].y, (*first)[i].y) << i;
            }
            some_subtitle_wraps |= subtitle.height > 12 * 1.3f + 0.5f;
            EXPECT_LE(subtitle.bottom(), header.bottom() + 0.01f);
            EXPECT_GE(header.height, window_metrics(width).header_height);
            // What follows the header starts below it.
            EXPECT_GE(region(*s, kStatusBannerId)->y, header.bottom());
        }
        EXPECT_TRUE(some_subtitle_wraps);
    }
}
