#pragma once
// Finding and operating switches and pick lists on a `Screen`: a switch with its own label contains
// the label's text; a bare switch is the first one after its label in the tree.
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

// Opens the pick list and chooses its option `index` of `count`; returns what it sent.
inline std::vector<zel_app::Message> choose(Screen& s, ui::PickList* list, int index, int count) {
    std::vector<zel_app::Message> out;
    if (!list) return out;
    std::vector<ui::AnyMessage> sent;
    ui::TimePoint now = ui::TimePoint{} + std::chrono::hours(1);
    auto click = [&](ui::Point p) {
        s.ui().handle_event(ui::mouse::Moved{p}, now, sent);
        s.ui().handle_event(ui::mouse::Pressed{ui::MouseButton::Left}, now, sent);
        s.ui().handle_event(ui::mouse::Released{ui::MouseButton::Left}, now, sent);
    };
    click(list->bounds().center());
    s.draw();
    ui::Rect menu = list->menu_bounds();
    click({menu.center().x, menu.y + menu.height * (2 * index + 1) / (2 * count)});
    for (const auto& any : sent)
        if (const auto* m = any.get<zel_app::Message>()) out.push_back(*m);
    return out;
}

}  // namespace zel_test
