/*
 * Implements a drop-down field: the field shows the selection or placeholder, and an open menu of
 * labels is drawn as an overlay. `layout` sizes the field to its widest label; `place` then
 * computes the menu rectangle `menu_` in window space, clamps scrolling and registers the overlay,
 * so it must run before overlay events and overlay drawing, which read `menu_`. All open, hover,
 * scroll and drag state lives in `PickListState`, shared by field events, overlay events and
 * drawing. Pressing the field toggles the menu; the overlay handles choosing, the scroll bar, the
 * wheel and arrow, Enter and Escape keys.
 */
#include <algorithm>

#include "scroll_bar.h"
#include "ui/widgets.h"

namespace ui {

namespace {

// The column at a long menu's right edge that its scroll bar takes from the options, wide enough
// to press; the bar painted in it is thinner.
constexpr float kMenuRail = 10;
constexpr float kMenuBar = 4;

// Clearing `anchor` too means the next open records a new field position.
void close_menu(PickListState& s) {
  s.open = false;
  s.hovered.reset();
  s.drag_grab.reset();
  s.anchor.reset();
}

}  // namespace

std::unique_ptr<WidgetState> PickList::make_state() const {
  return std::make_unique<PickListState>();
}

void PickList::relabel() {
  // The label ellipsizes, so a long selection is cut and can show its full text as a tip.
  label_ = text(selected_ ? *selected_ : placeholder_).size(text_size_).ellipsis();
}

Size PickList::layout(LayoutContext& ctx, const Limits& limits) {
  font_ = ctx.resolve(Font{});
  // The field is as wide as the widest of the placeholder, the selection and every label, so it
  // does not change width on selection.
  float widest = ctx.text.advance(placeholder_, font_, text_size_);
  if (selected_) widest = std::max(widest, ctx.text.advance(*selected_, font_, text_size_));
  for (const auto& l : labels_) widest = std::max(widest, ctx.text.advance(l, font_, text_size_));
  widest_ = widest;
  float handle = text_size_ * 0.6f, gap = text_size_ * 0.5f;
  Size intrinsic{padding_.horizontal() + widest + gap + handle, option_height()};
  Limits l = limits.width(width_);
  Size size = l.resolve(width_, Length::shrink(), intrinsic);
  float room = std::max(0.f, size.width - padding_.horizontal() - handle - gap);
  label_->layout(ctx, Limits{{}, {room, kUnbounded}});
  // Centres one line of 1.3 times the text size inside the padded height.
  label_->set_offset({padding_.left, padding_.top + (size.height - padding_.vertical() - text_size_ * 1.3f) / 2});
  return finish(size);
}

void PickList::place(PlaceContext& ctx, Point origin) {
  Widget::place(ctx, origin);
  auto* s = state<PickListState>();
  // `menu_` is recomputed on every place and stays empty while closed.
  menu_ = {};
  if (!s) return;
  if (!s->open) {
    close_menu(*s);
    return;
  }
  // The menu belongs where its field is: once the page moves the field (scrolled under the menu,
  // say), the menu closes rather than stay behind, detached.
  Point at = bounds_.position();
  if (s->anchor && *s->anchor != at) {
    close_menu(*s);
    return;
  }
  s->anchor = at;
  float oh = option_height();
  // Rows plus 2 for the one-pixel border above and below the options: 5 labels of 20 make 102.
  float full = float(labels_.size()) * oh + 2;
  float below = ctx.window.height - bounds_.bottom(), above = bounds_.y;
  float w = bounds_.width, h = full, y = bounds_.bottom();
  // Below the field when it fits, else above it; a list too long for either side takes the roomier
  // one and scrolls, unless that side is too small to be of use; always inside the window.
  if (full > below) {
    if (full <= above) {
      y = bounds_.y - full;
    } else if (std::max(below, above) >= 4 * oh + 2) {
      h = std::max(below, above);
      y = below >= above ? bounds_.bottom() : bounds_.y - h;
    } else {
      h = std::min(full, ctx.window.height);
    }
  }
  // Keeps the whole menu inside the window vertically.
  y = std::max(0.f, std::min(y, ctx.window.height - h));
  // Wide enough for its longest option (and the bar of a scrolling menu), within the window.
  w = std::min(ctx.window.width, std::max(w, widest_ + padding_.horizontal() + 2 + (h < full ? kMenuRail : 0.f)));
  float x = std::max(0.f, std::min(bounds_.x, ctx.window.width - w));
  menu_ = {x, y, w, h};
  float max = menu_max_scroll();
  // Scrolls just enough to show the hovered row, or else the selected one: with rows of 20 and a
  // view of 98, row 7 (top 140) moves scroll from 0 to 62.
  if (s->reveal) {
    s->reveal = false;
    if (auto i = s->hovered ? s->hovered : selected_index_) {
      float top = float(*i) * oh, view = h - 2;
      if (top < s->scroll) s->scroll = top;
      if (top + oh > s->scroll + view) s->scroll = top + oh - view;
    }
  }
  // Clamped every place, so a shorter list or taller menu never leaves scroll past the end.
  s->scroll = std::clamp(s->scroll, 0.f, max);
  ctx.overlays.push_back(this);
}

float PickList::menu_max_scroll() const {
  return std::max(0.f, float(labels_.size()) * option_height() + 2 - menu_.height);
}

detail::ScrollBar PickList::menu_bar() const {
  auto* s = state<PickListState>();
  // The rail runs down the right edge inside the border, inset 2 at top and bottom.
  return {{menu_.right() - 1 - kMenuRail, menu_.y + 2, kMenuRail, std::max(0.f, menu_.height - 4)},
          kMenuBar,
          kMenuBar,
          float(labels_.size()) * option_height(),
          menu_.height - 2,
          s ? s->scroll : 0};
}

Rect PickList::menu_scroller_bounds() const { return menu_scrolls() ? menu_bar().scroller() : Rect{}; }

Rect PickList::option_bounds(std::size_t index) const {
  auto* s = state<PickListState>();
  // Before a menu is placed, no option has bounds.
  if (menu_.height <= 0) return {};
  float oh = option_height();
  // Rows move up by the scroll; the scroll rail is taken from the width of a scrolling menu.
  return {menu_.x + 1, menu_.y + 1 + float(index) * oh - (s ? s->scroll : 0),
          menu_.width - 2 - (menu_scrolls() ? kMenuRail : 0), oh};
}

std::optional<std::size_t> PickList::option_at(Point p) const {
  if (!menu_.contains(p)) return std::nullopt;
  // Row index from the distance below the first row: 45 below row 0 with rows of 20 is row 2.
  float y = p.y - option_bounds(0).y;
  // Points right of the option area, over the rail, pick no option.
  if (y < 0 || p.x >= option_bounds(0).right()) return std::nullopt;
  std::size_t i = std::size_t(y / option_height());
  if (i < labels_.size()) return i;
  return std::nullopt;
}

void PickList::choose(EventContext& ctx, std::size_t index) {
  if (auto* s = state<PickListState>()) close_menu(*s);
  // The menu closes even for an out-of-range index; only a valid one with a handler publishes.
  if (index < labels_.size() && on_select_) ctx.publish(on_select_(index));
}

EventStatus PickList::on_event(EventContext& ctx, const Event& event) {
  // The label gets every event so its ellipsis tip can follow the pointer.
  label_->on_event(ctx, event);
  auto* s = state<PickListState>();
  if (!s) return EventStatus::Ignored;
  if (auto* p = std::get_if<mouse::Pressed>(&event); p && p->button == MouseButton::Left) {
    if (!ctx.hovering(bounds_)) return EventStatus::Ignored;
    // Pressing the field always closes first, then reopens if it was closed, highlighting the
    // selection from the top and asking `place` to reveal it.
    bool opening = !s->open;
    close_menu(*s);
    if (opening) {
      s->open = true;
      s->hovered = selected_index_;
      s->scroll = 0;
      s->reveal = true;
    }
    return EventStatus::Captured;
  }
  // A closed list leaves the wheel to the page around it: scrolling past it never picks.
  return EventStatus::Ignored;
}

EventStatus PickList::on_overlay_event(EventContext& ctx, const Event& event) {
  auto* s = state<PickListState>();
  if (!s || !s->open) return EventStatus::Ignored;
  // An active bar drag is followed first, wherever the pointer is.
  if (menu_bar().follow_drag(s->drag_grab, s->scroll, event)) return EventStatus::Captured;
  if (auto* m = std::get_if<mouse::Moved>(&event)) {
    // Hovering an option updates the highlight but leaves the move to others.
    if (auto i = option_at(m->position)) s->hovered = i;
    return EventStatus::Ignored;
  }
  if (auto* p = std::get_if<mouse::Pressed>(&event)) {
    // `raw_cursor` is used because the overlay sits above everything else.
    if (ctx.raw_cursor && menu_.contains(*ctx.raw_cursor)) {
      // The bar scrolls the options and leaves the menu open; only an option's row chooses.
      if (menu_scrolls() && menu_bar().rail.contains(*ctx.raw_cursor)) {
        if (p->button == MouseButton::Left) s->drag_grab = menu_bar().press(ctx.raw_cursor->y, s->scroll);
      } else if (auto i = option_at(*ctx.raw_cursor); i && p->button == MouseButton::Left) {
        choose(ctx, *i);
      }
      return EventStatus::Captured;
    }
    // Outside the menu: the field's own press toggles it; elsewhere it closes and the press goes on.
    if (!(ctx.raw_cursor && bounds_.contains(*ctx.raw_cursor))) close_menu(*s);
    return EventStatus::Ignored;
  }
  if (auto* w = std::get_if<mouse::Wheel>(&event); w && ctx.raw_cursor && menu_.contains(*ctx.raw_cursor)) {
    // The open menu takes the wheel over it, scrolling its options when they do not all fit.
    float delta = w->in_pixels ? w->delta.y : w->delta.y * option_height() * 3;
    s->scroll = std::clamp(s->scroll - delta, 0.f, menu_max_scroll());
    if (auto i = option_at(*ctx.raw_cursor)) s->hovered = i;
    return EventStatus::Captured;
  }
  if (auto* k = std::get_if<keyboard::Pressed>(&event)) {
    auto* n = std::get_if<NamedKey>(&k->key);
    if (!n || labels_.empty()) return EventStatus::Ignored;
    std::size_t last = labels_.size() - 1;
    switch (*n) {
      case NamedKey::ArrowDown:
        // Down from no highlight starts at the first option and stops at the last.
        s->hovered = s->hovered ? std::min(*s->hovered + 1, last) : 0;
        s->reveal = true;
        return EventStatus::Captured;
      case NamedKey::ArrowUp:
        // Up from no highlight or the first option stays on the first.
        s->hovered = s->hovered && *s->hovered > 0 ? *s->hovered - 1 : 0;
        s->reveal = true;
        return EventStatus::Captured;
      case NamedKey::Enter:
        // Enter without a highlight chooses nothing but is still taken.
        if (s->hovered) choose(ctx, *s->hovered);
        return EventStatus::Captured;
      case NamedKey::Escape:
        close_menu(*s);
        return EventStatus::Captured;
      default: return EventStatus::Ignored;
    }
  }
  return EventStatus::Ignored;
}

void PickList::draw(DrawContext& ctx) const {
  auto* s = state<PickListState>();
  bool hovered = ctx.hovering(bounds_);
  // Open beats hovered, which beats active.
  PickListStatus st = s && s->open ? PickListStatus::Opened
                      : hovered    ? PickListStatus::Hovered
                                   : PickListStatus::Active;
  PickListAppearance a = style_ ? style_(ctx.theme, st) : default_pick_list_style(ctx.theme, st);
  ctx.out.emplace_back(std::in_place_type<draw::Quad>, draw::Quad{bounds_, a.background, a.border, {}});
  if (hovered) ctx.cursor_shape = CursorShape::Pointer;
  float handle = text_size_ * 0.6f;
  Rect area = bounds_.shrink(padding_);
  // An empty placeholder or selection draws no label.
  if (!(selected_ ? *selected_ : placeholder_).empty()) {
    Color saved = ctx.text_color;
    ctx.text_color = selected_ ? a.text_color : a.placeholder_color;
    label_->draw(ctx);
    ctx.text_color = saved;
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
  // Hover takes precedence over the selection for the highlight.
  std::optional<std::size_t> highlight = s->hovered ? s->hovered : selected_index_;
  o.out.emplace_back(std::in_place_type<draw::PushClip>, draw::PushClip{menu_});
  // Only rows that can be visible are drawn: from the first scrolled row, a menu's height of rows
  // plus 2 for partial ones.
  std::size_t first = std::size_t(s->scroll / oh);
  std::size_t last = std::min(labels_.size(), first + std::size_t(menu_.height / oh) + 2);
  for (std::size_t i = first; i < last; ++i) {
    Rect row = option_bounds(i);
    bool lit = highlight == i;
    if (lit) o.out.emplace_back(std::in_place_type<draw::Quad>, draw::Quad{row, a.selected_background, {kTransparent, 0, a.border.radius}, {}});
    // Only a window narrower than the option cuts it.
    float room = row.width - padding_.horizontal();
    std::string label = ellipsize(labels_[i], room, [&](std::string_view run) {
      return ctx.text.advance(run, font_, text_size_);
    });
    auto layout = ctx.text.layout({label, font_, text_size_, lh, kUnbounded, Wrapping::None});
    o.text_command({row.x + padding_.left, row.y + padding_.top, room, lh}, label, font_, text_size_, lh,
                   lit ? a.selected_text_color : a.text_color, Wrapping::None, Alignment::Start, layout);
  }
  o.out.emplace_back(std::in_place_type<draw::PopClip>, draw::PopClip{});
  detail::ScrollBar bar = menu_bar();
  // The bar counts as hovered only on a scrolling menu.
  bool on_bar = ctx.raw_cursor && menu_scrolls() && bar.rail.contains(*ctx.raw_cursor);
  bar.draw(o, {}, s->drag_grab ? ScrollStatus::Dragged : on_bar ? ScrollStatus::Hovered : ScrollStatus::Active);
  // The pointer shape applies over the options, not over the bar.
  if (ctx.raw_cursor && menu_.contains(*ctx.raw_cursor) && !on_bar) ctx.cursor_shape = CursorShape::Pointer;
}

}  // namespace ui
