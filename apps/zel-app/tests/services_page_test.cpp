// The Services page on the element tree: filter and paging, the start-type choice, start and stop
// with protected services held back, the Streamline mark and a helper's time-out.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture_world.h"
#include "harness.h"
#include "page_test_support.h"
#include "screen.h"
#include "switches.h"
#include "zel_app/kit/panels.h"
#include "zel_app/pages.h"
#include "zel_app/theme.h"
#include "zel_app/view.h"
#include "zel_app/power_services.h"

using namespace zel_app;
using zel_test::all_of;
using zel_test::Harness;
using zel_test::Screen;
using zel_test::only;
using zel_test::enabled;
using zel_test::count;
using zel_test::tooltip_shows;
using R = BackendRequest;
using C = core_model::AdminCommand;

namespace {

// The display name is the service name plus " display", so a row can be found by text such as "Fax
// display"; services are unprotected unless the last argument says otherwise.
win_api::ServiceInfo service(std::string name, std::string state, std::string start, bool is_protected = false) {
    return win_api::ServiceInfo{name, name + " display", std::move(state), std::move(start), is_protected};
}

// A Harness opened on the "services.scm" route, with a Services snapshot that tests can replace.
// show builds a new Screen each time, so changes made to h.app between calls take effect, and no
// hover or open menu carries over.
struct ServicesPage {
    explicit ServicesPage(std::vector<win_api::ServiceInfo> services) : h(std::string("services.scm")) { set(std::move(services)); }
    void set(std::vector<win_api::ServiceInfo> services) {
        auto data = std::make_shared<PageSnapshot>();
        data->services = std::move(services);
        // This replaces the Services section's snapshot in page_data; show reads it back through
        // section_page_data.
        h.app->page_data[section_key(Section::Services)] = data;
    }
    Screen& show() {
        // The width follows the app's content width for its current window_width, so changing
        // window_width before show changes the layout.
        screen = std::make_unique<Screen>(ui::Size{content_width(h.app->window_width), 12000});
        screen->show(services_view(*h.app, *section_page_data(*h.app, Section::Services)));
        screen->draw();
        return *screen;
    }
    Harness h;
    std::unique_ptr<Screen> screen;
};

// The options of the first pick list, read from its open menu.
std::vector<std::string> start_type_options(Screen& s) {
    // These are the page's texts before the menu opens; their count marks where the menu's texts
    // begin in the later draw.
    std::vector<std::string> closed = s.texts();
    auto lists = all_of<ui::PickList>(s.ui().root());
    std::vector<ui::AnyMessage> sent;
    // This is the same instant the Screen's clock starts at, one hour past the epoch, so these
    // events agree with the screen's time as long as wait was not called.
    auto now = ui::TimePoint{} + std::chrono::hours(1);
    // at(0) throws when the page has no pick list; a click at its center opens its menu.
    ui::Point c = lists.at(0)->bounds().center();
    s.ui().handle_event(ui::mouse::Moved{c}, now, sent);
    s.ui().handle_event(ui::mouse::Pressed{ui::MouseButton::Left}, now, sent);
    s.ui().handle_event(ui::mouse::Released{ui::MouseButton::Left}, now, sent);
    // The menu's texts are drawn after the page's.
    std::vector<std::string> open = s.texts();
    std::vector<std::string> out;
    // Starting past the closed texts skips the value the closed list shows, such as "Manual", so
    // only the menu's entries are counted; only the three start-type names are kept.
    for (std::size_t i = closed.size(); i < open.size(); ++i)
        if (open[i] == "Automatic" || open[i] == "Manual" || open[i] == "Disabled") out.push_back(open[i]);
    return out;
}

}  // namespace

// The chip matches states regardless of case ("stopped" counts as Stopped and "RUNNING" as
// Running), and "Stopping" falls under neither. The query also matches display names: "display"
// matches all four, and "fa" matches only "Fax display".
TEST(ServicesList, ChipAndQueryFilter) {
    std::vector<win_api::ServiceInfo> services{service("Spooler", "Running", "Automatic"),
                                               service("Fax", "stopped", "Manual"),
                                               service("Wsearch", "Stopping", "Automatic"),
                                               service("BITS", "RUNNING", "Manual")};
    struct Case {
        const char* chip;
        const char* query;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"All", "", {"Spooler", "Fax", "Wsearch", "BITS"}},
        {"Stopped", "", {"Fax"}},
        {"Running", "", {"Spooler", "BITS"}},
        {"Running", "nothing", {}},
        {"All", "display", {"Spooler", "Fax", "Wsearch", "BITS"}},
        {"All", "fa", {"Fax"}},
    };
    // One harness serves every case: only list_filter changes, and the query is passed straight to
    // collect_matching_services.
    Harness h;
    for (const Case& c : cases) {
        h.app->list_filter = c.chip;
        std::vector<std::string> names;
        for (const auto* s : collect_matching_services(services, *h.app, c.query)) names.push_back(s->service_name);
        EXPECT_EQ(names, c.names) << c.chip << " / " << c.query;
    }
}

TEST(ServicesPage, PagesOfSixtyWithPagersAboveAndBelow) {
    std::vector<win_api::ServiceInfo> many;
    // There are 61 services, one more than a page holds. The names Svc00..Svc09 and Svc10..Svc60
    // stay in the same order whether or not the list is sorted by name, so Svc60 is the only row
    // on page two.
    for (int i = 0; i < 61; ++i) many.push_back(service((i < 10 ? "Svc0" : "Svc") + std::to_string(i), "Stopped", "Manual"));
    ServicesPage p(many);
    Screen& first = p.show();
    // Each pager carries the count line, so it appears twice, once above and once below the rows.
    EXPECT_EQ(count(first, "61 results · Page 1 of 2"), 2u);
    // Every service is Stopped, so each of the sixty rows on page one has a start button.
    EXPECT_EQ(count(first, "Start [Admin]"), 60u);
    // Next on page one sends the zero-based index 1.
    EXPECT_EQ(only(first.press("Next ›")), Message(Message::PageSelected{1}));

    // A page kept from a longer list shows the last page.
    p.h.app->list_page = 5;
    Screen& last = p.show();
    EXPECT_EQ(count(last, "61 results · Page 2 of 2"), 2u);
    EXPECT_EQ(count(last, "Start [Admin]"), 1u);
    EXPECT_TRUE(last.shows("Svc60 display"));

    // No match: the toolbar and both pagers stay.
    p.h.app->list_query = "zzz";
    Screen& none = p.show();
    EXPECT_EQ(count(none, "0 results · Page 1 of 1"), 2u);
    EXPECT_EQ(count(none, "Start [Admin]"), 0u);
    // With no rows shown, "Stopped" can only come from the filter chip.
    EXPECT_TRUE(none.shows("Stopped"));  // the chip
}

TEST(ServicesPage, StartStopAndProtectedServices) {
    struct Case {
        win_api::ServiceInfo service;
        const char* label;
        std::optional<bool> sends;  // the `running` value sent, or none when disabled
        bool protected_badge;
    };
    // A lower-case "stopped" still offers Start. RpcSs gets the badge and a disabled Stop although
    // is_protected is false. A protected service that is stopped can still be started. Paused,
    // Stopping and Unknown states all get a disabled Start.
    const Case cases[] = {
        {service("Spooler", "Running", "Automatic"), "Stop [Admin]", false, false},
        {service("Fax", "Stopped", "Manual"), "Start [Admin]", true, false},
        {service("Fax", "stopped", "Manual"), "Start [Admin]", true, false},
        {service("Custom", "Running", "Automatic", true), "Stop [Admin]", std::nullopt, true},
        {service("RpcSs", "Running", "Automatic"), "Stop [Admin]", std::nullopt, true},  // known to Windows' core
        {service("Custom", "Stopped", "Disabled", true), "Start [Admin]", true, true},
        {service("Paused", "Paused", "Manual"), "Start [Admin]", std::nullopt, false},
        {service("Wait", "Stopping", "Manual"), "Start [Admin]", std::nullopt, false},
        {service("Odd", "Unknown", "Unknown"), "Start [Admin]", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service.service_name + " " + c.service.state);
        // A new page per case, holding only that case's service.
        ServicesPage p({c.service});
        Screen& s = p.show();
        EXPECT_EQ(s.shows("Protected"), c.protected_badge);
        // A disabled button sends nothing when pressed, so the else branch checks its disabled
        // state instead.
        auto sent = s.press(c.label);
        if (c.sends) {
            EXPECT_EQ(only(sent), Message(Message::Request{R::Elevated{C::SetServiceState{c.service.service_name, *c.sends}}}));
        } else {
            EXPECT_FALSE(enabled(s, c.label));
        }
        // The start type offered: "Disabled" never for a protected service.
        auto options = start_type_options(s);
        EXPECT_EQ(std::count(options.begin(), options.end(), "Disabled") > 0, !c.protected_badge) << c.service.start_type;
    }
    // The reason stands in the badge's tooltip.
    ServicesPage held({service("Custom", "Running", "Automatic", true)});
    Screen& s = held.show();
    // The pointer hovers the badge's center, then the clock moves 500 ms; the tooltip text is
    // expected only after that wait.
    s.hover(s.text_bounds("Protected")->center());
    s.wait(std::chrono::milliseconds(500));
    EXPECT_TRUE(s.shows("Windows relies on this service. Stopping it and selecting Disabled are blocked here."));

    // While a change runs every start and stop is disabled.
    ServicesPage busy({service("Fax", "Stopped", "Manual")});
    // busy is set before show, because the view reads it while it is built.
    busy.h.app->busy = true;
    EXPECT_FALSE(enabled(busy.show(), "Start [Admin]"));
}

// "Start [Admin]" and "Stop [Admin]" take one width, so a running and a stopped service keep their
// controls at the same x.
TEST(ServicesPage, StartAndStopShareOneWidth) {
    ServicesPage page({service("Spooler", "Running", "Automatic"), service("Fax", "Stopped", "Manual")});
    Screen& s = page.show();
    // button returns null for a missing label; here each label exists, one per row.
    ui::Rect stop = s.button("Stop [Admin]")->bounds(), start = s.button("Start [Admin]")->bounds();
    EXPECT_FLOAT_EQ(stop.x, start.x);
    EXPECT_FLOAT_EQ(stop.width, start.width);
    auto lists = all_of<ui::PickList>(s.ui().root());
    // There is one start-type pick list per row; both must line up like the buttons.
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_FLOAT_EQ(lists[0]->bounds().x, lists[1]->bounds().x);
}

TEST(ServicesPage, StartTypeChoiceAndApply) {
    struct Case {
        std::string start_type;
        std::optional<std::string> pending;
        const char* shown;
        std::optional<std::string> applies;  // the keyword Apply sends, or none when disabled
    };
    // Pending keywords are lower case and the shown labels capitalized. "manual" over a current
    // Manual is no change, so Apply is disabled. "auto" shows Automatic and Apply sends "auto".
    // Boot is not an option, so without a pending choice the placeholder "Startup type" shows. A
    // "bogus" pending value is ignored, leaving Automatic shown and Apply disabled.
    const Case cases[] = {
        {"Manual", std::nullopt, "Manual", std::nullopt},
        {"Manual", "manual", "Manual", std::nullopt},
        {"Manual", "auto", "Automatic", "auto"},
        {"Boot", std::nullopt, "Startup type", std::nullopt},
        {"Boot", "disabled", "Disabled", "disabled"},
        {"Automatic", "bogus", "Automatic", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start_type + " " + c.pending.value_or("-"));
        ServicesPage p({service("Fax", "Stopped", c.start_type)});
        // pending_start_types is keyed by service name.
        if (c.pending) p.h.app->pending_start_types["Fax"] = *c.pending;
        Screen& s = p.show();
        EXPECT_TRUE(s.shows(c.shown));
        if (c.applies)
            EXPECT_EQ(only(s.press("Apply [Admin]")),
                      Message(Message::Request{R::Elevated{C::SetServiceStartType{"Fax", *c.applies}}}));
        else
            EXPECT_FALSE(enabled(s, "Apply [Admin]"));
    }
    // Choosing an option stores it as the service's pending choice.
    ServicesPage chosen({service("Fax", "Stopped", "Manual")});
    Screen& pick = chosen.show();
    // The stored choice is the keyword "disabled", not the label shown in the menu.
    EXPECT_EQ(only(zel_test::choose(pick, all_of<ui::PickList>(pick.ui().root()).at(0), 2, 3)),
              Message(Message::ServiceStartTypeChosen{"Fax", "disabled"}));

    // A protected service disabled elsewhere shows "Disabled" although the list does not offer it.
    ServicesPage p({service("Custom", "Stopped", "Disabled", true)});
    // The pending "disabled" equals the current start type, and the service is protected, so Apply
    // stays disabled.
    p.h.app->pending_start_types["Custom"] = "disabled";
    Screen& s = p.show();
    EXPECT_TRUE(s.shows("Disabled"));
    EXPECT_FALSE(enabled(s, "Apply [Admin]"));
}

// Real service names with spaces and "$" are offered; a request the shared rules refuse is drawn
// disabled with the refusal as its tooltip, before anything is sent.
TEST(ServicesPage, RequestsTheRulesRefuseAreDisabledWithTheReason) {
    // These are the tooltips expected when nothing is refused: one for start or stop and one for
    // Apply.
    const std::string start_tip = "Start or stop this background Windows service. Requires administrator approval.";
    const std::string apply_tip = "Save the selected startup type with administrator approval.";
    struct Case {
        win_api::ServiceInfo service;
        const char* label;
        std::optional<std::string> refusal;  // start or stop: the tooltip of the disabled button
        std::optional<std::string> apply_refusal;
    };
    // At 257 characters the name is refused with a length message for both requests.
    const std::string long_name(257, 's');
    // "$" and a space are accepted. "/" and "\\" are refused for start, stop and Apply alike. The
    // two protected names are refused only for stop, and Apply stays enabled for them. The refusal
    // quotes the name exactly as given.
    const Case cases[] = {
        {service("MSSQL$SQLEXPRESS", "Stopped", "Manual"), "Start [Admin]", std::nullopt, std::nullopt},
        {service("Bonjour Service", "Running", "Automatic"), "Stop [Admin]", std::nullopt, std::nullopt},
        {service("Bad/Name", "Stopped", "Manual"), "Start [Admin]", "invalid characters in service name: Bad/Name",
         "invalid characters in service name: Bad/Name"},
        {service("..\\Spooler", "Running", "Manual"), "Stop [Admin]", "invalid characters in service name: ..\\Spooler",
         "invalid characters in service name: ..\\Spooler"},
        {service(long_name, "Stopped", "Manual"), "Start [Admin]", "service name length invalid",
         "service name length invalid"},
        {service("RpcSs", "Running", "Automatic"), "Stop [Admin]", "refusing to stop protected Windows service 'RpcSs'",
         std::nullopt},
        {service("W\xC4\xB1nDefend", "Running", "Automatic"), "Stop [Admin]",
         "refusing to stop protected Windows service 'W\xC4\xB1nDefend'", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service.service_name);
        // The pending type always differs from the current one ("auto" for Manual, "manual"
        // otherwise), so only a refusal can disable Apply.
        const std::string other_start_type = c.service.start_type == "Manual" ? "auto" : "manual";
        ServicesPage p({c.service});
        p.h.app->pending_start_types[c.service.service_name] = other_start_type;
        Screen& s = p.show();
        // A button is enabled exactly when no refusal is expected for it.
        EXPECT_EQ(enabled(s, c.label), !c.refusal);
        EXPECT_EQ(enabled(s, "Apply [Admin]"), !c.apply_refusal);
        // A disabled button's tooltip is the refusal text; an enabled one keeps the default
        // explanation.
        EXPECT_TRUE(tooltip_shows(s, c.label, c.refusal.value_or(start_tip)));
        // The Apply tooltip is read on a second, identical page, while s is kept for the press
        // below.
        ServicesPage again({c.service});
        again.h.app->pending_start_types[c.service.service_name] = other_start_type;
        EXPECT_TRUE(tooltip_shows(again.show(), "Apply [Admin]", c.apply_refusal.value_or(apply_tip)));
        // Refused cases end here without pressing anything.
        if (c.refusal) continue;
        // An accepted request goes through the update to the helper.
        auto pressed = only(s.press(c.label));
        ASSERT_TRUE(pressed);
        // The pressed message goes through the harness update, and the fake backend is expected to
        // log one SetServiceState admin command.
        p.h.send(*pressed);
        EXPECT_EQ(p.h.backend().count("bridge_run_admin_command SetServiceState"), 1u);
    }
}

TEST(ServicesPage, StreamlineMarkOnlyWhileItsBaselineExists) {
    ServicesPage p({service("spooler", "Running", "Automatic"), service("WSearch", "Running", "Automatic")});
    // No streamline inspection data exists yet, so neither service carries the mark.
    EXPECT_FALSE(p.show().shows("Streamline"));
    auto inspection = std::make_shared<PageSnapshot>();
    for (auto id : core_model::all_streamline_tweak_ids()) {
        win_api::StreamlineTweakState state;
        state.tweak_id = id;
        // Only DisablePrintSpooler gets a baseline record; every other tweak has none.
        if (id == core_model::StreamlineTweakId::DisablePrintSpooler) state.baseline = core_model::StreamlineBaselineRecord{};
        inspection->streamline_inspection.tweaks.push_back(state);
    }
    p.h.app->page_data[streamline_inspection_key()] = inspection;
    // One mark appears for the two services, matching the one tweak that has a baseline.
    EXPECT_EQ(count(p.show(), "Streamline"), 1u);
    // The shared snapshot is emptied in place, not replaced; page_data still points to it, so the
    // next show sees no tweaks and drops the mark.
    inspection->streamline_inspection.tweaks.clear();
    EXPECT_EQ(count(p.show(), "Streamline"), 0u);
}

TEST(ServicesPage, NarrowWindowPutsTheControlsBelowTheName) {
    // 1160 and 900 sit on either side of the 997 width the expectation switches at.
    for (float window : {1160.f, 900.f}) {
        ServicesPage p({service("Fax", "Stopped", "Manual")});
        p.h.app->window_width = window;
        Screen& s = p.show();
        auto name = s.text_bounds("Fax display");
        auto start = s.text_bounds("Start [Admin]");
        ASSERT_TRUE(name && start);
        // "Below" means the start text's top lies past the bottom edge of the name.
        EXPECT_EQ(start->y > name->y + name->height, window < 997) << window;
    }
}

// A start or stop that the helper gives up on shows the helper's own sentence.
TEST(ServicesPage, HelperTimeOutReachesTheStatusLine) {
    Harness h(std::string("services.scm"));
    const std::string sentence = "Timed out waiting for the service to change state";
    // The fake backend answers SetServiceState with a failed AdminResponse carrying this sentence.
    h.backend().answer_admin("SetServiceState", core_model::AdminResponse{false, sentence, false});
    h.send(Message::Request{R::Elevated{C::SetServiceState{"Fax", true}}});
    // The status line shows the helper's sentence word for word, marked as an error, and busy is
    // cleared once the answer arrives.
    EXPECT_EQ(zel_test::status_text(*h.app), sentence);
    EXPECT_TRUE(zel_test::status_is_error(*h.app));
    EXPECT_FALSE(h.app->busy);
}

TEST(ServicesPage, FixtureListsThreeHundredInEveryStateAndStartType) {
    zel_fixture::FixtureBackend fixture;
    // The fixture must hold exactly 300 services, covering 8 distinct states and 6 start types,
    // with at least one protected.
    ASSERT_EQ(fixture.services.size(), 300u);
    std::set<std::string> states, starts;
    for (const auto& s : fixture.services) {
        states.insert(s.state);
        starts.insert(s.start_type);
    }
    EXPECT_EQ(states.size(), 8u);
    EXPECT_EQ(starts.size(), 6u);
    EXPECT_TRUE(std::any_of(fixture.services.begin(), fixture.services.end(), [](const auto& s) { return s.is_protected; }));
}

// Both routes open populated over the fixture machine, inside the main window.
TEST(ServicesPage, FixtureRoutesOpenPopulated) {
    struct Case {
        const char* route;
        std::vector<const char*> shown;
    };
    const Case cases[] = {
        {"services.scm", {"300 results · Page 1 of 5", "Agent Activation Runtime", "Search services"}},
        {"power.plans", {"Quiet Meetings", "86% charged", "Plan settings", "Create a power plan"}},
    };
    for (const Case& c : cases) {
        // Each route opens on a fresh fixture backend.
        Harness h(std::make_shared<zel_fixture::FixtureBackend>(), std::string(c.route));
        // The window is built as a whole with app_view, sized to the app's window width and drawn
        // in the app's theme.
        Screen s({h.app->window_width, 820}, app_theme(*h.app));
        s.show(app_view(*h.app));
        for (const char* text : c.shown) EXPECT_TRUE(s.shows(text)) << c.route << ": " << text;
    }
}
