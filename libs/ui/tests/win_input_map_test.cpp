#include "ui/win/input_map.h"

#include <gtest/gtest.h>

namespace {

using namespace ui;
using namespace ui::win;

TEST(DpiScaling, RoundTripsAtCommonScales) {
  struct Case { unsigned dpi; float logical; int physical; };
  const Case cases[] = {
      {96, 1160, 1160}, {120, 1160, 1450}, {144, 1160, 1740}, {192, 840, 1680},
      {144, 0.5f, 1},   // 0.75 rounds up
      {0, 610, 610},    // an unknown dpi is treated as 96
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_physical(c.logical, c.dpi), c.physical) << c.dpi << " " << c.logical;
    if (c.logical >= 1) {
      EXPECT_FLOAT_EQ(to_logical(c.physical, c.dpi), c.logical) << c.dpi;
    }
  }
  EXPECT_EQ(point_to_logical(150, 300, 144), (Point{100, 200}));
  EXPECT_EQ(to_logical(1740, 1230, 144), (Size{1160, 820}));
}

TEST(DpiScaling, MinimumSizeClampsEachAxisAlone) {
  EXPECT_EQ(at_least({700, 900}, {840, 610}), (Size{840, 900}));
  EXPECT_EQ(at_least({1000, 500}, {840, 610}), (Size{1000, 610}));
}

TEST(KeyTranslation, NamedKeysTable) {
  struct Case { unsigned vk; NamedKey key; };
  const Case cases[] = {
      {0x0D, NamedKey::Enter},    {0x1B, NamedKey::Escape},    {0x09, NamedKey::Tab},
      {0x08, NamedKey::Backspace}, {0x2E, NamedKey::Delete},   {0x2D, NamedKey::Insert},
      {0x20, NamedKey::Space},    {0x25, NamedKey::ArrowLeft}, {0x27, NamedKey::ArrowRight},
      {0x26, NamedKey::ArrowUp},  {0x28, NamedKey::ArrowDown}, {0x24, NamedKey::Home},
      {0x23, NamedKey::End},      {0x21, NamedKey::PageUp},    {0x22, NamedKey::PageDown},
      {0x10, NamedKey::Shift},    {0xA1, NamedKey::Shift},     {0x11, NamedKey::Control},
      {0xA2, NamedKey::Control},  {0x12, NamedKey::Alt},       {0xA5, NamedKey::Alt},
      {0x5B, NamedKey::Super},    {0x5C, NamedKey::Super},     {0x70, NamedKey::F1},
      {0x74, NamedKey::F5},       {0x7B, NamedKey::F12},
  };
  for (const auto& c : cases) {
    auto k = named_key(c.vk);
    ASSERT_TRUE(k) << std::hex << c.vk;
    EXPECT_EQ(*k, c.key) << std::hex << c.vk;
  }
  for (unsigned other : {0x41u, 0x30u, 0x7Cu /* F13 */, 0xBAu, 0u}) EXPECT_FALSE(named_key(other));
}

TEST(KeyTranslation, CharacterKeys) {
  EXPECT_EQ(character_key('K', U'k', false), Key(std::string("k")));
  EXPECT_EQ(character_key('K', U'k', true), Key(std::string("K")));
  // Digits keep their digit under Shift: shortcuts name the key, the text comes from WM_CHAR.
  EXPECT_EQ(character_key('1', U'1', true), Key(std::string("1")));
  // Punctuation takes the layout's unshifted character, which may be outside ASCII.
  EXPECT_EQ(character_key(0xBA, U'ö', false), Key(std::string("\xC3\xB6")));
  EXPECT_EQ(character_key(0xBF, U'/', false), Key(std::string("/")));
  // Keys without a character (dead keys give a control value, unknown keys 0).
  EXPECT_FALSE(character_key(0xE5, 0, false));
  EXPECT_FALSE(character_key(0xBA, 0x1B, false));
}

TEST(KeyTranslation, TypedText) {
  Modifiers none, ctrl{true, false, false, false}, alt_gr{true, false, true, false};
  EXPECT_EQ(typed_text("a", none), "a");
  EXPECT_EQ(typed_text("\xF0\x9F\x98\x80", none), "\xF0\x9F\x98\x80");  // from a surrogate pair
  EXPECT_EQ(typed_text("\x01", ctrl), "");     // Ctrl+A gives U+0001
  EXPECT_EQ(typed_text("\x08", none), "");     // Backspace's character
  EXPECT_EQ(typed_text("\r", none), "");
  EXPECT_EQ(typed_text("@", alt_gr), "@");     // AltGr+Q on a German layout
  EXPECT_EQ(typed_text("a", ctrl), "");
}

TEST(Wheel, NotchesTimesSystemLines) {
  EXPECT_FLOAT_EQ(*wheel_lines(120, 3), 3);
  EXPECT_FLOAT_EQ(*wheel_lines(-240, 3), -6);
  EXPECT_FLOAT_EQ(*wheel_lines(40, 3), 1);  // high-resolution wheels send parts of a notch
  EXPECT_FLOAT_EQ(*wheel_lines(120, 0), 0);
  EXPECT_FALSE(wheel_lines(120, kWheelPageScroll));
}

}  // namespace

#include <set>

#include "ui/win/font_choice.h"

namespace {

TEST(FontChoice, FallsBackInOrder) {
  using ui::win::choose_family;
  struct Case {
    std::set<std::string, std::less<>> installed;
    std::string requested;
    bool monospace;
    std::string message_font, expected;
  };
  const Case cases[] = {
      {{"Segoe UI", "Tahoma"}, "Segoe UI", false, "Tahoma", "Segoe UI"},
      // Wine: no Segoe UI; the message font is used when the text system knows it...
      {{"Tahoma", "DejaVu Sans"}, "Segoe UI", false, "Tahoma", "Tahoma"},
      // ...and a common family when it does not.
      {{"DejaVu Sans", "Liberation Sans"}, "Segoe UI", false, "Tahoma", "DejaVu Sans"},
      {{"Liberation Sans"}, "Segoe UI", false, "", "Liberation Sans"},
      // A preview of any installed family uses that family.
      {{"Liberation Serif", "DejaVu Sans"}, "Liberation Serif", false, "Tahoma", "Liberation Serif"},
      {{"DejaVu Sans Mono", "DejaVu Sans"}, "Consolas", true, "Tahoma", "DejaVu Sans Mono"},
      // Nothing known: the first installed family still draws.
      {{"Odd Family"}, "Segoe UI", false, "Tahoma", "Odd Family"},
  };
  for (const auto& c : cases) {
    auto installed = [&](std::string_view f) { return c.installed.count(f) > 0; };
    EXPECT_EQ(choose_family(c.requested, c.monospace, c.message_font, installed,
                            *c.installed.begin()),
              c.expected)
        << c.requested << " / " << c.message_font;
  }
}

}  // namespace
