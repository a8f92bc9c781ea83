#pragma once
// Finding and operating switches and pick lists on a `Screen`: a switch with its own label contains
// the label's text; a bare switch is the first one after its label in the tree.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string_view>
#include <vector>

#include "screen.h"

namespace zel_test {

inline ui::Toggler* switch_for(Screen& s, std::string_view label) {
    auto togglers = all_of<ui::Toggler>(s.ui().root());
    if (const ui::draw::Text* painted = s.find_text(label))
        for (ui::Toggler* t : togglers)
            if (t->bounds().contains(painted->bounds.center())) return t;
    bool seen = false;
    ui::Toggler* found = nullptr;
    auto walk = [&](auto&& self, ui::Widget* w) -> void {
        if (found || !w) return;
        if (auto* text = dynamic_cast<ui::Text*>(w); text && text->content() == label) seen = true;
        if (auto* t = dynamic_cast<ui::Toggler*>(w); t && seen) {
            found = t;
            return;
        }
        for (auto& child : w->children()) self(self, child.get());
    };
    walk(walk, s.ui().root());
    return found;
}

// Clicks the switch and returns what it sent (nothing when it has no handler).
inline std::vector<zel_app::Message> flip(Screen& s, ui::Toggler* toggler) {
    std::vector<zel_app::Message> out;
    if (!toggler) return out;
    std::vector<ui::AnyMessage> sent;
    ui::TimePoint now = ui::TimePoint{} + std::chrono::hours(1);
    s.ui().handle_event(ui::mouse::Moved{toggler->bounds().center()}, now, sent);
    s.ui().handle_event(ui::mouse::Pressed{ui::MouseButton::Left}, now, sent);
    s.ui().handle_event(ui::mouse::Released{ui::MouseButton::Left}, now, sent);
    for (const auto& any : sent)
        if (const auto* m = any.get<zel_app::Message>()) out.push_back(*m);
    return out;
}

inline std::vector<zel_app::Message> flip(Screen& s, std::string_view label) { return flip(s, switch_for(s, label)); }

// Opens the pick list and chooses its option `index` as a user would: the wheel over the menu
// until the option is in view, then a click on its row. Returns what it sent.
inline std::vector<zel_app::Message> choose(Screen& s, ui::PickList* list, std::size_t index) {
    std::vector<zel_app::Message> out;
    if (!list) return out;
    std::vector<ui::AnyMessage> sent;
    ui::TimePoint now = ui::TimePoint{} + std::chrono::hours(1);
    auto send = [&](const ui::Event& e) { s.ui().handle_event(e, now, sent); };
    auto click = [&](ui::Point p) {
        send(ui::mouse::Moved{p});
        send(ui::mouse::Pressed{ui::MouseButton::Left});
        send(ui::mouse::Released{ui::MouseButton::Left});
    };
    if (index >= list->option_count()) {
        ADD_FAILURE() << "no option " << index << " among " << list->option_count();
        return out;
    }
    click(list->bounds().center());
    const ui::Rect menu = list->menu_bounds();
    if (menu.height <= 0) {
        ADD_FAILURE() << "the pick list did not open";
        return out;
    }
    auto shown = [&] {
        ui::Rect row = list->option_bounds(index);
        return row.y >= menu.y && row.bottom() <= menu.bottom();
    };
    send(ui::mouse::Moved{menu.center()});
    for (std::size_t notches = 0; !shown() && notches < list->option_count(); ++notches)
        send(ui::mouse::Wheel{{0, list->option_bounds(index).y < menu.y ? 1.f : -1.f}});
    if (!shown()) {
        ADD_FAILURE() << "option " << index << " of " << list->option_count() << " cannot be brought into view";
        return out;
    }
    click(list->option_bounds(index).center());
    for (const auto& any : sent)
        if (const auto* m = any.get<zel_app::Message>()) out.push_back(*m);
    return out;
}

// The same, for a list the caller expects to hold `count` options.
inline std::vector<zel_app::Message> choose(Screen& s, ui::PickList* list, int index, int count) {
    if (list) {
        EXPECT_EQ(list->option_count(), std::size_t(count));
    }
    return choose(s, list, std::size_t(index));
}

}  // namespace zel_test
