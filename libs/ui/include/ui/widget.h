#pragma once
// The non-template core of the element tree: the Widget base class, Element (an owned widget),
// layout limits and lengths, and the contexts of the layout, event and draw passes.
#include <chrono>
#include <concepts>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/display_list.h"
#include "ui/event.h"
#include "ui/geometry.h"
#include "ui/message.h"
#include "ui/text.h"
#include "ui/theme.h"

namespace ui {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

// ---- Lengths and limits -----------------------------------------------------------------------
struct Length {
  enum class Kind { Shrink, Fill, Fixed } kind = Kind::Shrink;
  float value = 0;  // portion for Fill, pixels for Fixed

  static constexpr Length shrink() { return {}; }
  static constexpr Length fill() { return {Kind::Fill, 1}; }
  static constexpr Length fill_portion(unsigned n) { return {Kind::Fill, float(n)}; }
  static constexpr Length fixed(float px) { return {Kind::Fixed, px}; }
  constexpr Length() = default;
  constexpr Length(float px) : kind(Kind::Fixed), value(px) {}  // NOLINT: sizes read as numbers
  constexpr Length(Kind k, float v) : kind(k), value(v) {}

  constexpr bool is_fill() const { return kind == Kind::Fill; }
  constexpr bool is_shrink() const { return kind == Kind::Shrink; }
  // A shrinking parent fills in a direction when a child fills in it.
  constexpr Length enclose(Length child) const {
    return (kind == Kind::Shrink && child.is_fill()) ? fill() : *this;
  }
  friend bool operator==(const Length&, const Length&) = default;
};

struct Limits {
  Size min, max{kUnbounded, kUnbounded};

  Limits width(Length w) const;
  Limits height(Length h) const;
  Limits max_width(float w) const;
  Limits max_height(float h) const;
  Limits shrink(const Padding& p) const;
  Limits loose() const { return {{}, max}; }
  // The size of a widget with these lengths and this content size.
  Size resolve(Length w, Length h, Size intrinsic) const;
};

// ---- Retained widget state --------------------------------------------------------------------
// Per-widget state that survives rebuilds (focus, caret, scroll offset, press, timers, menus).
struct WidgetState {
  virtual ~WidgetState() = default;
};

// State of a widget that takes keyboard focus (text inputs, editors).
struct FocusableState : WidgetState {
  bool focused = false;
};

enum class TooltipPosition { Top, Bottom, Left, Right, FollowCursor };

// The bubble of a tip the toolkit shows by itself: the whole text of a shortened one.
struct TipLook {
  float text_size = 13;
  float max_width = 300;  // of the tip's text, which wraps beyond it
  float padding = 9;      // around the text
  float gap = 6;          // between the bubble and what it describes
  TooltipPosition position = TooltipPosition::Top;
  std::chrono::milliseconds delay{400};
  ContainerStyleFn style;  // none: default_tooltip_style
};

struct Settings {
  Font default_font{"Segoe UI", FontWeight::Normal, false};
  std::string monospace_family = "Consolas";
  float default_text_size = 14;
  TipLook tip;
};

class Widget;
class Element;

struct LayoutContext {
  MeasureCache& text;
  const Settings& settings;
  Size window;
  Font resolve(const Font& f) const;
};

struct PlaceContext {
  MeasureCache& text;
  const Settings& settings;
  Size window;
  std::vector<Widget*>& overlays;  // widgets with an open overlay (menus), in tree order
};

struct EventContext {
  MeasureCache& text;
  const Settings& settings;
  Size window;
  TimePoint now;
  std::optional<Point> cursor;      // usable here: inside the window and not covered
  std::optional<Point> raw_cursor;  // where the pointer is, covered or not
  Modifiers modifiers;
  Clipboard* clipboard = nullptr;
  std::vector<AnyMessage>& messages;
  bool focus_taken = false;  // a press focused some widget during this event

  void publish(AnyMessage m) { messages.push_back(std::move(m)); }
  bool hovering(const Rect& r) const { return cursor && r.contains(*cursor); }
};

struct DrawContext {
  MeasureCache& text;
  const Settings& settings;
  const Theme& theme;
  Size window;
  TimePoint now;
  std::optional<Point> cursor;
  std::optional<Point> raw_cursor;
  std::vector<draw::Command>& out;
  std::vector<draw::Command>& overlay;
  Color text_color;  // inherited by texts without a colour of their own
  Rect visible;      // what scrolling leaves visible; widgets outside it are not drawn
  CursorShape cursor_shape = CursorShape::Arrow;
  bool tooltip_claimed = false;  // an inner tooltip's content is hovered
  std::optional<TimePoint> wake_at;

  bool hovering(const Rect& r) const { return cursor && r.contains(*cursor); }
  void wake(TimePoint t) {
    if (!wake_at || t < *wake_at) wake_at = t;
  }
  // A context drawing into the overlay layer (menus, tooltip bubbles).
  DrawContext for_overlay() const;
  void text_command(const Rect& bounds, std::string_view content, const Font& font, float size,
                    float line_height, Color color, Wrapping wrapping, Alignment align_x,
                    std::shared_ptr<const TextLayout> layout);
};

// ---- Widget -------------------------------------------------------------------------------------
class Widget {
 public:
  Widget() = default;
  Widget(Widget&&) = default;
  Widget& operator=(Widget&&) = default;
  virtual ~Widget() = default;

  // A static name per widget type: state is kept only for a widget of the same kind.
  virtual const char* kind() const = 0;
  virtual Length width_hint() const { return Length::shrink(); }
  virtual Length height_hint() const { return Length::shrink(); }
  // Both lengths are fixed at zero: rows and columns drop such a child.
  bool is_void() const;

  // Lays the widget out and returns its size; children are positioned relative to it.
  virtual Size layout(LayoutContext& ctx, const Limits& limits) = 0;
  // Gives the widget and its children absolute bounds.
  virtual void place(PlaceContext& ctx, Point origin);
  virtual void draw(DrawContext& ctx) const = 0;
  virtual EventStatus on_event(EventContext& ctx, const Event& event);
  // Whether the widget covers this point for the layers beneath it: interactive widgets and
  // painted panels do, spacers and bare layouts do not.
  virtual bool covers(Point p) const;
  virtual std::span<Element> children() { return {}; }
  std::span<const Element> children() const;
  virtual std::unique_ptr<WidgetState> make_state() const { return nullptr; }

  // Open overlays (menus) see events first and are drawn above everything.
  virtual EventStatus on_overlay_event(EventContext&, const Event&) { return EventStatus::Ignored; }
  virtual bool overlay_covers(Point) const { return false; }
  virtual void draw_overlay(DrawContext&) const {}

  const std::string& id() const { return id_; }
  const Rect& bounds() const { return bounds_; }
  Size size() const { return {bounds_.width, bounds_.height}; }
  void set_offset(Vector v) { offset_ = v; }

 protected:
  template <class S>
  S* state() const { return static_cast<S*>(state_); }
  Size& layout_size() { return bounds_size_; }
  Size finish(Size s) {
    bounds_size_ = s;
    return s;
  }
  void draw_children(DrawContext& ctx) const;

  std::string id_;
  Vector offset_;     // position relative to the parent, set by the parent's layout
  Size bounds_size_;  // set by layout
  Rect bounds_;       // absolute, set by place
  WidgetState* state_ = nullptr;

  friend class UserInterface;
  friend struct StateTree;
};

// An owned widget. Widgets are built as values with chained setters and moved into an Element.
class Element {
 public:
  Element() = default;
  template <class W>
    requires std::derived_from<std::remove_cvref_t<W>, Widget> && (!std::is_lvalue_reference_v<W>)
  Element(W&& w)  // NOLINT: implicit so builders read naturally
      : widget_(std::make_unique<std::remove_cvref_t<W>>(std::move(w))) {}
  explicit Element(std::unique_ptr<Widget> w) : widget_(std::move(w)) {}

  Widget* get() const { return widget_.get(); }
  Widget* operator->() const { return widget_.get(); }
  Widget& operator*() const { return *widget_; }
  explicit operator bool() const { return widget_ != nullptr; }

 private:
  std::unique_ptr<Widget> widget_;
};

float align_offset(Alignment a, float room, float content);

}  // namespace ui
