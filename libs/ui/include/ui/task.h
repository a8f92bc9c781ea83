#pragma once
// Tasks returned by boot and update, and subscriptions evaluated from the state after every update.
// Both carry type-erased messages, so only their template factories know the application's types.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ui/channel.h"
#include "ui/event.h"
#include "ui/executor.h"
#include "ui/message.h"

namespace ui {

// A running source of messages (a channel being read). `poll` moves out what is ready and says
// whether more may come.
class StreamSource {
 public:
  virtual ~StreamSource() = default;
  virtual void set_wake(std::function<void()> wake) = 0;
  virtual bool poll(std::vector<AnyMessage>& out) = 0;
};

template <class T, class Map>
class ChannelStream final : public StreamSource {
 public:
  ChannelStream(Receiver<T> rx, Map map) : rx_(std::move(rx)), map_(std::move(map)) {}
  void set_wake(std::function<void()> wake) override { rx_.set_notify(std::move(wake)); }
  bool poll(std::vector<AnyMessage>& out) override {
    while (auto v = rx_.try_recv()) out.emplace_back(map_(std::move(*v)));
    return !rx_.is_finished();
  }

 private:
  Receiver<T> rx_;
  Map map_;
};

namespace task {
// Starts work that answers with exactly one message through `deliver` (any thread).
struct Perform {
  std::function<void(std::function<void(AnyMessage)> deliver)> start;
};
struct Stream {
  std::shared_ptr<StreamSource> source;
};
struct CloseWindow {};
struct RestoreAndFocusWindow {};
struct FocusInput {
  std::string id;
};
struct SnapTo {
  std::string id;
  float relative_y = 0;
};
// Scrolls the nearest scrollable around the widget with this id just enough to show it whole.
struct ScrollIntoView {
  std::string id;
  // Show where the widget begins instead: the content's top when the widget shows whole there,
  // otherwise the widget's top at the top of the view.
  bool start = false;
};
}  // namespace task

using TaskAction = std::variant<task::Perform, task::Stream, task::CloseWindow,
                                task::RestoreAndFocusWindow, task::FocusInput, task::SnapTo,
                                task::ScrollIntoView>;

class Task {
 public:
  Task() = default;  // nothing to do
  static Task none() { return {}; }
  static Task batch(std::vector<Task> tasks);

  // Runs `job` on the blocking pool; `to_message(JobResult<value>)` makes the answer.
  template <class F, class Map>
  static Task perform(F job, Map to_message) {
    auto shared_job = std::make_shared<F>(std::move(job));
    return Task(task::Perform{[shared_job, to_message = std::move(to_message)](
                                  std::function<void(AnyMessage)> deliver) mutable {
      Executor* ex = Executor::current();
      run_blocking([shared_job] { return (*shared_job)(); },
                   [to_message, deliver = std::move(deliver)](JobResult<JobValue<F>> r) {
                     deliver(AnyMessage(to_message(std::move(r))));
                   },
                   ex ? *ex : Executor::global());
    }});
  }

  // Each value received becomes `to_message(value)` until every sender is dropped.
  template <class T, class Map>
  static Task stream(Receiver<T> rx, Map to_message) {
    return Task(task::Stream{std::make_shared<ChannelStream<T, Map>>(std::move(rx),
                                                                      std::move(to_message))});
  }

  static Task close_window() { return Task(task::CloseWindow{}); }
  static Task restore_and_focus_window() { return Task(task::RestoreAndFocusWindow{}); }
  static Task focus_input(std::string id) { return Task(task::FocusInput{std::move(id)}); }
  static Task snap_to(std::string id, float relative_y) {
    return Task(task::SnapTo{std::move(id), relative_y});
  }
  static Task scroll_into_view(std::string id) { return Task(task::ScrollIntoView{std::move(id)}); }
  static Task scroll_to_start(std::string id) { return Task(task::ScrollIntoView{std::move(id), true}); }

  const std::vector<TaskAction>& actions() const { return actions_; }
  std::vector<TaskAction>& actions() { return actions_; }
  bool empty() const { return actions_.empty(); }

 private:
  explicit Task(TaskAction a) { actions_.push_back(std::move(a)); }
  std::vector<TaskAction> actions_;
};

// ---- Subscriptions --------------------------------------------------------------------------------
namespace sub {
// Identity: (period, message). Ticks first one full period after it starts.
struct Timer {
  std::chrono::milliseconds period;
  AnyMessage message;
};
// Sees every window event with whether a widget used it.
struct Events {
  std::function<std::optional<AnyMessage>(const Event&, EventStatus)> handler;
};
// A message stream with a stable identity, started when it first appears.
struct Stream {
  std::string identity;
  std::function<std::shared_ptr<StreamSource>()> start;
};
}  // namespace sub

using SubscriptionEntry = std::variant<sub::Timer, sub::Events, sub::Stream>;

class Subscription {
 public:
  Subscription() = default;
  static Subscription none() { return {}; }
  static Subscription batch(std::vector<Subscription> subs);

  // The message should compare by value (==, an empty struct, or a variant of such) so that
  // re-adding the same timer keeps it running.
  template <class M>
  static Subscription every(std::chrono::milliseconds period, M message) {
    return Subscription(sub::Timer{period, AnyMessage::comparable(std::move(message))});
  }
  // `f(const Event&, EventStatus) -> std::optional<M>` for every event.
  template <class F>
  static Subscription on_event(F f) {
    return Subscription(sub::Events{[f = std::move(f)](const Event& e, EventStatus s) {
      auto m = f(e, s);
      return m ? std::optional<AnyMessage>(AnyMessage(std::move(*m))) : std::nullopt;
    }});
  }
  // Like on_event, for keyboard events only.
  template <class F>
  static Subscription on_keyboard(F f) {
    return on_event([f = std::move(f)](const Event& e, EventStatus s) -> decltype(f(e, s)) {
      if (std::holds_alternative<keyboard::Pressed>(e) || std::holds_alternative<keyboard::Released>(e) ||
          std::holds_alternative<keyboard::ModifiersChanged>(e))
        return f(e, s);
      return std::nullopt;
    });
  }
  // The window's close button (the toolkit never closes by itself).
  template <class M>
  static Subscription on_close_requested(M message) {
    return on_event([message](const Event& e, EventStatus) -> std::optional<M> {
      if (std::holds_alternative<window::CloseRequested>(e)) return message;
      return std::nullopt;
    });
  }
  // `f(Size)` with the new logical size.
  template <class F>
  static Subscription on_resize(F f) {
    return on_event([f = std::move(f)](const Event& e, EventStatus) -> std::optional<decltype(f(Size{}))> {
      if (auto* r = std::get_if<window::Resized>(&e)) return f(r->size);
      return std::nullopt;
    });
  }
  // `start()` gives the receiver when the identity first appears; `to_message(value)`.
  template <class Start, class Map>
  static Subscription stream(std::string identity, Start start, Map to_message) {
    return Subscription(sub::Stream{std::move(identity), [start = std::move(start), to_message]() {
      auto rx = start();
      using T = std::decay_t<decltype(*rx.try_recv())>;
      return std::shared_ptr<StreamSource>(
          std::make_shared<ChannelStream<T, Map>>(std::move(rx), to_message));
    }});
  }

  const std::vector<SubscriptionEntry>& entries() const { return entries_; }

 private:
  explicit Subscription(SubscriptionEntry e) { entries_.push_back(std::move(e)); }
  std::vector<SubscriptionEntry> entries_;
};

}  // namespace ui
