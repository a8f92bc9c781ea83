#pragma once
// A window without a platform for the view tests: the element tree laid out by the toolkit with its
// deterministic text measurer, drawn in a theme, with helpers that find widgets by their text, press
// them and hover them.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/user_interface.h"
#include "ui/widgets.h"
#include "zel_app/message.h"

namespace zel_test {

class Screen {
public:
    explicit Screen(ui::Size size = {1160, 820}, ui::Theme theme = ui::Theme::light());

    void show(ui::Element root);
    const ui::DisplayList& draw();
    // Texts the last draw painted, in order.
    std::vector<std::string> texts();
    bool shows(std::string_view text) { return find_text(text) != nullptr; }
    // The painted text with exactly this content (from a fresh draw), or null.
    const ui::draw::Text* find_text(std::string_view text);

    // The button whose content holds a text with exactly this label.
    ui::Button* button(std::string_view label) const;
    // The bounds of the text with this content in the laid-out tree.
    std::optional<ui::Rect> text_bounds(std::string_view text) const;
    // Presses the button and returns the application messages it sent.
    std::vector<zel_app::Message> press(std::string_view label);
    void hover(ui::Point point);
    void wait(std::chrono::milliseconds time) { now_ += time; }

    ui::UserInterface& ui() { return ui_; }
    const ui::Theme& theme() const { return theme_; }
    void set_theme(ui::Theme theme) { theme_ = std::move(theme); }

private:
    ui::FixedMeasurer measurer_;
    ui::UserInterface ui_{measurer_};
    ui::Theme theme_;
    ui::TimePoint now_ = ui::TimePoint{} + std::chrono::hours(1);
    ui::DisplayList last_;
};

// Every widget of the tree under `root` of type W, depth first.
template <class W>
std::vector<W*> all_of(ui::Widget* root) {
    std::vector<W*> out;
    if (!root) return out;
    if (auto* w = dynamic_cast<W*>(root)) out.push_back(w);
    for (auto& child : root->children()) {
        auto inner = all_of<W>(child.get());
        out.insert(out.end(), inner.begin(), inner.end());
    }
    return out;
}

// The first text content under a widget.
std::string first_text(ui::Widget* root);

}  // namespace zel_test
