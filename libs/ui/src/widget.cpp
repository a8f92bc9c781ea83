/*
 * Sizing rules and default tree behavior for widgets. Limits is a min/max box that width, height,
 * max_width, max_height and shrink narrow, and resolve turns it into a concrete size per axis from
 * a Length. The default place, on_event, covers and draw_children walk a widget's children in
 * order. place turns each widget's stored offset and size into absolute bounds measured from its
 * parent's position.
 */
#include "ui/widget.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
float clampf(float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); }

// Fixed clamps its value. Fill takes max, or the clamped intrinsic size when max is infinite.
// Shrink takes the clamped intrinsic size. For example, Fill with max 300 gives 300, and Fill with
// an infinite max and intrinsic 120 gives 120.
float resolve_axis(Length l, float min, float max, float intrinsic) {
  switch (l.kind) {
    case Length::Kind::Fixed: return clampf(l.value, min, max);
    case Length::Kind::Fill: return std::isinf(max) ? clampf(intrinsic, min, max) : max;
    case Length::Kind::Shrink: break;
  }
  return clampf(intrinsic, min, max);
}
}  // namespace

Limits Limits::width(Length w) const {
  Limits l = *this;
  // Fixed pins min and max to the value clamped into the current range, so Fixed 500 within
  // [0,300] gives 300 for both; other kinds leave the limits unchanged.
  if (w.kind == Length::Kind::Fixed) l.min.width = l.max.width = clampf(w.value, min.width, max.width);
  return l;
}

Limits Limits::height(Length h) const {
  Limits l = *this;
  if (h.kind == Length::Kind::Fixed)
    l.min.height = l.max.height = clampf(h.value, min.height, max.height);
  return l;
}

Limits Limits::max_width(float w) const {
  Limits l = *this;
  l.max.width = std::min(l.max.width, w);
  // Min is lowered along with max, so min never exceeds max.
  l.min.width = std::min(l.min.width, l.max.width);
  return l;
}

Limits Limits::max_height(float h) const {
  Limits l = *this;
  l.max.height = std::min(l.max.height, h);
  l.min.height = std::min(l.min.height, l.max.height);
  return l;
}

Limits Limits::shrink(const Padding& p) const {
  Limits l = *this;
  // Padding comes off both bounds, floored at zero; an infinite max stays infinite.
  l.min.width = std::max(0.f, l.min.width - p.horizontal());
  l.min.height = std::max(0.f, l.min.height - p.vertical());
  l.max.width = std::max(0.f, l.max.width - p.horizontal());
  l.max.height = std::max(0.f, l.max.height - p.vertical());
  return l;
}

Size Limits::resolve(Length w, Length h, Size intrinsic) const {
  return {resolve_axis(w, min.width, max.width, intrinsic.width),
          resolve_axis(h, min.height, max.height, intrinsic.height)};
}

Font LayoutContext::resolve(const Font& f) const {
  if (!f.family.empty()) return f;
  Font out = f;
  // An empty family falls back to the settings' monospace family or default font family, as the
  // monospace flag selects.
  out.family = f.monospace ? settings.monospace_family : settings.default_font.family;
  return out;
}

DrawContext DrawContext::for_overlay() const {
  // Both output lists point at the overlay list, and the visible area, tooltip claim and wake time
  // are reset.
  return DrawContext{text, settings, theme, window, now, cursor, raw_cursor, overlay, overlay,
                     text_color, Rect{0, 0, window.width, window.height},
                  CursorShape::Arrow, false, std::nullopt};
}

void DrawContext::text_command(const Rect& bounds, std::string_view content, const Font& font,
                               float size, float line_height, Color color, Wrapping wrapping,
                               Alignment align_x, std::shared_ptr<const TextLayout> layout) {
  out.push_back(draw::Text{bounds, std::string(content), font, size, line_height, color, wrapping,
                           align_x, std::move(layout)});
}

bool Widget::is_void() const {
  Length w = width_hint(), h = height_hint();
  // Only a widget fixed at zero on both axes counts as void.
  return w.kind == Length::Kind::Fixed && w.value == 0 && h.kind == Length::Kind::Fixed &&
         h.value == 0;
}

std::span<const Element> Widget::children() const {
  // The const overload reuses the non-const children(); const_cast is used only to make that call.
  auto s = const_cast<Widget*>(this)->children();
  return {s.data(), s.size()};
}

void Widget::place(PlaceContext& ctx, Point origin) {
  // Bounds are the parent origin plus this widget's offset, and children receive this widget's
  // absolute position as their origin.
  bounds_ = {origin.x + offset_.x, origin.y + offset_.y, bounds_size_.width, bounds_size_.height};
  for (auto& c : children())
    if (c) c->place(ctx, bounds_.position());
}

EventStatus Widget::on_event(EventContext& ctx, const Event& event) {
  for (auto& c : children())
    if (c && c->on_event(ctx, event) == EventStatus::Captured) return EventStatus::Captured;
  return EventStatus::Ignored;
}

bool Widget::covers(Point p) const {
  // In this default, a point counts only when some child covers it, so a widget without children
  // covers nothing.
  if (!bounds_.contains(p)) return false;
  for (const auto& c : children())
    if (c && c->covers(p)) return true;
  return false;
}

void Widget::draw_children(DrawContext& ctx) const {
  for (const auto& c : children()) {
    if (!c) continue;
    const Rect& b = c->bounds();
    // Children lying wholly outside the visible rect are skipped; because the comparisons are
    // strict, a child touching an edge is still drawn.
    if (b.bottom() < ctx.visible.y || b.y > ctx.visible.bottom() || b.right() < ctx.visible.x ||
        b.x > ctx.visible.right())
      continue;
    c->draw(ctx);
  }
}

float align_offset(Alignment a, float room, float content) {
  switch (a) {
    case Alignment::Start: return 0;
    // With room 100 and content 40, Center gives 30 and End gives 60; content larger than the room
    // gives 0, so it starts at the leading edge.
    case Alignment::Center: return std::max(0.f, room - content) / 2;
    case Alignment::End: return std::max(0.f, room - content);
  }
  return 0;
}

}  // namespace ui
