/*
 * Vertical scroll container: it lays out its content at unbounded height, in a width narrowed by
 * the reserve for an embedded bar, places it shifted up by the offset, clips it when drawing, and
 * handles scroll bar drags and the wheel. The offset lives in ScrollableState so that it survives
 * rebuilds. reveal and reveal_start only record a pending scroll, which place applies once the new
 * sizes give max_offset. detail::ScrollBar computes the scroller geometry and paints it.
 */
#include <algorithm>

#include "scroll_bar.h"
#include "ui/widgets.h"

namespace ui {

std::unique_ptr<WidgetState> Scrollable::make_state() const {
  return std::make_unique<ScrollableState>();
}

Size Scrollable::layout(LayoutContext& ctx, const Limits& limits) {
  Limits l = limits.width(width_).height(height_);
  // Width is reserved only for an embedded bar: its column, two margins and the *embedded_ gap.
  // Example: bar 10, scroller 8, margin 2, gap 4 gives 10 + 4 + 4 = 18.
  float reserve = embedded_ ? std::max(bar_width_, scroller_width_) + 2 * margin_ + *embedded_ : 0;
  content_size_ = {};
  if (content_) {
    content_size_ = content_->layout(
        ctx, Limits{{}, {std::max(0.f, l.max.width - reserve), kUnbounded}});
    // The content is laid out at no offset; the scroll shift is applied later, in place.
    content_->set_offset({});
  }
  return finish(l.resolve(width_, height_, {content_size_.width + reserve, content_size_.height}));
}

float Scrollable::max_offset() const { return std::max(0.f, content_size_.height - bounds_.height); }

float Scrollable::offset() const {
  auto* s = state<ScrollableState>();
  // Clamped on every read, because the content can shrink below the stored offset between
  // placements.
  return s ? std::clamp(s->offset, 0.f, max_offset()) : 0;
}

// Scrolls as little as possible to show `placed`. Example: view y 0, height 100, offset 50; a rect
// at y 120 with height 40 has top 170 and bottom 210 > 150, so the target is 110. When the rect is
// taller than the view, its top wins.
void Scrollable::reveal(Rect placed) {
  auto* s = state<ScrollableState>();
  if (!s) return;
  float current = offset();
  float top = placed.y - (bounds_.y - current), bottom = top + placed.height;
  float target = current;
  if (bottom > current + bounds_.height) target = bottom - bounds_.height;
  if (top < target) target = top;
  s->pending_snap.reset();
  s->pending_scroll = target;
}

void Scrollable::reveal_start(Rect placed) {
  auto* s = state<ScrollableState>();
  if (!s) return;
  float top = placed.y - (bounds_.y - offset());
  s->pending_snap.reset();
  // Goes to 0 when the rect, measured from its top, fits in the first view; otherwise its top goes
  // to the top of the view.
  s->pending_scroll = top + std::min(placed.height, bounds_.height) <= bounds_.height ? 0.f : top;
}

void Scrollable::place(PlaceContext& ctx, Point origin) {
  bounds_ = {origin.x + offset_.x, origin.y + offset_.y, bounds_size_.width, bounds_size_.height};
  if (auto* s = state<ScrollableState>()) {
    // A snap is a fraction of max_offset, and an explicit scroll overrides it. Both are cleared,
    // so each applies to one placement only.
    if (s->pending_snap) s->offset = *s->pending_snap * max_offset();
    if (s->pending_scroll) s->offset = *s->pending_scroll;
    s->pending_snap.reset();
    s->pending_scroll.reset();
    s->offset = std::clamp(s->offset, 0.f, max_offset());
  }
  if (content_) content_->place(ctx, {bounds_.x, bounds_.y - offset()});
}

Rect Scrollable::rail_bounds() const {
  float w = std::max(bar_width_, scroller_width_);
  return {bounds_.right() - margin_ - w, bounds_.y + margin_, w,
          std::max(0.f, bounds_.height - 2 * margin_)};
}

detail::ScrollBar Scrollable::bar() const {
  return {rail_bounds(), bar_width_, scroller_width_, content_size_.height, bounds_.height, offset()};
}

Rect Scrollable::scroller_bounds() const { return bar().scroller(); }

void Scrollable::draw(DrawContext& ctx) const {
  std::optional<Point> cursor = ctx.cursor;
  Rect visible = ctx.visible;
  // The content does not see a pointer outside the bounds, so clipped-off parts cannot hover. The
  // cursor and the visible rect are restored afterwards.
  if (cursor && !bounds_.contains(*cursor)) ctx.cursor.reset();
  ctx.visible = visible.intersection(bounds_);
  ctx.out.emplace_back(std::in_place_type<draw::PushClip>, draw::PushClip{bounds_});
  if (content_) content_->draw(ctx);
  ctx.out.emplace_back(std::in_place_type<draw::PopClip>, draw::PopClip{});
  ctx.cursor = cursor;
  ctx.visible = visible;
  auto* s = state<ScrollableState>();
  ScrollStatus st = s && s->drag_grab                 ? ScrollStatus::Dragged
                    : ctx.hovering(rail_bounds())     ? ScrollStatus::Hovered
                                                      : ScrollStatus::Active;
  bar().draw(ctx, style_, st);
}

EventStatus Scrollable::on_event(EventContext& ctx, const Event& event) {
  auto* s = state<ScrollableState>();
  // A running drag takes every move and release before the content sees them.
  if (s && bar().follow_drag(s->drag_grab, s->offset, event)) return EventStatus::Captured;
  if (s && max_offset() > 0) {
    if (auto* p = std::get_if<mouse::Pressed>(&event);
        p && p->button == MouseButton::Left && ctx.hovering(rail_bounds())) {
      // A press off the scroller first jumps it so its middle sits under the pointer; the returned
      // grab keeps that point fixed during the drag.
      s->drag_grab = bar().press(ctx.cursor->y, s->offset);
      return EventStatus::Captured;
    }
  }
  std::optional<Point> cursor = ctx.cursor;
  if (cursor && !bounds_.contains(*cursor)) ctx.cursor.reset();
  EventStatus status = content_ ? content_->on_event(ctx, event) : EventStatus::Ignored;
  ctx.cursor = cursor;
  if (status == EventStatus::Captured) return status;
  // The wheel scrolls only when the content did not capture the event, so nested scrollables
  // scroll the innermost first.
  if (auto* w = std::get_if<mouse::Wheel>(&event); w && s && ctx.hovering(bounds_)) {
    float before = offset();
    // Line deltas are scaled to pixels. A positive delta lowers the offset, which moves the view
    // toward the top.
    float delta = w->in_pixels ? w->delta.y : w->delta.y * detail::kWheelLinePixels;
    s->offset = std::clamp(before - delta, 0.f, max_offset());
    // At either end the wheel stays Ignored, so an outer container can use it.
    if (s->offset != before) return EventStatus::Captured;
  }
  return EventStatus::Ignored;
}

bool Scrollable::covers(Point p) const {
  if (!bounds_.contains(p)) return false;
  // The rail counts as covered only while it is painted, that is, while the content overflows.
  if (max_offset() > 0 && rail_bounds().contains(p)) return true;
  return content_ && content_->covers(p);
}

}  // namespace ui
