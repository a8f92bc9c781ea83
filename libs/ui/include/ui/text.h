#pragma once
// Fonts, text measurement through an interface (DirectWrite on Windows, a deterministic measurer
// in tests), the line-breaking rules, and the measurement cache keyed by (text, font, size, width).
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/geometry.h"

namespace ui {

// The nine weights, numbered as the platforms number them (400 normal, 700 bold).
enum class FontWeight : std::uint16_t {
  Thin = 100, ExtraLight = 200, Light = 300, Normal = 400, Medium = 500, Semibold = 600, Bold = 700,
  ExtraBold = 800, Black = 900
};
// The nine widths, numbered as the platforms number them.
enum class FontStretch : std::uint8_t {
  UltraCondensed = 1, ExtraCondensed, Condensed, SemiCondensed, Normal, SemiExpanded, Expanded, ExtraExpanded,
  UltraExpanded
};
enum class FontStyle : std::uint8_t { Normal, Italic, Oblique };

struct Font {
  std::string family;  // empty: the application's default family
  FontWeight weight = FontWeight::Normal;
  bool monospace = false;
  FontStretch stretch = FontStretch::Normal;
  FontStyle style = FontStyle::Normal;
  friend bool operator==(const Font&, const Font&) = default;
};

// Appends to `key` what tells one font from another (family, weight, stretch, style, monospace),
// for caches keyed by text: two fonts append the same bytes exactly when they are equal.
void append_font_key(std::string& key, const Font& font);

enum class Wrapping { None, Word, WordOrGlyph };
enum class Alignment { Start, Center, End };

inline constexpr float kUnbounded = std::numeric_limits<float>::infinity();

// One laid-out line: a byte range of the text (line breaks and the spaces a wrap consumed are
// outside it) and its advance width.
struct TextLine {
  std::uint32_t start = 0, end = 0;
  float width = 0;
};

struct TextLayout {
  Size size;  // widest line x (lines x line height)
  float line_height = 0;
  std::vector<TextLine> lines;
};

struct TextRequest {
  std::string_view text;
  const Font& font;
  float size;
  float line_height;  // in pixels
  float max_width;    // kUnbounded when nothing limits it
  Wrapping wrapping;
};

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual TextLayout layout(const TextRequest& request) = 0;
  // Advance width of a single line of text (no wrapping), for carets and hit testing.
  virtual float advance(std::string_view run, const Font& font, float size) = 0;
};

// Breaks text into lines by the wrapping rule given an advance function for runs of text. Explicit
// line breaks (\n, \r\n) always break. Word wrapping breaks after spaces; a word wider than the
// line stays whole (Word) or breaks between characters (WordOrGlyph).
TextLayout break_lines(std::string_view text, float line_height, float max_width, Wrapping wrapping,
                       const std::function<float(std::string_view)>& advance);

// The text itself when it is at most `max_width` wide, else its longest start (whole code points,
// spaces at its end dropped) followed by "…" that is. Given the advance of a run of one line.
std::string ellipsize(std::string_view text, float max_width,
                      const std::function<float(std::string_view)>& advance);

// Deterministic measurer for tests and benchmarks: every code point advances `size * 0.5`, code
// points from U+1100 up advance `size`, semibold and heavier add 5 %, and the stretch scales the
// advance by its usual width (50 % ultra-condensed to 200 % ultra-expanded).
class FixedMeasurer : public TextMeasurer {
 public:
  TextLayout layout(const TextRequest& request) override;
  float advance(std::string_view run, const Font& font, float size) override;
  int layout_calls = 0;  // how often the measurer was really asked (cache tests)
};

// Caches layouts per (text, font, size, line height, width, wrapping). Entries unused for a few
// frames are dropped by `end_frame`.
class MeasureCache {
 public:
  explicit MeasureCache(TextMeasurer& measurer) : measurer_(&measurer) {}
  std::shared_ptr<const TextLayout> layout(const TextRequest& request);
  float advance(std::string_view run, const Font& font, float size) {
    return measurer_->advance(run, font, size);
  }
  TextMeasurer& measurer() { return *measurer_; }
  void end_frame();
  std::size_t size() const { return map_.size(); }

 private:
  struct KeyView {
    std::string_view text, family;
    FontWeight weight;
    bool monospace;
    FontStretch stretch;
    FontStyle style;
    float size, line_height, max_width;
    Wrapping wrapping;
  };
  struct Key {
    std::string text, family;
    FontWeight weight;
    bool monospace;
    FontStretch stretch;
    FontStyle style;
    float size, line_height, max_width;
    Wrapping wrapping;
    KeyView view() const {
      return {text, family, weight, monospace, stretch, style, size, line_height, max_width, wrapping};
    }
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(const KeyView& k) const;
    std::size_t operator()(const Key& k) const { return (*this)(k.view()); }
  };
  struct Eq {
    using is_transparent = void;
    static bool same(const KeyView& a, const KeyView& b) {
      return a.text == b.text && a.family == b.family && a.weight == b.weight &&
             a.monospace == b.monospace && a.stretch == b.stretch && a.style == b.style && a.size == b.size && a.line_height == b.line_height &&
             a.max_width == b.max_width && a.wrapping == b.wrapping;
    }
    bool operator()(const Key& a, const Key& b) const { return same(a.view(), b.view()); }
    bool operator()(const KeyView& a, const Key& b) const { return same(a, b.view()); }
    bool operator()(const Key& a, const KeyView& b) const { return same(a.view(), b); }
  };
  struct Entry {
    std::shared_ptr<const TextLayout> layout;
    std::uint64_t used;
  };
  TextMeasurer* measurer_;
  std::unordered_map<Key, Entry, Hash, Eq> map_;
  std::uint64_t frame_ = 0;
};

// ---- UTF-8 helpers used by editing ------------------------------------------------------------
// Byte offset of the code point boundary before / after `pos` (clamped to the text).
std::size_t prev_boundary(std::string_view text, std::size_t pos);
std::size_t next_boundary(std::string_view text, std::size_t pos);
std::size_t snap_to_boundary(std::string_view text, std::size_t pos);
// Word movement as Ctrl+Left / Ctrl+Right do it.
std::size_t prev_word(std::string_view text, std::size_t pos);
std::size_t next_word(std::string_view text, std::size_t pos);

// Assembles the UTF-16 code units Windows delivers one by one (surrogate pairs arrive as two)
// into UTF-8 text; an unpaired surrogate becomes U+FFFD.
class Utf16Assembler {
 public:
  // Text completed by this unit (empty while a high surrogate waits for its partner).
  std::string push(char16_t unit);
  // Flushes a dangling high surrogate as U+FFFD.
  std::string flush();

 private:
  char16_t pending_ = 0;
};

void append_utf8(std::string& out, char32_t c);

}  // namespace ui
