// Buttons, togglers, check boxes, sliders and progress bars.
#include <algorithm>
#include <cmath>

#include "ui/widgets.h"

namespace ui {

namespace {

// `pressed` is set only by a left press inside the bounds and cleared by the next left release,
// wherever that lands.
struct ButtonState : WidgetState {
  bool pressed = false;
};

struct SliderState : WidgetState {
  bool dragging = false;
  // The value last published during the current drag; it is reset at drag start and end, so the
  // first comparison is against `value_`.
  std::optional<int> last;  // value sent during this drag
};

// Every control here reacts only to the left button; other buttons fall through as ignored.
bool is_left_press(const Event& e) {
  auto* p = std::get_if<mouse::Pressed>(&e);
  return p && p->button == MouseButton::Left;
}
bool is_left_release(const Event& e) {
  auto* p = std::get_if<mouse::Released>(&e);
  return p && p->button == MouseButton::Left;
}

// Appends one quad command; when omitted, the border and shadow are default-constructed.
void quad(DrawContext& ctx, Rect r, std::optional<Color> bg, Border border = {}, Shadow shadow = {}) {
  ctx.out.emplace_back(std::in_place_type<draw::Quad>, draw::Quad{r, bg, border, shadow});
}

std::shared_ptr<const TextLayout> label_layout(LayoutContext& ctx, Font& font,
                                               const std::string& label, float size,
                                               float max_width) {
  font = ctx.resolve(Font{});
  return ctx.text.layout({label, font, size, size * 1.3f, max_width, Wrapping::Word});
}

}  // namespace

// ---- Button -------------------------------------------------------------------------------------
std::unique_ptr<WidgetState> Button::make_state() const { return std::make_unique<ButtonState>(); }

// An explicit width wins; otherwise the hint shrinks around the content's own hint, and with no
// content it falls back to a default Length.
Length Button::width_hint() const {
  return width_.value_or(content_ ? Length::shrink().enclose(content_->width_hint()) : Length());
}
Length Button::height_hint() const {
  return height_.value_or(content_ ? Length::shrink().enclose(content_->height_hint()) : Length());
}

ButtonStatus Button::status(std::optional<Point> cursor) const {
  if (disabled()) return ButtonStatus::Disabled;
  bool hovered = cursor && bounds_.contains(*cursor);
  auto* s = state<ButtonState>();
  if (hovered && s && s->pressed) return ButtonStatus::Pressed;
  return hovered ? ButtonStatus::Hovered : ButtonStatus::Active;
}

// The content gets the limits minus padding, loosened, and sits at the padding's top-left corner.
// The requested size is the content plus padding: 60x20 content with 8 px padding on every side
// asks for 76x36.
Size Button::layout(LayoutContext& ctx, const Limits& limits) {
  Length w = width_hint(), h = height_hint();
  Limits l = limits.width(w).height(h);
  Size content;
  if (content_) {
    content = content_->layout(ctx, l.shrink(padding_).loose());
    content_->set_offset({padding_.left, padding_.top});
  }
  return finish(l.resolve(w, h, {content.width + padding_.horizontal(),
                                 content.height + padding_.vertical()}));
}

void Button::draw(DrawContext& ctx) const {
  ButtonStatus st = status(ctx.cursor);
  ButtonAppearance a = style_ ? style_(ctx.theme, st) : default_button_style(ctx.theme, st);
  // The quad is skipped only when nothing would show: no background, zero border width and a fully
  // transparent shadow.
  if (a.background || a.border.width > 0 || a.shadow.color.a > 0)
    quad(ctx, bounds_, a.background, a.border, a.shadow);
  if (st == ButtonStatus::Hovered || st == ButtonStatus::Pressed)
    ctx.cursor_shape = CursorShape::Pointer;
  // The children draw in the appearance's text colour; restoring the colour afterwards keeps later
  // siblings on the inherited one.
  Color saved = ctx.text_color;
  ctx.text_color = a.text_color;
  draw_children(ctx);
  ctx.text_color = saved;
}

EventStatus Button::on_event(EventContext& ctx, const Event& event) {
  // The base handler runs first, so a capture by a child ends handling here.
  if (Widget::on_event(ctx, event) == EventStatus::Captured) return EventStatus::Captured;
  auto* s = state<ButtonState>();
  if (disabled() || !s) return EventStatus::Ignored;
  if (is_left_press(event) && ctx.hovering(bounds_)) {
    s->pressed = true;
    return EventStatus::Captured;
  }
  // The press is published only if the release is still over the button; pressing, dragging off
  // and releasing clears the press without publishing and returns Ignored.
  if (is_left_release(event) && s->pressed) {
    s->pressed = false;
    if (ctx.hovering(bounds_)) {
      ctx.publish(on_press_);
      return EventStatus::Captured;
    }
  }
  return EventStatus::Ignored;
}

// ---- Toggler ------------------------------------------------------------------------------------
Size Toggler::layout(LayoutContext& ctx, const Limits& limits) {
  // The switch is twice `size_` wide, and the label may use the remaining width, floored at 0.
  // With a 200 px maximum, size 20 and spacing 8, that leaves 152 px.
  Limits l = limits.width(width_);
  Size label;
  float switch_w = 2 * size_;
  if (!label_.empty()) {
    label_layout_ = label_layout(ctx, font_, label_, text_size_,
                                 std::max(0.f, l.max.width - switch_w - spacing_));
    // Spacing counts only when there is a label, so a bare toggler is exactly the switch.
    label = {label_layout_->size.width + spacing_, label_layout_->size.height};
  } else {
    label_layout_.reset();
  }
  // The height is at least the switch height, so a short label cannot squash the track.
  return finish(l.resolve(width_, Length::shrink(),
                          {label.width + switch_w, std::max(size_, label.height)}));
}

void Toggler::draw(DrawContext& ctx) const {
  // A toggler without a callback draws as disabled and ignores clicks.
  ToggleStatus st = !on_toggle_ ? ToggleStatus::Disabled
                    : ctx.hovering(bounds_) ? ToggleStatus::Hovered
                                            : ToggleStatus::Active;
  TogglerAppearance a = style_ ? style_(ctx.theme, st, on_) : default_toggler_style(ctx.theme, st, on_);
  // The label is vertically centred and confined to the width left of the switch and spacing.
  if (label_layout_)
    ctx.text_command({bounds_.x, bounds_.y + (bounds_.height - label_layout_->size.height) / 2,
                      bounds_.width - 2 * size_ - spacing_, label_layout_->size.height},
                     label_, font_, text_size_, text_size_ * 1.3f, ctx.text_color, Wrapping::Word,
                     Alignment::Start, label_layout_);
  // The track hugs the right edge, vertically centred; a radius of half its height makes a pill.
  Rect track{bounds_.right() - 2 * size_, bounds_.y + (bounds_.height - size_) / 2, 2 * size_, size_};
  quad(ctx, track, a.background, {a.background_border, a.border_width, size_ / 2});
  // The knob is inset 2 px on every side. At size 20 it is 16 px wide and sits against the right
  // end when on, the left end when off.
  float margin = 2, knob = size_ - 2 * margin;
  Rect k{on_ ? track.right() - margin - knob : track.x + margin, track.y + margin, knob, knob};
  quad(ctx, k, a.foreground, {a.foreground_border, a.border_width, knob / 2});
  if (st == ToggleStatus::Hovered) ctx.cursor_shape = CursorShape::Pointer;
}

EventStatus Toggler::on_event(EventContext& ctx, const Event& event) {
  if (on_toggle_ && is_left_press(event) && ctx.hovering(bounds_)) {
    ctx.publish(on_toggle_(!on_));
    return EventStatus::Captured;
  }
  return EventStatus::Ignored;
}

// ---- Check box ----------------------------------------------------------------------------------
Size Checkbox::layout(LayoutContext& ctx, const Limits& limits) {
  // The label is laid out even when empty, because draw dereferences `label_layout_`; its size
  // counts only for a non-empty label.
  label_layout_ = label_layout(ctx, font_, label_, text_size_,
                               std::max(0.f, limits.max.width - size_ - spacing_));
  Size label = label_layout_->size;
  // For example, a 16 px box with 8 px spacing and a 50 px label is 74 px wide.
  float w = size_ + (label_.empty() ? 0 : spacing_ + label.width);
  return finish(limits.resolve(Length::shrink(), Length::shrink(),
                               {w, std::max(size_, label_.empty() ? 0 : label.height)}));
}

void Checkbox::draw(DrawContext& ctx) const {
  ToggleStatus st = !on_toggle_ ? ToggleStatus::Disabled
                    : ctx.hovering(bounds_) ? ToggleStatus::Hovered
                                            : ToggleStatus::Active;
  CheckboxAppearance a =
      style_ ? style_(ctx.theme, st, checked_) : default_checkbox_style(ctx.theme, st, checked_);
  Rect box{bounds_.x, bounds_.y + (bounds_.height - size_) / 2, size_, size_};
  quad(ctx, box, a.background, a.border);
  if (checked_) {
    draw::Path mark;
    // The check mark is a two-stroke polyline placed at fixed fractions of the box, so it scales
    // with `size_`.
    mark.segments = {{draw::PathSegment::Kind::MoveTo, {box.x + size_ * 0.25f, box.y + size_ * 0.5f}, {}},
                     {draw::PathSegment::Kind::LineTo, {box.x + size_ * 0.43f, box.y + size_ * 0.7f}, {}},
                     {draw::PathSegment::Kind::LineTo, {box.x + size_ * 0.75f, box.y + size_ * 0.3f}, {}}};
    mark.stroke = a.icon_color;
    mark.stroke_width = 2;
    ctx.out.push_back(std::move(mark));
  }
  if (!label_.empty())
    ctx.text_command({box.right() + spacing_, bounds_.y + (bounds_.height - label_layout_->size.height) / 2,
                      bounds_.width - size_ - spacing_, label_layout_->size.height},
                     label_, font_, text_size_, text_size_ * 1.3f, a.text_color.value_or(ctx.text_color),
                     Wrapping::Word, Alignment::Start, label_layout_);
  if (st == ToggleStatus::Hovered) ctx.cursor_shape = CursorShape::Pointer;
}

EventStatus Checkbox::on_event(EventContext& ctx, const Event& event) {
  if (on_toggle_ && is_left_press(event) && ctx.hovering(bounds_)) {
    ctx.publish(on_toggle_(!checked_));
    return EventStatus::Captured;
  }
  return EventStatus::Ignored;
}

// ---- Slider -------------------------------------------------------------------------------------
std::unique_ptr<WidgetState> Slider::make_state() const { return std::make_unique<SliderState>(); }

Size Slider::layout(LayoutContext&, const Limits& limits) {
  Limits l = limits.width(width_).height(Length(height_));
  // The height is fixed at `height_`; the intrinsic width is 0, so the width comes from `width_`
  // and the limits.
  return finish(l.resolve(width_, Length(height_), {0, height_}));
}

int Slider::value_at(float x) const {
  // An empty or inverted range, or zero width, yields `min_`. A `step_` below 1 acts as 1.
  if (max_ <= min_ || bounds_.width <= 0) return min_;
  float ratio = std::clamp((x - bounds_.x) / bounds_.width, 0.f, 1.f);
  int step = std::max(1, step_);
  double raw = double(ratio) * (double(max_) - min_);
  // Rounds to the nearest whole step counted from `min_`. With range 0 to 10, step 3 and x at half
  // the width, raw is 5, 5/3 rounds to 2, and the result is 6.
  long long steps = std::llround(raw / step);
  // The clamp keeps a rounded-up step from passing `max_`.
  return int(std::clamp<long long>(min_ + steps * step, min_, max_));
}

void Slider::draw(DrawContext& ctx) const {
  auto* s = state<SliderState>();
  SliderStatus st = s && s->dragging          ? SliderStatus::Dragged
                    : ctx.hovering(bounds_) ? SliderStatus::Hovered
                                            : SliderStatus::Active;
  SliderAppearance a = style_ ? style_(ctx.theme, st) : default_slider_style(ctx.theme, st);
  // The value is clamped first, so an out-of-range `value_` pins the handle to an end.
  float ratio = max_ > min_ ? float(std::clamp(value_, min_, max_) - min_) / float(max_ - min_) : 0;
  float r = a.handle_radius;
  // The handle centre travels over the width minus the handle's diameter, so the handle stays
  // inside the bounds.
  float cx = bounds_.x + r + ratio * std::max(0.f, bounds_.width - 2 * r);
  float cy = bounds_.y + bounds_.height / 2;
  Rect rail{bounds_.x, cy - a.rail_width / 2, bounds_.width, a.rail_width};
  // The rail is split at the handle centre: filled to the left, empty to the right.
  quad(ctx, {rail.x, rail.y, cx - rail.x, rail.height}, a.rail_filled, {kTransparent, 0, a.rail_radius});
  quad(ctx, {cx, rail.y, rail.right() - cx, rail.height}, a.rail_empty, {kTransparent, 0, a.rail_radius});
  quad(ctx, {cx - r, cy - r, 2 * r, 2 * r}, a.handle, {a.handle_border, a.handle_border_width, r});
  // The pointer cursor shows while hovered or dragging.
  if (st != SliderStatus::Active) ctx.cursor_shape = CursorShape::Pointer;
}

EventStatus Slider::on_event(EventContext& ctx, const Event& event) {
  auto* s = state<SliderState>();
  // Without `on_change_` the slider takes no input at all, and `on_release_` is never published.
  if (!s || !on_change_) return EventStatus::Ignored;
  auto change = [&](float x) {
    int v = value_at(x);
    // Publishes only when the value differs from the last one sent, or from `value_` at drag
    // start, so moves within one step stay silent.
    if (v != s->last.value_or(value_)) ctx.publish(on_change_(v));
    s->last = v;
  };
  // A press inside starts the drag and publishes the value under the cursor at once.
  if (is_left_press(event) && ctx.hovering(bounds_)) {
    s->dragging = true;
    s->last.reset();
    change(ctx.cursor->x);
    return EventStatus::Captured;
  }
  if (s->dragging) {
    // While dragging, moves are tracked even outside the bounds; `value_at` clamps the position to
    // the ends.
    if (auto* m = std::get_if<mouse::Moved>(&event)) {
      change(m->position.x);
      return EventStatus::Captured;
    }
    if (is_left_release(event)) {
      s->dragging = false;
      s->last.reset();
      if (on_release_) ctx.publish(on_release_);
      return EventStatus::Captured;
    }
  }
  return EventStatus::Ignored;
}

// ---- Progress bar -------------------------------------------------------------------------------
Size ProgressBar::layout(LayoutContext&, const Limits& limits) {
  Limits l = limits.width(length_).height(Length(girth_));
  return finish(l.resolve(length_, Length(girth_), {0, girth_}));
}

void ProgressBar::draw(DrawContext& ctx) const {
  ProgressBarAppearance a = style_ ? style_(ctx.theme) : default_progress_bar_style(ctx.theme);
  // `std::clamp` passes NaN through unchanged, hence the separate NaN check.
  float ratio = max_ > min_ ? std::clamp((value_ - min_) / (max_ - min_), 0.f, 1.f) : 0;
  if (std::isnan(ratio)) ratio = 0;
  quad(ctx, bounds_, a.background, a.border);
  // The bar is drawn only for a positive ratio and reuses the border's corner radius.
  if (ratio > 0)
    quad(ctx, {bounds_.x, bounds_.y, bounds_.width * ratio, bounds_.height}, a.bar,
         {kTransparent, 0, a.border.radius});
}

}  // namespace ui
