#pragma once
// Binding an application's own State and Message types to the runtime:
//   auto program = ui::application<State, Message>(boot, update, view)
//                      .title(title).theme(theme).subscription(subscription);
// boot: () -> std::pair<State, Task>; update: (State&, const Message&) -> Task;
// view: (const State&) -> Element; title, theme, subscription: (const State&) -> ...
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ui/runtime.h"

namespace ui {

template <class State, class Message>
class Application final : public Program {
 public:
  using Boot = std::function<std::pair<State, Task>()>;
  using Update = std::function<Task(State&, const Message&)>;
  using View = std::function<Element(const State&)>;

  Application(Boot boot, Update update, View view)
      : boot_(std::move(boot)), update_(std::move(update)), view_(std::move(view)) {}

  Application&& title(std::function<std::string(const State&)> f) && {
    title_ = std::move(f);
    return std::move(*this);
  }
  Application&& theme(std::function<Theme(const State&)> f) && {
    theme_ = std::move(f);
    return std::move(*this);
  }
  Application&& subscription(std::function<Subscription(const State&)> f) && {
    subscription_ = std::move(f);
    return std::move(*this);
  }

  Task boot() override {
    auto [state, task] = boot_();
    state_.emplace(std::move(state));
    return std::move(task);
  }
  Task update(const AnyMessage& message) override {
    // Only this application's messages are ever put in its elements and tasks.
    if (const Message* m = message.get<Message>()) return update_(*state_, *m);
    return {};
  }
  Element view() override { return view_(*state_); }
  std::string title() override { return title_ ? title_(*state_) : std::string(); }
  Theme theme() override { return theme_ ? theme_(*state_) : Theme::light(); }
  Subscription subscription() override {
    return subscription_ ? subscription_(*state_) : Subscription();
  }

  const State& state() const { return *state_; }

 private:
  Boot boot_;
  Update update_;
  View view_;
  std::function<std::string(const State&)> title_;
  std::function<Theme(const State&)> theme_;
  std::function<Subscription(const State&)> subscription_;
  std::optional<State> state_;
};

template <class State, class Message, class Boot, class Update, class View>
Application<State, Message> application(Boot boot, Update update, View view) {
  return Application<State, Message>(std::move(boot), std::move(update), std::move(view));
}

}  // namespace ui
