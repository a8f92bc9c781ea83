// A long menu in the window, on a machine with Windows' full list of time zones: its scroll bar
// scrolls the options and chooses none, and scrolling the page under it closes it. What the window
// sends goes through the real `update`; the checks are on the state and what the window paints.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "fixture_world.h"
#include "harness.h"
#include "screen.h"
#include "switches.h"
#include "zel_app/app.h"
#include "zel_app/theme.h"
#include "zel_app/view.h"

using namespace zel_app;
using zel_test::all_of;

namespace {

constexpr std::size_t kZones = 140;

// The fixture machine, its time-zone list filled up to the length Windows reports.
std::shared_ptr<zel_fixture::FixtureBackend> machine_with_every_zone() {
    auto machine = std::make_shared<zel_fixture::FixtureBackend>();
    auto& zones = machine->time_language.time_zones;
    for (std::size_t i = zones.size(); i < kZones; ++i)
        zones.push_back({"Zone " + std::to_string(i) + " Standard Time", "(UTC+00:00) Zone " + std::to_string(i)});
    return machine;
}

// Time & Updates in a window of the default size, and the pointer a user moves over it.
struct TimePage {
    std::shared_ptr<zel_fixture::FixtureBackend> machine = machine_with_every_zone();
    zel_test::Harness h{machine, std::string("time.region")};
    zel_test::Screen s{{1160, 820}, app_theme(*h.app)};
    std::vector<ui::AnyMessage> sent;

    TimePage() { s.show(app_view(*h.app)); }

    void send(const ui::Event& e) { s.ui().handle_event(e, ui::TimePoint{} + std::chrono::hours(1), sent); }
    void move(ui::Point p) { send(ui::mouse::Moved{p}); }
    void press(ui::Point p) {
        move(p);
        send(ui::mouse::Pressed{ui::MouseButton::Left});
    }
    void release() { send(ui::mouse::Released{ui::MouseButton::Left}); }

    ui::Scrollable* page() { return dynamic_cast<ui::Scrollable*>(s.ui().find(kDomainContent)); }
    ui::PickList* zones() {
        for (ui::PickList* list : all_of<ui::PickList>(s.ui().root()))
            if (list->option_count() == kZones) return list;
        return nullptr;
    }
    // Wheels the page until the time-zone field is wholly in view.
    void show_zones() {
        ui::Rect view = page()->bounds();
        for (int notch = 0; notch < 40 && zones()->bounds().bottom() > view.bottom(); ++notch) {
            move({view.x + 10, view.center().y});
            send(ui::mouse::Wheel{{0, -1}});
        }
    }
    void open_zones() {
        show_zones();
        press(zones()->bounds().center());
        release();
    }
    // What the window sent, through `update`; then the view built again from the state.
    std::vector<Message> deliver() {
        std::vector<Message> out;
        for (const auto& any : sent)
            if (const auto* m = any.get<Message>()) out.push_back(*m);
        sent.clear();
        for (const Message& m : out) h.send(m);
        s.show(app_view(*h.app));
        return out;
    }
    const win_api::TimeZoneOption& zone(std::size_t i) const { return machine->time_language.time_zones.at(i); }
    // The first option the open menu shows whole, other than the current zone.
    std::size_t first_shown() {
        ui::PickList* list = zones();
        ui::Rect menu = list->menu_bounds();
        for (std::size_t i = 0; i < kZones; ++i)
            if (list->option_bounds(i).y >= menu.y && i != list->selected_index()) return i;
        return kZones;
    }
    bool set_timezone_enabled() {
        ui::Button* b = s.button("Set timezone [Admin]");
        EXPECT_NE(b, nullptr);
        return b && !b->disabled();
    }
};

TEST(LongMenus, TheTimeZoneMenusBarScrollsItsOptionsAndChoosesNone) {
    TimePage w;
    ASSERT_NE(w.zones(), nullptr);
    w.open_zones();
    ASSERT_TRUE(w.sent.empty());
    const ui::Rect menu = w.zones()->menu_bounds(), thumb = w.zones()->menu_scroller_bounds();
    ASSERT_GT(menu.height, 0);
    ASSERT_GT(thumb.height, 0);
    const std::size_t first = w.first_shown();
    EXPECT_TRUE(w.s.shows(w.zone(first).display_name));

    // A press on the rail below the thumb, then a drag of the thumb further down.
    w.press({thumb.center().x, thumb.bottom() + 20});
    w.release();
    const float after_press = w.zones()->option_bounds(0).y;
    EXPECT_LT(after_press, menu.y);
    ui::Rect moved = w.zones()->menu_scroller_bounds();
    w.press(moved.center());
    w.move({moved.center().x, moved.center().y + 60});
    w.release();
    EXPECT_LT(w.zones()->option_bounds(0).y, after_press);

    EXPECT_TRUE(w.deliver().empty());
    EXPECT_EQ(w.h.app->timezone_choice, std::nullopt);
    // Built again from the state, the window still shows the open menu, scrolled past its first
    // options, and the machine's own zone needs no applying.
    ASSERT_EQ(w.zones()->menu_bounds(), menu);
    const std::size_t shown = w.first_shown();
    ASSERT_LT(shown, kZones);
    EXPECT_GT(shown, first);
    EXPECT_FALSE(w.s.shows(w.zone(first).display_name));
    EXPECT_TRUE(w.s.shows(w.zone(shown).display_name));
    EXPECT_FALSE(w.set_timezone_enabled());

    // A click on a row the bar brought into view chooses that zone, which "Set timezone" then offers.
    w.press(w.zones()->option_bounds(shown).center());
    w.release();
    EXPECT_EQ(w.deliver(), std::vector<Message>{Message(Message::TimeZoneSelected{w.zone(shown).timezone_id})});
    EXPECT_TRUE(w.set_timezone_enabled());
}

// The way the control guard presses a choice reaches every zone of the long list, the last ones
// included, each sending its own zone through the real `update`.
TEST(LongMenus, EveryZoneOfTheLongListCanBeChosen) {
    TimePage w;
    ASSERT_NE(w.zones(), nullptr);
    w.show_zones();
    for (std::size_t i = 0; i < kZones; ++i) {
        w.s.show(app_view(*w.h.app));
        std::vector<Message> sent = zel_test::choose(w.s, w.zones(), i);
        ASSERT_EQ(sent, std::vector<Message>{Message(Message::TimeZoneSelected{w.zone(i).timezone_id})}) << "zone " << i;
        w.h.send(sent.front());
        EXPECT_EQ(w.h.app->timezone_choice, w.zone(i).timezone_id);
    }
}

TEST(LongMenus, WheelingThePageUnderAnOpenMenuClosesIt) {
    TimePage w;
    ASSERT_NE(w.zones(), nullptr);
    w.open_zones();
    const ui::Rect menu = w.zones()->menu_bounds(), view = w.page()->bounds();
    ASSERT_GT(menu.height, 0);
    ASSERT_GT(w.page()->max_offset(), 0);
    const std::size_t shown = w.first_shown();
    ASSERT_LT(shown, kZones);
    EXPECT_TRUE(w.s.shows(w.zone(shown).display_name));
    // A point of the page beside the menu and its field.
    ui::Point beside{view.x + 10, view.y + 10};
    while (beside.y < view.bottom() && (menu.contains(beside) || w.zones()->bounds().contains(beside))) beside.y += 10;
    ASSERT_LT(beside.y, view.bottom());
    const float before = w.page()->offset();
    w.move(beside);
    w.send(ui::mouse::Wheel{{0, before > 0 ? 1.f : -1.f}});
    EXPECT_NE(w.page()->offset(), before);
    EXPECT_EQ(w.zones()->menu_bounds().height, 0);
    EXPECT_FALSE(w.s.shows(w.zone(shown).display_name));
    // Where the menu was, a click chooses no zone.
    w.press(menu.center());
    w.release();
    for (const Message& m : w.deliver()) EXPECT_EQ(m.get_if<Message::TimeZoneSelected>(), nullptr);
    EXPECT_EQ(w.h.app->timezone_choice, std::nullopt);
    EXPECT_FALSE(w.set_timezone_enabled());
}

}  // namespace
