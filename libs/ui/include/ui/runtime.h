#pragma once
// The model-update-view loop of one window, independent of the platform. The platform layer feeds
// it events and the time, asks it for the display list, turns `set_wake` into a posted message that
// calls `pump` on the GUI thread, and carries out the window requests it hands back.
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/display_list.h"
#include "ui/executor.h"
#include "ui/task.h"
#include "ui/theme.h"
#include "ui/user_interface.h"
#include "ui/widget.h"

namespace ui {

// An application with its types erased; `Application<State, Message>` implements it.
class Program {
 public:
  virtual ~Program() = default;
  virtual Task boot() = 0;
  virtual Task update(const AnyMessage& message) = 0;
  virtual Element view() = 0;
  virtual std::string title() = 0;
  virtual Theme theme() = 0;
  virtual Subscription subscription() = 0;
};

// What the platform layer must do to the window.
using WindowRequest = std::variant<task::CloseWindow, task::RestoreAndFocusWindow>;

class Runtime {
 public:
  Runtime(std::unique_ptr<Program> program, TextMeasurer& measurer, Settings settings = {},
          Executor& executor = Executor::global());
  ~Runtime();

  // Called from any thread when messages wait; the platform posts a call to `pump`. Once
  // `set_wake` returns, the hook it replaced has finished and is not called again.
  void set_wake(std::function<void()> wake);
  void set_clipboard(Clipboard* clipboard) { ui_.set_clipboard(clipboard); }

  void start(Size window, TimePoint now);
  void handle_event(const Event& event, TimePoint now);
  // Delivers answered jobs, stream values and due timer ticks.
  void pump(TimePoint now);
  DisplayList draw(TimePoint now);
  void draw(TimePoint now, DisplayList& into);  // keeps the storage of `into` (UserInterface::draw)

  // The earliest moment `pump` or a redraw has something to do (timers, tooltip delays).
  std::optional<TimePoint> next_deadline() const;
  std::vector<WindowRequest> take_window_requests();
  const std::string& title() const { return title_; }
  const Theme& theme() const { return theme_; }
  UserInterface& ui() { return ui_; }
  // Timers and streams now running (tests, diagnostics).
  std::size_t timer_count() const { return timers_.size(); }
  std::size_t stream_count() const { return streams_.size(); }

 private:
  struct Inbox {
    std::mutex mutex;
    std::vector<AnyMessage> messages;
    WakeHook wake;
    void post(AnyMessage m);
  };
  struct RunningTimer {
    std::chrono::milliseconds period;
    AnyMessage message;
    TimePoint due;
  };
  struct RunningStream {
    std::string identity;  // empty for streams started by a task
    std::shared_ptr<StreamSource> source;
  };

  std::function<void()> waker() const;
  void process(std::vector<AnyMessage> messages, TimePoint now);
  void run(Task task);
  void refresh_subscriptions(TimePoint now);
  void rebuild();

  std::unique_ptr<Program> program_;
  Executor& executor_;
  UserInterface ui_;
  std::shared_ptr<Inbox> inbox_;
  std::vector<RunningTimer> timers_;
  std::vector<RunningStream> streams_;
  std::vector<sub::Events> listeners_;
  std::vector<TaskAction> pending_ops_;  // focus and snap, applied after the next rebuild
  std::vector<WindowRequest> window_requests_;
  std::string title_;
  Theme theme_;
};

}  // namespace ui
