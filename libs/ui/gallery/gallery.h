#pragma once
// The toolkit gallery: every element and style on one page, for looking at the Windows layer and
// for its screenshot test. Not shipped with the product.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/text_editor.h"
#include "ui/theme.h"
#include "ui/user_interface.h"
#include "ui/win/window.h"

namespace gallery {

namespace msg {
struct Pressed { int which; friend bool operator==(const Pressed&, const Pressed&) = default; };
struct NameChanged { std::string value; friend bool operator==(const NameChanged&, const NameChanged&) = default; };
struct Submitted { friend bool operator==(const Submitted&, const Submitted&) = default; };
struct Picked { std::string option; friend bool operator==(const Picked&, const Picked&) = default; };
struct Checked { bool on; friend bool operator==(const Checked&, const Checked&) = default; };
struct Toggled { bool on; friend bool operator==(const Toggled&, const Toggled&) = default; };
struct Slid { int value; friend bool operator==(const Slid&, const Slid&) = default; };
struct Edited {
  ui::EditorAction action;
  // Editor actions are not compared; two edits are never the same message.
  friend bool operator==(const Edited&, const Edited&) { return false; }
};
}  // namespace msg
using Message = std::variant<msg::Pressed, msg::NameChanged, msg::Submitted, msg::Picked,
                             msg::Checked, msg::Toggled, msg::Slid, msg::Edited>;

struct State {
  int presses = 0;
  std::string name;
  std::optional<std::string> picked;
  bool checked = true;
  bool dark = false;
  int level = 40;
  ui::EditorContent notes{"fn main() {\n    println!(\"gallery\");\n}\n// monospace editor"};
  std::string step;  // shown in the title while the screenshot test runs
  bool close_requested = false;
};

ui::Element view(const State& state);
void update(State& state, const Message& message);

// The gallery's loop on the toolkit's user interface, as the window host drives it.
class Client : public ui::win::WindowClient {
 public:
  explicit Client(ui::TextMeasurer& measurer);
  void start(ui::Size window, ui::TimePoint now) override;
  void handle_event(const ui::Event& event, ui::TimePoint now) override;
  void pump(ui::TimePoint now) override;
  ui::DisplayList draw(ui::TimePoint now) override;
  std::optional<ui::TimePoint> next_deadline() const override { return ui_.next_redraw(); }
  std::string title() const override;
  ui::Theme theme() const override { return state_.dark ? ui::Theme::dark() : ui::Theme::light(); }
  ui::CursorShape cursor_shape() const override { return ui_.cursor_shape(); }
  void set_wake(std::function<void()> wake) override { wake_ = std::move(wake); }
  void set_clipboard(ui::Clipboard* clipboard) override { ui_.set_clipboard(clipboard); }
  std::vector<ui::win::HostRequest> take_requests() override;

  State& state() { return state_; }
  ui::UserInterface& ui() { return ui_; }
  const ui::DisplayList& last_frame() const { return last_; }
  // Whether the last frame drew a text with exactly this content.
  bool drew_text(std::string_view content) const;
  void set_step(std::string step);
  void request(ui::win::HostRequest r) { requests_.push_back(r); }
  ui::Size window_size() const { return ui_.window(); }

 private:
  void rebuild() { ui_.rebuild(view(state_)); }
  State state_;
  ui::UserInterface ui_;
  ui::DisplayList last_;
  std::function<void()> wake_;
  std::vector<ui::win::HostRequest> requests_;
};

ui::ImageHandle make_icon();

}  // namespace gallery
