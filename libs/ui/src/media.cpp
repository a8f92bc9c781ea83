// Images and canvases.
#include <algorithm>

#include "ui/widgets.h"

namespace ui {

// ---- Image --------------------------------------------------------------------------------------
Size Image::layout(LayoutContext&, const Limits& limits) {
  // The natural size is the image's pixel size; an empty handle gives 0x0.
  Size natural{float(handle_.width()), float(handle_.height())};
  Limits l = limits.width(width_).height(height_);
  Size size = l.resolve(width_, height_, natural);
  // One given side keeps the picture's proportions on the other.
  if (natural.width > 0 && natural.height > 0) {
    // Example: natural 200x100 with width fixed at 50 and height shrink gives height 25, clamped
    // to limits.
    if (!width_.is_shrink() && height_.is_shrink())
      size.height = std::clamp(size.width * natural.height / natural.width, l.min.height, l.max.height);
    else if (width_.is_shrink() && !height_.is_shrink())
      size.width = std::clamp(size.height * natural.width / natural.height, l.min.width, l.max.width);
  }
  return finish(size);
}

void Image::draw(DrawContext& ctx) const {
  // Nothing is drawn for an empty handle or an image with no pixels.
  if (!handle_ || handle_.width() == 0 || handle_.height() == 0) return;
  ImagePlacement at = place_image({float(handle_.width()), float(handle_.height())}, bounds_, fit_);
  if (at.destination.width <= 0 || at.destination.height <= 0) return;
  std::optional<Rect> source;
  // A source rect is sent only when `place_image` crops, as with Cover.
  if (at.source != Rect{0, 0, float(handle_.width()), float(handle_.height())}) source = at.source;
  ctx.out.emplace_back(std::in_place_type<draw::Image>, draw::Image{at.destination, handle_, source, radius_});
}

// ---- Canvas -------------------------------------------------------------------------------------
void Frame::fill_rect(Rect r, Color c, float radius) {
  // The border is transparent and zero-wide, only carrying the corner radius for the fill.
  commands_.emplace_back(std::in_place_type<draw::Quad>, draw::Quad{r, c, {kTransparent, 0, radius}, {}});
}

void Frame::stroke_rect(Rect r, Color c, float width, float radius) {
  commands_.emplace_back(std::in_place_type<draw::Quad>, draw::Quad{r, std::nullopt, {c, width, radius}, {}});
}

void Frame::line(Point a, Point b, Color c, float width) {
  commands_.emplace_back(std::in_place_type<draw::Line>, draw::Line{a, b, c, width});
}

void Frame::circle(Point center, float radius, std::optional<Color> fill, Color stroke,
                   float stroke_width) {
  commands_.emplace_back(std::in_place_type<draw::Circle>, draw::Circle{center, radius, fill, stroke, stroke_width});
}

void Frame::path(draw::Path p) { commands_.push_back(std::move(p)); }

void Frame::text(Point at, std::string content, Color color, float size, Wrapping wrapping,
                 float max_width) {
  draw::Text t;
  t.bounds = {at.x, at.y, 0, 0};
  t.content = std::move(content);
  t.size = size;
  // Line height is fixed at 1.3 times the text size.
  t.line_height = size * 1.3f;
  t.color = color;
  t.wrapping = wrapping;
  // Remembers where this text sits among the commands so `Canvas::draw` can add font and layout
  // later.
  texts_.push_back({commands_.size(), max_width});
  commands_.push_back(std::move(t));
}

std::unique_ptr<WidgetState> Canvas::make_state() const { return std::make_unique<CanvasState>(); }

Size Canvas::layout(LayoutContext&, const Limits& limits) {
  Limits l = limits.width(width_).height(height_);
  return finish(l.resolve(width_, height_, {}));
}

void Canvas::draw(DrawContext& ctx) const {
  if (!program_) return;
  Vector at{bounds_.x, bounds_.y};
  std::optional<Point> local;
  // The cursor is passed to the program in canvas coordinates, and only while it hovers the
  // canvas.
  if (ctx.hovering(bounds_)) local = Point{ctx.cursor->x - at.x, ctx.cursor->y - at.y};
  // A fresh frame each draw: the program redraws everything in local coordinates.
  Frame frame(size());
  program_->draw(frame, local);
  Font font = ctx.settings.default_font;
  // Canvas texts always use the default font; their bounds take the laid-out size.
  for (const auto& pending : frame.pending_texts()) {
    auto& t = std::get<draw::Text>(frame.commands()[pending.index]);
    t.font = font;
    t.color = t.color;
    t.layout = ctx.text.layout({t.content, font, t.size, t.line_height, pending.max_width, t.wrapping});
    t.bounds.width = t.layout->size.width;
    t.bounds.height = t.layout->size.height;
  }
  // Everything the program draws is clipped to the canvas bounds.
  ctx.out.emplace_back(std::in_place_type<draw::PushClip>, draw::PushClip{bounds_});
  for (auto& cmd : frame.commands()) {
    std::visit(
        [&](auto& c) {
          using C = std::decay_t<decltype(c)>;
          // Moves each command from canvas to window coordinates by the canvas origin, whatever
          // fields its kind has.
          if constexpr (requires { c.bounds; }) c.bounds = c.bounds.translate(at);
          if constexpr (std::is_same_v<C, draw::Line>) {
            c.from = c.from + at;
            c.to = c.to + at;
          }
          if constexpr (std::is_same_v<C, draw::Circle>) c.center = c.center + at;
          if constexpr (std::is_same_v<C, draw::Path>)
            for (auto& s : c.segments) {
              s.to = s.to + at;
              // Control points move with every segment, including kinds that do not use one.
              s.control = s.control + at;
            }
        },
        cmd);
    ctx.out.push_back(std::move(cmd));
  }
  ctx.out.emplace_back(std::in_place_type<draw::PopClip>, draw::PopClip{});
  if (local) ctx.cursor_shape = program_->cursor_shape(local, size());
}

EventStatus Canvas::on_event(EventContext& ctx, const Event& event) {
  auto* s = state<CanvasState>();
  // Without a program or state, events pass through untouched.
  if (!program_ || !s) return EventStatus::Ignored;
  auto local = [&](Point p) { return Point{p.x - bounds_.x, p.y - bounds_.y}; };
  auto deliver = [&](const CanvasEvent& e) {
    CanvasResponse r = program_->update(e, size());
    if (r.message) ctx.publish(std::move(*r.message));
    return r.captured ? EventStatus::Captured : EventStatus::Ignored;
  };
  bool inside = ctx.hovering(bounds_);
  // Moves inside give `CursorMoved`; the first move or leave after being inside gives one
  // `CursorLeft`, tracked by `s->inside`.
  if (std::holds_alternative<mouse::Moved>(event) || std::holds_alternative<mouse::Left>(event)) {
    if (inside) {
      s->inside = true;
      return deliver(canvas_event::CursorMoved{local(*ctx.cursor)});
    }
    if (s->inside) {
      s->inside = false;
      return deliver(canvas_event::CursorLeft{});
    }
    return EventStatus::Ignored;
  }
  // Presses and releases reach the program only when inside the canvas.
  if (auto* p = std::get_if<mouse::Pressed>(&event); p && inside)
    return deliver(canvas_event::Pressed{p->button, local(*ctx.cursor)});
  if (auto* r = std::get_if<mouse::Released>(&event); r && inside)
    return deliver(canvas_event::Released{r->button, local(*ctx.cursor)});
  return EventStatus::Ignored;
}

}  // namespace ui
