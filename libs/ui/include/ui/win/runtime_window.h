#pragma once
// Running an application's runtime in a Win32 window: the adapter between `ui::Runtime` and the
// window host, and the one call a program's entry point makes.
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
  DisplayList draw(TimePoint now) override { return runtime_.draw(now); }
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
