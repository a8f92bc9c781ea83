/*
 * Text layout helpers. break_lines splits text at '\n', dropping a '\r' before it, and wraps each
 * paragraph by words or glyphs using a caller's width function; ellipsize shortens text to fit and
 * adds a trailing ellipsis. FixedMeasurer estimates widths without real fonts, and MeasureCache
 * remembers layouts by text, font, size and width, sweeping entries that go unused for a few
 * frames. UTF-8 boundary and word-motion helpers and a UTF-16 to UTF-8 assembler complete it.
 */
#include "ui/text.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace ui {

namespace {

// Tolerance so that rounding in summed advances does not push a run that exactly fits onto a new
// line.
constexpr float kSlack = 0.001f;

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes the code point at `pos` (lenient: a stray byte decodes as itself) and advances.
char32_t decode(std::string_view s, std::size_t& pos) {
  unsigned char c = s[pos];
  // The lead byte gives the count of continuation bytes; a stray continuation byte gets 0 and
  // decodes as itself. The loop stops at the first byte that is not a continuation, so a truncated
  // sequence yields a partial value.
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  char32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
  ++pos;
  for (int i = 0; i < extra && pos < s.size() && is_continuation(s[pos]); ++i, ++pos)
    cp = (cp << 6) | (s[pos] & 0x3F);
  return cp;
}

// advance and out are references to break_lines' arguments, so a Breaker is used only within that
// call.
struct Breaker {
  float max_width;
  Wrapping wrapping;
  const std::function<float(std::string_view)>& advance;
  std::string_view text;
  TextLayout& out;

  void emit(std::size_t start, std::size_t end) {
    // An empty line gets width 0 without calling advance.
    float w = end > start ? advance(text.substr(start, end - start)) : 0;
    out.lines.push_back({std::uint32_t(start), std::uint32_t(end), w});
  }

  // Breaks one word wider than the line between code points; returns where the rest starts.
  std::size_t split_word(std::size_t start, std::size_t end) {
    std::size_t line_start = start, pos = start;
    float width = 0;
    while (pos < end) {
      std::size_t next = pos;
      decode(text, next);
      float w = advance(text.substr(pos, next - pos));
      if (width + w > max_width + kSlack && pos > line_start) {
        emit(line_start, pos);
        line_start = pos;
        width = 0;
      }
      width += w;
      pos = next;
    }
    return line_start;
  }

  void paragraph(std::size_t start, std::size_t end) {
    // Without wrapping, or with no width limit, the whole paragraph is one line.
    if (wrapping == Wrapping::None || std::isinf(max_width)) return emit(start, end);
    // Only ' ' separates words. Spaces after a word add to the width, but line_end stays after the
    // word, so emitted lines never end in spaces.
    std::size_t line_start = start, line_end = start;  // line_end: after the last word
    float width = 0;                                    // of line_start..current position
    std::size_t pos = start;
    while (pos < end) {
      std::size_t word_end = pos;
      while (word_end < end && text[word_end] != ' ') ++word_end;
      std::size_t space_end = word_end;
      while (space_end < end && text[space_end] == ' ') ++space_end;
      float word_w = word_end > pos ? advance(text.substr(pos, word_end - pos)) : 0;
      float space_w = space_end > word_end ? advance(text.substr(word_end, space_end - word_end)) : 0;
      // A line breaks only when it already holds a word, so the first word always lands even when
      // it is too wide.
      if (line_end > line_start && width + word_w > max_width + kSlack) {
        emit(line_start, line_end);
        line_start = pos;
        width = 0;
      }
      // Only WordOrGlyph splits a word; with plain word wrapping an overlong word overflows its
      // line.
      if (width == 0 && word_w > max_width + kSlack && wrapping == Wrapping::WordOrGlyph) {
        line_start = split_word(pos, word_end);
        // The split's last piece stays open, and later words may join it.
        width = advance(text.substr(line_start, word_end - line_start));
      } else {
        width += word_w;
      }
      line_end = word_end;
      width += space_w;
      pos = space_end;
    }
    // An empty paragraph still emits one empty line, so blank lines count toward the height.
    emit(line_start, line_end > line_start ? line_end : line_start);
  }
};

}  // namespace

TextLayout break_lines(std::string_view text, float line_height, float max_width, Wrapping wrapping,
                       const std::function<float(std::string_view)>& advance) {
  TextLayout out;
  out.line_height = line_height;
  Breaker b{max_width, wrapping, advance, text, out};
  std::size_t start = 0;
  while (true) {
    std::size_t nl = text.find('\n', start);
    std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::size_t content_end = (end > start && text[end - 1] == '\r') ? end - 1 : end;
    b.paragraph(start, content_end);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  float widest = 0;
  for (const auto& l : out.lines) widest = std::max(widest, l.width);
  // Height is the line count times line_height: "a\n\nb" gives three lines.
  out.size = {widest, float(out.lines.size()) * line_height};
  return out;
}

std::string ellipsize(std::string_view text, float max_width,
                      const std::function<float(std::string_view)>& advance) {
  // Text that fits is returned unchanged; only longer text pays for the search.
  if (advance(text) <= max_width + kSlack) return std::string(text);
  auto with_mark = [&](std::size_t end) {
    std::string s(text.substr(0, end));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s + "\u2026";
  };
  std::vector<std::size_t> cuts;  // code point boundaries before the last one
  for (std::size_t pos = 0; pos < text.size(); decode(text, pos)) cuts.push_back(pos);
  // The widths of the starts grow with their length: the longest that fits is found by halving.
  std::size_t lo = 0, hi = cuts.size() - 1;  // cuts[lo] is taken even when nothing fits
  while (lo < hi) {
    // mid rounds up, so lo = mid always makes progress and the loop ends.
    std::size_t mid = (lo + hi + 1) / 2;
    if (advance(with_mark(cuts[mid])) <= max_width + kSlack) lo = mid;
    else hi = mid - 1;
  }
  return with_mark(cuts[lo]);
}

// ---- FixedMeasurer ------------------------------------------------------------------------------
float FixedMeasurer::advance(std::string_view run, const Font& font, float size) {
  float w = 0;
  for (std::size_t pos = 0; pos < run.size();) {
    char32_t cp = decode(run, pos);
    // Code points from U+1100 up count as a full em and all others as half of one. The stretch,
    // clamped to 1..9, picks a scale factor, and semibold or heavier adds 5%.
    w += cp >= 0x1100 ? size : size * 0.5f;
  }
  static constexpr float kWidths[] = {0.5f, 0.625f, 0.75f, 0.875f, 1.f, 1.125f, 1.25f, 1.5f, 2.f};
  int stretch = std::clamp(int(font.stretch), 1, 9);
  w *= kWidths[stretch - 1];
  return font.weight >= FontWeight::Semibold ? w * 1.05f : w;
}

TextLayout FixedMeasurer::layout(const TextRequest& r) {
  ++layout_calls;
  return break_lines(r.text, r.line_height, r.max_width, r.wrapping,
                     [&](std::string_view run) { return advance(run, r.font, r.size); });
}

// Appends a 4-byte big-endian family length, the family's bytes, the weight as two bytes (high
// byte first), stretch, style, and 'm' or 'p'.
void append_font_key(std::string& key, const Font& font) {
  // Length first, so a family holding any byte cannot run into the fields after it.
  auto length = static_cast<std::uint32_t>(font.family.size());
  for (int shift = 24; shift >= 0; shift -= 8) key.push_back(char((length >> shift) & 0xFF));
  key.append(font.family);
  auto weight = static_cast<std::uint16_t>(font.weight);
  key.push_back(char(weight >> 8));
  key.push_back(char(weight & 0xFF));
  key.push_back(char(font.stretch));
  key.push_back(char(font.style));
  key.push_back(font.monospace ? 'm' : 'p');
}

// ---- MeasureCache -------------------------------------------------------------------------------
std::size_t MeasureCache::Hash::operator()(const KeyView& k) const {
  // The small fields are packed into one word at separate bit offsets before mixing, so each
  // combination of weight, monospace, stretch, style and wrapping gives a distinct value.
  std::size_t h = std::hash<std::string_view>{}(k.text);
  auto mixin = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mixin(std::hash<std::string_view>{}(k.family));
  mixin(std::size_t(k.weight) | std::size_t(k.monospace) << 10 | std::size_t(k.stretch) << 11 |
        std::size_t(k.style) << 15 | std::size_t(k.wrapping) << 17);
  mixin(std::hash<float>{}(k.size));
  mixin(std::hash<float>{}(k.line_height));
  mixin(std::hash<float>{}(k.max_width));
  return h;
}

std::shared_ptr<const TextLayout> MeasureCache::layout(const TextRequest& r) {
  // Without wrapping the width changes nothing: all widths share the unbounded entry.
  float width = r.wrapping == Wrapping::None ? kUnbounded : r.max_width;
  KeyView view{r.text, r.font.family, r.font.weight, r.font.monospace, r.font.stretch, r.font.style,
               r.size, r.line_height, width, r.wrapping};
  // The lookup uses a view of the request, so a hit builds no string; only a miss copies the text
  // into an owning Key.
  if (auto it = map_.find(view); it != map_.end()) {
    it->second.used = frame_;
    return it->second.layout;
  }
  TextRequest req = r;
  req.max_width = width;
  auto layout = std::make_shared<const TextLayout>(measurer_->layout(req));
  map_.emplace(Key{std::string(r.text), r.font.family, r.font.weight, r.font.monospace, r.font.stretch,
                   r.font.style, r.size, r.line_height, width, r.wrapping},
               Entry{layout, frame_});
  return layout;
}

void MeasureCache::end_frame() {
  ++frame_;
  // Sweeping is linear in the cache size, so it runs only now and then.
  if (frame_ % 32 != 0 && map_.size() < 4096) return;
  // An entry is dropped once two full frames pass without a use: used at 10, it goes at the first
  // sweep with frame_ at 13 or later. Sweeps happen every 32 frames, or at any frame end once the
  // map holds 4096 entries.
  std::erase_if(map_, [&](const auto& kv) { return kv.second.used + 2 < frame_; });
}

// ---- UTF-8 helpers ------------------------------------------------------------------------------
std::size_t prev_boundary(std::string_view text, std::size_t pos) {
  // Steps back one byte, then over continuation bytes to the lead byte of the previous code point.
  pos = std::min(pos, text.size());
  if (pos == 0) return 0;
  --pos;
  while (pos > 0 && is_continuation(text[pos])) --pos;
  return pos;
}

std::size_t next_boundary(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return text.size();
  decode(text, pos);
  return pos;
}

std::size_t snap_to_boundary(std::string_view text, std::size_t pos) {
  pos = std::min(pos, text.size());
  while (pos > 0 && pos < text.size() && is_continuation(text[pos])) --pos;
  return pos;
}

namespace {
bool is_word_char(std::string_view text, std::size_t pos) {
  unsigned char c = text[pos];
  // Every byte from 0x80 up counts as part of a word, so all non-ASCII characters join words.
  return c >= 0x80 || std::isalnum(c) || c == '_';
}
}  // namespace

std::size_t prev_word(std::string_view text, std::size_t pos) {
  // Skips separators backward, then the word before them, and lands on that word's start.
  pos = snap_to_boundary(text, pos);
  while (pos > 0 && !is_word_char(text, prev_boundary(text, pos))) pos = prev_boundary(text, pos);
  while (pos > 0 && is_word_char(text, prev_boundary(text, pos))) pos = prev_boundary(text, pos);
  return pos;
}

std::size_t next_word(std::string_view text, std::size_t pos) {
  // Skips the rest of the current word, then the separators, and lands on the next word's start.
  pos = snap_to_boundary(text, pos);
  while (pos < text.size() && is_word_char(text, pos)) pos = next_boundary(text, pos);
  while (pos < text.size() && !is_word_char(text, pos)) pos = next_boundary(text, pos);
  return pos;
}

// Standard UTF-8 encoding by range; for example U+00E9 becomes the two bytes C3 A9.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// A high surrogate is held in pending_ until the next unit arrives. A high surrogate followed by
// another high surrogate or a non-surrogate, or a low surrogate with no high one, becomes U+FFFD.
std::string Utf16Assembler::push(char16_t unit) {
  std::string out;
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    if (pending_) append_utf8(out, 0xFFFD);
    pending_ = unit;
    return out;
  }
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    if (pending_) {
      // Example: D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      append_utf8(out, 0x10000 + ((char32_t(pending_) - 0xD800) << 10) + (unit - 0xDC00));
      pending_ = 0;
    } else {
      append_utf8(out, 0xFFFD);
    }
    return out;
  }
  if (pending_) append_utf8(out, 0xFFFD);
  pending_ = 0;
  append_utf8(out, unit);
  return out;
}

// Call at the end of input; a high surrogate still waiting there becomes U+FFFD.
std::string Utf16Assembler::flush() {
  std::string out;
  if (pending_) append_utf8(out, 0xFFFD);
  pending_ = 0;
  return out;
}

}  // namespace ui
