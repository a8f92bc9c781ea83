#pragma once
// Clicks at places of a laid-out page that `Screen` and `switches.h` have no helper for: a point,
// a slider's ends. Each returns the application messages the click sent.
#include <vector>

#include "screen.h"

namespace zel_test {

// A left click (press and release) at the point.
inline std::vector<zel_app::Message> click_at(Screen& s, ui::Point at) {
    std::vector<ui::AnyMessage> sent;
    ui::TimePoint now = ui::TimePoint{} + std::chrono::hours(2);
    s.ui().handle_event(ui::mouse::Moved{at}, now, sent);
    s.ui().handle_event(ui::mouse::Pressed{ui::MouseButton::Left}, now, sent);
    s.ui().handle_event(ui::mouse::Released{ui::MouseButton::Left}, now, sent);
    std::vector<zel_app::Message> out;
    for (const auto& any : sent)
        if (const auto* m = any.get<zel_app::Message>()) out.push_back(*m);
    return out;
}

// The slider's two ends clicked: first the left end, then the right one. An end where the slider
// already stands sends nothing.
inline std::vector<zel_app::Message> slider_ends(Screen& s, const ui::Slider& slider) {
    ui::Rect r = slider.bounds();
    auto out = click_at(s, {r.x + 0.5f, r.y + r.height / 2});
    auto right = click_at(s, {r.x + r.width - 0.5f, r.y + r.height / 2});
    out.insert(out.end(), right.begin(), right.end());
    return out;
}

}  // namespace zel_test
