#pragma once
// The toolkit gallery: every element and style on one page, for looking at the Windows layer and
// for its screenshot test. Not shipped with the product.
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/application.h"
#include "ui/channel.h"
#include "ui/text_editor.h"
#include "ui/theme.h"

namespace gallery {

namespace msg {
struct Pressed { int which; };
struct NameChanged { std::string value; };
struct Submitted {};
struct Picked { std::string option; };
struct Checked { bool on; };
struct Toggled { bool on; };
struct Slid { int value; };
struct Edited { ui::EditorAction action; };
struct Ticking { bool on; };
struct Tick {};
struct RunJob {};
struct JobDone { std::string answer; };
struct Step { std::string name; };  // the screenshot test's progress, shown in the title
struct CloseRequested {};
}  // namespace msg
using Message = std::variant<msg::Pressed, msg::NameChanged, msg::Submitted, msg::Picked,
                             msg::Checked, msg::Toggled, msg::Slid, msg::Edited, msg::Ticking,
                             msg::Tick, msg::RunJob, msg::JobDone, msg::Step, msg::CloseRequested>;

struct State {
  int presses = 0;
  std::string name;
  std::optional<std::string> picked;
  bool checked = true;
  bool dark = false;
  int level = 40;
  bool ticking = false;
  int ticks = 0;
  std::string job_answer;
  ui::EditorContent notes{"int main() {\n    std::puts(\"gallery\");\n}\n// monospace editor"};
  std::string step;
  bool close_requested = false;
};

using App = ui::Application<State, Message>;

// The gallery application. `driver` (may be empty) is a channel whose messages the test driver
// sends into the application, as any stream subscription does.
std::unique_ptr<App> make_app(std::shared_ptr<std::optional<ui::Receiver<Message>>> driver);

ui::ImageHandle make_icon();

}  // namespace gallery
