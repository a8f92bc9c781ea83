/*
 * Owns the root widget tree and a parallel tree of StateNodes that keeps widget state across
 * rebuilds. rebuild reconciles the new widgets against the old states, matching by id where a
 * widget has one and otherwise by position and kind. relayout then measures the tree, and replace
 * assigns absolute bounds and gathers overlay widgets. handle_event offers an event to the
 * overlays from the top down, then to the root, and re-places the tree afterwards. draw paints the
 * root and then the overlays into one display list. Focus and scroll requests find their targets
 * by walking the state tree.
 */
#include "ui/user_interface.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <unordered_map>

#include "ui/widgets.h"

namespace ui {

namespace {

using Pool = std::unordered_map<std::string, std::unique_ptr<StateNode>>;

// Pointer equality covers kinds that share one string literal; strcmp covers equal names stored at
// different addresses.
bool same_kind(const char* a, const char* b) { return a == b || std::strcmp(a, b) == 0; }

// Detaches every node with an id, so a widget finds its state by id wherever it moved.
void collect_ids(std::unique_ptr<StateNode>& node, Pool& pool) {
  if (!node) return;
  // Children are pooled before their parent moves out, so ids nested under an id'd node are found
  // too.
  for (auto& c : node->children) collect_ids(c, pool);
  // Nodes without an id stay in the tree for positional reuse. With a duplicate id, try_emplace
  // leaves the later node in place and keeps the first pooled.
  if (!node->id.empty()) pool.try_emplace(node->id, std::move(node));
}

template <class F>
void visit_states(StateNode* node, F&& f) {
  if (!node) return;
  f(*node);
  for (auto& c : node->children) visit_states(c.get(), f);
}

Widget* find_widget(Widget* w, std::string_view id) {
  if (!w) return nullptr;
  if (w->id() == id) return w;
  for (auto& c : w->children())
    if (Widget* found = find_widget(c.get(), id)) return found;
  return nullptr;
}

// The widgets from `w` down to the one with this id, or an empty path.
bool path_to(Widget* w, std::string_view id, std::vector<Widget*>& path) {
  if (!w) return false;
  path.push_back(w);
  if (w->id() == id) return true;
  for (auto& c : w->children())
    if (path_to(c.get(), id, path)) return true;
  path.pop_back();
  return false;
}

}  // namespace

struct StateTree {
  // A widget with an id takes its pooled node if the kinds match, wherever it moved. A widget
  // without an id reuses the old node at its position only if that node has no id and the same
  // kind. Any other widget gets fresh state from make_state.
  static std::unique_ptr<StateNode> reconcile(Widget& w, std::unique_ptr<StateNode> old, Pool& pool) {
    std::unique_ptr<StateNode> node;
    if (!w.id().empty()) {
      if (auto it = pool.find(w.id()); it != pool.end() && it->second &&
                                       same_kind(it->second->kind, w.kind()))
        node = std::move(it->second);
    } else if (old && old->id.empty() && same_kind(old->kind, w.kind())) {
      node = std::move(old);
    }
    if (!node) {
      node = std::make_unique<StateNode>();
      node->kind = w.kind();
      node->id = w.id();
      node->state = w.make_state();
    }
    // The widget keeps a raw pointer to state owned by the node, valid while that node lives.
    w.state_ = node->state.get();
    auto kids = w.children();
    // Old children are moved aside; those not reused are destroyed with old_kids, discarding the
    // state of widgets that disappeared.
    std::vector<std::unique_ptr<StateNode>> old_kids = std::move(node->children);
    node->children.clear();
    node->children.reserve(kids.size());
    for (std::size_t i = 0; i < kids.size(); ++i) {
      // A null child keeps a null slot, so node indices stay aligned with widget children.
      if (!kids[i]) {
        node->children.push_back(nullptr);
        continue;
      }
      std::unique_ptr<StateNode> prev;
      // Only children without an id take positional state; children with an id find theirs in the
      // pool.
      if (kids[i]->id().empty() && i < old_kids.size()) prev = std::move(old_kids[i]);
      node->children.push_back(reconcile(*kids[i], std::move(prev), pool));
    }
    return node;
  }
};

UserInterface::UserInterface(TextMeasurer& measurer) : cache_(measurer) {}

UserInterface::UserInterface(TextMeasurer& measurer, Settings settings)
    : cache_(measurer), settings_(std::move(settings)) {}

void UserInterface::rebuild(Element root) {
  Pool pool;
  // Id'd nodes are pooled before the old tree is consumed; entries left unclaimed are destroyed
  // with the pool when rebuild returns.
  collect_ids(states_, pool);
  root_ = std::move(root);
  states_ = root_ ? StateTree::reconcile(*root_, std::move(states_), pool) : nullptr;
  relayout();
}

void UserInterface::resize(Size window) {
  window_ = window;
  relayout();
}

void UserInterface::relayout() {
  if (!root_) return;
  LayoutContext ctx{cache_, settings_, window_};
  root_->layout(ctx, Limits{{}, window_});
  root_->set_offset({});
  cache_.end_frame();
  replace();
}

void UserInterface::replace() {
  // Cleared and refilled by place, so overlays_ always matches the current positions.
  overlays_.clear();
  if (!root_) return;
  PlaceContext ctx{cache_, settings_, window_, overlays_};
  root_->place(ctx, {0, 0});
}

EventStatus UserInterface::handle_event(const Event& event, TimePoint now,
                                        std::vector<AnyMessage>& out) {
  if (auto* m = std::get_if<mouse::Moved>(&event)) cursor_ = m->position;
  // Forgetting the cursor when it leaves the window makes every hover test fail.
  if (std::holds_alternative<mouse::Left>(event)) cursor_.reset();
  if (auto* m = std::get_if<keyboard::ModifiersChanged>(&event)) modifiers_ = m->modifiers;
  if (auto* k = std::get_if<keyboard::Pressed>(&event)) modifiers_ = k->modifiers;
  if (auto* r = std::get_if<window::Resized>(&event)) {
    // A resize relayouts the tree and is not passed on to widgets.
    resize(r->size);
    return EventStatus::Ignored;
  }
  if (!root_) return EventStatus::Ignored;
  // A press may focus a widget; whatever held focus before then loses it, even when the press
  // never reached it.
  std::vector<FocusableState*> focused_before;
  const bool press = std::holds_alternative<mouse::Pressed>(event);
  if (press)
    visit_states(states_.get(), [&](StateNode& n) {
      if (auto* f = dynamic_cast<FocusableState*>(n.state.get()); f && f->focused) focused_before.push_back(f);
    });
  EventContext ctx{cache_, settings_, window_, now, cursor_, cursor_, modifiers_, clipboard_, out};
  EventStatus status = EventStatus::Ignored;
  bool covered = false;
  // The last registered overlay is tried first, and the first capture stops the loop. An overlay
  // under the cursor that does not capture still hides the cursor from the root, so widgets
  // beneath it see no hover.
  for (auto it = overlays_.rbegin(); it != overlays_.rend(); ++it) {
    if ((*it)->on_overlay_event(ctx, event) == EventStatus::Captured) {
      status = EventStatus::Captured;
      break;
    }
    if (cursor_ && (*it)->overlay_covers(*cursor_)) covered = true;
  }
  if (status == EventStatus::Ignored) {
    ctx.cursor = covered ? std::nullopt : cursor_;
    status = root_->on_event(ctx, event);
  }
  // Old focus is dropped only when some widget gained focus; a press on nothing focusable leaves
  // focus where it was.
  if (press) {
    bool newly_focused = false;
    visit_states(states_.get(), [&](StateNode& n) {
      auto* f = dynamic_cast<FocusableState*>(n.state.get());
      if (f && f->focused &&
          std::find(focused_before.begin(), focused_before.end(), f) == focused_before.end())
        newly_focused = true;
    });
    if (newly_focused)
      for (auto* f : focused_before) f->focused = false;
  }
  // Handlers may change scroll offsets or other state, so the tree is re-placed to bring bounds
  // and overlays up to date before the next draw.
  replace();
  return status;
}

DisplayList UserInterface::draw(const Theme& theme, TimePoint now) {
  DisplayList list;
  draw(theme, now, list);
  return list;
}

void UserInterface::draw(const Theme& theme, TimePoint now, DisplayList& list) {
  list.commands.clear();
  if (!root_) return;
  std::vector<draw::Command> overlay;
  bool covered = false;
  // Checked before the root draws, so widgets under an overlay draw without hover.
  for (Widget* w : overlays_)
    if (cursor_ && w->overlay_covers(*cursor_)) covered = true;
  DrawContext ctx{cache_, settings_, theme, window_, now,
                  covered ? std::nullopt : cursor_, cursor_, list.commands, overlay,
                  theme.palette().text, Rect{0, 0, window_.width, window_.height},
                  CursorShape::Arrow, false, std::nullopt};
  root_->draw(ctx);
  // Overlays themselves get the real cursor.
  ctx.cursor = cursor_;
  for (Widget* w : overlays_) w->draw_overlay(ctx);
  // Overlay commands are appended after the root's, so they paint on top.
  list.commands.insert(list.commands.end(), std::make_move_iterator(overlay.begin()),
                       std::make_move_iterator(overlay.end()));
  // Keeps the redraw time that widgets requested through wake during this draw; with no request it
  // stays empty.
  next_redraw_ = ctx.wake_at;
  cursor_shape_ = ctx.cursor_shape;
}

void UserInterface::focus(std::string_view id) {
  visit_states(states_.get(), [&](StateNode& n) {
    if (auto* f = dynamic_cast<FocusableState*>(n.state.get())) {
      // An empty id matches no node, which is how unfocus clears every focusable.
      bool now = !id.empty() && n.id == id;
      // A text input that newly gains focus loses its selection anchor and has its caret reset.
      if (now && !f->focused)
        if (auto* t = dynamic_cast<TextInputState*>(f)) {
          t->caret = std::string::npos;  // clamped to the end of the value when drawn or edited
          t->anchor.reset();
        }
      f->focused = now;
    }
  });
}

void UserInterface::unfocus() { focus(""); }

std::optional<std::string> UserInterface::focused_id() const {
  std::optional<std::string> found;
  visit_states(states_.get(), [&](StateNode& n) {
    // If several nodes are focused, the last one in pre-order wins.
    if (auto* f = dynamic_cast<FocusableState*>(n.state.get()); f && f->focused) found = n.id;
  });
  return found;
}

void UserInterface::snap_to(std::string_view id, float relative_y) {
  visit_states(states_.get(), [&](StateNode& n) {
    // Every scrollable with this id gets the pending value, and the tree is re-placed at once.
    if (auto* s = dynamic_cast<ScrollableState*>(n.state.get()); s && n.id == id)
      s->pending_snap = relative_y;
  });
  replace();
}

void UserInterface::scroll_to(std::string_view id, float offset_y) {
  visit_states(states_.get(), [&](StateNode& n) {
    if (auto* s = dynamic_cast<ScrollableState*>(n.state.get()); s && n.id == id)
      s->pending_scroll = offset_y;
  });
  replace();
}

namespace {

// The nearest scrollable around the widget with this id, and the widget.
std::pair<Scrollable*, Widget*> scrollable_around(Widget* root, std::string_view id) {
  std::vector<Widget*> path;
  if (id.empty() || !path_to(root, id, path)) return {nullptr, nullptr};
  // The walk starts one level above the target, so the target is never its own scrollable, and
  // moves outward so the nearest ancestor wins.
  for (auto it = path.rbegin() + 1; it != path.rend(); ++it)
    if (auto* scrollable = dynamic_cast<Scrollable*>(*it)) return {scrollable, path.back()};
  return {nullptr, path.back()};
}

}  // namespace

void UserInterface::scroll_into_view(std::string_view id) {
  auto [scrollable, widget] = scrollable_around(root_.get(), id);
  if (!scrollable) return;
  // Uses the bounds from the most recent place.
  scrollable->reveal(widget->bounds());
  replace();
}

void UserInterface::scroll_to_start(std::string_view id) {
  auto [scrollable, widget] = scrollable_around(root_.get(), id);
  if (!scrollable) return;
  scrollable->reveal_start(widget->bounds());
  replace();
}

Widget* UserInterface::find(std::string_view id) const { return find_widget(root_.get(), id); }

}  // namespace ui
