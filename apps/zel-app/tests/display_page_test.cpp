// The Display page over the fixture machine: the monitor diagram's fit, hit test, drawing and
// events; the selected display's panels and their Apply rules; the Advanced card; the per-app GPU
// preferences.
#include <gtest/gtest.h>

#include <cmath>

#include "fixture_world.h"
#include "harness.h"
#include "page_probe.h"
#include "screen.h"
#include "switches.h"
#include "zel_app/pages.h"
#include "zel_app/system_pages.h"

using namespace zel_app;
using win_api::DisplayMode;
using win_api::MonitorInfo;
using zel_test::all_of;
using zel_test::Harness;
using zel_test::Screen;

namespace {

// Tests the Display page against the fixture backend in two layers. The first is the monitor
// diagram's pure functions, which fit the desktop into the canvas, place each monitor's rectangle
// and hit-test a point; these are followed by the canvas's drawing and its event handling. The
// second is the rendered page, driven through a Harness and a Screen, which checks the selected
// display's panels, when each Apply button is enabled and what it sends, and the per-app GPU
// preference editor. mon builds a 60 Hz MonitorInfo whose name and device name are made from its
// id. Page re-renders display_view from the app's current snapshot, so a test sends messages
// through the harness and then calls show to see them.
MonitorInfo mon(std::string id, std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h, bool primary = false) {
    MonitorInfo m;
    m.id = std::move(id);
    m.name = "Monitor " + m.id;
    m.device_name = "\\\\.\\DISPLAY" + m.id;
    m.x = x;
    m.y = y;
    m.width = w;
    m.height = h;
    m.refresh_hz = 60;
    m.is_primary = primary;
    return m;
}

struct Page {
    Harness h{std::make_shared<zel_fixture::FixtureBackend>(), std::string("display.resolution")};
    // At 1160 wide, display_grid_columns gives two columns for both the panels and the Advanced
    // card (the 1160 → 2, 2 case in LabelsAndLists), so every panel shown in the fixture fits on
    // this screen.
    Screen s{{1160, 2400}};

    // Dereferences the snapshot for Display directly, so it relies on that section's data being
    // present, as it is once the fixture harness has started.
    const PageSnapshot& data() { return *section_page_data(*h.app, Section::Display); }
    // data() is read again on each call, so any message sent since the last show is reflected;
    // tests that install their own snapshot call display_view with it instead.
    void show() { s.show(display_view(*h.app, data())); }
};

// Screen presses return the Message values a control emits, and backend calls arrive wrapped like
// this, so expected lists are built with this helper.
Message request(BackendRequest r) { return Message(Message::Request{std::move(r)}); }

// Keeps only the Text draw commands, in drawing order, so a test can compare the labels a canvas
// drew without the quads around them.
std::vector<ui::draw::Text> frame_texts(ui::Frame& frame) {
    std::vector<ui::draw::Text> out;
    for (auto& c : frame.commands())
        if (auto* t = std::get_if<ui::draw::Text>(&c)) out.push_back(*t);
    return out;
}

}  // namespace

// ---- The diagram's maths -------------------------------------------------------------------

TEST(MonitorArrangement, FitCentresTheDesktopAndKeepsItsAspect) {
    struct Case {
        std::vector<MonitorInfo> monitors;
        float w, h;
        float scale, offset_x, offset_y;
    };
    // The expected values follow from margins of 20 horizontally and 16 vertically. On 800 × 210
    // this leaves 760 × 178, the scale is the smaller ratio 178/1080 ≈ 0.1648, and each offset
    // centres the scaled desktop: (800 − 1920·0.1648)/2 ≈ 241.8 and (210 − 178)/2 = 16. With no
    // monitors, 100 × 100 leaves 60 × 68, so the scale is 60 and both offsets are (100 − 60)/2 =
    // 20. On 10 × 10 both sizes clamp to 1, giving 1/100 and (10 − 1)/2 = 4.5.
    const Case cases[] = {
        // 1920 × 1080 on 800 × 210: min(760 / 1920, 178 / 1080).
        {{mon("1", 0, 0, 1920, 1080)}, 800, 210, 178.0f / 1080, (800 - 1920 * (178.0f / 1080)) / 2, 16},
        // Side by side: a desktop 3840 wide.
        {{mon("1", 0, 0, 1920, 1080), mon("2", 1920, 0, 1920, 1080)}, 800, 210, 178.0f / 1080,
         (800 - 3840 * (178.0f / 1080)) / 2, 16},
        // No monitors: a 1 × 1 desktop.
        {{}, 100, 100, 60, 20, 20},
        // A canvas smaller than its margins: the available size is at least 1.
        {{mon("1", 0, 0, 100, 100)}, 10, 10, 0.01f, 4.5f, 4.5f},
    };
    for (const Case& c : cases) {
        ArrangementLayout l = monitor_canvas_bounds(c.monitors, c.w, c.h);
        EXPECT_NEAR(l.scale, c.scale, 1e-5f);
        EXPECT_NEAR(l.offset_x, c.offset_x, 1e-3f);
        EXPECT_NEAR(l.offset_y, c.offset_y, 1e-3f);
    }
}

TEST(MonitorArrangement, RectanglesAreInsetAndStayInsideWithNegativeCoordinates) {
    std::vector<MonitorInfo> ms = {mon("1", 0, 0, 1920, 1080, true), mon("2", 1920, 0, 1920, 1080),
                                   mon("3", -1080, -400, 1080, 1920)};
    // The bounds start at the smallest corner over all monitors, here the portrait one at (−1080,
    // −400), so every rectangle is measured from it and lands inside the canvas.
    ArrangementLayout l = monitor_canvas_bounds(ms, 800, 210);
    EXPECT_EQ(l.min_x, -1080);
    EXPECT_EQ(l.min_y, -400);
    for (const auto& m : ms) {
        ui::Rect r = monitor_canvas_rect(m, l);
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.width, 800);
        EXPECT_LE(r.y + r.height, 210);
    }
    // Touching monitors keep a 4-pixel gap.
    ui::Rect a = monitor_canvas_rect(ms[0], l), b = monitor_canvas_rect(ms[1], l);
    // Monitors 1 and 2 share the edge x = 1920. The 4-pixel gap therefore comes from insetting
    // each rectangle by 2 on every side.
    EXPECT_NEAR(b.x - (a.x + a.width), 4, 1e-3f);
    // One monitor on 800 × 210: about 312 × 174.
    ui::Rect one = monitor_canvas_rect(ms[0], monitor_canvas_bounds({ms[0]}, 800, 210));
    // 1920 · 178/1080 ≈ 316.4 wide and 178 high, each less the 4 pixels of inset.
    EXPECT_NEAR(one.width, 312.4f, 0.1f);
    EXPECT_NEAR(one.height, 174, 0.01f);
}

TEST(MonitorArrangement, HitTestEdgesOverlapAndOutside) {
    std::vector<MonitorInfo> ms = {mon("1", 0, 0, 1920, 1080), mon("2", 960, 0, 1920, 1080)};  // overlapping
    const ui::Size size{800, 210};
    // monitor_canvas_hit takes only the canvas size, so the test builds the layout from the same
    // 800 × 210 to know where a and b lie.
    ArrangementLayout l = monitor_canvas_bounds(ms, size.width, size.height);
    ui::Rect a = monitor_canvas_rect(ms[0], l), b = monitor_canvas_rect(ms[1], l);
    struct Case {
        std::optional<ui::Point> at;
        const char* hit;  // null: none
    };
    // Rectangles are half-open: the left and top edges count, the right and bottom edges do not.
    // Where monitors overlap, the one later in the list is hit, and a missing cursor position hits
    // nothing.
    const Case cases[] = {
        {ui::Point{a.x, a.y}, "1"},                                 // left-top edge hits
        {ui::Point{a.x - 0.01f, a.y + 5}, nullptr},                 // just left of it
        {ui::Point{a.x + 5, a.y + a.height}, nullptr},              // bottom edge does not
        {ui::Point{b.x + b.width, b.y + 5}, nullptr},               // right edge does not
        {ui::Point{b.x + 1, b.y + 5}, "2"},                         // overlap: the later one wins
        {std::nullopt, nullptr},                                    // not over the canvas
        {ui::Point{-5, 50}, nullptr},
    };
    for (const Case& c : cases) {
        const MonitorInfo* hit = monitor_canvas_hit(ms, size, c.at);
        if (c.hit) {
            ASSERT_NE(hit, nullptr);
            EXPECT_EQ(hit->id, c.hit);
        } else {
            EXPECT_EQ(hit, nullptr);
        }
    }
}

TEST(MonitorArrangement, LabelsByRectangleSizeAndFillsByState) {
    MonitorArrangement program;
    // The tiny monitor is 1/20 of the big one's size.
    program.monitors = {mon("1", 0, 0, 3000, 1600, true), mon("2", 3000, 0, 600, 340, true),
                        mon("3", 3600, 0, 150, 120, true)};
    program.selected_id = "1";
    program.hovered_id = "2";
    // Same 800 × 210 as the layout computed below, so the rectangles checked there are the ones
    // that were drawn.
    ui::Frame frame({800, 210});
    monitor_arrangement_canvas(program, frame);
    std::vector<std::string> contents;
    for (auto& t : frame_texts(frame)) contents.push_back(t.content);
    ArrangementLayout l = monitor_canvas_bounds(program.monitors, 800, 210);
    ui::Rect mid = monitor_canvas_rect(program.monitors[1], l), tiny = monitor_canvas_rect(program.monitors[2], l);
    // The middle rectangle is large enough for a number (30 × 24) but below the size needed for
    // "PRIMARY" (62 × 48), and the tiny one is below the number size. Since all three monitors are
    // primary, the expected texts depend only on rectangle size.
    ASSERT_TRUE(mid.width >= 30 && mid.height >= 24 && (mid.width < 62 || mid.height < 48)) << mid.width << "x" << mid.height;
    ASSERT_TRUE(tiny.width < 30 || tiny.height < 24);
    // Numbers for the big and the middle one, "PRIMARY" only on the big one.
    EXPECT_EQ(contents, (std::vector<std::string>{"1", "PRIMARY", "2"}));

    std::vector<std::uint32_t> fills;
    for (auto& c : frame.commands())
        if (auto* q = std::get_if<ui::draw::Quad>(&c))
            if (q->background) fills.push_back(ui::to_hex(*q->background));
    ASSERT_GE(fills.size(), 3u);
    // Fills come in monitor order. The selected monitor mixes 18% of the accent into white, the
    // hovered one 8%, and a plain one stays white.
    EXPECT_EQ(fills[0], ui::to_hex(ui::mix(ui::Color::hex(0xFFFFFF), ui::Color::hex(0x005FB8), 0.18f)));  // selected
    EXPECT_EQ(fills[1], ui::to_hex(ui::mix(ui::Color::hex(0xFFFFFF), ui::Color::hex(0x005FB8), 0.08f)));  // hovered
    EXPECT_EQ(fills[2], 0xFFFFFFu);                                                                        // plain
}

TEST(MonitorArrangement, HoverIsPublishedOnChangeOnlyAndClicksSelect) {
    MonitorArrangement program;
    program.monitors = {mon("1", 0, 0, 1920, 1080), mon("2", 1920, 0, 1920, 1080)};
    const ui::Size size{800, 210};
    ArrangementLayout l = monitor_canvas_bounds(program.monitors, size.width, size.height);
    ui::Point on1 = monitor_canvas_rect(program.monitors[0], l).center();
    ui::Point empty{2, 2};
    using namespace ui::canvas_event;
    // Unwraps the canvas result into the app Message it carries, or nullopt when the event
    // produced none.
    auto msg = [&](const ui::CanvasEvent& e) -> std::optional<Message> {
        auto r = monitor_canvas_update(program, e, size);
        if (!r.message) return std::nullopt;
        return *r.message->get<Message>();
    };
    // Nothing hovered yet.
    EXPECT_EQ(msg(CursorMoved{on1}), Message(Message::MonitorHovered{"1"}));
    EXPECT_EQ(msg(CursorMoved{empty}), std::nullopt);
    EXPECT_EQ(msg(CursorLeft{}), std::nullopt);
    // With hovered_id at "1", moving inside monitor 1 publishes nothing, while leaving it
    // publishes a cleared hover. A hover message therefore goes out only when the hovered monitor
    // changes.
    program.hovered_id = "1";
    EXPECT_EQ(msg(CursorMoved{on1}), std::nullopt);  // within the hovered monitor: once only
    EXPECT_EQ(msg(CursorMoved{empty}), Message(Message::MonitorHovered{std::nullopt}));
    EXPECT_EQ(msg(CursorLeft{}), Message(Message::MonitorHovered{std::nullopt}));
    // Cursor moves never capture the event; only a left press on a monitor both selects it and
    // captures.
    EXPECT_FALSE(monitor_canvas_update(program, CursorMoved{on1}, size).captured);

    auto click = monitor_canvas_update(program, Pressed{ui::MouseButton::Left, on1}, size);
    ASSERT_TRUE(click.message);
    EXPECT_EQ(*click.message->get<Message>(), Message(Message::SelectMonitor{"1"}));
    EXPECT_TRUE(click.captured);
    // A right press, a left press on empty canvas and a release all yield no message, so selection
    // comes only from a left press over a monitor.
    EXPECT_FALSE(monitor_canvas_update(program, Pressed{ui::MouseButton::Right, on1}, size).message);
    EXPECT_FALSE(monitor_canvas_update(program, Pressed{ui::MouseButton::Left, empty}, size).message);
    EXPECT_FALSE(monitor_canvas_update(program, Released{ui::MouseButton::Left, on1}, size).message);
    EXPECT_EQ(program.cursor_shape(on1, size), ui::CursorShape::Pointer);
    EXPECT_EQ(program.cursor_shape(empty, size), ui::CursorShape::Arrow);
}

// ---- The page ----------------------------------------------------------------------------------

TEST(DisplayPage, LabelsAndLists) {
    EXPECT_EQ(display_mode_label({2560, 1440, 144}), "2560 × 1440  ·  144 Hz");
    EXPECT_EQ(collect_scale_labels({100, 125}), (std::vector<ScaleOption>{{"100%", 100}, {"125%", 125}}));
    // Modes sort by width, then height, then refresh, and the repeated 1920 × 1080 at 60 Hz
    // appears once.
    EXPECT_EQ(sorted_display_modes({{1920, 1080, 60}, {1280, 720, 60}, {1920, 1080, 144}, {1920, 1080, 60}, {1920, 1200, 60}}),
              (std::vector<DisplayMode>{{1280, 720, 60}, {1920, 1080, 60}, {1920, 1080, 144}, {1920, 1200, 60}}));
    struct Case {
        float window;
        unsigned panels, advanced;
    };
    // Two columns start at 1011 when the second argument is 40 and at 1007 when it is 36, so the
    // threshold moves by exactly the change in that argument; below it, one column.
    for (Case c : {Case{1160, 2, 2}, Case{1000, 1, 1}, Case{1011, 2, 2}, Case{1010.9f, 1, 2}, Case{1007, 1, 2}, Case{1006.9f, 1, 1},
                   Case{400, 1, 1}, Case{4000, 2, 2}}) {
        EXPECT_EQ(display_grid_columns(c.window, 40), c.panels) << c.window;
        EXPECT_EQ(display_grid_columns(c.window, 36), c.advanced) << c.window;
    }
}

TEST(DisplayPage, FixtureShowsThePrimaryMonitorSelected) {
    Page p;
    p.show();
    for (const char* text : {"Monitor arrangement", "3 displays", "Display 1  ★", "Display 2", "Display 3",
                             "Studio Display 27", "★ Primary", "2560 × 1440  ·  144 Hz   ·   Scale 125%   ·   Rotation 0°",
                             "Current · 2560 × 1440  ·  144 Hz", "Current · 125%", "Use HDR", "Enabled", "Active",
                             "Monitor brightness control unavailable.", "Current · 0°", "Multiple displays",
                             "Per-app GPU preferences", "C:\\Games\\Racer\\racer.exe"})
        EXPECT_TRUE(p.s.shows(text)) << text;
    // The selected display is already primary, so no "Set as primary" button is built at all.
    EXPECT_EQ(p.s.button("Set as primary"), nullptr);
    // With no drafts picked, every Apply button is present but disabled.
    for (const char* label : {"Apply mode", "Apply scale", "Apply rotation"}) EXPECT_TRUE(p.s.button(label)->disabled()) << label;
    EXPECT_EQ(p.s.press("Display 2"), std::vector<Message>{Message(Message::SelectMonitor{"0:4660:2"})});
    EXPECT_EQ(p.s.press("Duplicate"),
              std::vector<Message>{request(BackendRequest::SetDisplayTopology{win_api::DisplayTopology::Duplicate})});
    EXPECT_EQ(p.s.press("Night Light ↗"), std::vector<Message>{request(BackendRequest::OpenInWindows{"ms-settings:nightlight"})});
    EXPECT_EQ(p.s.press("Color Management ↗"), std::vector<Message>{request(BackendRequest::OpenInWindows{"colorcpl.exe"})});
    // The fixture's primary display shows HDR as "Enabled", so flipping the toggle sends SetHdr
    // with false.
    EXPECT_EQ(zel_test::flip(p.s, "Use HDR"),
              std::vector<Message>{request(BackendRequest::SetHdr{0x1234, 0, 1, false})});
}

TEST(DisplayPage, SecondMonitorDraftsEnableTheirApplyButtons) {
    Page p;
    p.h.send(Message::SelectMonitor{"0:4660:2"});
    p.show();
    // "1 display" must not appear even as part of "3 displays", so the count label stays plural
    // here.
    EXPECT_TRUE(p.s.shows("1 display") == false);
    EXPECT_TRUE(p.s.shows("Extended display"));
    EXPECT_TRUE(p.s.shows("HDR is unavailable on this display."));
    EXPECT_TRUE(p.s.shows("Monitor reports 70%"));
    EXPECT_EQ(p.s.press("Set as primary"), std::vector<Message>{request(BackendRequest::SetPrimaryDisplay{"\\\\.\\DISPLAY2"})});
    for (const char* label : {"Apply mode", "Apply scale", "Apply rotation", "Apply brightness"})
        EXPECT_TRUE(p.s.button(label)->disabled()) << label;

    // Picking the current values leaves Apply disabled.
    p.h.send(Message::DisplayModeSelected{{1920, 1080, 60}});
    p.h.send(Message::DisplayScaleSelected{100});
    p.h.send(Message::DisplayRotationSelected{0});
    p.h.send(Message::DisplayBrightnessChanged{70});
    p.show();
    for (const char* label : {"Apply mode", "Apply scale", "Apply rotation", "Apply brightness"})
        EXPECT_TRUE(p.s.button(label)->disabled()) << label;

    // A mode the monitor does not list is never sent.
    p.h.send(Message::DisplayModeSelected{{800, 600, 60}});
    p.show();
    EXPECT_TRUE(p.s.button("Apply mode")->disabled());

    p.h.send(Message::DisplayModeSelected{{1280, 720, 60}});
    p.h.send(Message::DisplayScaleSelected{150});
    p.h.send(Message::DisplayRotationSelected{180});
    p.h.send(Message::DisplayBrightnessChanged{40});
    p.show();
    EXPECT_TRUE(p.s.shows("40%"));
    // Mode, rotation and brightness address the display by device name, while scale is sent with
    // the numeric triple also used by SetHdr.
    EXPECT_EQ(p.s.press("Apply mode"),
              std::vector<Message>{request(BackendRequest::SetDisplayMode{"\\\\.\\DISPLAY2", {1280, 720, 60}})});
    EXPECT_EQ(p.s.press("Apply scale"), std::vector<Message>{request(BackendRequest::SetDisplayScale{0x1234, 0, 1, 150})});
    EXPECT_EQ(p.s.press("Apply rotation"),
              std::vector<Message>{request(BackendRequest::SetDisplayRotation{"\\\\.\\DISPLAY2", 180})});
    EXPECT_EQ(p.s.press("Apply brightness"),
              std::vector<Message>{request(BackendRequest::SetMonitorBrightness{"\\\\.\\DISPLAY2", 40})});
}

TEST(DisplayPage, ScaleThatCannotBeSetAndMonitorsWithoutScaleSteps) {
    Page p;
    // A copy of the snapshot is edited and installed as the section's data, so the app's update
    // logic and the rendered view both see scale_adjustable turned off.
    auto data = std::make_shared<PageSnapshot>(p.data());
    data->monitors[1].scale_adjustable = false;
    p.h.app->page_data[section_load_key(*p.h.app, Section::Display)] = data;
    p.h.send(Message::SelectMonitor{"0:4660:2"});
    p.h.send(Message::DisplayScaleSelected{150});
    p.s.show(display_view(*p.h.app, *data));
    // A scale draft that differs from the current value still cannot be applied while the display
    // reports scale as not adjustable.
    EXPECT_TRUE(p.s.button("Apply scale")->disabled());

    p.h.send(Message::SelectMonitor{"0:4660:3"});  // the portrait panel reports no scale steps
    p.s.show(display_view(*p.h.app, *data));
    // With no scale steps, a notice replaces the picker and no Apply scale button is built.
    EXPECT_TRUE(p.s.shows("Display scale options unavailable."));
    EXPECT_EQ(p.s.button("Apply scale"), nullptr);
    EXPECT_TRUE(p.s.shows("Current · 90°"));
}

TEST(DisplayPage, WhileATrialIsPendingOnlySelectionStaysAvailable) {
    Page p;
    p.h.send(Message::SelectMonitor{"0:4660:2"});
    p.h.send(Message::DisplayRotationSelected{90});
    // Any DisplayTrial value, even a default one, locks the page. Every action button is disabled,
    // while the monitor buttons still send SelectMonitor.
    p.h.app->display_trial = DisplayTrial{};
    p.show();
    for (const char* label : {"Apply rotation", "Set as primary", "Extend", "Duplicate", "Night Light ↗",
                              "Color Management ↗", "Add / Set", "Remove"})
        EXPECT_TRUE(p.s.button(label)->disabled()) << label;
    EXPECT_EQ(p.s.press("Display 1  ★"), std::vector<Message>{Message(Message::SelectMonitor{"0:4660:1"})});
}

TEST(DisplayPage, WithoutMonitorsOnlyTheNoticeAndTheGpuCard) {
    Page p;
    PageSnapshot empty;
    // Installs an empty snapshot, so the app's state agrees with the empty page being shown.
    p.h.app->page_data[section_load_key(*p.h.app, Section::Display)] = std::make_shared<PageSnapshot>();
    p.s.show(display_view(*p.h.app, empty));
    EXPECT_TRUE(p.s.shows("No display information available."));
    EXPECT_TRUE(p.s.shows("Per-app GPU preferences"));
    EXPECT_TRUE(p.s.shows("No per-app GPU preferences saved."));
    EXPECT_FALSE(p.s.shows("Monitor arrangement"));
    // With no monitors and no saved GPU entries, the page draws no divider rules at all.
    EXPECT_TRUE(all_of<ui::Rule>(p.s.ui().root()).empty());
}

TEST(DisplayPage, FirstMonitorIsSelectedWhenNoneIsPrimary) {
    Page p;
    auto data = std::make_shared<PageSnapshot>();
    data->monitors = {mon("a", 0, 0, 1920, 1080), mon("b", 1920, 0, 1920, 1080)};
    p.h.app->page_data[section_load_key(*p.h.app, Section::Display)] = data;
    p.s.show(display_view(*p.h.app, *data));
    EXPECT_TRUE(p.s.shows("Monitor a"));
    EXPECT_TRUE(p.s.shows("2 displays"));
    // Without a primary, the first monitor is selected, and since it is not primary the button is
    // offered.
    EXPECT_TRUE(p.s.button("Set as primary") != nullptr);
}

TEST(GpuPreferences, AddTrimsThePathAndRefusesBlankOnes) {
    struct Case {
        const char* typed;
        std::optional<const char*> sent;
    };
    // Spaces and tabs are trimmed from both ends before sending. A path that is empty after
    // trimming leaves Add / Set disabled, as shown by the first two cases.
    for (Case c : {Case{"", {}}, Case{" \t ", {}}, Case{"  C:\\app.exe\t", "C:\\app.exe"}, Case{"x", "x"}}) {
        SCOPED_TRACE(c.typed);
        Page p;
        p.h.send(Message::GpuAppPathChanged{c.typed});
        p.h.send(Message::GpuPreferenceSelected{2});
        // The editor is rendered on its own with no saved entries, so the only "Add / Set" button
        // is the form's.
        p.s.show(gpu_preferences_editor(*p.h.app, {}));
        auto sent = p.s.press("Add / Set");
        if (c.sent)
            EXPECT_EQ(sent, std::vector<Message>{request(BackendRequest::SetGpuPreference{*c.sent, 2})});
        else
            EXPECT_TRUE(p.s.button("Add / Set")->disabled());
    }
}

TEST(GpuPreferences, SavedRowsRemoveAndRepickTheirOwnEntry) {
    Page p;
    p.s.show(gpu_preferences_editor(*p.h.app, p.data().gpu_preferences));
    EXPECT_EQ(all_of<ui::Rule>(p.s.ui().root()).size(), 3u);
    // Remove sends SetGpuPreference for the entry with 255 as its preference.
    EXPECT_EQ(p.s.press("Remove"), std::vector<Message>{request(BackendRequest::SetGpuPreference{"C:\\Games\\Racer\\racer.exe", 255})});
    // The saved entry's pick list sends at once, even the value already saved.
    auto lists = all_of<ui::PickList>(p.s.ui().root());
    // Four lists means the form's plus three saved entries, matching the three rules counted
    // above.
    ASSERT_EQ(lists.size(), 4u);  // the form's and one per entry
    // Third option, "High performance".
    auto sent = zel_test::choose(p.s, lists[1], 2, 3);
    EXPECT_EQ(sent, std::vector<Message>{request(BackendRequest::SetGpuPreference{"C:\\Games\\Racer\\racer.exe", 2})});
}
