#include <algorithm>

#include "ui/widgets.h"

namespace ui {

std::unique_ptr<WidgetState> Tooltip::make_state() const { return std::make_unique<TooltipState>(); }

Size Tooltip::layout(LayoutContext& ctx, const Limits& limits) {
  if (!content_) return finish({});
  Size s = content_->layout(ctx, limits);
  content_->set_offset({});
  return finish(s);
}

EventStatus Tooltip::on_event(EventContext& ctx, const Event& event) {
  EventStatus status = content_ ? content_->on_event(ctx, event) : EventStatus::Ignored;
  if (auto* s = state<TooltipState>()) {
    // Hover is judged on the content's area, so a disabled control shows its tip too.
    if (ctx.hovering(bounds_)) {
      if (!s->hovered_since) s->hovered_since = ctx.now;
    } else {
      s->hovered_since.reset();
    }
  }
  return status;
}

Rect Tooltip::place_bubble(TooltipPosition position, Rect target, Size bubble, float gap,
                           float padding, Point cursor, Size window) {
  Point c = target.center();
  float x = 0, y = 0;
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
  auto keep_inside = [](float v, float extent, float limit) {
    if (v < 0) return 0.f;
    if (v + extent > limit) return limit - extent;
    return v;
  };
  return {keep_inside(x, bubble.width, window.width), keep_inside(y, bubble.height, window.height),
          bubble.width, bubble.height};
}

void Tooltip::draw(DrawContext& ctx) const {
  bool outer_claim = ctx.tooltip_claimed;
  ctx.tooltip_claimed = false;
  if (content_) content_->draw(ctx);
  bool inner = ctx.tooltip_claimed;
  bool hovered = ctx.hovering(bounds_);
  ctx.tooltip_claimed = outer_claim || inner || hovered;
  auto* s = state<TooltipState>();
  if (!hovered || inner || !s || !s->hovered_since || !tip_) return;
  TimePoint due = *s->hovered_since + delay_;
  if (ctx.now < due) {
    ctx.wake(due);
    return;
  }
  LayoutContext lctx{ctx.text, ctx.settings, ctx.window};
  Limits limits{{}, {std::max(0.f, ctx.window.width - 2 * padding_),
                     std::max(0.f, ctx.window.height - 2 * padding_)}};
  Size text = tip_->layout(lctx, limits);
  tip_->set_offset({padding_, padding_});
  Size bubble{text.width + 2 * padding_, text.height + 2 * padding_};
  Rect at = place_bubble(position_, bounds_, bubble, gap_, padding_, *ctx.cursor, ctx.window);
  std::vector<Widget*> none;
  PlaceContext pctx{ctx.text, ctx.settings, ctx.window, none};
  tip_->place(pctx, at.position());

  DrawContext sub{ctx.text, ctx.settings, ctx.theme, ctx.window, ctx.now, std::nullopt,
                  std::nullopt, ctx.overlay, ctx.overlay, ctx.theme.palette().text,
                  Rect{0, 0, ctx.window.width, ctx.window.height},
                  CursorShape::Arrow, false, std::nullopt};
  if (style_) {
    ContainerAppearance a = style_(ctx.theme);
    ctx.overlay.emplace_back(std::in_place_type<draw::Quad>, draw::Quad{at, a.background, a.border, a.shadow});
    if (a.text_color) sub.text_color = *a.text_color;
  }
  tip_->draw(sub);
}

}  // namespace ui
