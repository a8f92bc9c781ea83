#include "ui/task.h"

namespace ui {

// Concatenates the actions in input order, moving them out of the inputs; no input yields an empty
// task.
Task Task::batch(std::vector<Task> tasks) {
  Task out;
  for (auto& t : tasks)
    for (auto& a : t.actions_) out.actions_.push_back(std::move(a));
  return out;
}

Subscription Subscription::batch(std::vector<Subscription> subs) {
  Subscription out;
  // Same as Task::batch, for subscription entries.
  for (auto& s : subs)
    for (auto& e : s.entries_) out.entries_.push_back(std::move(e));
  return out;
}

}  // namespace ui
