/*
 * Runs a Program as an event loop: boot and update return Tasks, run dispatches their actions,
 * refresh_subscriptions keeps timers, event listeners and streams in step with the program's
 * subscription, and rebuild lays out its view. Messages come from three places: widget events and
 * global listeners in handle_event, results that other threads post to the mutex-guarded inbox,
 * and stream polls plus due timers collected in pump. process runs each message through update and
 * then rebuilds the tree once. The host calls start first, then handle_event and pump, draws, and
 * asks next_deadline when to pump again; the wake callback tells it that new work is waiting.
 */
#include "ui/runtime.h"

#include <algorithm>

namespace ui {

// May be called from any thread; wake is called only after the lock's scope ends, so the host's
// callback never runs with the inbox mutex held.
void Runtime::Inbox::post(AnyMessage m) {
  {
    std::lock_guard lock(mutex);
    messages.push_back(std::move(m));
  }
  wake.call();
}

Runtime::Runtime(std::unique_ptr<Program> program, TextMeasurer& measurer, Settings settings,
                 Executor& executor)
    : program_(std::move(program)),
      executor_(executor),
      ui_(measurer, std::move(settings)),
      inbox_(std::make_shared<Inbox>()) {}

Runtime::~Runtime() {
  // The wake is cleared before the streams are dropped, so a wake that arrives during or after
  // teardown no longer reaches the host's callback.
  inbox_->wake.replace(nullptr);
  streams_.clear();
}

// The callback holds only a weak pointer to the inbox, so a stream or thread that outlives the
// Runtime calls nothing once the inbox is gone.
std::function<void()> Runtime::waker() const {
  std::weak_ptr<Inbox> weak = inbox_;
  return [weak] {
    if (auto in = weak.lock()) in->wake.call();
  };
}

void Runtime::set_wake(std::function<void()> wake) { inbox_->wake.replace(std::move(wake)); }

// Boot's task may queue focus or scroll operations, and subscriptions are set up before the first
// rebuild, which applies those operations to the first tree.
void Runtime::start(Size window, TimePoint now) {
  ui_.resize(window);
  run(executor_.enter([&] { return program_->boot(); }));
  refresh_subscriptions(now);
  rebuild();
}

void Runtime::rebuild() {
  title_ = program_->title();
  theme_ = program_->theme();
  ui_.rebuild(program_->view());
  // Operations by id reach the widgets of the new tree.
  for (auto& op : pending_ops_) {
    if (auto* f = std::get_if<task::FocusInput>(&op)) ui_.focus(f->id);
    if (auto* s = std::get_if<task::SnapTo>(&op)) ui_.snap_to(s->id, s->relative_y);
    if (auto* s = std::get_if<task::ScrollIntoView>(&op)) {
      if (s->start) ui_.scroll_to_start(s->id);
      else ui_.scroll_into_view(s->id);
    }
  }
  // Each operation is applied once and then discarded, whether or not its id was found in the
  // tree.
  pending_ops_.clear();
}

// Perform starts work that posts its messages to the inbox; Stream joins the anonymous streams
// (empty identity) that pump polls; window requests wait for take_window_requests; every other
// action waits for the next rebuild.
void Runtime::run(Task task) {
  auto ping = waker();
  for (auto& action : task.actions()) {
    std::visit(
        [&](auto& a) {
          using A = std::decay_t<decltype(a)>;
          if constexpr (std::is_same_v<A, task::Perform>) {
            std::weak_ptr<Inbox> weak = inbox_;
            executor_.enter([&] {
              // The message callback captures only a weak pointer, so results that arrive after
              // the Runtime is destroyed are dropped.
              a.start([weak](AnyMessage m) {
                if (auto in = weak.lock()) in->post(std::move(m));
              });
            });
          } else if constexpr (std::is_same_v<A, task::Stream>) {
            a.source->set_wake(ping);
            streams_.push_back({"", a.source});
            // An immediate ping makes the host pump soon, so output the stream already holds is
            // polled without waiting for its own wake.
            ping();
          } else if constexpr (std::is_same_v<A, task::CloseWindow> ||
                               std::is_same_v<A, task::RestoreAndFocusWindow>) {
            window_requests_.push_back(a);
          } else {
            pending_ops_.push_back(a);
          }
        },
        action);
  }
}

// Anonymous task streams carry over untouched. Timers are matched by (period, message) and keyed
// streams by identity, so existing ones keep their state, new ones start, and any that are left
// out are dropped. A duplicate within one subscription is skipped.
void Runtime::refresh_subscriptions(TimePoint now) {
  Subscription subs = executor_.enter([&] { return program_->subscription(); });
  std::vector<RunningTimer> timers;
  std::vector<RunningStream> streams;
  listeners_.clear();
  for (auto& s : streams_)
    if (s.identity.empty()) streams.push_back(std::move(s));
  auto ping = waker();
  for (const auto& entry : subs.entries()) {
    if (auto* t = std::get_if<sub::Timer>(&entry)) {
      // A timer is its (period, message): one already running keeps its clock.
      auto same = [&](const RunningTimer& r) { return r.period == t->period && r.message == t->message; };
      if (std::any_of(timers.begin(), timers.end(), same)) continue;
      auto it = std::find_if(timers_.begin(), timers_.end(), same);
      // A new timer starts its own clock: with a period of 1 s at now = 10 s, it is first due at
      // 11 s.
      timers.push_back(it != timers_.end() ? *it : RunningTimer{t->period, t->message, now + t->period});
    } else if (auto* e = std::get_if<sub::Events>(&entry)) {
      listeners_.push_back(*e);
    } else if (auto* s = std::get_if<sub::Stream>(&entry)) {
      auto is_it = [&](const RunningStream& r) { return r.identity == s->identity; };
      if (std::any_of(streams.begin(), streams.end(), is_it)) continue;
      auto it = std::find_if(streams_.begin(), streams_.end(), is_it);
      if (it != streams_.end()) {
        streams.push_back(std::move(*it));
      } else {
        auto source = s->start();
        source->set_wake(ping);
        streams.push_back({s->identity, std::move(source)});
        ping();
      }
    }
  }
  timers_ = std::move(timers);
  streams_ = std::move(streams);  // streams left out are dropped: their senders see it
}

// Subscriptions are refreshed after every update, so each message sees those of the state before
// it; the tree is rebuilt only once, after the last message.
void Runtime::process(std::vector<AnyMessage> messages, TimePoint now) {
  if (messages.empty()) return;
  for (auto& m : messages) {
    run(executor_.enter([&] { return program_->update(m); }));
    refresh_subscriptions(now);
  }
  rebuild();
}

// Global listeners see every event along with the status the widget tree gave it, and their
// messages follow the widgets' messages.
void Runtime::handle_event(const Event& event, TimePoint now) {
  std::vector<AnyMessage> messages;
  EventStatus status = ui_.handle_event(event, now, messages);
  for (const auto& l : listeners_)
    if (auto m = l.handler(event, status)) messages.push_back(std::move(*m));
  process(std::move(messages), now);
}

void Runtime::pump(TimePoint now) {
  std::vector<AnyMessage> messages;
  {
    std::lock_guard lock(inbox_->mutex);
    messages.swap(inbox_->messages);
  }
  for (auto it = streams_.begin(); it != streams_.end();) {
    bool more = it->source && it->source->poll(messages);
    // A keyed stream whose source was reset is skipped by the null check above and is never polled
    // again.
    if (!more && it->identity.empty()) {
      it = streams_.erase(it);
    } else {
      // An ended subscription stream keeps its identity so it is not started again.
      if (!more) it->source.reset();
      ++it;
    }
  }
  for (auto& t : timers_) {
    if (t.due > now) continue;
    messages.push_back(t.message);
    t.due += t.period;
    // Example: period 1 s, due at 6 s, now 7.5 s: one message is sent, due becomes 7 s, which is
    // still ≤ 7.5, so due moves to 8.5 s.
    if (t.due <= now) t.due = now + t.period;  // missed ticks are not made up
  }
  // When nothing arrived, process returns at once, so an idle pump does not rebuild.
  process(std::move(messages), now);
}

DisplayList Runtime::draw(TimePoint now) { return ui_.draw(theme_, now); }

void Runtime::draw(TimePoint now, DisplayList& into) { ui_.draw(theme_, now, into); }

// Returns the earliest of the UI's next redraw and every timer's due time; it is nullopt when
// there are neither, and the host can then wait for a wake.
std::optional<TimePoint> Runtime::next_deadline() const {
  std::optional<TimePoint> at = ui_.next_redraw();
  for (const auto& t : timers_)
    if (!at || t.due < *at) at = t.due;
  return at;
}

std::vector<WindowRequest> Runtime::take_window_requests() {
  std::vector<WindowRequest> out;
  // The swap empties the queue, so each request is handed out once.
  out.swap(window_requests_);
  return out;
}

}  // namespace ui
