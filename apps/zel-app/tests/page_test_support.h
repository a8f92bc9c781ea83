#pragma once
// Small helpers of the page tests: the messages a control is expected to send, a tall screen
// showing one page, and a click on any widget.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <memory>
#include <vector>

#include "screen.h"
#include "zel_app/message.h"

namespace zel_test {

// The one message a control sent, or none when it sent another number.
inline std::optional<zel_app::Message> only(std::vector<zel_app::Message> sent) {
    if (sent.size() != 1) return std::nullopt;
    return sent.front();
}
// The button with this label exists and can be pressed.
inline bool enabled(Screen& s, std::string_view label) {
    ui::Button* b = s.button(label);
    EXPECT_NE(b, nullptr) << label;
    return b && !b->disabled();
}
// How often the last draw painted exactly this text.
inline std::size_t count(Screen& s, std::string_view text) {
    auto texts = s.texts();
    return std::count(texts.begin(), texts.end(), text);
}

inline zel_app::Message request(zel_app::BackendRequest r) { return zel_app::Message::Request{std::move(r)}; }
inline zel_app::Message elevated(core_model::AdminCommand c) {
    return request(zel_app::BackendRequest::Elevated{std::move(c)});
}
inline std::vector<zel_app::Message> one(zel_app::Message m) { return {std::move(m)}; }

// The page on a screen tall enough that every control is laid out and painted.
inline std::unique_ptr<Screen> show_page(float width, ui::Element page) {
    auto s = std::make_unique<Screen>(ui::Size{width, 6000});
    s->show(std::move(page));
    return s;
}

// How many texts the last draw painted that are one of these.
inline std::size_t count_any(Screen& s, const std::vector<std::string>& of) {
    auto texts = s.texts();
    return std::count_if(texts.begin(), texts.end(),
                         [&](const std::string& t) { return std::find(of.begin(), of.end(), t) != of.end(); });
}

// The tooltip over a control, read by hovering its label.
inline bool tooltip_shows(Screen& s, std::string_view label, std::string_view tip) {
    s.hover(s.text_bounds(label)->center());
    s.wait(std::chrono::milliseconds(500));
    return s.shows(tip);
}

// Moves to the widget's centre and clicks it; what the click sent.
inline std::vector<ui::AnyMessage> click(Screen& s, const ui::Widget& widget) {
    std::vector<ui::AnyMessage> sent;
    auto now = ui::TimePoint{} + std::chrono::hours(1);
    s.ui().handle_event(ui::mouse::Moved{widget.bounds().center()}, now, sent);
    s.ui().handle_event(ui::mouse::Pressed{ui::MouseButton::Left}, now, sent);
    s.ui().handle_event(ui::mouse::Released{ui::MouseButton::Left}, now, sent);
    return sent;
}

}  // namespace zel_test
