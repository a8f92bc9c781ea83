#include <algorithm>

#include "ui/widgets.h"

namespace ui {

std::unique_ptr<WidgetState> PickList::make_state() const {
  return std::make_unique<PickListState>();
}

Size PickList::layout(LayoutContext& ctx, const Limits& limits) {
  font_ = ctx.resolve(Font{});
  float widest = ctx.text.advance(placeholder_, font_, text_size_);
  if (selected_) widest = std::max(widest, ctx.text.advance(*selected_, font_, text_size_));
  for (const auto& l : labels_) widest = std::max(widest, ctx.text.advance(l, font_, text_size_));
  float handle = text_size_ * 0.6f, gap = text_size_ * 0.5f;
  Size intrinsic{padding_.horizontal() + widest + gap + handle, option_height()};
  Limits l = limits.width(width_);
  return finish(l.resolve(width_, Length::shrink(), intrinsic));
}

void PickList::place(PlaceContext& ctx, Point origin) {
  Widget::place(ctx, origin);
  auto* s = state<PickListState>();
  menu_ = {};
  if (!s || !s->open) return;
  float h = float(labels_.size()) * option_height() + 2;
  float w = bounds_.width;
  // Below the field when it fits, else above it, and always inside the window.
  float y = bounds_.bottom();
  if (y + h > ctx.window.height && bounds_.y - h >= 0) y = bounds_.y - h;
  y = std::max(0.f, std::min(y, ctx.window.height - h));
  float x = std::max(0.f, std::min(bounds_.x, ctx.window.width - w));
  menu_ = {x, y, w, h};
  ctx.overlays.push_back(this);
}

void PickList::choose(EventContext& ctx, std::size_t index) {
  if (auto* s = state<PickListState>()) {
    s->open = false;
    s->hovered.reset();
  }
  if (index < labels_.size() && on_select_) ctx.publish(on_select_(index));
}

EventStatus PickList::on_event(EventContext& ctx, const Event& event) {
  auto* s = state<PickListState>();
  if (!s) return EventStatus::Ignored;
  if (auto* p = std::get_if<mouse::Pressed>(&event); p && p->button == MouseButton::Left) {
    if (!ctx.hovering(bounds_)) return EventStatus::Ignored;
    s->open = !s->open;
    s->hovered = selected_index_;
    return EventStatus::Captured;
  }
  if (auto* w = std::get_if<mouse::Wheel>(&event);
      w && !s->open && ctx.hovering(bounds_) && !labels_.empty() && w->delta.y != 0) {
    // The wheel steps through the options without opening the menu.
    std::size_t next;
    if (w->delta.y < 0) next = selected_index_ ? std::min(*selected_index_ + 1, labels_.size() - 1) : 0;
    else next = selected_index_ ? (*selected_index_ > 0 ? *selected_index_ - 1 : 0) : 0;
    if (next != selected_index_) choose(ctx, next);
    return EventStatus::Captured;
  }
  return EventStatus::Ignored;
}

EventStatus PickList::on_overlay_event(EventContext& ctx, const Event& event) {
  auto* s = state<PickListState>();
  if (!s || !s->open) return EventStatus::Ignored;
  auto option_at = [&](Point p) -> std::optional<std::size_t> {
    if (!menu_.contains(p)) return std::nullopt;
    std::size_t i = std::size_t((p.y - menu_.y - 1) / option_height());
    if (i < labels_.size()) return i;
    return std::nullopt;
  };
  if (auto* m = std::get_if<mouse::Moved>(&event)) {
    if (auto i = option_at(m->position)) s->hovered = i;
    return EventStatus::Ignored;
  }
  if (auto* p = std::get_if<mouse::Pressed>(&event)) {
    if (ctx.raw_cursor && menu_.contains(*ctx.raw_cursor)) {
      if (auto i = option_at(*ctx.raw_cursor); i && p->button == MouseButton::Left) choose(ctx, *i);
      return EventStatus::Captured;
    }
    // Outside the menu: the field's own press toggles it; elsewhere it closes and the press goes on.
    if (!(ctx.raw_cursor && bounds_.contains(*ctx.raw_cursor))) s->open = false;
    return EventStatus::Ignored;
  }
  if (std::holds_alternative<mouse::Wheel>(event) && ctx.raw_cursor && menu_.contains(*ctx.raw_cursor))
    return EventStatus::Captured;
  if (auto* k = std::get_if<keyboard::Pressed>(&event)) {
    auto* n = std::get_if<NamedKey>(&k->key);
    if (!n || labels_.empty()) return EventStatus::Ignored;
    std::size_t last = labels_.size() - 1;
    switch (*n) {
      case NamedKey::ArrowDown:
        s->hovered = s->hovered ? std::min(*s->hovered + 1, last) : 0;
        return EventStatus::Captured;
      case NamedKey::ArrowUp:
        s->hovered = s->hovered && *s->hovered > 0 ? *s->hovered - 1 : 0;
        return EventStatus::Captured;
      case NamedKey::Enter:
        if (s->hovered) choose(ctx, *s->hovered);
        return EventStatus::Captured;
      case NamedKey::Escape:
        s->open = false;
        return EventStatus::Captured;
      default: return EventStatus::Ignored;
    }
  }
  return EventStatus::Ignored;
}

void PickList::draw(DrawContext& ctx) const {
  auto* s = state<PickListState>();
  bool hovered = ctx.hovering(bounds_);
  PickListStatus st = s && s->open ? PickListStatus::Opened
                      : hovered    ? PickListStatus::Hovered
                                   : PickListStatus::Active;
  PickListAppearance a = style_ ? style_(ctx.theme, st) : default_pick_list_style(ctx.theme, st);
  ctx.out.emplace_back(std::in_place_type<draw::Quad>, draw::Quad{bounds_, a.background, a.border, {}});
  if (hovered) ctx.cursor_shape = CursorShape::Pointer;
  float lh = text_size_ * 1.3f, handle = text_size_ * 0.6f;
  Rect area = bounds_.shrink(padding_);
  const std::string& shown = selected_ ? *selected_ : placeholder_;
  if (!shown.empty()) {
    float room = std::max(0.f, area.width - handle - text_size_ * 0.5f);
    auto layout = ctx.text.layout({shown, font_, text_size_, lh, kUnbounded, Wrapping::None});
    ctx.out.emplace_back(std::in_place_type<draw::PushClip>, draw::PushClip{{area.x, bounds_.y, room, bounds_.height}});
    ctx.text_command({area.x, area.y + (area.height - lh) / 2, room, lh}, shown, font_, text_size_,
                     lh, selected_ ? a.text_color : a.placeholder_color, Wrapping::None,
                     Alignment::Start, layout);
    ctx.out.emplace_back(std::in_place_type<draw::PopClip>, draw::PopClip{});
  }
  // The handle: a small downward triangle at the right.
  float hx = area.right() - handle, hy = bounds_.y + bounds_.height / 2 - handle / 4;
  draw::Path arrow;
  arrow.segments = {{draw::PathSegment::Kind::MoveTo, {hx, hy}, {}},
                    {draw::PathSegment::Kind::LineTo, {hx + handle, hy}, {}},
                    {draw::PathSegment::Kind::LineTo, {hx + handle / 2, hy + handle / 2}, {}},
                    {draw::PathSegment::Kind::Close, {}, {}}};
  arrow.fill = a.handle_color;
  ctx.out.push_back(std::move(arrow));
}

void PickList::draw_overlay(DrawContext& ctx) const {
  auto* s = state<PickListState>();
  if (!s || !s->open) return;
  DrawContext o = ctx.for_overlay();
  MenuAppearance a = menu_style_ ? menu_style_(ctx.theme) : default_menu_style(ctx.theme);
  o.out.emplace_back(std::in_place_type<draw::Quad>, draw::Quad{menu_, a.background, a.border, a.shadow});
  float lh = text_size_ * 1.3f, oh = option_height();
  std::optional<std::size_t> highlight = s->hovered ? s->hovered : selected_index_;
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    Rect row{menu_.x + 1, menu_.y + 1 + float(i) * oh, menu_.width - 2, oh};
    bool lit = highlight == i;
    if (lit) o.out.emplace_back(std::in_place_type<draw::Quad>, draw::Quad{row, a.selected_background, {kTransparent, 0, a.border.radius}, {}});
    auto layout = ctx.text.layout({labels_[i], font_, text_size_, lh, kUnbounded, Wrapping::None});
    o.text_command({row.x + padding_.left, row.y + padding_.top, row.width - padding_.horizontal(), lh},
                   labels_[i], font_, text_size_, lh, lit ? a.selected_text_color : a.text_color,
                   Wrapping::None, Alignment::Start, layout);
  }
  if (ctx.raw_cursor && menu_.contains(*ctx.raw_cursor)) ctx.cursor_shape = CursorShape::Pointer;
}

}  // namespace ui
