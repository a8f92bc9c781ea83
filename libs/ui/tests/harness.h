/*
 * Lets tests build, drive and draw a widget tree with no real window. Window bundles a
 * UserInterface with its measurer, a clock value of its own and a fake clipboard. send stamps
 * every event with now and collects the emitted messages into one shared vector, which taken then
 * drains by type.
 */
#pragma once
// A window without a platform: a deterministic text measurer, a fixed clock and helpers that
// send pointer and key events.
#include <chrono>
#include <string>
#include <vector>

#include "ui/user_interface.h"
#include "ui/widgets.h"

namespace ui_test {

using namespace std::chrono_literals;

// A fixed starting time shared by every fake window and runtime fixture, so time offsets in the
// tests are measured from the same point.
inline ui::TimePoint t0() { return ui::TimePoint{} + std::chrono::hours(1); }

class FakeClipboard : public ui::Clipboard {
 public:
  // The clipboard holds a plain string, so tests can seed it and read back what was copied.
  std::string read() override { return text; }
  void write(std::string t) override { text = std::move(t); }
  std::string text;
};

struct Window {
  ui::FixedMeasurer measurer;
  // measurer is declared before ui, so it is constructed first and destroyed after the interface
  // that uses it.
  ui::UserInterface ui{measurer};
  ui::TimePoint now = t0();
  std::vector<ui::AnyMessage> messages;
  FakeClipboard clipboard;

  explicit Window(ui::Size size = {800, 600}) {
    ui.resize(size);
    ui.set_clipboard(&clipboard);
  }
  void show(ui::Element root) { ui.rebuild(std::move(root)); }
  ui::EventStatus send(const ui::Event& e) { return ui.handle_event(e, now, messages); }
  ui::EventStatus move(float x, float y) { return send(ui::mouse::Moved{{x, y}}); }
  // The pointer moves first, so the press and release go to the widget under the new position.
  void click(float x, float y) {
    move(x, y);
    send(ui::mouse::Pressed{ui::MouseButton::Left});
    send(ui::mouse::Released{ui::MouseButton::Left});
  }
  void click_center(const std::string& id) {
    // Uses the bounds from the last layout. The id must exist, because the result of find is
    // dereferenced without a check.
    ui::Rect b = ui.find(id)->bounds();
    click(b.center().x, b.center().y);
  }
  ui::EventStatus key(ui::NamedKey k, ui::Modifiers m = {}) {
    return send(ui::keyboard::Pressed{k, m, "", false});
  }
  ui::EventStatus type(const std::string& text) {
    // The same string serves as both the key and the text it produces.
    return send(ui::keyboard::Pressed{text, {}, text, false});
  }
  ui::EventStatus ctrl(char c, bool shift = false) {
    // The first modifier flag stands for Ctrl and the second carries shift. The event produces no
    // text.
    return send(ui::keyboard::Pressed{std::string(1, c), {true, shift, false, false}, "", false});
  }
  template <class M>
  std::vector<M> taken() {
    std::vector<M> out;
    for (auto& m : messages)
      if (auto* v = m.get<M>()) out.push_back(*v);
    messages.clear();
    return out;
  }
  // Draws with the light theme at the window's current time.
  ui::DisplayList draw() { return ui.draw(ui::Theme::light(), now); }
};

// Texts of a display list in order.
inline std::vector<std::string> texts(const ui::DisplayList& list) {
  std::vector<std::string> out;
  for (auto* t : list.all<ui::draw::Text>()) out.push_back(t->content);
  return out;
}

}  // namespace ui_test
