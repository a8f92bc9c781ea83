/*
 * Runs a UserInterface without a platform for tests. show rebuilds the element tree, and draw
 * paints it in the stored theme at the screen's own clock into last_. The text queries redraw
 * first, so they read the current picture. Widget lookups walk the laid-out tree with all_of and
 * match Text widgets by exact content. press and hover send mouse events at that same clock and
 * keep only application messages.
 */
#include "screen.h"

namespace zel_test {

Screen::Screen(ui::Size size, ui::Theme theme) : theme_(std::move(theme)) { ui_.resize(size); }

void Screen::show(ui::Element root) { ui_.rebuild(std::move(root)); }

const ui::DisplayList& Screen::draw() {
    // The list is kept in last_ for texts and find_text to scan; now_ moves only through wait, so
    // anything timed, such as a tooltip, depends on earlier wait calls.
    last_ = ui_.draw(theme_, now_);
    return last_;
}

std::vector<std::string> Screen::texts() {
    // Redraws first so the texts reflect the current tree, theme and clock, not an older draw.
    draw();
    std::vector<std::string> out;
    for (const auto* t : last_.all<ui::draw::Text>()) out.push_back(t->content);
    return out;
}

const ui::draw::Text* Screen::find_text(std::string_view text) {
    draw();
    for (const auto* t : last_.all<ui::draw::Text>())
        if (t->content == text) return t;
    return nullptr;
}

std::string first_text(ui::Widget* root) {
    auto found = all_of<ui::Text>(root);
    // An empty string when the subtree holds no Text widget; otherwise the first one in
    // depth-first order.
    return found.empty() ? std::string() : found.front()->content();
}

ui::Button* Screen::button(std::string_view label) const {
    // The first button, depth first, that holds a Text matching exactly; the same label elsewhere
    // on the page does not count.
    for (ui::Button* b : all_of<ui::Button>(ui_.root()))
        for (ui::Text* t : all_of<ui::Text>(b))
            if (t->content() == label) return b;
    return nullptr;
}

std::optional<ui::Rect> Screen::text_bounds(std::string_view text) const {
    for (ui::Text* t : all_of<ui::Text>(ui_.root()))
        if (t->content() == text) return t->bounds();
    return std::nullopt;
}

std::vector<zel_app::Message> Screen::press(std::string_view label) {
    std::vector<zel_app::Message> out;
    ui::Button* b = button(label);
    // An unknown label returns an empty list, the same result as a button that sends nothing.
    if (!b) return out;
    // The pointer moves to the button's center before the press and release, so both land on it;
    // all three events share now_.
    ui::Point c = b->bounds().center();
    std::vector<ui::AnyMessage> sent;
    ui_.handle_event(ui::mouse::Moved{c}, now_, sent);
    ui_.handle_event(ui::mouse::Pressed{ui::MouseButton::Left}, now_, sent);
    ui_.handle_event(ui::mouse::Released{ui::MouseButton::Left}, now_, sent);
    // Messages of other types in sent are dropped; only zel_app::Message values are returned.
    for (const auto& any : sent)
        if (const auto* m = any.get<zel_app::Message>()) out.push_back(*m);
    return out;
}

void Screen::hover(ui::Point point) {
    std::vector<ui::AnyMessage> sent;
    // Messages the move sends are discarded; only the hover state inside the ui changes, which a
    // later draw can show after wait.
    ui_.handle_event(ui::mouse::Moved{point}, now_, sent);
}

}  // namespace zel_test
