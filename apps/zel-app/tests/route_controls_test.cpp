// The guard against dead controls: every settings route opened on the fixture machine, and every
// enabled control on its page (buttons, tabs, chips, switches, check boxes and each pick-list
// choice) pressed once, by a click, from the page as it opened. The message it sends goes through
// the real `update`; the press must leave a trace there: work handed to the worker pool (a change,
// a load, a job) or a window request, a status line, a confirmation, or any other change in what
// the window paints. An enabled control without any of these is a dead end for the user.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

#include "fixture_world.h"
#include "harness.h"
#include "screen.h"
#include "switches.h"
#include "zel_app/app.h"
#include "zel_app/theme.h"
#include "zel_app/view.h"

using namespace zel_app;
using zel_test::Screen;

namespace {

constexpr float kWidth = 1160;
constexpr float kShortHeight = 820;

enum class Kind { Button, Switch, CheckBox, Choice };

// A control of the page: the n-th widget of its kind inside the content pane, and for a pick list
// one of its choices.
struct Control {
    Kind kind;
    std::size_t index = 0;
    std::size_t option = 0;
    std::size_t options = 0;
    std::string label;  // its own text, or the text painted just before it
};

std::string kind_name(Kind kind) {
    switch (kind) {
        case Kind::Button: return "button";
        case Kind::Switch: return "switch";
        case Kind::CheckBox: return "check box";
        case Kind::Choice: return "pick-list choice";
    }
    return "";
}

std::string message_name(const Message& m) {
    return std::visit(
        [](const auto& v) {
            int status = 0;
            char* name = abi::__cxa_demangle(typeid(v).name(), nullptr, nullptr, &status);
            std::string out = status == 0 && name ? name : typeid(v).name();
            std::free(name);
            if (auto at = out.rfind("::"); at != std::string::npos) out = out.substr(at + 2);
            return out;
        },
        m.variant());
}

ui::Widget* content_pane(const Screen& s) {
    ui::Widget* pane = const_cast<Screen&>(s).ui().find(kDomainContent);
    EXPECT_NE(pane, nullptr);
    return pane;
}

// The window's view on a screen tall enough to show the whole page without scrolling.
std::unique_ptr<Screen> window(const App& app, float height) {
    auto s = std::make_unique<Screen>(ui::Size{kWidth, height}, app_theme(app));
    s->show(app_view(app));
    return s;
}

float page_height(const App& app) {
    auto s = window(app, kShortHeight);
    auto* pane = dynamic_cast<ui::Scrollable*>(content_pane(*s));
    return kShortHeight + (pane ? pane->max_offset() : 0) + 200;
}

// Everything the window paints, as comparable text.
std::string paint(const App& app, float height) {
    auto s = window(app, height);
    std::ostringstream out;
    auto color = [&](const ui::Color& c) { out << c.r << ',' << c.g << ',' << c.b << ',' << c.a << ' '; };
    auto rect = [&](const ui::Rect& r) { out << r.x << ',' << r.y << ',' << r.width << ',' << r.height << ' '; };
    for (const auto& command : s->draw().commands) {
        out << command.index() << ' ';
        std::visit(
            [&](const auto& c) {
                using C = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<C, ui::draw::Quad>) {
                    rect(c.bounds);
                    if (c.background) color(*c.background);
                    color(c.border.color);
                } else if constexpr (std::is_same_v<C, ui::draw::Text>) {
                    rect(c.bounds);
                    color(c.color);
                    out << c.content;
                } else if constexpr (std::is_same_v<C, ui::draw::Image>) {
                    rect(c.bounds);
                } else if constexpr (std::is_same_v<C, ui::draw::Line>) {
                    out << c.from.x << ',' << c.from.y << ',' << c.to.x << ',' << c.to.y << ' ';
                    color(c.color);
                } else if constexpr (std::is_same_v<C, ui::draw::Circle>) {
                    out << c.center.x << ',' << c.center.y << ',' << c.radius << ' ';
                    if (c.fill) color(*c.fill);
                } else if constexpr (std::is_same_v<C, ui::draw::Path>) {
                    for (const auto& segment : c.segments) out << segment.to.x << ',' << segment.to.y << ' ';
                    if (c.fill) color(*c.fill);
                    color(c.stroke);
                } else if constexpr (std::is_same_v<C, ui::draw::PushClip>) {
                    rect(c.bounds);
                }
            },
            command);
        out << '\n';
    }
    return out.str();
}

// The widgets of one kind inside the content pane, in tree order.
template <class W>
std::vector<W*> in_pane(const Screen& s) {
    return zel_test::all_of<W>(content_pane(s));
}

// The text painted last before the widget in tree order (its label when it has none of its own).
std::string text_before(const Screen& s, const ui::Widget* target) {
    std::string last;
    bool found = false;
    auto walk = [&](auto&& self, ui::Widget* w) -> void {
        if (found || !w) return;
        if (w == target) {
            found = true;
            return;
        }
        if (auto* t = dynamic_cast<ui::Text*>(w); t && !t->content().empty()) last = t->content();
        for (auto& child : w->children()) self(self, child.get());
    };
    walk(walk, content_pane(s));
    return last;
}

std::vector<Message> app_messages(const std::vector<ui::AnyMessage>& sent) {
    std::vector<Message> out;
    for (const auto& any : sent)
        if (const auto* m = any.get<Message>()) out.push_back(*m);
    return out;
}

// A left click at the widget's centre.
std::vector<Message> click(Screen& s, const ui::Widget& widget) {
    std::vector<ui::AnyMessage> sent;
    auto now = ui::TimePoint{} + std::chrono::hours(1);
    s.ui().handle_event(ui::mouse::Moved{widget.bounds().center()}, now, sent);
    s.ui().handle_event(ui::mouse::Pressed{ui::MouseButton::Left}, now, sent);
    s.ui().handle_event(ui::mouse::Released{ui::MouseButton::Left}, now, sent);
    return app_messages(sent);
}

// Every enabled control of the page, in tree order by kind; a pick list's current choice is left
// out (choosing it again asks for nothing).
std::vector<Control> controls_of(const App& app, float height) {
    std::vector<Control> out;
    auto s = window(app, height);
    auto buttons = in_pane<ui::Button>(*s);
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (!buttons[i]->disabled()) out.push_back({Kind::Button, i, 0, 0, zel_test::first_text(buttons[i])});
    // A switch or check box without a handler sends nothing when clicked: that is how it is disabled.
    auto togglers = in_pane<ui::Toggler>(*s);
    for (std::size_t i = 0; i < togglers.size(); ++i) out.push_back({Kind::Switch, i, 0, 0, text_before(*s, togglers[i])});
    auto boxes = in_pane<ui::Checkbox>(*s);
    for (std::size_t i = 0; i < boxes.size(); ++i) out.push_back({Kind::CheckBox, i, 0, 0, text_before(*s, boxes[i])});
    auto lists = in_pane<ui::PickList>(*s);
    for (std::size_t i = 0; i < lists.size(); ++i)
        for (std::size_t o = 0; o < lists[i]->option_count(); ++o)
            if (o != lists[i]->selected_index())
                out.push_back({Kind::Choice, i, o, lists[i]->option_count(), text_before(*s, lists[i])});
    return out;
}

// What pressing the control sends, from a fresh window of the page.
std::vector<Message> press(const App& app, float height, const Control& control) {
    auto s = window(app, height);
    switch (control.kind) {
        case Kind::Button: return click(*s, *in_pane<ui::Button>(*s)[control.index]);
        case Kind::Switch: return click(*s, *in_pane<ui::Toggler>(*s)[control.index]);
        case Kind::CheckBox: return click(*s, *in_pane<ui::Checkbox>(*s)[control.index]);
        case Kind::Choice:
            return zel_test::choose(*s, in_pane<ui::PickList>(*s)[control.index], control.option);
    }
    return {};
}

// A chip restating the filter already chosen changes nothing, as a tab already shown does.
// So does choosing the monitor, wallpaper or colour the page already shows as chosen.
bool restates_state(const App& app, const Message& m) {
    if (auto* chip = m.get_if<Message::ListFilterSelected>()) return chip->label == app.list_filter;
    if (auto* monitor = m.get_if<Message::SelectMonitor>()) {
        auto shown = selected_monitor(app);
        return shown && shown->id == monitor->id;
    }
    const PageSnapshot* page = section_page_data(app, Section::Personalize);
    const auto* look = page && page->personalization ? &*page->personalization : nullptr;
    if (auto* wallpaper = m.get_if<Message::WallpaperPathChanged>())
        return look && wallpaper->text == app.wallpaper_path.value_or(look->wallpaper);
    if (auto* colour = m.get_if<Message::SolidColorChanged>()) {
        std::array<std::uint8_t, 3> chosen{colour->red, colour->green, colour->blue};
        return look && chosen == app.solid_color.value_or(look->background_color);
    }
    return false;
}

}  // namespace

TEST(RouteControls, EveryEnabledControlLeavesATrace) {
    std::vector<std::string> dead;
    std::size_t pressed = 0;
    for (const core_model::SettingEntry& route : zel_fixture::page_routes()) {
        auto open = [&] { return std::make_unique<zel_test::Harness>(std::make_shared<zel_fixture::FixtureBackend>(), route.id); };
        auto first = open();
        const App& opened = *first->app;
        const float height = page_height(opened);
        const std::string before = paint(opened, height);
        for (const Control& control : controls_of(opened, height)) {
            // Each press starts from the page as it opened, on a machine of its own.
            auto h = open();
            std::vector<Message> sent = press(*h->app, height, control);
            if (sent.empty()) continue;  // a disabled switch, check box or pick list
            if (restates_state(*h->app, sent.front())) continue;
            ++pressed;
            bool trace = false;
            for (const Message& m : sent) {
                ui::Task task = h->update(m);
                trace = !task.empty() || trace;
            }
            trace = trace || paint(*h->app, height) != before;
            std::string where = route.id + ": " + kind_name(control.kind) + " \"" + control.label + "\"" +
                                (control.kind == Kind::Choice ? " choice " + std::to_string(control.option + 1) + " of " + std::to_string(control.options) : "") +
                                " sending " + message_name(sent.front());
            if (!trace) dead.push_back(where);
        }
    }
    EXPECT_GT(pressed, 100u);
    std::string dead_list;
    for (const auto& d : dead) dead_list += "\n  " + d;
    EXPECT_TRUE(dead.empty()) << dead.size() << " enabled controls leave no trace:" << dead_list;
}
