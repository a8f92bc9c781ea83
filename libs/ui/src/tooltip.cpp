/*
 * Shows a delayed bubble for a hovered widget. During event handling track_hover records when the
 * pointer entered the target. During drawing tip_due checks whether the delay has passed, or asks
 * for a wake-up when it will. draw_bubble then lays out, positions and paints the tip into the
 * overlay command list. Tooltip wraps one content widget, and the tooltip_claimed flag on the draw
 * context lets an inner hovered tooltip suppress every tooltip around it.
 */
#include <algorithm>

#include "tip.h"
#include "ui/widgets.h"

namespace ui {

namespace detail {

void track_hover(EventContext& ctx, TooltipState* s, const Rect& target) {
  if (!s) return;
  // Hover is judged on the content's area, so a disabled control shows its tip too.
  if (ctx.hovering(target)) {
    // Only the first hovered event sets the start, so moving within the target does not restart
    // the delay.
    if (!s->hovered_since) s->hovered_since = ctx.now;
  } else {
    s->hovered_since.reset();
  }
}

bool tip_due(DrawContext& ctx, const TooltipState* s, std::chrono::milliseconds delay) {
  // Without a cursor (the pointer left the window, or an overlay covers it) no tip is shown, even
  // while the hover clock runs.
  if (!s || !s->hovered_since || !ctx.cursor) return false;
  TimePoint due = *s->hovered_since + delay;
  if (ctx.now < due) {
    // Schedules a redraw for the moment the tip becomes due, so it appears without further input.
    ctx.wake(due);
    return false;
  }
  return true;
}

void draw_bubble(DrawContext& ctx, Widget& tip, TooltipPosition position, const Rect& target, float gap,
                 float padding, const ContainerStyleFn& style) {
  LayoutContext lctx{ctx.text, ctx.settings, ctx.window};
  // The tip may use the whole window less padding on each side; max(0) keeps the limits
  // non-negative when the window is very small.
  Limits limits{{}, {std::max(0.f, ctx.window.width - 2 * padding),
                     std::max(0.f, ctx.window.height - 2 * padding)}};
  Size text = tip.layout(lctx, limits);
  // The text sits padding in from the bubble corner, so the bubble is the text size plus
  // 2*padding: 80x16 text with padding 6 gives a 92x28 bubble.
  tip.set_offset({padding, padding});
  Size bubble{text.width + 2 * padding, text.height + 2 * padding};
  Rect at = Tooltip::place_bubble(position, target, bubble, gap, padding, *ctx.cursor, ctx.window);
  // Any overlays the tip registers while being placed go into this local list and are dropped.
  std::vector<Widget*> none;
  PlaceContext pctx{ctx.text, ctx.settings, ctx.window, none};
  tip.place(pctx, at.position());

  // The tip draws with no cursor and straight into the overlay list, so it paints above the main
  // content and shows no hover state; its visible area is the whole window.
  DrawContext sub{ctx.text, ctx.settings, ctx.theme, ctx.window, ctx.now, std::nullopt,
                  std::nullopt, ctx.overlay, ctx.overlay, ctx.theme.palette().text,
                  Rect{0, 0, ctx.window.width, ctx.window.height},
                  CursorShape::Arrow, false, std::nullopt};
  if (style) {
    ContainerAppearance a = style(ctx.theme);
    // The bubble quad is pushed before the tip draws, so the tip's text lands on top of it.
    ctx.overlay.emplace_back(std::in_place_type<draw::Quad>, draw::Quad{at, a.background, a.border, a.shadow});
    if (a.text_color) sub.text_color = *a.text_color;
  }
  tip.draw(sub);
}

}  // namespace detail

std::unique_ptr<WidgetState> Tooltip::make_state() const { return std::make_unique<TooltipState>(); }

Size Tooltip::layout(LayoutContext& ctx, const Limits& limits) {
  if (!content_) return finish({});
  Size s = content_->layout(ctx, limits);
  // The content sits at the tooltip's own origin, so hover over the tooltip's bounds equals hover
  // over the content.
  content_->set_offset({});
  return finish(s);
}

EventStatus Tooltip::on_event(EventContext& ctx, const Event& event) {
  EventStatus status = content_ ? content_->on_event(ctx, event) : EventStatus::Ignored;
  // Hover is tracked after the content handles the event, whether or not the content captured it.
  detail::track_hover(ctx, state<TooltipState>(), bounds_);
  return status;
}

Rect Tooltip::place_bubble(TooltipPosition position, Rect target, Size bubble, float gap,
                           float padding, Point cursor, Size window) {
  Point c = target.center();
  float x = 0, y = 0;
  // Worked FollowCursor case: cursor (100,200), padding 6 and bubble height 28 give x 94 and y
  // 178, so the text starts at x 100 and its bottom edge is y 200.
  switch (position) {
    case TooltipPosition::Top:
      x = c.x - bubble.width / 2;
      y = target.y - gap - bubble.height;
      break;
    case TooltipPosition::Bottom:
      x = c.x - bubble.width / 2;
      y = target.bottom() + gap;
      break;
    case TooltipPosition::Left:
      x = target.x - gap - bubble.width;
      y = c.y - bubble.height / 2;
      break;
    case TooltipPosition::Right:
      x = target.right() + gap;
      y = c.y - bubble.height / 2;
      break;
    case TooltipPosition::FollowCursor:
      // The tip's text starts at the pointer and ends on its line: above and to the right.
      x = cursor.x - padding;
      y = cursor.y + padding - bubble.height;
      break;
  }
  // A negative start becomes 0; otherwise an overflow moves the start to limit - extent, which is
  // negative when the bubble is larger than the window.
  auto keep_inside = [](float v, float extent, float limit) {
    if (v < 0) return 0.f;
    if (v + extent > limit) return limit - extent;
    return v;
  };
  return {keep_inside(x, bubble.width, window.width), keep_inside(y, bubble.height, window.height),
          bubble.width, bubble.height};
}

void Tooltip::draw(DrawContext& ctx) const {
  // The flag is cleared so an inner tooltip's claim can be detected. It is then restored as an OR,
  // so tooltips around this one see the hover as taken.
  bool outer_claim = ctx.tooltip_claimed;
  ctx.tooltip_claimed = false;
  if (content_) content_->draw(ctx);
  bool inner = ctx.tooltip_claimed;
  bool hovered = ctx.hovering(bounds_);
  ctx.tooltip_claimed = outer_claim || inner || hovered;
  // The bubble shows only when this tooltip is hovered, no inner tooltip claimed the hover, a tip
  // exists and the delay has elapsed.
  if (!hovered || inner || !tip_ || !detail::tip_due(ctx, state<TooltipState>(), delay_)) return;
  detail::draw_bubble(ctx, *tip_, position_, bounds_, gap_, padding_, style_);
}

}  // namespace ui
