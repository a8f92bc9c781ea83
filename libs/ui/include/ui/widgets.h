/*
 * Declares each widget as a value type that is configured with chained setters usable only on
 * temporaries and then moved into an Element. The layout, place, event and draw passes reach a
 * widget only through its virtual overrides. Widgets that must remember something across rebuilds
 * (caret, scroll offset, open menu, hover start) return an object from make_state, and the state
 * structs paired with them here define what is kept; the kind() string decides whether that state
 * is carried over to the next tree. Containers expose their owned Elements through children(),
 * which is how the passes reach nested content. Free functions such as text(), row() and
 * pick_list() are the usual entry points. The setter macros are undefined at the end, so they stay
 * local to this header.
 */
#pragma once
// The widgets. Each is a value built with chained setters on a temporary, e.g.
//   ui::button(ui::text("Save")).padding({6, 12}).on_press(Message::Save{})
// and then moved into an Element (rows, columns and containers take Elements).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/canvas.h"
#include "ui/image.h"
#include "ui/style.h"
#include "ui/text_editor.h"
#include "ui/widget.h"

// Chained setter on an rvalue widget.
#define QV_UI_SETTER(Self, name, Type, member) \
  Self&& name(Type v)&& {                      \
    member = std::move(v);                     \
    return std::move(*this);                   \
  }

namespace ui {

namespace detail {
// Only a forward declaration is needed because this header just declares functions that return a
// ScrollBar by value; the complete type is needed only where those functions are defined or
// called.
struct ScrollBar;
}

// ---- Text ---------------------------------------------------------------------------------------
class Text : public Widget {
 public:
  // Explicit, so a plain string never turns into a Text by accident; the text() helper below is
  // the usual way to build one.
  explicit Text(std::string content) : content_(std::move(content)) {}
  // The kind changes with ellipsis_, and retained state is kept only for a widget of the same
  // kind. A label that switches between plain and ellipsis() across rebuilds therefore starts with
  // fresh state rather than inheriting state made for the other form.
  const char* kind() const override { return ellipsis_ ? "ellipsis_text" : "text"; }
  // The size is optional, so an explicit size (even 14) stays distinguishable from none;
  // resolved_size_ below is a separate field.
  QV_UI_SETTER(Text, size, float, size_)
  QV_UI_SETTER(Text, line_height, float, line_height_)  // multiple of the size
  QV_UI_SETTER(Text, font, Font, font_)
  QV_UI_SETTER(Text, wrapping, Wrapping, wrapping_)
  QV_UI_SETTER(Text, align_x, Alignment, align_x_)
  QV_UI_SETTER(Text, align_y, Alignment, align_y_)
  QV_UI_SETTER(Text, width, Length, width_)
  QV_UI_SETTER(Text, height, Length, height_)
  QV_UI_SETTER(Text, style, TextStyleFn, style_)
  // Makes room for the content in this font as well: a label that switches to it (a selected
  // tab's semibold label) then keeps its size, and nothing after it moves.
  QV_UI_SETTER(Text, reserve_font, std::optional<Font>, reserve_font_)
  // Makes room for each of these contents as well: a place that shows one of several labels (an
  // action column down a list) keeps the size of the largest.
  QV_UI_SETTER(Text, reserve_contents, std::vector<std::string>, reserve_contents_)
  Text&& family(std::string f) && {
    // family() and weight() change one field of font_, while font() replaces the whole Font. In a
    // chain, font() must come first or it overwrites them.
    font_.family = std::move(f);
    return std::move(*this);
  }
  Text&& weight(FontWeight w) && {
    font_.weight = w;
    return std::move(*this);
  }
  // Stored as an optional; a text left without a colour takes the DrawContext's inherited
  // text_color when drawn.
  Text&& color(Color c) && {
    color_ = c;
    return std::move(*this);
  }
  // One line that, in a width it cannot fill, ends in "…" and shows the whole text as its tip
  // (drawn as the settings' `tip` says). For paths and long names.
  Text&& ellipsis() && {
    // ellipsis() forces Wrapping::None, but a wrapping() call placed later in the chain overwrites
    // it, so ellipsis() belongs after any wrapping().
    ellipsis_ = true;
    wrapping_ = Wrapping::None;
    return std::move(*this);
  }

  // content() always returns the full string. shown() returns shown_ only while cut_ is set, so
  // callers use cut() to learn whether the drawn text was shortened.
  const std::string& content() const { return content_; }
  // What is drawn: the content, or its shortened form.
  const std::string& shown() const { return cut_ ? shown_ : content_; }
  bool cut() const { return cut_; }
  Length width_hint() const override { return width_; }
  Length height_hint() const override { return height_; }
  Size layout(LayoutContext& ctx, const Limits& limits) override;
  void draw(DrawContext& ctx) const override;
  EventStatus on_event(EventContext& ctx, const Event& event) override;
  // A text never covers a point, so layers beneath it still receive the pointer over it, even when
  // it shows a tip.
  bool covers(Point) const override { return false; }
  std::unique_ptr<WidgetState> make_state() const override;

 private:
  std::string content_;
  // cut_ and shown_ go together: shown_ is read only while cut_ is true.
  bool ellipsis_ = false, cut_ = false;
  std::string shown_;
  std::optional<float> size_;
  float line_height_ = 1.3f;
  Font font_;
  std::optional<Font> reserve_font_;
  std::vector<std::string> reserve_contents_;
  std::optional<Color> color_;
  TextStyleFn style_;
  Wrapping wrapping_ = Wrapping::Word;
  Alignment align_x_ = Alignment::Start, align_y_ = Alignment::Start;
  Length width_, height_;
  Font resolved_;
  float resolved_size_ = 14;
  // Shared and const, which is the form DrawContext::text_command accepts, so one layout can be
  // handed to draw commands without copying it.
  std::shared_ptr<const TextLayout> layout_;
};

inline Text text(std::string content) { return Text(std::move(content)); }

// ---- Space and rules ----------------------------------------------------------------------------
class Space : public Widget {
 public:
  // Both defaults are fixed at zero, which makes a bare space() void (see Widget::is_void): rows
  // and columns drop it instead of adding spacing around it.
  Space(Length w = Length::fixed(0), Length h = Length::fixed(0)) : width_(w), height_(h) {}
  const char* kind() const override { return "space"; }
  Length width_hint() const override { return width_; }
  Length height_hint() const override { return height_; }
  Size layout(LayoutContext&, const Limits& limits) override;
  void draw(DrawContext&) const override {}
  bool covers(Point) const override { return false; }

 private:
  Length width_, height_;
};

inline Space space(Length w = Length::fixed(0), Length h = Length::fixed(0)) { return {w, h}; }
// Fills the width with zero height. In a row it takes the leftover width and pushes later children
// to the far end.
inline Space horizontal_space() { return {Length::fill(), Length::fixed(0)}; }
inline Space vertical_space() { return {Length::fixed(0), Length::fill()}; }

class Rule : public Widget {
 public:
  // The thickness is a fixed pixel length across the rule; along it the rule fills, as the two
  // hints below show.
  Rule(bool horizontal, float thickness) : horizontal_(horizontal), thickness_(thickness) {}
  const char* kind() const override { return "rule"; }
  QV_UI_SETTER(Rule, style, RuleStyleFn, style_)
  Length width_hint() const override { return horizontal_ ? Length::fill() : Length(thickness_); }
  Length height_hint() const override { return horizontal_ ? Length(thickness_) : Length::fill(); }
  Size layout(LayoutContext&, const Limits& limits) override;
  void draw(DrawContext& ctx) const override;
  bool covers(Point) const override { return false; }

 private:
  bool horizontal_;
  float thickness_;
  RuleStyleFn style_;
};

// The argument is the thickness, not a length along the rule.
inline Rule horizontal_rule(float height) { return Rule(true, height); }
inline Rule vertical_rule(float width) { return Rule(false, width); }

// ---- Container ----------------------------------------------------------------------------------
class Container : public Widget {
 public:
  // Owns exactly one child, exposed through children() as a one-element span so the tree walk
  // descends into it.
  explicit Container(Element content) : content_(std::move(content)) {}
  const char* kind() const override { return "container"; }
  QV_UI_SETTER(Container, padding, Padding, padding_)
  QV_UI_SETTER(Container, max_width, float, max_width_)
  QV_UI_SETTER(Container, max_height, float, max_height_)
  QV_UI_SETTER(Container, align_x, Alignment, align_x_)
  QV_UI_SETTER(Container, align_y, Alignment, align_y_)
  QV_UI_SETTER(Container, style, ContainerStyleFn, style_)
  QV_UI_SETTER(Container, id, std::string, id_)
  Container&& width(Length w) && {
    width_ = w;
    return std::move(*this);
  }
  Container&& height(Length h) && {
    height_ = h;
    return std::move(*this);
  }
  // Centres the content on both axes; a later align_x or align_y call overrides one of them again.
  Container&& center() && {
    align_x_ = align_y_ = Alignment::Center;
    return std::move(*this);
  }

  Length width_hint() const override;
  Length height_hint() const override;
  Size layout(LayoutContext& ctx, const Limits& limits) override;
  void draw(DrawContext& ctx) const override;
  bool covers(Point p) const override;
  std::span<Element> children() override { return {&content_, 1}; }

 private:
  Element content_;
  Padding padding_;
  std::optional<Length> width_, height_;
  // kUnbounded caps nothing, so without max_width or max_height the limits from the parent apply
  // unchanged.
  float max_width_ = kUnbounded, max_height_ = kUnbounded;
  Alignment align_x_ = Alignment::Start, align_y_ = Alignment::Start;
  ContainerStyleFn style_;
};

inline Container container(Element content) { return Container(std::move(content)); }

// ---- Row, column, wrapping row, stack -----------------------------------------------------------
class Flex : public Widget {
 public:
  enum class Axis { Horizontal, Vertical };
  Flex(Axis axis, std::vector<Element> children);
  // An explicit width()/height() wins; otherwise enclosed_w_/enclosed_h_ are reported.
  // Length::enclose is the rule that turns a shrinking parent into a filling one when a child
  // fills.
  Length width_hint() const override { return width_.value_or(enclosed_w_); }
  Length height_hint() const override { return height_.value_or(enclosed_h_); }
  Size layout(LayoutContext& ctx, const Limits& limits) override;
  void draw(DrawContext& ctx) const override { draw_children(ctx); }
  std::span<Element> children() override { return children_; }

 protected:
  // Protected: reached through the push() setters of Row and Column.
  void add(Element e);
  Axis axis_;
  std::vector<Element> children_;
  float spacing_ = 0;
  Padding padding_;
  std::optional<Length> width_, height_;
  Length enclosed_w_, enclosed_h_;
  // One field serves both subclasses: Row sets it through align_y and Column through align_x,
  // always the cross axis.
  Alignment align_ = Alignment::Start;  // on the cross axis
};

// push() comes in two forms. The && form continues a chain on a temporary. The & form lets a named
// row or column be filled in a loop, and that named value must then be std::move'd into an
// Element, since Element refuses lvalues.
#define QV_UI_FLEX_SETTERS(Self)                  \
  QV_UI_SETTER(Self, spacing, float, spacing_)    \
  QV_UI_SETTER(Self, padding, Padding, padding_)  \
  Self&& width(Length w)&& {                      \
    width_ = w;                                   \
    return std::move(*this);                      \
  }                                               \
  Self&& height(Length h)&& {                     \
    height_ = h;                                  \
    return std::move(*this);                      \
  }                                               \
  Self&& push(Element e)&& {                      \
    add(std::move(e));                            \
    return std::move(*this);                      \
  }                                               \
  /* For children added in a loop. */            \
  Self& push(Element e)& {                        \
    add(std::move(e));                            \
    return *this;                                 \
  }

class Row : public Flex {
 public:
  // A Flex along the horizontal axis; the same class with Axis::Vertical is Column.
  explicit Row(std::vector<Element> children = {}) : Flex(Axis::Horizontal, std::move(children)) {}
  const char* kind() const override { return "row"; }
  QV_UI_FLEX_SETTERS(Row)
  QV_UI_SETTER(Row, align_y, Alignment, align_)
};

class Column : public Flex {
 public:
  explicit Column(std::vector<Element> children = {}) : Flex(Axis::Vertical, std::move(children)) {}
  const char* kind() const override { return "column"; }
  QV_UI_FLEX_SETTERS(Column)
  QV_UI_SETTER(Column, align_x, Alignment, align_)
};

// Reserves exactly one slot per argument, then emplaces each in order with a fold expression. Each
// argument goes through Element's constructor, so passing a named widget without std::move fails
// to compile.
template <class... E>
std::vector<Element> elements(E&&... e) {
  std::vector<Element> v;
  v.reserve(sizeof...(e));
  (v.emplace_back(std::forward<E>(e)), ...);
  return v;
}
template <class... E>
Row row(E&&... e) {
  return Row(elements(std::forward<E>(e)...));
}
template <class... E>
Column column(E&&... e) {
  return Column(elements(std::forward<E>(e)...));
}

// Children side by side, continuing on a new line when the width runs out.
class WrappingRow : public Widget {
 public:
  // Takes the children as a vector, so callers write WrappingRow(elements(...)) or build the
  // vector in a loop.
  explicit WrappingRow(std::vector<Element> children) : children_(std::move(children)) {}
  const char* kind() const override { return "wrapping_row"; }
  QV_UI_SETTER(WrappingRow, spacing, float, spacing_)
  QV_UI_SETTER(WrappingRow, line_spacing, float, line_spacing_)
  QV_UI_SETTER(WrappingRow, width, Length, width_)
  Length width_hint() const override { return width_; }
  Size layout(LayoutContext& ctx, const Limits& limits) override;
  void draw(DrawContext& ctx) const override { draw_children(ctx); }
  std::span<Element> children() override { return children_; }

 private:
  std::vector<Element> children_;
  float spacing_ = 0, line_spacing_ = 0;
  Length width_;
};

// Layers: the first (base) sets the size; later layers are drawn above and see events first.
class Stack : public Widget {
 public:
  // layers_ is bottom to top, and base_ starts at 0, so the first layer passed sizes the stack.
  explicit Stack(std::vector<Element> layers) : layers_(std::move(layers)) {}
  const char* kind() const override { return "stack"; }
  QV_UI_SETTER(Stack, width, Length, width_)
  QV_UI_SETTER(Stack, height, Length, height_)
  Stack&& push(Element e) && {
    // Adds a layer on top: drawn last and offered events first.
    layers_.push_back(std::move(e));
    return std::move(*this);
  }
  // Puts a layer beneath every other, without letting it decide the size.
  Stack&& push_under(Element e) && {
    // Inserting at the front shifts every index by one, so base_ is incremented to keep pointing
    // at the same sizing layer. For example, stack(a, b) has base_ 0; push_under(u) gives [u, a,
    // b] with base_ 1, and a still sets the size.
    layers_.insert(layers_.begin(), std::move(e));
    ++base_;
    return std::move(*this);
  }
  Length width_hint() const override;
  Length height_hint() const override;
  Size layout(LayoutContext& ctx, const Limits& limits) override;
  void draw(DrawContext& ctx) const override;
  EventStatus on_event(EventContext& ctx, const Event& event) override;
  bool covers(Point p) const override;
  std::span<Element> children() override { return layers_; }

 private:
  std::vector<Element> layers_;  // bottom to top; layers_[base_] sets the size
  Length width_, height_;
  std::size_t base_ = 0;
};

template <class... E>
Stack stack(E&&... e) {
  return Stack(elements(std::forward<E>(e)...));
}

// ---- Button -------------------------------------------------------------------------------------
class Button : public Widget {
 public:
  // Owns one content element, exposed through children() so text and icons inside it are laid out
  // and drawn.
  explicit Button(Element content) : content_(std::move(content)) {}
  const char* kind() const override { return "button"; }
  QV_UI_SETTER(Button, padding, Padding, padding_)
  QV_UI_SETTER(Button, style, ButtonStyleFn, style_)
  Button&& width(Length w) && {
    width_ = w;
    return std::move(*this);
  }
  Button&& height(Length h) && {
    height_ = h;
    return std::move(*this);
  }
  // Without a message the button is disabled.
  Button&& on_press(AnyMessage m) && {
    on_press_ = std::move(m);
    return std::move(*this);
  }
  // With an empty optional, on_press_ becomes an empty AnyMessage and the button is disabled, the
  // same as never calling on_press().
  template <class M>
  Button&& on_press_maybe(std::optional<M> m) && {
    on_press_ = m ? AnyMessage(std::move(*m)) : AnyMessage();
    return std::move(*this);
  }

  // Disabled exactly when no message is stored; the AnyMessage's bool test decides.
  bool disabled() const { return !on_press_; }
  ButtonStatus status(std::optional<Point> cursor) const;
  Length width_hint() const override;
  Length height_hint() const override;
  Size layout(LayoutContext& ctx, const Limits& limits) override;
  void draw(DrawContext& ctx) const override;
  EventStatus on_event(EventContext& ctx, const Event& event) override;
  bool covers(Point p) const override { return bounds_.contains(p); }
  std::span<Element> children() override { return {&content_, 1}; }
  std::unique_ptr<WidgetState> make_state() const override;

 private:
  Element content_;
  // Default padding of {5, 10}, the same as PickList's.
  Padding padding_{5, 10};
  std::optional<Length> width_, height_;
  AnyMessage on_press_;
  ButtonStyleFn style_;
};

inline Button button(Element content) { return Button(std::move(content)); }

// ---- Text input ---------------------------------------------------------------------------------
class TextInput : public Widget {
 public:
  // The placeholder comes first and the current value second. The value belongs to the application
  // and is passed in again on each rebuild.
  TextInput(std::string placeholder, std::string value)
      : placeholder_(std::move(placeholder)), value_(std::move(value)) {}
  const char* kind() const override { return "text_input"; }
  QV_UI_SETTER(TextInput, id, std::string, id_)
  QV_UI_SETTER(TextInput, padding, Padding, padding_)
  QV_UI_SETTER(TextInput, size, float, size_)
  QV_UI_SETTER(TextInput, font, Font, font_)
  QV_UI_SETTER(TextInput, width, Length, width_)
  QV_UI_SETTER(TextInput, style, TextInputStyleFn, style_)
  // Called with the whole new text after each edit; without it the input is read-only.
  QV_UI_SETTER(TextInput, on_input, std::function<AnyMessage(std::string)>, on_input_)
  QV_UI_SETTER(TextInput, on_submit, AnyMessage, on_submit_)

  Length width_hint() const override { return width_; }
  Size layout(LayoutContext& ctx, const Limits& limits) override;
  void draw(DrawContext& ctx) const override;
  EventStatus on_event(EventContext& ctx, const Event& event) override;
  bool covers(Point p) const override { return bounds_.contains(p); }
  std::unique_ptr<WidgetState> make_state() const override;

 private:
  // Maps an x coordinate to a byte index into value_. Like the caret, it is meant to land on a
  // code point boundary.
  std::size_t index_at(EventContext& ctx, float x) const;
  // Uses the resolved size, so with the default 14 a line is 18.2 pixels tall.
  float line_height() const { return resolved_size_ * 1.3f; }
  // The single path for changes: it receives the whole new value together with the caret position
  // to place after it.
  void edit(EventContext& ctx, std::string new_value, std::size_t caret);
  std::string placeholder_, value_;
  Padding padding_{5};
  std::optional<float> size_;
  Font font_;
  // Fills the width by default, unlike Text and Slider's explicit settings, so an input in a row
  // takes the leftover space.
  Length width_ = Length::fill();
  TextInputStyleFn style_;
  std::function<AnyMessage(std::string)> on_input_;
  AnyMessage on_submit_;
  Font resolved_;
  float resolved_size_ = 14;
};

inline TextInput text_input(std::string placeholder, std::string value) {
  return TextInput(std::move(placeholder), std::move(value));
}

// Caret and selection of a text input, as bytes of its value (both on code point boundaries).
struct TextInputState : FocusableState {
  // The caret is a byte offset into the value, not a character count. For example, after "é" (two
  // bytes in UTF-8) it is 2.
  std::size_t caret = 0;
  // When empty there is no selection; when set, the selection spans from anchor to caret in either
  // order.
  std::optional<std::size_t> anchor;  // other end of the selection
  bool dragging = false;
  // The horizontal scroll, so a value wider than the box stays readable around the caret.
  float scroll = 0;  // horizontal offset keeping the caret visible
  TimePoint focused_at{};
};

// ---- Multi-line text editor ---------------------------------------------------------------------
class TextEditor : public Widget {
 public:
  // Stores the address of content, so the EditorContent passed in must stay alive, unmoved, for as
  // long as this widget does.
  explicit TextEditor(const EditorContent& content) : content_(&content) {}
  const char* kind() const override { return "text_editor"; }
  QV_UI_SETTER(TextEditor, id, std::string, id_)
  QV_UI_SETTER(TextEditor, height, float, height_)
  QV_UI_SETTER(TextEditor, padding, Padding, padding_)
  QV_UI_SETTER(TextEditor, size, float, size_)
  QV_UI_SETTER(TextEditor, style, TextInputStyleFn, style_)
  QV_UI_SETTER(TextEditor, on_action, std::function<AnyMessage(EditorAction)>, on_action_)

  Length width_hint() const override { return Length::fill(); }
  // height_ is a pixel value wrapped as a fixed Length; the width always fills.
  Length height_hint() const override { return Length(height_); }
  Size layout(LayoutContext& ctx, const Limits& limits) override;
  void draw(DrawContext& ctx) const override;
  EventStatus on_event(EventContext& ctx, const Event& event) override;
  bool covers(Point p) const override { return bounds_.contains(p); }
  std::unique_ptr<WidgetState> make_state() const override;

 private:
  TextPosition position_at(EventContext& ctx, Point p) const;
  // Unlike TextInput, this uses size_ directly: at the default 13, lines are 16.9 pixels.
  float line_height() const { return size_ * 1.3f; }
  std::size_t visible_lines() const;
  // The bar is computed on demand from the current sizes rather than stored.
  detail::ScrollBar bar() const;  // shown while the text is taller than the box
  Rect text_area() const;
  const EditorContent* content_;  // owned by the application state, which outlives the view
  float height_ = 160;
  Padding padding_{5};
  float size_ = 13;
  TextInputStyleFn style_;
  std::function<AnyMessage(EditorAction)> on_action_;
  Font font_;
};

inline TextEditor text_editor(const EditorContent& content) { return TextEditor(content); }

// ---- Pick list ----------------------------------------------------------------------------------
class PickList : public Widget {
 public:
  // `selected` is the label shown in the closed field (it need not be one of the options);
  // `selected_index` marks the option highlighted in the menu.
  PickList(std::vector<std::string> labels, std::optional<std::string> selected,
           std::optional<std::size_t> selected_index,
           std::function<AnyMessage(std::size_t)> on_select)
      : labels_(std::move(labels)),
        selected_(std::move(selected)),
        selected_index_(selected_index),
        on_select_(std::move(on_select)) {
    // The label element is derived from the labels, selection, placeholder and text size. It is
    // built here and rebuilt by each setter that changes one of those.
    relabel();
  }
  const char* kind() const override { return "pick_list"; }
  // Calls relabel() because the placeholder can be what the closed field shows.
  PickList&& placeholder(std::string p) && {
    placeholder_ = std::move(p);
    relabel();
    return std::move(*this);
  }
  // Padding does not affect the label element, so this plain setter does not call relabel().
  QV_UI_SETTER(PickList, padding, Padding, padding_)
  PickList&& text_size(float size) && {
    text_size_ = size;
    relabel();
    return std::move(*this);
  }
  QV_UI_SETTER(PickList, width, Length, width_)
  QV_UI_SETTER(PickList, style, PickListStyleFn, style_)
  QV_UI_SETTER(PickList, menu_style, MenuStyleFn, menu_style_)

  Length width_hint() const override { return width_; }
  Size layout(LayoutContext& ctx, const Limits& limits) override;
  void place(PlaceContext& ctx, Point origin) override;
  void draw(DrawContext& ctx) const override;
  EventStatus on_event(EventContext& ctx, const Event& event) override;
  bool covers(Point p) const override { return bounds_.contains(p); }
  std::unique_ptr<WidgetState> make_state() const override;
  EventStatus on_overlay_event(EventContext& ctx, const Event& event) override;
  // Hit-testing the open menu uses menu_, the rectangle found at placement, so it stays correct
  // while the menu hangs outside the field's bounds.
  bool overlay_covers(Point p) const override { return menu_.contains(p); }
  void draw_overlay(DrawContext& ctx) const override;
  // The closed field's text: one line that ends in "…" when cut, with the whole text as its tip.
  std::span<Element> children() override { return {&label_, 1}; }

  // Read-only accessors, used for example by tests or the platform layer to find and drive the
  // menu without going through pointer events.
  const Rect& menu_bounds() const { return menu_; }
  std::size_t option_count() const { return labels_.size(); }
  std::optional<std::size_t> selected_index() const { return selected_index_; }
  // Where option `index` lies in the open menu at its current scroll (outside the menu when
  // scrolled away); empty while the menu is closed.
  Rect option_bounds(std::size_t index) const;
  // The thumb of an open menu's scroll bar; empty when all options fit.
  Rect menu_scroller_bounds() const;

 private:
  void relabel();
  // One option row is the text line plus the vertical padding: at text size 14 that is 18.2 pixels
  // plus padding_.vertical().
  float option_height() const { return text_size_ * 1.3f + padding_.vertical(); }
  float menu_max_scroll() const;
  // The menu scrolls only when its maximum scroll is positive, that is, when its options do not
  // all fit.
  bool menu_scrolls() const { return menu_max_scroll() > 0; }
  detail::ScrollBar menu_bar() const;
  std::optional<std::size_t> option_at(Point p) const;
  // The common path for picking an option with the pointer or otherwise; on_select_ turns the
  // index into the application's message.
  void choose(EventContext& ctx, std::size_t index);
  std::vector<std::string> labels_;
  std::optional<std::string> selected_;
  std::optional<std::size_t> selected_index_;
  std::function<AnyMessage(std::size_t)> on_select_;
  std::string placeholder_;
  Padding padding_{5, 10};
  float text_size_ = 14;
  Length width_;
  PickListStyleFn style_;
  MenuStyleFn menu_style_;
  Element label_;
  // The widest label, kept so the field can size itself to fit any option.
  float widest_ = 0;  // of the labels
  // Absolute bounds of the open menu, found at placement; it is read by overlay_covers and
  // menu_bounds.
  Rect menu_;
  Font font_;
};

struct PickListState : WidgetState {
  // The open flag lives in retained state, so a menu stays open across rebuilds that keep this
  // pick list's position or id.
  bool open = false;
  std::optional<std::size_t> hovered;  // highlighted option of the open menu
  float scroll = 0;                    // of a menu taller than the room it is given
  bool reveal = false;                 // bring the highlighted option into view at placement
  std::optional<float> drag_grab;      // pointer y minus the top of the bar's thumb while dragging it
  // Recording where the field stood when the menu was placed lets a later placement tell whether
  // the field moved.
  std::optional<Point> anchor;         // where the field stood when the open menu was placed
};

// Options of any type: `label_of(option)` gives the text, the selection is the first option equal
// to `selected` (a selection not among the options is still shown), `on_select(option)` the message.
template <class T, class LabelOf, class OnSelect>
PickList pick_list(std::vector<T> options, std::optional<T> selected, LabelOf label_of,
                   OnSelect on_select) {
  // Labels are built once, up front. label_of's result is converted with std::string(...), so it
  // may return a string, a string_view or a C string.
  std::vector<std::string> labels;
  labels.reserve(options.size());
  std::optional<std::size_t> index;
  for (std::size_t i = 0; i < options.size(); ++i) {
    labels.push_back(std::string(label_of(options[i])));
    // The !index guard keeps the first match: with options {a, b, a} and selected a, index is 0. T
    // must support ==.
    if (!index && selected && options[i] == *selected) index = i;
  }
  std::optional<std::string> shown;
  // The shown label comes from selected itself, so a selection that is not among the options still
  // appears in the field, just with no highlighted index.
  if (selected) shown = std::string(label_of(*selected));
  return PickList(std::move(labels), std::move(shown), index,
                  [opts = std::move(options), f = std::move(on_select)](std::size_t i) {
                    return AnyMessage(f(opts[i]));
                  });
}

// ---- Slider, toggler, check box, progress bar ---------------------------------------------------
class Slider : public Widget {
 public:
  // An integer range with the current value. on_change maps each new value to a message.
  Slider(int min, int max, int value, std::function<AnyMessage(int)> on_change)
      : min_(min), max_(max), value_(value), on_change_(std::move(on_change)) {}
  const char* kind() const override { return "slider"; }
  QV_UI_SETTER(Slider, step, int, step_)
  QV_UI_SETTER(Slider, on_release, AnyMessage, on_release_)
  QV_UI_SETTER(Slider, width, Length, width_)
  QV_UI_SETTER(Slider, height, float, height_)
  QV_UI_SETTER(Slider, style, SliderStyleFn, style_)

  Length width_hint() const override { return width_; }
  Size layout(LayoutContext& ctx, const Limits& limits) override;
  void draw(DrawContext& ctx) const override;
  EventStatus on_event(EventContext& ctx, const Event& event) override;
  bool covers(Point p) const override { return bounds_.contains(p); }
  std::unique_ptr<WidgetState> make_state() const override;
  // Public so callers and tests can ask which value an x coordinate maps to.
  int value_at(float x) const;

 private:
  int min_, max_, value_;
  std::function<AnyMessage(int)> on_change_;
  // Values are meant to move in multiples of step_, 1 by default.
  int step_ = 1;
  // An empty on_release_ sends nothing when the drag ends; only on_change messages are sent then.
  AnyMessage on_release_;
  Length width_ = Length::fill();
  float height_ = 22;
  SliderStyleFn style_;
};

inline Slider slider(int min, int max, int value, std::function<AnyMessage(int)> on_change) {
  return Slider(min, max, value, std::move(on_change));
}

class Toggler : public Widget {
 public:
  // The on state is passed in on each rebuild; on_toggle_ is called with the new value, and the
  // application then rebuilds with it.
  explicit Toggler(bool on) : on_(on) {}
  const char* kind() const override { return "toggler"; }
  QV_UI_SETTER(Toggler, label, std::string, label_)
  QV_UI_SETTER(Toggler, on_toggle, std::function<AnyMessage(bool)>, on_toggle_)
  QV_UI_SETTER(Toggler, size, float, size_)  // height of the switch
  QV_UI_SETTER(Toggler, text_size, float, text_size_)
  QV_UI_SETTER(Toggler, spacing, float, spacing_)
  QV_UI_SETTER(Toggler, width, Length, width_)
  QV_UI_SETTER(Toggler, style, TogglerStyleFn, style_)

  Length width_hint() const override { return width_; }
  Size layout(LayoutContext& ctx, const Limits& limits) override;
  void draw(DrawContext& ctx) const override;
  EventStatus on_event(EventContext& ctx, const Event& event) override;
  bool covers(Point p) const override { return bounds_.contains(p); }

 private:
  bool on_;
  std::string label_;
  std::function<AnyMessage(bool)> on_toggle_;
  // size_ is the switch's height (see the setter); text_size_ and spacing_ apply to the label
  // beside it.
  float size_ = 20, text_size_ = 14, spacing_ = 10;
  Length width_;
  TogglerStyleFn style_;
  // A shared, const text layout for the label, the same form Text keeps.
  std::shared_ptr<const TextLayout> label_layout_;
  Font font_;
};

inline Toggler toggler(bool on) { return Toggler(on); }

class Checkbox : public Widget {
 public:
  // The label comes first and the checked state second, the reverse of Toggler, which takes its
  // label through a setter.
  Checkbox(std::string label, bool checked) : label_(std::move(label)), checked_(checked) {}
  const char* kind() const override { return "checkbox"; }
  QV_UI_SETTER(Checkbox, on_toggle, std::function<AnyMessage(bool)>, on_toggle_)
  QV_UI_SETTER(Checkbox, size, float, size_)
  QV_UI_SETTER(Checkbox, text_size, float, text_size_)
  QV_UI_SETTER(Checkbox, spacing, float, spacing_)
  QV_UI_SETTER(Checkbox, style, CheckboxStyleFn, style_)

  Size layout(LayoutContext& ctx, const Limits& limits) override;
  void draw(DrawContext& ctx) const override;
  EventStatus on_event(EventContext& ctx, const Event& event) override;
  bool covers(Point p) const override { return bounds_.contains(p); }

 private:
  std::string label_;
  bool checked_;
  std::function<AnyMessage(bool)> on_toggle_;
  // size_ is the box's side; spacing_ is the gap between the box and the label.
  float size_ = 16, text_size_ = 14, spacing_ = 8;
  CheckboxStyleFn style_;
  std::shared_ptr<const TextLayout> label_layout_;
  Font font_;
};

inline Checkbox checkbox(std::string label, bool checked) {
  return Checkbox(std::move(label), checked);
}

class ProgressBar : public Widget {
 public:
  // Takes min, max and the current value as floats; the filled share is worked out from the three
  // when drawn.
  ProgressBar(float min, float max, float value) : min_(min), max_(max), value_(value) {}
  const char* kind() const override { return "progress_bar"; }
  // length is the extent along the bar (its width hint) and girth its fixed thickness (its height
  // hint).
  QV_UI_SETTER(ProgressBar, length, Length, length_)
  QV_UI_SETTER(ProgressBar, girth, float, girth_)
  QV_UI_SETTER(ProgressBar, style, ProgressBarStyleFn, style_)

  Length width_hint() const override { return length_; }
  Length height_hint() const override { return Length(girth_); }
  Size layout(LayoutContext& ctx, const Limits& limits) override;
  void draw(DrawContext& ctx) const override;
  bool covers(Point) const override { return false; }

 private:
  float min_, max_, value_;
  Length length_ = Length::fill();
  float girth_ = 8;
  ProgressBarStyleFn style_;
};

inline ProgressBar progress_bar(float min, float max, float value) { return {min, max, value}; }

// ---- Tooltip ------------------------------------------------------------------------------------

class Tooltip : public Widget {
 public:
  // content_ is what sits in the layout; tip_ appears only as the hover bubble, so it takes no
  // part in layout of the surrounding tree.
  Tooltip(Element content, Element tip, TooltipPosition position)
      : content_(std::move(content)), tip_(std::move(tip)), position_(position) {}
  const char* kind() const override { return "tooltip"; }
  QV_UI_SETTER(Tooltip, gap, float, gap_)
  QV_UI_SETTER(Tooltip, padding, float, padding_)
  QV_UI_SETTER(Tooltip, style, ContainerStyleFn, style_)
  QV_UI_SETTER(Tooltip, delay, std::chrono::milliseconds, delay_)

  Length width_hint() const override { return content_->width_hint(); }
  // The tooltip reports its content's lengths, so wrapping something in a tooltip leaves the
  // layout unchanged.
  Length height_hint() const override { return content_->height_hint(); }
  Size layout(LayoutContext& ctx, const Limits& limits) override;
  void draw(DrawContext& ctx) const override;
  EventStatus on_event(EventContext& ctx, const Event& event) override;
  // Hit-testing also defers to the content, so a tooltip around a Text covers nothing, just as the
  // Text does not.
  bool covers(Point p) const override { return content_->covers(p); }
  std::span<Element> children() override { return {&content_, 1}; }
  std::unique_ptr<WidgetState> make_state() const override;

  // Where a bubble of `bubble` size goes for content at `target`, kept inside the window.
  static Rect place_bubble(TooltipPosition position, Rect target, Size bubble, float gap,
                           float padding, Point cursor, Size window);

 private:
  Element content_;
  mutable Element tip_;  // laid out only when shown
  TooltipPosition position_;
  // Both are 0 here, whereas the automatic tips of shortened texts use TipLook's 6 and 9. An
  // explicit tooltip gets gap and padding only when these setters are called.
  float gap_ = 0, padding_ = 0;
  ContainerStyleFn style_;
  std::chrono::milliseconds delay_{400};
};

struct TooltipState : WidgetState {
  // Retained, so the hover start time survives the rebuilds that happen while the pointer rests on
  // the content.
  std::optional<TimePoint> hovered_since;
};

inline Tooltip tooltip(Element content, Element tip, TooltipPosition position) {
  return Tooltip(std::move(content), std::move(tip), position);
}

// ---- Scrollable ---------------------------------------------------------------------------------
class Scrollable : public Widget {
 public:
  // Owns one content element, scrolled vertically. The per-instance scroll position lives in
  // ScrollableState, not here.
  explicit Scrollable(Element content) : content_(std::move(content)) {}
  const char* kind() const override { return "scrollable"; }
  QV_UI_SETTER(Scrollable, id, std::string, id_)
  QV_UI_SETTER(Scrollable, width, Length, width_)
  QV_UI_SETTER(Scrollable, height, Length, height_)
  QV_UI_SETTER(Scrollable, bar_width, float, bar_width_)
  QV_UI_SETTER(Scrollable, scroller_width, float, scroller_width_)
  QV_UI_SETTER(Scrollable, margin, float, margin_)
  QV_UI_SETTER(Scrollable, style, ScrollbarStyleFn, style_)
  // Reserves the bar's width plus `spacing` beside the content instead of floating over it.
  Scrollable&& embedded(float spacing) && {
    // Without embedded(), embedded_ stays empty and the bar floats over the content. With it, the
    // bar width plus the given spacing is reserved beside the content.
    embedded_ = spacing;
    return std::move(*this);
  }

  Length width_hint() const override { return width_; }
  Length height_hint() const override { return height_; }
  Size layout(LayoutContext& ctx, const Limits& limits) override;
  void place(PlaceContext& ctx, Point origin) override;
  void draw(DrawContext& ctx) const override;
  EventStatus on_event(EventContext& ctx, const Event& event) override;
  bool covers(Point p) const override;
  std::span<Element> children() override { return {&content_, 1}; }
  std::unique_ptr<WidgetState> make_state() const override;

  // The public accessors expose the current scroll and its range, for example for tests or callers
  // driving the view.
  float offset() const;
  float max_offset() const;
  Rect scroller_bounds() const;
  // Asks for the least scroll, applied at the next placement, that shows this rectangle (placed
  // bounds of something inside) whole, or its top when it is taller than the view.
  void reveal(Rect placed);
  // Asks for the content's top when this rectangle shows whole there, else for its top at the top
  // of the view.
  void reveal_start(Rect placed);

 private:
  Rect rail_bounds() const;
  detail::ScrollBar bar() const;
  Element content_;
  Length width_ = Length::fill(), height_ = Length::fill();
  // Bar and scroller default to 10 pixels each; margin_ is 0.
  float bar_width_ = 10, scroller_width_ = 10, margin_ = 0;
  std::optional<float> embedded_;
  ScrollbarStyleFn style_;
  Size content_size_;
};

struct ScrollableState : WidgetState {
  // Stored in pixels from the top and carried across rebuilds, so a rebuilt list keeps its
  // position.
  float offset = 0;                   // absolute, pixels from the top
  // Set by UserInterface::snap_to as a fraction (0 is the start, 1 the end) and turned into pixels
  // only at placement, once the content size is known.
  std::optional<float> pending_snap;  // relative 0..1, applied at the next placement
  // The absolute counterpart set through scroll_to, likewise deferred to the next placement.
  std::optional<float> pending_scroll;
  // Storing the grab offset keeps the thumb from jumping under the pointer while it is dragged.
  std::optional<float> drag_grab;  // pointer y minus scroller top while dragging
};

inline Scrollable scrollable(Element content) { return Scrollable(std::move(content)); }

// ---- Image and canvas ---------------------------------------------------------------------------
class Image : public Widget {
 public:
  // The handle is moved in; the image's sizing is set by width, height and fit.
  explicit Image(ImageHandle handle) : handle_(std::move(handle)) {}
  const char* kind() const override { return "image"; }
  QV_UI_SETTER(Image, width, Length, width_)
  QV_UI_SETTER(Image, height, Length, height_)
  QV_UI_SETTER(Image, fit, ImageFit, fit_)
  QV_UI_SETTER(Image, radius, float, radius_)  // rounds the corners of what is drawn
  Length width_hint() const override { return width_; }
  Length height_hint() const override { return height_; }
  Size layout(LayoutContext& ctx, const Limits& limits) override;
  void draw(DrawContext& ctx) const override;
  bool covers(Point) const override { return false; }

 private:
  ImageHandle handle_;
  Length width_, height_;
  // Contain is the default fit.
  ImageFit fit_ = ImageFit::Contain;
  float radius_ = 0;
};

inline Image image(ImageHandle handle) { return Image(std::move(handle)); }

class Canvas : public Widget {
 public:
  // The program is shared and const, so one program can back several canvases, and rebuilding the
  // tree does not copy it.
  explicit Canvas(std::shared_ptr<const CanvasProgram> program) : program_(std::move(program)) {}
  const char* kind() const override { return "canvas"; }
  QV_UI_SETTER(Canvas, width, Length, width_)
  QV_UI_SETTER(Canvas, height, Length, height_)
  Length width_hint() const override { return width_; }
  Length height_hint() const override { return height_; }
  Size layout(LayoutContext& ctx, const Limits& limits) override;
  void draw(DrawContext& ctx) const override;
  EventStatus on_event(EventContext& ctx, const Event& event) override;
  bool covers(Point p) const override { return bounds_.contains(p); }
  std::unique_ptr<WidgetState> make_state() const override;

 private:
  std::shared_ptr<const CanvasProgram> program_;
  // It fills the width and is 100 pixels tall unless height() is set, so a canvas is visible even
  // inside a shrinking parent.
  Length width_ = Length::fill(), height_ = Length(100);
};

struct CanvasState : WidgetState {
  // Records whether the pointer was inside the canvas, kept across rebuilds between events.
  bool inside = false;
};

// Like the other helpers, this returns a temporary so setters can be chained on it directly.
inline Canvas canvas(std::shared_ptr<const CanvasProgram> program) {
  return Canvas(std::move(program));
}

}  // namespace ui

#undef QV_UI_FLEX_SETTERS
#undef QV_UI_SETTER
