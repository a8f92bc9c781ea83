/*
 * Keeps multi-line text as a vector of lines with a cursor and an optional selection anchor, and
 * applies EditorAction values to it through EditorContent::perform, which uses moved for motions
 * and erase_selection for deletions. TextEditor is the widget side: on_event turns mouse and key
 * events into EditorAction values and publishes whatever on_action_ returns, without calling
 * perform, so its own event code leaves content_ unchanged. Per-widget EditorState holds the
 * scroll offset, the drag flags and the scroll-bar grab, and draw both reads and updates it. bar()
 * rebuilds the scroll bar from bounds and state each time it is needed.
 */
#include "ui/text_editor.h"

#include <algorithm>
#include <cmath>

#include "input_box.h"
#include "scroll_bar.h"

namespace ui {

// ---- Content ------------------------------------------------------------------------------------
bool is_edit(const EditorAction& action) {
  // True for the four actions that change the text; moves, selections, clicks and drags give
  // false.
  return std::holds_alternative<editor::Insert>(action) ||
         std::holds_alternative<editor::Enter>(action) ||
         std::holds_alternative<editor::Backspace>(action) ||
         std::holds_alternative<editor::Delete>(action);
}

// Splits on '\n' and drops one trailing '\r' from each piece, so "\r\n" line ends are accepted.
// Example: "a\r\nb\n" gives "a", "b", "" (a trailing newline yields an empty last line), and empty
// text gives one empty line. A constructed content therefore has at least one line, which later
// uses of lines_.size() - 1 and lines_.back() depend on.
EditorContent::EditorContent(std::string_view text) {
  std::size_t start = 0;
  while (true) {
    std::size_t nl = text.find('\n', start);
    std::string_view line = text.substr(start, nl == std::string_view::npos ? nl : nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.emplace_back(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
}

// Joins with '\n' alone, so text built from a "\r\n" source comes back with plain newlines.
std::string EditorContent::text() const {
  std::string out;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i) out += '\n';
    out += lines_[i];
  }
  return out;
}

// Orders anchor and cursor with TextPosition's comparison, so a backward selection reads the same
// as a forward one. Example: lines "abcd", "ef", "gh" with anchor {2,1} and cursor {0,2} give
// "cd\nef\ng". An absent or empty selection gives nullopt.
std::optional<std::string> EditorContent::selection() const {
  if (!anchor_ || *anchor_ == cursor_) return std::nullopt;
  TextPosition a = std::min(*anchor_, cursor_), b = std::max(*anchor_, cursor_);
  if (a.line == b.line) return lines_[a.line].substr(a.column, b.column - a.column);
  std::string out = lines_[a.line].substr(a.column);
  for (std::size_t l = a.line + 1; l < b.line; ++l) out += '\n' + lines_[l];
  out += '\n' + lines_[b.line].substr(0, b.column);
  return out;
}

// Computes where motion m takes p without changing anything; page is the line count for PageUp and
// PageDown. Left and Right wrap across line ends and stop at the document edges, while vertical
// motions keep p's column and pass it through snap_to_boundary for the target line.
TextPosition EditorContent::moved(TextPosition p, editor::Motion m, std::size_t page) const {
  using editor::Motion;
  const std::string& line = lines_[p.line];
  auto at_column = [&](std::size_t l, std::size_t col) {
    return TextPosition{l, snap_to_boundary(lines_[l], col)};
  };
  switch (m) {
    case Motion::Left:
      if (p.column > 0) return {p.line, prev_boundary(line, p.column)};
      return p.line > 0 ? TextPosition{p.line - 1, lines_[p.line - 1].size()} : p;
    case Motion::Right:
      if (p.column < line.size()) return {p.line, next_boundary(line, p.column)};
      return p.line + 1 < lines_.size() ? TextPosition{p.line + 1, 0} : p;
    case Motion::WordLeft:
      // At a line edge a word motion falls back to a single step, which crosses to the
      // neighbouring line.
      if (p.column == 0) return moved(p, Motion::Left, page);
      return {p.line, prev_word(line, p.column)};
    case Motion::WordRight:
      if (p.column == line.size()) return moved(p, Motion::Right, page);
      return {p.line, next_word(line, p.column)};
    // Up from the first line goes to the document start and Down from the last goes to that line's
    // end, rather than staying put.
    case Motion::Up: return p.line > 0 ? at_column(p.line - 1, p.column) : TextPosition{0, 0};
    case Motion::Down:
      return p.line + 1 < lines_.size() ? at_column(p.line + 1, p.column)
                                        : TextPosition{p.line, line.size()};
    case Motion::PageUp: return at_column(p.line > page ? p.line - page : 0, p.column);
    // Clamped to the last line, so paging past the end lands there.
    case Motion::PageDown: return at_column(std::min(lines_.size() - 1, p.line + page), p.column);
    case Motion::Home: return {p.line, 0};
    case Motion::End: return {p.line, line.size()};
    case Motion::DocumentStart: return {0, 0};
    case Motion::DocumentEnd: return {lines_.size() - 1, lines_.back().size()};
  }
  return p;
}

// Removes the text between the ordered anchor and cursor by joining the tail of the last line onto
// the head of the first, and leaves the cursor at the start with no anchor. Example: lines "abc",
// "def", "ghi" with the range {0,1} to {2,2} become the single line "ai". With no selection it
// only clears the anchor.
void EditorContent::erase_selection() {
  if (!anchor_ || *anchor_ == cursor_) {
    anchor_.reset();
    return;
  }
  TextPosition a = std::min(*anchor_, cursor_), b = std::max(*anchor_, cursor_);
  std::string tail = lines_[b.line].substr(b.column);
  lines_[a.line].resize(a.column);
  lines_[a.line] += tail;
  // Erases lines a.line+1 through b.line; for a one-line range this span is empty.
  lines_.erase(lines_.begin() + std::ptrdiff_t(a.line) + 1, lines_.begin() + std::ptrdiff_t(b.line) + 1);
  cursor_ = a;
  anchor_.reset();
}

// Applies one action to the text, cursor and anchor; page is forwarded to moved for the paging
// motions.
void EditorContent::perform(const EditorAction& action, std::size_t page) {
  // Click and Drag positions come from outside, so they are forced onto an existing line and onto
  // a boundary of it.
  auto clamp = [&](TextPosition p) {
    p.line = std::min(p.line, lines_.size() - 1);
    p.column = snap_to_boundary(lines_[p.line], p.column);
    return p;
  };
  std::visit(
      [&](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, editor::Move>) {
          // With a selection, plain Left or Right collapses it to its start or end instead of
          // stepping; every Move ends with no anchor.
          bool sel = anchor_ && *anchor_ != cursor_;
          if (sel && a.motion == editor::Motion::Left) cursor_ = std::min(*anchor_, cursor_);
          else if (sel && a.motion == editor::Motion::Right) cursor_ = std::max(*anchor_, cursor_);
          else cursor_ = moved(cursor_, a.motion, page);
          anchor_.reset();
        } else if constexpr (std::is_same_v<A, editor::Select>) {
          // An existing anchor is kept, so repeated Select actions extend from where the selection
          // began.
          if (!anchor_) anchor_ = cursor_;
          cursor_ = moved(cursor_, a.motion, page);
        } else if constexpr (std::is_same_v<A, editor::SelectAll>) {
          anchor_ = TextPosition{0, 0};
          cursor_ = {lines_.size() - 1, lines_.back().size()};
        } else if constexpr (std::is_same_v<A, editor::Click>) {
          cursor_ = clamp(a.position);
          // Click clears the anchor, so the first Drag after it anchors at the clicked spot.
          anchor_.reset();
        } else if constexpr (std::is_same_v<A, editor::Drag>) {
          if (!anchor_) anchor_ = cursor_;
          cursor_ = clamp(a.position);
        } else if constexpr (std::is_same_v<A, editor::Insert> || std::is_same_v<A, editor::Enter>) {
          // Inserted text replaces any selection, which also moves the cursor to the selection's
          // start.
          erase_selection();
          std::string_view text;
          if constexpr (std::is_same_v<A, editor::Insert>) text = a.text;
          else text = "\n";
          // Splitting the inserted text with the constructor gives its line pieces with '\r'
          // stripped. Example: cursor at column 2 of "hello" and text "X\nYZ": the line becomes
          // "heX", "YZ" is inserted below, the cursor goes to column 2 of that new line, and the
          // saved tail "llo" is appended after it, giving "YZllo".
          EditorContent pieces(text);
          std::string tail = lines_[cursor_.line].substr(cursor_.column);
          lines_[cursor_.line].resize(cursor_.column);
          lines_[cursor_.line] += pieces.lines_[0];
          std::size_t line = cursor_.line;
          for (std::size_t i = 1; i < pieces.lines_.size(); ++i)
            lines_.insert(lines_.begin() + std::ptrdiff_t(++line), pieces.lines_[i]);
          cursor_ = {line, lines_[line].size()};
          lines_[line] += tail;
        } else if constexpr (std::is_same_v<A, editor::Backspace> || std::is_same_v<A, editor::Delete>) {
          // A selection is simply erased; otherwise the anchor is set one step left or right and
          // that one-step range is erased, which at column 0 joins two lines. At the document
          // start or end the step returns the cursor itself, so nothing is removed.
          if (anchor_ && *anchor_ != cursor_) return erase_selection();
          constexpr bool back = std::is_same_v<A, editor::Backspace>;
          anchor_ = moved(cursor_, back ? editor::Motion::Left : editor::Motion::Right, page);
          erase_selection();
        }
      },
      action);
}

// ---- Widget -------------------------------------------------------------------------------------
namespace {
// Per-widget state kept between frames, added to the focus flag inherited from FocusableState.
struct EditorState : FocusableState {
  // Vertical offset of the content in the units of bounds_; wheel and bar input set it and draw
  // clamps it to the content height.
  float scroll = 0;
  // Set by a left press on the text and cleared on release; while set, pointer moves become Drag
  // actions.
  bool dragging = false;
  std::optional<float> bar_grab;  // pointer y minus scroller top while the bar is dragged
  // Cursor seen by the last draw, so draw scrolls to the caret only when it has moved.
  std::optional<TextPosition> last_cursor;
};

// Scroll-bar thickness and its inset from the widget edges, in the units of bounds_.
constexpr float kBarWidth = 6, kBarMargin = 2;
}  // namespace

// Places the rail along the right edge, inset by kBarMargin at the right, top and bottom. Content
// size is the line count times line_height, the viewport is the padded height, and without state
// the offset is 0.
detail::ScrollBar TextEditor::bar() const {
  auto* s = state<EditorState>();
  Rect rail{bounds_.right() - kBarMargin - kBarWidth, bounds_.y + kBarMargin, kBarWidth,
            std::max(0.f, bounds_.height - 2 * kBarMargin)};
  return {rail, kBarWidth, kBarWidth, float(content_->lines().size()) * line_height(),
          std::max(0.f, bounds_.height - padding_.vertical()), s ? s->scroll : 0};
}

// Padded bounds; the width stops kBarMargin left of the rail only when max_offset is positive, and
// never goes below zero.
Rect TextEditor::text_area() const {
  Rect area = bounds_.shrink(padding_);
  // A bar keeps the text from running under it.
  detail::ScrollBar b = bar();
  if (b.max_offset() > 0) area.width = std::max(0.f, std::min(area.width, b.rail.x - kBarMargin - area.x));
  return area;
}

std::unique_ptr<WidgetState> TextEditor::make_state() const {
  return std::make_unique<EditorState>();
}

// Takes the full width offered and a fixed height_, with {0, height_} as its natural size; the
// font is resolved here so later measuring uses font_.
Size TextEditor::layout(LayoutContext& ctx, const Limits& limits) {
  font_ = ctx.resolve(Font{"", FontWeight::Normal, true});
  Limits l = limits.width(Length::fill()).height(Length(height_));
  return finish(l.resolve(Length::fill(), Length(height_), {0, height_}));
}

// Whole lines that fit in the padded height, at least one. Example: height 100, vertical padding
// 20 and line height 16 give floor(80 / 16) = 5.
std::size_t TextEditor::visible_lines() const {
  return std::size_t(std::max(1.f, std::floor((bounds_.height - padding_.vertical()) / line_height())));
}

// Maps a point to the nearest text position: the line comes from the scrolled y, clamped to the
// existing lines, then the column from prefix widths.
TextPosition TextEditor::position_at(EventContext& ctx, Point p) const {
  auto* s = state<EditorState>();
  Rect area = text_area();
  const auto& lines = content_->lines();
  float y = p.y - area.y + (s ? s->scroll : 0);
  std::size_t line = std::min(lines.size() - 1, std::size_t(std::max(0.f, y / line_height())));
  const std::string& text = lines[line];
  float rel = p.x - area.x;
  std::size_t pos = 0;
  float prev = 0;
  while (pos < text.size()) {
    std::size_t next = next_boundary(text, pos);
    float w = ctx.text.advance(std::string_view(text).substr(0, next), font_, size_);
    // Stops when the point lies left of the midpoint between the previous and current prefix
    // widths, so the nearer boundary wins. Example: widths 8 and 16 at the first two boundaries
    // and rel 11: 11 is past 4, then below 12, so the column is 1. Past the end the column is the
    // line length.
    if (rel < (prev + w) / 2) break;
    prev = w;
    pos = next;
  }
  return {line, pos};
}

// Handles input in priority order: an active bar drag, left presses, a text drag, the wheel, then
// keys for a focused editor. Edits and moves are only emitted as actions; scrolling and focus
// change the state directly.
EventStatus TextEditor::on_event(EventContext& ctx, const Event& event) {
  auto* s = state<EditorState>();
  if (!s) return EventStatus::Ignored;
  // Publishes only when on_action_ is set, but reports Captured either way.
  auto emit = [&](EditorAction a) {
    if (on_action_) ctx.publish(on_action_(std::move(a)));
    return EventStatus::Captured;
  };
  // A bar drag takes the pointer moves and the release before anything else, so it never also
  // selects text.
  if (s->bar_grab) {
    if (auto* m = std::get_if<mouse::Moved>(&event)) {
      s->scroll = bar().offset_for(m->position.y, *s->bar_grab);
      return EventStatus::Captured;
    }
    if (std::holds_alternative<mouse::Released>(event)) {
      s->bar_grab.reset();
      return EventStatus::Captured;
    }
  }
  if (auto* p = std::get_if<mouse::Pressed>(&event); p && p->button == MouseButton::Left) {
    // A press elsewhere takes focus away and is left for other widgets.
    if (!ctx.hovering(bounds_)) {
      s->focused = false;
      return EventStatus::Ignored;
    }
    s->focused = true;
    // Presses at or right of the rail's left edge grab the bar only when there is something to
    // scroll; otherwise that strip counts as text.
    if (detail::ScrollBar b = bar(); b.max_offset() > 0 && ctx.cursor->x >= b.rail.x) {
      s->bar_grab = b.press(ctx.cursor->y, s->scroll);
      return EventStatus::Captured;
    }
    // Marks the drag so the following pointer moves are sent as Drag actions.
    s->dragging = true;
    return emit(editor::Click{position_at(ctx, *ctx.cursor)});
  }
  if (s->dragging) {
    if (auto* m = std::get_if<mouse::Moved>(&event)) return emit(editor::Drag{position_at(ctx, m->position)});
    if (std::holds_alternative<mouse::Released>(event)) {
      s->dragging = false;
      return EventStatus::Captured;
    }
  }
  if (auto* w = std::get_if<mouse::Wheel>(&event); w && ctx.hovering(bounds_)) {
    // As a scrollable does: at either end the wheel goes on to the page around.
    float before = s->scroll;
    // Line-based deltas count three lines each. Example: delta.y 1 with line height 16 moves 48,
    // and positive deltas lower the scroll.
    float delta = w->in_pixels ? w->delta.y : w->delta.y * line_height() * 3;
    s->scroll = std::clamp(before - delta, 0.f, bar().max_offset());
    if (s->scroll != before) return EventStatus::Captured;
    return EventStatus::Ignored;
  }
  auto* key = std::get_if<keyboard::Pressed>(&event);
  // Keys reach the editor only while it has focus.
  if (!key || !s->focused) return EventStatus::Ignored;
  const Modifiers& m = key->modifiers;
  // Shift turns any motion into Select, which extends from the existing anchor.
  auto motion = [&](editor::Motion mo) -> EventStatus {
    if (m.shift) return emit(editor::Select{mo});
    return emit(editor::Move{mo});
  };
  using editor::Motion;
  if (auto* n = std::get_if<NamedKey>(&key->key)) {
    switch (*n) {
      case NamedKey::ArrowLeft: return motion(m.ctrl ? Motion::WordLeft : Motion::Left);
      case NamedKey::ArrowRight: return motion(m.ctrl ? Motion::WordRight : Motion::Right);
      case NamedKey::ArrowUp: return motion(Motion::Up);
      case NamedKey::ArrowDown: return motion(Motion::Down);
      case NamedKey::Home: return motion(m.ctrl ? Motion::DocumentStart : Motion::Home);
      case NamedKey::End: return motion(m.ctrl ? Motion::DocumentEnd : Motion::End);
      case NamedKey::PageUp: return motion(Motion::PageUp);
      case NamedKey::PageDown: return motion(Motion::PageDown);
      case NamedKey::Enter: return emit(editor::Enter{});
      case NamedKey::Backspace: return emit(editor::Backspace{});
      case NamedKey::Delete: return emit(editor::Delete{});
      // Escape drops focus but stays Ignored so the application sees it as well.
      case NamedKey::Escape: s->focused = false; return EventStatus::Ignored;
      default: break;
    }
  }
  if (m.ctrl && !m.alt) {
    auto* c = std::get_if<std::string>(&key->key);
    // ORing 0x20 lowercases an ASCII letter, so Ctrl+A and Ctrl+a both match; keys that are not a
    // single character give 0. Ctrl+Alt skips this block and reaches typing below.
    char ch = c && c->size() == 1 ? char((*c)[0] | 0x20) : 0;
    if (ch == 'a') return emit(editor::SelectAll{});
    // Copy and cut write the selection only when there is one; cut then emits Delete, which
    // perform turns into erasing that selection.
    if (ch == 'c' || ch == 'x') {
      auto sel = content_->selection();
      if (sel && ctx.clipboard) ctx.clipboard->write(*sel);
      if (sel && ch == 'x') return emit(editor::Delete{});
      return EventStatus::Captured;
    }
    // Pasted text goes in unfiltered, so its newlines become new lines through perform; an empty
    // clipboard does nothing.
    if (ch == 'v') {
      if (ctx.clipboard) {
        std::string text = ctx.clipboard->read();
        if (!text.empty()) return emit(editor::Insert{std::move(text)});
      }
      return EventStatus::Captured;
    }
    return EventStatus::Ignored;
  }
  std::string typed = detail::printable(key->text);
  if (!typed.empty()) return emit(editor::Insert{std::move(typed)});
  return EventStatus::Ignored;
}

// Draws the box, scrolls to a moved caret, clamps the scroll, then inside a clip emits the visible
// rows with their selection quads and the caret, and finally the scroll bar. It writes the scroll
// into the state through the pointer even though draw is const.
void TextEditor::draw(DrawContext& ctx) const {
  auto* s = state<EditorState>();
  TextInputAppearance a =
      detail::draw_input_box(ctx, bounds_, style_, static_cast<bool>(on_action_), s && s->focused);
  Rect area = text_area();
  const auto& lines = content_->lines();
  float lh = line_height();
  TextPosition cursor = content_->cursor();
  if (s) {
    // Follow the caret when it moved; wheel scrolling alone leaves it out of view.
    if (s->last_cursor != cursor) {
      float top = float(cursor.line) * lh;
      if (top < s->scroll) s->scroll = top;
      if (top + lh > s->scroll + area.height) s->scroll = top + lh - area.height;
      s->last_cursor = cursor;
    }
    // Clamping here also corrects the scroll after lines were removed; content shorter than the
    // area gives a maximum of 0.
    float max = std::max(0.f, float(lines.size()) * lh - area.height);
    s->scroll = std::clamp(s->scroll, 0.f, max);
  }
  float scroll = s ? s->scroll : 0;
  auto x_of = [&](std::size_t line, std::size_t col) {
    return ctx.text.advance(std::string_view(lines[line]).substr(0, col), font_, size_);
  };
  std::optional<TextPosition> anchor = content_->anchor();
  TextPosition sel_a = cursor, sel_b = cursor;
  if (anchor) {
    sel_a = std::min(*anchor, cursor);
    sel_b = std::max(*anchor, cursor);
  }
  ctx.out.emplace_back(std::in_place_type<draw::PushClip>, draw::PushClip{area});
  // Rows start at the one under the scroll offset; the extra two cover rows cut by the top and
  // bottom edges.
  std::size_t first = std::size_t(scroll / lh);
  std::size_t last = std::min(lines.size(), first + visible_lines() + 2);
  for (std::size_t i = first; i < last; ++i) {
    float y = area.y + float(i) * lh - scroll;
    if (sel_a != sel_b && i >= sel_a.line && i <= sel_b.line) {
      float x0 = i == sel_a.line ? x_of(i, sel_a.column) : 0;
      // Rows before the last selected one extend half a font size past their text, so a selected
      // line break stays visible, even on an empty line.
      float x1 = i == sel_b.line ? x_of(i, sel_b.column) : x_of(i, lines[i].size()) + size_ * 0.5f;
      ctx.out.emplace_back(std::in_place_type<draw::Quad>, draw::Quad{{area.x + x0, y, x1 - x0, lh}, a.selection, {}, {}});
    }
    if (!lines[i].empty()) {
      auto layout = ctx.text.layout({lines[i], font_, size_, lh, kUnbounded, Wrapping::None});
      ctx.text_command({area.x, y, layout->size.width, lh}, lines[i], font_, size_, lh, a.value,
                       Wrapping::None, Alignment::Start, layout);
    }
  }
  // The caret, one unit wide, shows only while focused and with no selection.
  if (s && s->focused && sel_a == sel_b)
    ctx.out.emplace_back(std::in_place_type<draw::Quad>, draw::Quad{{area.x + x_of(cursor.line, cursor.column),
                                  area.y + float(cursor.line) * lh - scroll, 1, lh},
                                 a.value, {}, {}});
  ctx.out.emplace_back(std::in_place_type<draw::PopClip>, draw::PopClip{});
  detail::ScrollBar b = bar();
  ScrollStatus st = s && s->bar_grab ? ScrollStatus::Dragged
                    : ctx.hovering(b.rail) ? ScrollStatus::Hovered
                                           : ScrollStatus::Active;
  b.draw(ctx, {}, st);
  // Replaces the text cursor that draw_input_box set when the pointer is over a bar that can
  // scroll.
  if (b.max_offset() > 0 && ctx.hovering(b.rail)) ctx.cursor_shape = CursorShape::Arrow;
}

}  // namespace ui
