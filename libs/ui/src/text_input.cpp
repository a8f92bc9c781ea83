/*
 * Implements the single-line TextInput widget plus two helpers the multi-line editor shares:
 * printable filtering and the common input-box drawing. TextInput never writes value_ itself:
 * edits build a new string and publish it through on_input_, and the input counts as read-only
 * when on_input_ is empty. Caret, anchor, scroll, drag and focus live in TextInputState. Because
 * the value may change between events, on_event and draw snap the stored caret and anchor back
 * onto boundaries of the current value before using them.
 */
#include <algorithm>

#include "input_box.h"

namespace ui {

namespace {

// Case-insensitive match for a single-character key; c must be a lowercase ASCII letter for the OR
// with 0x20 to match.
bool is_char_key(const Key& key, char c) {
  auto* s = std::get_if<std::string>(&key);
  return s && s->size() == 1 && ((*s)[0] | 0x20) == c;
}

std::optional<NamedKey> named(const Key& key) {
  if (auto* n = std::get_if<NamedKey>(&key)) return *n;
  return std::nullopt;
}

}  // namespace

namespace detail {

// Drops control bytes below 0x20 and DEL but keeps bytes from 0x80 up, so UTF-8 sequences pass
// through. Example: "a\tb\n" becomes "ab".
std::string printable(std::string_view text) {
  std::string out;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
  return out;
}

// Picks the status by priority Disabled, Focused, Hovered, Active, falls back to the default style
// when none is given, draws the bordered background and shows a text cursor over the box.
TextInputAppearance draw_input_box(DrawContext& ctx, const Rect& bounds, const TextInputStyleFn& style,
                                   bool editable, bool focused) {
  bool hovered = ctx.hovering(bounds);
  InputStatus st = !editable ? InputStatus::Disabled
                   : focused ? InputStatus::Focused
                   : hovered ? InputStatus::Hovered
                             : InputStatus::Active;
  TextInputAppearance a = style ? style(ctx.theme, st) : default_text_input_style(ctx.theme, st);
  ctx.out.emplace_back(std::in_place_type<draw::Quad>,
                       draw::Quad{bounds, a.background, {a.border_color, a.border_width, a.radius}, {}});
  if (hovered) ctx.cursor_shape = CursorShape::Text;
  return a;
}

}  // namespace detail

using detail::printable;

std::unique_ptr<WidgetState> TextInput::make_state() const {
  return std::make_unique<TextInputState>();
}

// Height is one line plus vertical padding; the natural width is the placeholder's width plus
// horizontal padding.
Size TextInput::layout(LayoutContext& ctx, const Limits& limits) {
  resolved_ = ctx.resolve(font_);
  resolved_size_ = size_.value_or(ctx.settings.default_text_size);
  float h = line_height() + padding_.vertical();
  Limits l = limits.width(width_).height(Length(h));
  float w = ctx.text.advance(placeholder_, resolved_, resolved_size_) + padding_.horizontal();
  return finish(l.resolve(width_, Length(h), {w, h}));
}

// Same nearest-boundary rule as the editor: the caret goes before a character when x lies left of
// the middle of that character's width, measured on the scrolled text. Past the end it returns the
// value's length.
std::size_t TextInput::index_at(EventContext& ctx, float x) const {
  auto* s = state<TextInputState>();
  float rel = x - (bounds_.x + padding_.left) + (s ? s->scroll : 0);
  std::size_t pos = 0;
  float prev_w = 0;
  while (pos < value_.size()) {
    std::size_t next = next_boundary(value_, pos);
    float w = ctx.text.advance(std::string_view(value_).substr(0, next), resolved_, resolved_size_);
    if (rel < (prev_w + w) / 2) return pos;
    prev_w = w;
    pos = next;
  }
  return value_.size();
}

// Sets the caret for the value being published, not yet for value_, which is why on_event and draw
// snap it later. It calls on_input_ directly; each caller in on_event checks editable before
// reaching it.
void TextInput::edit(EventContext& ctx, std::string new_value, std::size_t caret) {
  auto* s = state<TextInputState>();
  s->caret = caret;
  s->anchor.reset();
  ctx.publish(on_input_(std::move(new_value)));
}

EventStatus TextInput::on_event(EventContext& ctx, const Event& event) {
  auto* s = state<TextInputState>();
  if (!s) return EventStatus::Ignored;
  // Brings a caret or anchor left over from an older value back onto the current one.
  s->caret = snap_to_boundary(value_, s->caret);
  if (s->anchor) s->anchor = snap_to_boundary(value_, *s->anchor);

  if (auto* p = std::get_if<mouse::Pressed>(&event); p && p->button == MouseButton::Left) {
    if (!ctx.hovering(bounds_)) {
      s->focused = false;
      s->dragging = false;
      return EventStatus::Ignored;
    }
    std::size_t at = index_at(ctx, ctx.cursor->x);
    // Shift-click in a focused input extends from the current anchor, or from the caret if there
    // is none; any other click collapses the selection at the clicked spot.
    if (ctx.modifiers.shift && s->focused) {
      if (!s->anchor) s->anchor = s->caret;
    } else {
      s->anchor = at;
    }
    s->caret = at;
    // focused_at changes only when focus is gained.
    if (!s->focused) s->focused_at = ctx.now;
    s->focused = true;
    s->dragging = true;
    return EventStatus::Captured;
  }
  if (s->dragging) {
    if (auto* m = std::get_if<mouse::Moved>(&event)) {
      s->caret = index_at(ctx, m->position.x);
      return EventStatus::Captured;
    }
    if (std::holds_alternative<mouse::Released>(event)) {
      s->dragging = false;
      return EventStatus::Captured;
    }
  }
  auto* key = std::get_if<keyboard::Pressed>(&event);
  if (!key || !s->focused) return EventStatus::Ignored;

  const bool editable = static_cast<bool>(on_input_);
  const Modifiers& mods = key->modifiers;
  // lo and hi are the selection in order, both equal to the caret when nothing is selected.
  std::size_t lo = s->caret, hi = s->caret;
  if (s->anchor) {
    lo = std::min(*s->anchor, s->caret);
    hi = std::max(*s->anchor, s->caret);
  }
  const bool selection = lo != hi;
  // Example: value "hello", from 1, to 3 and "XY" publish "hXYlo" with the caret at 3, just after
  // the inserted text.
  auto replace = [&](std::size_t from, std::size_t to, std::string_view with) {
    std::string v = value_.substr(0, from);
    v += with;
    v += value_.substr(to);
    edit(ctx, std::move(v), from + with.size());
  };
  // Shift keeps or starts the anchor so the selection grows; without it the selection is dropped.
  auto move = [&](std::size_t to) {
    if (mods.shift) {
      if (!s->anchor) s->anchor = s->caret;
    } else {
      s->anchor.reset();
    }
    s->caret = to;
  };

  if (auto n = named(key->key)) {
    switch (*n) {
      // Enter is captured even without an on_submit_ message.
      case NamedKey::Enter:
        if (on_submit_) ctx.publish(on_submit_);
        return EventStatus::Captured;
      case NamedKey::Backspace:
        // Read-only inputs still swallow deletion keys; Ctrl deletes to the word boundary.
        if (!editable) return EventStatus::Captured;
        if (selection) replace(lo, hi, "");
        else if (s->caret > 0)
          replace(mods.ctrl ? prev_word(value_, s->caret) : prev_boundary(value_, s->caret),
                  s->caret, "");
        return EventStatus::Captured;
      case NamedKey::Delete:
        if (!editable) return EventStatus::Captured;
        if (selection) replace(lo, hi, "");
        else if (s->caret < value_.size())
          replace(s->caret,
                  mods.ctrl ? next_word(value_, s->caret) : next_boundary(value_, s->caret), "");
        return EventStatus::Captured;
      case NamedKey::ArrowLeft:
        // Without Shift, a selection collapses to its start rather than stepping.
        if (selection && !mods.shift) move(lo);
        else move(mods.ctrl ? prev_word(value_, s->caret) : prev_boundary(value_, s->caret));
        return EventStatus::Captured;
      case NamedKey::ArrowRight:
        if (selection && !mods.shift) move(hi);
        else move(mods.ctrl ? next_word(value_, s->caret) : next_boundary(value_, s->caret));
        return EventStatus::Captured;
      case NamedKey::Home: move(0); return EventStatus::Captured;
      case NamedKey::End: move(value_.size()); return EventStatus::Captured;
      case NamedKey::Escape:
        // Leaves focus but lets the application see the key too.
        s->focused = false;
        s->anchor.reset();
        return EventStatus::Ignored;
      default: break;
    }
  }
  if (mods.ctrl && !mods.alt) {
    if (is_char_key(key->key, 'a')) {
      s->anchor = 0;
      s->caret = value_.size();
      return EventStatus::Captured;
    }
    if (is_char_key(key->key, 'c') || is_char_key(key->key, 'x')) {
      // Copy works in read-only inputs; cut removes text only when editable.
      if (selection && ctx.clipboard) ctx.clipboard->write(value_.substr(lo, hi - lo));
      if (selection && editable && is_char_key(key->key, 'x')) replace(lo, hi, "");
      return EventStatus::Captured;
    }
    if (is_char_key(key->key, 'v')) {
      if (editable && ctx.clipboard) {
        std::string pasted = printable(ctx.clipboard->read());
        // Pasted text is filtered, so newlines are dropped; an empty paste over a selection still
        // deletes it.
        if (!pasted.empty() || selection) replace(lo, hi, pasted);
      }
      return EventStatus::Captured;
    }
    return EventStatus::Ignored;  // shortcuts belong to the application
  }
  // AltGr arrives as Ctrl+Alt and still types.
  std::string typed = printable(key->text);
  if (!typed.empty()) {
    // Typing into a read-only input is captured but changes nothing.
    if (editable) replace(lo, hi, typed);
    return EventStatus::Captured;
  }
  return EventStatus::Ignored;
}

// Draws the box, scrolls so the caret stays visible, then inside a clip the selection, the value
// or placeholder, and the caret.
void TextInput::draw(DrawContext& ctx) const {
  auto* s = state<TextInputState>();
  TextInputAppearance a =
      detail::draw_input_box(ctx, bounds_, style_, static_cast<bool>(on_input_), s && s->focused);

  Rect area = bounds_.shrink(padding_);
  float lh = line_height();
  auto width_to = [&](std::size_t pos) {
    return ctx.text.advance(std::string_view(value_).substr(0, pos), resolved_, resolved_size_);
  };
  std::size_t caret = 0, lo = 0, hi = 0;
  if (s) {
    caret = snap_to_boundary(value_, s->caret);
    lo = hi = caret;
    if (s->anchor) {
      lo = std::min(snap_to_boundary(value_, *s->anchor), caret);
      hi = std::max(snap_to_boundary(value_, *s->anchor), caret);
    }
    // Keep the caret in view.
    float cx = width_to(caret);
    // Example: area width 100, caret at x 130 and scroll 0 give scroll 30, putting the caret at
    // the right edge.
    if (cx - s->scroll > area.width) s->scroll = cx - area.width;
    if (cx < s->scroll) s->scroll = cx;
    // Text that fits entirely is never scrolled.
    if (width_to(value_.size()) <= area.width) s->scroll = 0;
  }
  float scroll = s ? s->scroll : 0;
  ctx.out.emplace_back(std::in_place_type<draw::PushClip>, draw::PushClip{area});
  // The row starts scroll units left of the area and is centred vertically.
  Rect line{area.x - scroll, area.y + (area.height - lh) / 2, area.width + scroll, lh};
  bool focused = s && s->focused;
  // Unlike the editor, the selection is shown only while focused.
  if (focused && lo != hi) {
    float x0 = width_to(lo), x1 = width_to(hi);
    ctx.out.emplace_back(std::in_place_type<draw::Quad>, draw::Quad{{line.x + x0, line.y, x1 - x0, lh}, a.selection, {}, {}});
  }
  // An empty value shows the placeholder in its own color.
  const std::string& shown = value_.empty() ? placeholder_ : value_;
  if (!shown.empty()) {
    auto layout = ctx.text.layout({shown, resolved_, resolved_size_, lh, kUnbounded, Wrapping::None});
    ctx.text_command({line.x, line.y, layout->size.width, lh}, shown, resolved_, resolved_size_, lh,
                     value_.empty() ? a.placeholder : a.value, Wrapping::None, Alignment::Start,
                     layout);
  }
  if (focused && lo == hi)
    ctx.out.emplace_back(std::in_place_type<draw::Quad>, draw::Quad{{line.x + width_to(caret), line.y, 1, lh}, a.value, {}, {}});
  ctx.out.emplace_back(std::in_place_type<draw::PopClip>, draw::PopClip{});
}

}  // namespace ui
