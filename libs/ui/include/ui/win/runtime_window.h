#pragma once
// Running an application's runtime in a Win32 window: the adapter between `ui::Runtime` and the
// window host, and the one call a program's entry point makes:
//
//   int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
//     ui::win::WindowOptions options;           // 1160 x 820, at least 840 x 610
//     options.icon = ui::ImageHandle::from_rgba(64, 64, icon_pixels);
//     return ui::win::run_application(
//         std::make_unique<MyApp>(ui::application<State, Message>(boot, update, view)
//                                     .title(title).theme(theme).subscription(subscription)),
//         std::move(options));
//   }
//
// Text uses "Segoe UI" where installed, else the system's message font, else a family the text
// system has; closing the window is left to the application (subscribe to close requests and
// answer with `Task::close_window()`).
#include <memory>

#include "ui/runtime.h"
#include "ui/win/window.h"

namespace ui::win {

class RuntimeClient : public WindowClient {
 public:
  explicit RuntimeClient(Runtime& runtime) : runtime_(runtime) {}
  void start(Size window, TimePoint now) override { runtime_.start(window, now); }
  void handle_event(const Event& event, TimePoint now) override {
    runtime_.handle_event(event, now);
  }
  void pump(TimePoint now) override { runtime_.pump(now); }
  void draw(TimePoint now, DisplayList& into) override { runtime_.draw(now, into); }
  std::optional<TimePoint> next_deadline() const override { return runtime_.next_deadline(); }
  std::string title() const override { return runtime_.title(); }
  Theme theme() const override { return runtime_.theme(); }
  CursorShape cursor_shape() const override { return runtime_.ui().cursor_shape(); }
  void set_wake(std::function<void()> wake) override { runtime_.set_wake(std::move(wake)); }
  void set_clipboard(Clipboard* clipboard) override { runtime_.set_clipboard(clipboard); }
  std::vector<HostRequest> take_requests() override;

 private:
  Runtime& runtime_;
};

// Opens the window, runs the application until it closes the window, and returns the exit code
// (1 when no window could be opened).
int run_application(std::unique_ptr<Program> program, WindowOptions options = {},
                    Settings settings = {});

}  // namespace ui::win
