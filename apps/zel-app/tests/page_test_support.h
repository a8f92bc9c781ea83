#pragma once
// Small helpers of the page tests: the messages a control is expected to send, a tall screen
// showing one page, and a click on any widget.
#include <chrono>
#include <memory>
#include <vector>

#include "screen.h"
#include "zel_app/message.h"

namespace zel_test {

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
