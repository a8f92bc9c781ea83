/*
 * Drives a whole Application through a Runtime with a fake measurer and a two-worker Executor,
 * moving time by hand with pump. Every message that reaches update is recorded in State::seen, so
 * tests check what arrived. update also answers some messages with tasks: closing the window,
 * focusing an input, a background job or a stream. The subscription function derives timers,
 * keyboard, close, resize and an optional stream from State each time it is re-evaluated. The
 * tests check timer clocks, subscription identity across rebuilds, delivery of job results on
 * pump, and streams ending when their senders drop.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "harness.h"
#include "ui/application.h"

using namespace ui;
using namespace std::chrono_literals;

namespace {

struct Tick {
  int which;
  bool operator==(const Tick&) const = default;
};
struct Toggle {
  int which;
};
struct Other {};
struct Key {
  std::string what;
  bool captured;
};
struct CloseAsked {};
struct Resized {
  float width;
};
struct JobDone {
  std::string text;
};
struct Streamed {
  int value;
};
struct FocusSearch {};
struct StartJob {
  bool fail;
};
struct StartStream {};

using Message = std::variant<Tick, Toggle, Other, Key, CloseAsked, Resized, JobDone, Streamed, FocusSearch,
                             StartJob, StartStream>;

struct State {
  // Only timer 0 starts on, so a fresh runtime holds one timer. Toggle flips one of these flags.
  std::vector<bool> timers{true, false};
  std::vector<Message> seen;
  // Turning this on adds the "numbers" stream subscription at the next re-evaluation.
  bool listen_stream = false;
  Sender<int>* stream_sender = nullptr;
  // Holds the sender of a stream task. Resetting it ends that stream.
  std::optional<Sender<int>> task_sender;
};

// Maps Escape and Ctrl+K to Key, recording whether a widget captured the event. Every other event
// gives no message.
std::optional<Message> on_key(const Event& e, EventStatus status) {
  auto* k = std::get_if<keyboard::Pressed>(&e);
  if (!k) return std::nullopt;
  if (auto* n = std::get_if<NamedKey>(&k->key); n && *n == NamedKey::Escape)
    return Key{"escape", status == EventStatus::Captured};
  auto* c = std::get_if<std::string>(&k->key);
  // OR-ing with 0x20 folds an ASCII 'K' to 'k', so Ctrl+Shift+K also matches.
  if (c && c->size() == 1 && ((*c)[0] | 0x20) == 'k' && k->modifiers.ctrl)
    return Key{"ctrl+k", status == EventStatus::Captured};
  return std::nullopt;
}

struct Fixture {
  ui::FixedMeasurer measurer;
  Executor executor{2};
  Application<State, Message>* app = nullptr;
  std::unique_ptr<Runtime> rt;
  TimePoint now = ui_test::t0();
  // Shared ownership lets the subscription lambda's copy and the test see the same slot where the
  // stream's sender is placed when the stream starts.
  std::shared_ptr<std::optional<Sender<int>>> sub_sender = std::make_shared<std::optional<Sender<int>>>();

  Fixture() {
    auto sub_sender_ref = sub_sender;
    auto program = std::make_unique<Application<State, Message>>(
        [] { return std::pair<State, Task>(State{}, Task::none()); },
        [](State& s, const Message& m) -> Task {
          s.seen.push_back(m);
          if (auto* t = std::get_if<Toggle>(&m)) s.timers[t->which] = !s.timers[t->which];
          if (std::holds_alternative<CloseAsked>(m)) return Task::close_window();
          if (std::holds_alternative<FocusSearch>(m)) return Task::focus_input("search");
          if (auto* j = std::get_if<StartJob>(&m)) {
            bool fail = j->fail;
            return Task::perform(
                [fail]() -> std::string {
                  if (fail) throw std::runtime_error("access denied");
                  return "loaded";
                },
                [](JobResult<std::string> r) { return Message(JobDone{r ? r.value() : r.error()}); });
          }
          if (std::holds_alternative<StartStream>(m)) {
            auto [tx, rx] = unbounded_channel<int>();
            s.task_sender.emplace(std::move(tx));
            return Task::stream(std::move(rx), [](int v) { return Message(Streamed{v}); });
          }
          return {};
        },
        [](const State&) -> Element {
          return text_input("Search", "").id("search").on_input([](std::string) { return Message(Other{}); });
        });
    // This first pointer becomes stale once program is moved from, so it is reset below to point
    // at the holder.
    app = program.get();
    auto with_subs = std::move(*program).subscription([sub_sender_ref](const State& s) {
      std::vector<Subscription> subs;
      if (s.timers[0]) subs.push_back(Subscription::every(1000ms, Message(Tick{0})));
      if (s.timers[1]) subs.push_back(Subscription::every(1000ms, Message(Tick{1})));
      subs.push_back(Subscription::on_keyboard(on_key));
      subs.push_back(Subscription::on_close_requested(Message(CloseAsked{})));
      subs.push_back(Subscription::on_resize([](Size sz) { return Message(Resized{sz.width}); }));
      if (s.listen_stream)
        subs.push_back(Subscription::stream(
            "numbers",
            [sub_sender_ref] {
              auto [tx, rx] = unbounded_channel<int>();
              sub_sender_ref->emplace(std::move(tx));
              return std::move(rx);
            },
            [](int v) { return Message(Streamed{v}); }));
      return Subscription::batch(std::move(subs));
    });
    auto holder = std::make_unique<Application<State, Message>>(std::move(with_subs));
    app = holder.get();
    Settings settings;
    // The runtime takes ownership of the application, while app stays as a non-owning view for
    // reading the state.
    rt = std::make_unique<Runtime>(std::move(holder), measurer, settings, executor);
    rt->start({800, 600}, now);
  }

  // Lets tests change the state directly. The subscriptions see the change only at the next
  // update, when they are re-evaluated.
  State& state() { return const_cast<State&>(app->state()); }
  template <class M>
  std::vector<M> seen() {
    std::vector<M> out;
    for (auto& m : state().seen)
      if (auto* v = std::get_if<M>(&m)) out.push_back(*v);
    return out;
  }
  // Sets an absolute time measured from t0, not an increment, so calls may even move the clock
  // backwards.
  void at(std::chrono::milliseconds t) {
    now = ui_test::t0() + t;
    rt->pump(now);
  }
  void wait_for(const std::function<bool()>& done) {
    // Polls for up to 4000 × 5 ms = 20 s, pumping each time, because job answers reach update only
    // through pump.
    for (int i = 0; i < 4000 && !done(); ++i) {
      std::this_thread::sleep_for(5ms);
      rt->pump(now);
    }
  }
};

std::vector<int> ticks(Fixture& f) {
  std::vector<int> out;
  for (auto& t : f.seen<Tick>()) out.push_back(t.which);
  return out;
}

// Drives an update with `m` the way widgets do.
void update(Fixture& f, Message m) {
  // Replaces the tree with a single button that emits m, then presses it, so m reaches update the
  // way a widget's message would.
  f.rt->ui().rebuild(button(text("x")).on_press(std::move(m)));
  f.rt->handle_event(mouse::Moved{{2, 2}}, f.now);
  f.rt->handle_event(mouse::Pressed{MouseButton::Left}, f.now);
  f.rt->handle_event(mouse::Released{MouseButton::Left}, f.now);
}

TEST(Timers, FirstTickComesAfterOneFullPeriodAndReaddingKeepsTheClock) {
  Fixture f;
  EXPECT_EQ(f.rt->timer_count(), 1u);
  // At 999 ms there is no tick yet: the first tick needs a full 1000 ms period.
  f.at(999ms);
  EXPECT_TRUE(ticks(f).empty());
  f.at(500ms);
  update(f, Other{});  // re-evaluates the set: the running timer keeps its clock
  f.at(1000ms);
  // The tick lands at 1000 ms, counted from the start, so re-evaluating the subscriptions at 500
  // ms did not restart the period.
  EXPECT_EQ(ticks(f), std::vector<int>{0});
  f.at(2000ms);
  EXPECT_EQ(ticks(f), (std::vector<int>{0, 0}));
}

TEST(Timers, SamePeriodWithAnotherMessageIsAnotherTimerAndARemovedOneStartsAfresh) {
  Fixture f;
  f.at(600ms);
  update(f, Toggle{1});  // adds (1 s, Tick 1) at 600 ms
  EXPECT_EQ(f.rt->timer_count(), 2u);
  f.at(1000ms);
  f.at(1600ms);
  // Timer 0 fires at 1000 ms, and timer 1, added at 600 ms, fires at 1600 ms.
  EXPECT_EQ(ticks(f), (std::vector<int>{0, 1}));
  update(f, Toggle{0});  // stops Tick 0 at 1.6 s
  f.at(1700ms);
  update(f, Toggle{0});  // and restarts it at 1.7 s
  f.at(2000ms);
  f.at(2600ms);
  // At 2600 ms only timer 1 fires (1600 + 1000). The restarted timer 0 does not fire at 2000 ms.
  EXPECT_EQ(ticks(f), (std::vector<int>{0, 1, 1}));
  f.at(2700ms);
  // Timer 0 restarted at 1700 ms, so it next fires at 2700 ms.
  EXPECT_EQ(ticks(f), (std::vector<int>{0, 1, 1, 0}));
}

TEST(Subscriptions, ShortcutsReachTheApplicationWhileAnInputHasFocus) {
  Fixture f;
  f.rt->ui().focus("search");
  // Ctrl+Shift+K still reaches the keyboard subscription while the input has focus.
  f.rt->handle_event(keyboard::Pressed{std::string("K"), {true, true, false, false}, "", false}, f.now);
  f.rt->handle_event(keyboard::Pressed{std::string("k"), {}, "k", false}, f.now);  // typing, no Ctrl
  f.rt->handle_event(keyboard::Pressed{NamedKey::Escape, {}, "", false}, f.now);
  auto keys = f.seen<Key>();
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].what, "ctrl+k");
  EXPECT_EQ(keys[1].what, "escape");
  EXPECT_EQ(f.seen<Other>().size(), 1u);  // the typed "k" went to the input
}

TEST(Subscriptions, CloseRequestGoesToTheApplicationWhichDecides) {
  Fixture f;
  f.rt->handle_event(window::Resized{{1000, 700}}, f.now);
  ASSERT_EQ(f.seen<Resized>().size(), 1u);
  EXPECT_FLOAT_EQ(f.seen<Resized>()[0].width, 1000);
  f.rt->handle_event(window::CloseRequested{}, f.now);
  EXPECT_EQ(f.seen<CloseAsked>().size(), 1u);
  // Closing is not done directly: the CloseWindow task is queued for the host to collect.
  auto requests = f.rt->take_window_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<task::CloseWindow>(requests[0]));
}

TEST(Tasks, PerformAnswersOnceOnTheGuiThreadAndFailuresCarryTheJobText) {
  Fixture f;
  std::atomic<int> wakes{0};
  // The hook is called from job completion so the host can pump. With two jobs it runs at least
  // twice.
  f.rt->set_wake([&] { ++wakes; });
  update(f, StartJob{false});
  update(f, StartJob{true});
  f.wait_for([&] { return f.seen<JobDone>().size() == 2; });
  auto done = f.seen<JobDone>();
  ASSERT_EQ(done.size(), 2u);
  std::vector<std::string> texts{done[0].text, done[1].text};
  std::sort(texts.begin(), texts.end());
  // A failure text begins with "job " and the job's id and ends with the exception's message.
  EXPECT_EQ(texts[0].rfind("job ", 0), 0u);
  EXPECT_NE(texts[0].find(" failed with message \"access denied\""), std::string::npos);
  EXPECT_EQ(texts[1], "loaded");
  EXPECT_GE(wakes.load(), 2);
}

TEST(Tasks, AReplacedWakeHookHasFinishedRunning) {
  // The window clears its wake-up before it is destroyed; a job answering meanwhile must not be
  // left inside the old hook.
  Fixture f;
  std::atomic<bool> entered{false}, finished{false};
  f.rt->set_wake([&] {
    if (entered.exchange(true)) return;
    std::this_thread::sleep_for(100ms);
    finished = true;
  });
  update(f, StartJob{false});
  while (!entered) std::this_thread::yield();
  // set_wake(nullptr) must not return until the running hook has finished, which the next check
  // confirms.
  f.rt->set_wake(nullptr);
  EXPECT_TRUE(finished);
  f.wait_for([&] { return f.seen<JobDone>().size() == 1; });
}

TEST(Tasks, FocusInputAppliesToTheRebuiltTree) {
  Fixture f;
  update(f, FocusSearch{});
  // The focus task takes effect on the tree rebuilt after update, where the "search" input exists.
  EXPECT_EQ(f.rt->ui().focused_id(), "search");
}

TEST(Tasks, StreamDeliversUntilItsSenderDrops) {
  Fixture f;
  update(f, StartStream{});
  // The stream task is counted by the runtime until its sender drops.
  EXPECT_EQ(f.rt->stream_count(), 1u);
  f.state().task_sender->send(1);
  f.state().task_sender->send(2);
  // pump delivers both queued values.
  f.at(0ms);
  f.state().task_sender.reset();
  f.at(0ms);
  // After the last sender drops, the next pump removes the stream.
  EXPECT_EQ(f.rt->stream_count(), 0u);
  auto got = f.seen<Streamed>();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].value, 2);
}

TEST(Subscriptions, StreamKeepsItsIdentityAndItsSenderSeesTheEnd) {
  Fixture f;
  f.state().listen_stream = true;
  // The state was changed directly, so an update is needed to re-evaluate the subscriptions and
  // start the stream.
  update(f, Other{});
  ASSERT_TRUE(f.sub_sender->has_value());
  Sender<int>* first = &**f.sub_sender;
  update(f, Other{});  // same identity: not started again
  EXPECT_EQ(&**f.sub_sender, first);
  EXPECT_TRUE((*f.sub_sender)->send(5));
  f.at(0ms);
  // The value sent while the subscription is active arrives at the next pump.
  EXPECT_EQ(f.seen<Streamed>().size(), 1u);
  f.state().listen_stream = false;
  update(f, Other{});
  EXPECT_FALSE((*f.sub_sender)->send(6));  // the receiver went with the subscription
}

}  // namespace
