/*
 * Checks text measuring with FixedMeasurer, whose advances are fixed fractions of the size, so
 * line breaks, widths and cache hits come out in predictable numbers. lines_of turns a layout's
 * start and end offsets back into substrings, so each wrapping case compares plain strings. The
 * MeasureCache tests count the measurer's layout_calls to see which requests the cache served. The
 * Theme tests check the extended palette and the text color readable_pair chooses.
 */
#include <gtest/gtest.h>

#include "ui/text.h"
#include "ui/theme.h"

using namespace ui;

namespace {

std::vector<std::string> lines_of(std::string_view text, float max_width, Wrapping wrapping) {
  FixedMeasurer m;
  Font font;
  // At size 10 each narrow character is 5 px, so a width of 45 holds 9 characters and a width of
  // 50 holds 10.
  TextLayout l = m.layout({text, font, 10, 13, max_width, wrapping});  // 5 px per character
  std::vector<std::string> out;
  // Offsets index bytes of text; line-break characters fall outside every line's range.
  for (const auto& line : l.lines) out.emplace_back(text.substr(line.start, line.end - line.start));
  return out;
}

TEST(LineBreaking, FollowsTheWrappingRule) {
  using V = std::vector<std::string>;
  struct Case {
    std::string_view text;
    float width;
    Wrapping wrapping;
    V lines;
  };
  // At 45 px "alpha beta" (50 px) no longer fits on one line. With Word an unbreakable path stays
  // whole past the width, while WordOrGlyph cuts it every 8 characters at 40 px. "\r\n" counts as
  // one break, the blank line between two breaks is kept, and empty text still gives one empty
  // line.
  const Case cases[] = {
      {"alpha beta gamma", 45, Wrapping::Word, V{"alpha", "beta", "gamma"}},
      {"alpha beta gamma", 50, Wrapping::Word, V{"alpha beta", "gamma"}},
      {"alpha beta gamma", 60, Wrapping::None, V{"alpha beta gamma"}},
      {"ab cd", kUnbounded, Wrapping::Word, V{"ab cd"}},
      {"one\ntwo\r\n\nthree", kUnbounded, Wrapping::Word, V{"one", "two", "", "three"}},
      {"C:\\Windows\\System32", 40, Wrapping::Word, V{"C:\\Windows\\System32"}},
      {"C:\\Windows\\System32", 40, Wrapping::WordOrGlyph, V{"C:\\Windo", "ws\\Syste", "m32"}},
      {"a 10.0.0.1,10.0.0.2", 30, Wrapping::WordOrGlyph, V{"a", "10.0.0", ".1,10.", "0.0.2"}},
      {"", 30, Wrapping::Word, V{""}},
  };
  for (const auto& c : cases) EXPECT_EQ(lines_of(c.text, c.width, c.wrapping), c.lines) << c.text;
}

TEST(LineBreaking, WideCharactersAdvanceAFullEm) {
  FixedMeasurer m;
  // A narrow character takes half an em and the wide one a whole em: 5 + 10 = 15.
  EXPECT_FLOAT_EQ(m.advance("a\xE4\xB8\xAD", Font{}, 10), 15);  // "a" + one CJK character
}

TEST(MeasureCache, MeasuresEachTextFontSizeAndWidthOnce) {
  FixedMeasurer m;
  MeasureCache cache(m);
  Font font{"Segoe UI", FontWeight::Normal, false};
  auto a = cache.layout({"hello", font, 14, 18.2f, 100, Wrapping::Word});
  auto b = cache.layout({"hello", font, 14, 18.2f, 100, Wrapping::Word});
  EXPECT_EQ(a, b);
  EXPECT_EQ(m.layout_calls, 1);
  // Changing only the width, only the size and line height, or only the weight costs one layout
  // each: 1 + 3 = 4.
  cache.layout({"hello", font, 14, 18.2f, 90, Wrapping::Word});
  cache.layout({"hello", font, 13, 16.9f, 100, Wrapping::Word});
  cache.layout({"hello", Font{"Segoe UI", FontWeight::Semibold, false}, 14, 18.2f, 100, Wrapping::Word});
  EXPECT_EQ(m.layout_calls, 4);
  // Without wrapping the width cannot matter: one entry serves every width.
  cache.layout({"hello", font, 14, 18.2f, 10, Wrapping::None});
  cache.layout({"hello", font, 14, 18.2f, 20, Wrapping::None});
  EXPECT_EQ(m.layout_calls, 5);
  // Entries unused for a few frames are dropped.
  for (int i = 0; i < 64; ++i) cache.end_frame();
  EXPECT_EQ(cache.size(), 0u);
}

TEST(MeasureCache, KeysOnWeightStretchAndStyle) {
  FixedMeasurer m;
  MeasureCache cache(m);
  Font base{"DejaVu Sans"};
  auto with = [&](auto change) {
    Font f = base;
    change(f);
    return f;
  };
  const Font fonts[] = {
      base,
      with([](Font& f) { f.weight = FontWeight::Bold; }),
      with([](Font& f) { f.weight = FontWeight::Light; }),
      with([](Font& f) { f.stretch = FontStretch::Condensed; }),
      with([](Font& f) { f.style = FontStyle::Italic; }),
      with([](Font& f) { f.style = FontStyle::Oblique; }),
      with([](Font& f) { f.monospace = true; }),
  };
  // Seven fonts, each differing from base in one field.
  for (const Font& f : fonts) cache.layout({"hello", f, 14, 18.2f, 100, Wrapping::Word});
  EXPECT_EQ(m.layout_calls, 7);  // each font measured once, none served another's layout
  for (const Font& f : fonts) cache.layout({"hello", f, 14, 18.2f, 100, Wrapping::Word});
  EXPECT_EQ(m.layout_calls, 7);
  // The text keys of the platform caches tell the same fonts apart, and only those.
  for (const Font& a : fonts)
    for (const Font& b : fonts) {
      std::string ka, kb;
      append_font_key(ka, a);
      append_font_key(kb, b);
      // Keys match exactly when the fonts compare equal, checked for every pair, each font against
      // itself included.
      EXPECT_EQ(ka == kb, a == b);
    }
  // A family cannot run into the fields behind it.
  std::string ka, kb;
  // A 3-byte family made with an explicit length so the NUL stays in it; its key must differ from
  // that of plain "A".
  append_font_key(ka, Font{std::string("A\0\x01", 3)});
  append_font_key(kb, Font{"A"});
  EXPECT_NE(ka, kb);
  // The defaults stay what every caller had.
  EXPECT_EQ((Font{"Segoe UI", FontWeight::Semibold, false}), (Font{"Segoe UI", FontWeight::Semibold, false,
                                                                   FontStretch::Normal, FontStyle::Normal}));
}

TEST(FixedMeasurer, HeavierAndWiderFacesAdvanceFurther) {
  FixedMeasurer m;
  struct Case {
    FontWeight weight;
    FontStretch stretch;
    FontStyle style;
    float advance;  // "abcd" at size 10: 20 px at normal weight and width
  };
  // Medium advances like Normal and Semibold one pixel further; stretch scales the width from half
  // at UltraCondensed (10) to double at UltraExpanded (40).
  const Case cases[] = {
      {FontWeight::Normal, FontStretch::Normal, FontStyle::Normal, 20},
      {FontWeight::Medium, FontStretch::Normal, FontStyle::Normal, 20},
      {FontWeight::Semibold, FontStretch::Normal, FontStyle::Normal, 21},
      {FontWeight::Black, FontStretch::Normal, FontStyle::Italic, 21},
      {FontWeight::Normal, FontStretch::UltraCondensed, FontStyle::Normal, 10},
      {FontWeight::Normal, FontStretch::Condensed, FontStyle::Oblique, 15},
      {FontWeight::Normal, FontStretch::Expanded, FontStyle::Normal, 25},
      {FontWeight::Normal, FontStretch::UltraExpanded, FontStyle::Normal, 40},
  };
  for (const Case& c : cases) {
    Font f{"X", c.weight, false, c.stretch, c.style};
    EXPECT_FLOAT_EQ(m.advance("abcd", f, 10), c.advance) << int(c.weight) << " " << int(c.stretch);
  }
}

TEST(Theme, ExtendedPaletteFollowsThePaletteAndShadesCanBeReplaced) {
  Palette dark{Color::hex(0x16181D), Color::hex(0xE9EDF3), Color::hex(0x6CB6FF),
               Color::hex(0x6FCF97), Color::hex(0xF2C063), Color::hex(0xFF8A80)};
  Palette light{Color::hex(0xF3F4F6), Color::hex(0x1B1F27), Color::hex(0x005FB8),
                Color::hex(0x0F7B3F), Color::hex(0x9A5B00), Color::hex(0xC42B1C)};
  EXPECT_TRUE(Theme("D", dark).is_dark());
  EXPECT_FALSE(Theme("L", light).is_dark());
  // The callback edits the generated extended palette, so only the shades it assigns differ from a
  // plain theme over the same palette.
  Theme custom("Custom Dark", dark, [](ExtendedPalette& e) {
    e.background.strong = readable_pair(Color::hex(0x3B414C), Color::hex(0xE9EDF3));
    e.primary.weak = readable_pair(Color::hex(0x6CB6FF).with_alpha(0.35f), Color::hex(0xE9EDF3));
  });
  EXPECT_EQ(custom.name(), "Custom Dark");
  EXPECT_EQ(to_hex(custom.extended().background.strong.color), 0x3B414Cu);
  EXPECT_FLOAT_EQ(custom.extended().primary.weak.color.a, 0.35f);
  // Untouched shades stay as generated.
  EXPECT_EQ(custom.extended().background.weakest, Theme("D", dark).extended().background.weakest);
}

TEST(Theme, PairingKeepsReadableTextAndOtherwisePicksBlackOrWhite) {
  // Dark text on white is readable and kept as given.
  EXPECT_EQ(readable_pair(kWhite, Color::hex(0x1B1F27)).text, Color::hex(0x1B1F27));
  // Light gray on white is too close, so black is chosen; on a near-black background, white.
  EXPECT_EQ(readable_pair(kWhite, Color::hex(0xEEEEEE)).text, kBlack);
  EXPECT_EQ(readable_pair(Color::hex(0x101010), Color::hex(0x202020)).text, kWhite);
}

}  // namespace
