// Text, spaces, rules, containers, rows, columns, wrapping rows and stacks.
#include <algorithm>
#include <cmath>

#include "tip.h"
#include "ui/widgets.h"

namespace ui {

namespace {
// Tolerance so float rounding of a width that just fits does not trigger ellipsis or a line wrap.
constexpr float kSlack = 0.001f;
Size pad(Size s, const Padding& p) { return {s.width + p.horizontal(), s.height + p.vertical()}; }
}  // namespace

// ---- Text ---------------------------------------------------------------------------------------
Size Text::layout(LayoutContext& ctx, const Limits& limits) {
  resolved_ = ctx.resolve(font_);
  resolved_size_ = size_.value_or(ctx.settings.default_text_size);
  Limits l = limits.width(width_).height(height_);
  float lh = resolved_size_ * line_height_;
  // The first layout wraps at the limit's maximum width; its size decides whether an ellipsis is
  // needed.
  layout_ = ctx.text.layout({content_, resolved_, resolved_size_, lh, l.max.width, wrapping_});
  cut_ = false;
  // `shown_` holds the shortened text and is laid out unbounded, so it stays on one line instead
  // of wrapping again.
  if (ellipsis_ && layout_->size.width > l.max.width + kSlack) {
    shown_ = ellipsize(content_, l.max.width, [&](std::string_view run) {
      return ctx.text.advance(run, resolved_, resolved_size_);
    });
    cut_ = true;
    layout_ = ctx.text.layout({shown_, resolved_, resolved_size_, lh, kUnbounded, wrapping_});
  }
  Size intrinsic = layout_->size;
  // Grows the intrinsic size to the largest layout among the reserved contents and the reserve
  // font, so the box is as large as its biggest alternative.
  auto reserve = [&](const std::string& content, const Font& font) {
    Size other = ctx.text.layout({content, font, resolved_size_, lh, l.max.width, wrapping_})->size;
    intrinsic = {std::max(intrinsic.width, other.width), std::max(intrinsic.height, other.height)};
  };
  std::optional<Font> other_font;
  if (reserve_font_) other_font = ctx.resolve(*reserve_font_);
  if (other_font) reserve(content_, *other_font);
  for (const std::string& content : reserve_contents_) {
    reserve(content, resolved_);
    if (other_font) reserve(content, *other_font);
  }
  // At least one line tall, even for empty text.
  intrinsic.height = std::max(intrinsic.height, lh);
  return finish(l.resolve(width_, height_, intrinsic));
}

void Text::draw(DrawContext& ctx) const {
  Color c = ctx.text_color;
  if (color_) {
    c = *color_;
  } else if (style_) {
    if (auto own = style_(ctx.theme).color) c = *own;
  }
  // Same minimum height as layout, so vertical alignment matches the measured box.
  float h = std::max(layout_->size.height, resolved_size_ * line_height_);
  Rect box{bounds_.x, bounds_.y + align_offset(align_y_, bounds_.height, h), bounds_.width, h};
  ctx.text_command(box, shown(), resolved_, resolved_size_, resolved_size_ * line_height_, c,
                   wrapping_, align_x_, layout_);
  if (!cut_ || !ctx.hovering(bounds_)) return;
  // The whole text is the tip, in place of any tip of a control around it.
  ctx.tooltip_claimed = true;
  const TipLook& look = ctx.settings.tip;
  // The tip bubble contains the full untruncated content, sized by the tooltip settings.
  if (!detail::tip_due(ctx, state<TooltipState>(), look.delay)) return;
  Container tip = container(text(content_).size(look.text_size)).max_width(look.max_width);
  detail::draw_bubble(ctx, tip, look.position, bounds_, look.gap, look.padding,
                      look.style ? look.style : ContainerStyleFn(default_tooltip_style));
}

EventStatus Text::on_event(EventContext& ctx, const Event&) {
  // Only truncated text tracks hover, since only it shows a tip.
  if (cut_) detail::track_hover(ctx, state<TooltipState>(), bounds_);
  return EventStatus::Ignored;
}

std::unique_ptr<WidgetState> Text::make_state() const {
  // State exists only for ellipsizing text, which is what `state<TooltipState>()` reads.
  if (!ellipsis_) return nullptr;
  return std::make_unique<TooltipState>();
}

// ---- Space and rules ----------------------------------------------------------------------------
Size Space::layout(LayoutContext&, const Limits& limits) {
  return finish(limits.width(width_).height(height_).resolve(width_, height_, {}));
}

Size Rule::layout(LayoutContext&, const Limits& limits) {
  Length w = width_hint(), h = height_hint();
  // The natural size is the thickness on both axes; the hints decide which axis stretches.
  return finish(limits.width(w).height(h).resolve(w, h, {thickness_, thickness_}));
}

void Rule::draw(DrawContext& ctx) const {
  RuleAppearance a = style_ ? style_(ctx.theme) : default_rule_style(ctx.theme);
  draw::Quad q;
  q.bounds = bounds_;
  q.background = a.color;
  q.border.radius = a.radius;
  ctx.out.push_back(q);
}

// ---- Container ----------------------------------------------------------------------------------
Length Container::width_hint() const {
  // Without an explicit width, a container shrinks unless its child asks for more, per `enclose`.
  return width_.value_or(content_ ? Length::shrink().enclose(content_->width_hint()) : Length());
}

Length Container::height_hint() const {
  return height_.value_or(content_ ? Length::shrink().enclose(content_->height_hint()) : Length());
}

Size Container::layout(LayoutContext& ctx, const Limits& limits) {
  Length w = width_hint(), h = height_hint();
  Limits l = limits.max_width(max_width_).max_height(max_height_).width(w).height(h);
  Size content;
  // The child gets the limits inside the padding with no minimum, so it may be smaller and is
  // aligned below.
  if (content_) content = content_->layout(ctx, l.shrink(padding_).loose());
  Size size = l.resolve(w, h, pad(content, padding_));
  // Alignment works in the space inside the padding.
  if (content_)
    content_->set_offset(
        {padding_.left + align_offset(align_x_, size.width - padding_.horizontal(), content.width),
         padding_.top + align_offset(align_y_, size.height - padding_.vertical(), content.height)});
  return finish(size);
}

void Container::draw(DrawContext& ctx) const {
  Color saved = ctx.text_color;
  if (style_) {
    ContainerAppearance a = style_(ctx.theme);
    // A quad is emitted only when there is a background, a border or a visible shadow.
    if (a.background || a.border.width > 0 || a.shadow.color.a > 0)
      ctx.out.emplace_back(std::in_place_type<draw::Quad>, draw::Quad{bounds_, a.background, a.border, a.shadow});
    // The text color applies to the children only and is restored after they draw.
    if (a.text_color) ctx.text_color = *a.text_color;
  }
  draw_children(ctx);
  ctx.text_color = saved;
}

bool Container::covers(Point p) const {
  // A styled container is a panel: it takes the pointer over its whole area.
  if (style_) return bounds_.contains(p);
  return Widget::covers(p);
}

// ---- Row and column -----------------------------------------------------------------------------
Flex::Flex(Axis axis, std::vector<Element> children) : axis_(axis) {
  children_.reserve(children.size());
  for (auto& c : children) add(std::move(c));
}

void Flex::add(Element e) {
  // A child with nothing to show takes no room and adds no spacing.
  if (!e || e->is_void()) return;
  // Hints of every kept child are merged once here so `width_hint`/`height_hint` need not revisit
  // them.
  enclosed_w_ = enclosed_w_.enclose(e->width_hint());
  enclosed_h_ = enclosed_h_.enclose(e->height_hint());
  children_.push_back(std::move(e));
}

Size Flex::layout(LayoutContext& ctx, const Limits& limits) {
  const bool horiz = axis_ == Axis::Horizontal;
  // `M` and `C` read a size along the main or cross axis; `mk` builds a size back from those two.
  auto M = [horiz](Size s) { return horiz ? s.width : s.height; };
  auto C = [horiz](Size s) { return horiz ? s.height : s.width; };
  auto mk = [horiz](float m, float c) { return horiz ? Size{m, c} : Size{c, m}; };
  auto main_len = [horiz](const Widget& w) { return horiz ? w.width_hint() : w.height_hint(); };
  auto cross_len = [horiz](const Widget& w) { return horiz ? w.height_hint() : w.width_hint(); };

  Length w = width_hint(), h = height_hint();
  Limits outer = limits.width(w).height(h);
  Limits l = outer.shrink(padding_);
  const float max_main = M(l.max), max_cross = C(l.max);
  const Length own_cross = horiz ? h : w;
  // With a shrinking or unbounded cross axis, `cross` starts at 0 and grows to the tallest fixed
  // child.
  const bool cross_shrinks = own_cross.is_shrink() || std::isinf(max_cross);
  float cross = cross_shrinks ? 0 : max_cross;
  const std::size_t n = children_.size();
  // Spacing sits between children only: 3 children with spacing 10 use 20 before any child.
  float used = n > 1 ? spacing_ * float(n - 1) : 0;
  float portions = 0;
  bool any_cross_fixed = false;

  // Children that fill the cross axis are pinned to it when the flex has a definite cross size.
  auto child_limits = [&](float min_main, float max_main_child, const Widget& c) {
    Limits cl{mk(min_main, 0), mk(max_main_child, max_cross)};
    if (!cross_shrinks && cross_len(c).is_fill()) {
      if (horiz) cl.min.height = cl.max.height = cross;
      else cl.min.width = cl.max.width = cross;
    }
    return cl;
  };
  std::vector<Size> sizes(n);
  auto record = [&](std::size_t i, Size s) {
    sizes[i] = s;
    used += M(s);
    if (!cross_len(*children_[i]).is_fill()) {
      any_cross_fixed = true;
      if (cross_shrinks) cross = std::max(cross, C(s));
    }
  };
  // First pass lays out non-filling children in order, each limited to the main length still left.
  for (std::size_t i = 0; i < n; ++i) {
    Widget& c = *children_[i];
    if (main_len(c).is_fill()) {
      portions += main_len(c).value;
      continue;
    }
    record(i, c.layout(ctx, child_limits(0, std::max(0.f, max_main - used), c)));
  }
  // Example: max 300 with 100 used leaves 200; fill portions 1 and 2 get about 66.7 and 133.3.
  const float remaining = std::max(0.f, max_main - used);
  for (std::size_t i = 0; i < n; ++i) {
    Widget& c = *children_[i];
    if (!main_len(c).is_fill()) continue;
    // On an unbounded main axis fill children get no minimum and no limit, since there is nothing
    // to share.
    float share = std::isinf(remaining) ? kUnbounded : remaining * main_len(c).value / portions;
    record(i, c.layout(ctx, child_limits(std::isinf(share) ? 0 : share, share, c)));
  }
  if (cross_shrinks) {
    // Children filling the cross axis take the cross size the others settled on.
    if (!any_cross_fixed)
      for (auto s : sizes) cross = std::max(cross, C(s));
    for (std::size_t i = 0; i < n; ++i) {
      Widget& c = *children_[i];
      if (!cross_len(c).is_fill()) continue;
      Size fixed = mk(M(sizes[i]), cross);
      // The second layout uses exact limits, so the child takes the settled cross size.
      sizes[i] = c.layout(ctx, Limits{fixed, fixed});
    }
  }
  float pos = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Children are placed after one another with spacing, each aligned on the cross axis within
    // `cross`.
    float off = align_offset(align_, cross, C(sizes[i]));
    children_[i]->set_offset(horiz ? Vector{padding_.left + pos, padding_.top + off}
                                   : Vector{padding_.left + off, padding_.top + pos});
    pos += M(sizes[i]) + spacing_;
  }
  // `used` already includes spacing and every child's main size.
  return finish(outer.resolve(w, h, pad(mk(used, cross), padding_)));
}

// ---- Wrapping row -------------------------------------------------------------------------------
Size WrappingRow::layout(LayoutContext& ctx, const Limits& limits) {
  Limits l = limits.width(width_);
  const float max_w = l.max.width;
  float x = 0, y = 0, line_h = 0, widest = 0;
  for (auto& c : children_) {
    if (!c) continue;
    // Each child may use up to the full row width; the row only decides where it starts.
    Size s = c->layout(ctx, Limits{{}, {max_w, l.max.height}});
    // A child that does not fit starts a new line, unless it is first on its line; a child wider
    // than the row stays alone at x 0.
    if (x > 0 && x + s.width > max_w + kSlack) {
      y += line_h + line_spacing_;
      x = 0;
      line_h = 0;
    }
    c->set_offset({x, y});
    widest = std::max(widest, x + s.width);
    x += s.width + spacing_;
    line_h = std::max(line_h, s.height);
  }
  // Height always shrinks to the lines used; only the width follows `width_`.
  return finish(l.resolve(width_, Length::shrink(), {widest, y + line_h}));
}

// ---- Stack --------------------------------------------------------------------------------------
Length Stack::width_hint() const {
  // Only the base layer contributes to the stack's hints.
  return base_ < layers_.size() && layers_[base_] ? width_.enclose(layers_[base_]->width_hint())
                                                  : width_;
}

Length Stack::height_hint() const {
  return base_ < layers_.size() && layers_[base_] ? height_.enclose(layers_[base_]->height_hint())
                                                  : height_;
}

Size Stack::layout(LayoutContext& ctx, const Limits& limits) {
  Length w = width_hint(), h = height_hint();
  Limits l = limits.width(w).height(h);
  Size base;
  if (base_ < layers_.size() && layers_[base_]) {
    // The base layer alone decides the stack size; the other layers are then laid out inside it
    // from zero.
    base = layers_[base_]->layout(ctx, l.loose());
    layers_[base_]->set_offset({});
  }
  Size size = l.resolve(w, h, base);
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    if (i == base_ || !layers_[i]) continue;
    layers_[i]->layout(ctx, Limits{{}, size});
    layers_[i]->set_offset({});
  }
  return finish(size);
}

void Stack::draw(DrawContext& ctx) const {
  // A layer sees the pointer only where no layer above it covers it.
  std::optional<Point> cursor = ctx.cursor;
  std::vector<bool> covered(layers_.size(), false);
  bool above = false;
  // Walks from the top layer down, so each layer is marked covered when any layer above it covers
  // the pointer.
  for (std::size_t i = layers_.size(); i-- > 0;) {
    covered[i] = above;
    if (cursor && layers_[i] && layers_[i]->covers(*cursor)) above = true;
  }
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    if (!layers_[i]) continue;
    ctx.cursor = covered[i] ? std::nullopt : cursor;
    layers_[i]->draw(ctx);
  }
  ctx.cursor = cursor;
}

EventStatus Stack::on_event(EventContext& ctx, const Event& event) {
  std::optional<Point> cursor = ctx.cursor;
  bool covered = false;
  EventStatus status = EventStatus::Ignored;
  // Events go top layer first; the first capture stops delivery to the layers below.
  for (std::size_t i = layers_.size(); i-- > 0;) {
    if (!layers_[i]) continue;
    ctx.cursor = covered ? std::nullopt : cursor;
    if (layers_[i]->on_event(ctx, event) == EventStatus::Captured) {
      status = EventStatus::Captured;
      break;
    }
    // Covering is checked after the layer had the event, so a layer still sees the pointer over
    // itself.
    if (cursor && layers_[i]->covers(*cursor)) covered = true;
  }
  ctx.cursor = cursor;
  return status;
}

bool Stack::covers(Point p) const {
  for (const auto& l : layers_)
    if (l && l->covers(p)) return true;
  return false;
}

}  // namespace ui
