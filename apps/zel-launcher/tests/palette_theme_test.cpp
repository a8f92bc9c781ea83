/*
 * Tests the launcher palette's pure layout and look helpers with fixed numbers at 96 and 144 DPI:
 * window geometry and placement, length and font scaling, colour tables and mixing, result row
 * layout, subtitle parsing into row kinds, the empty list state, scope chip layout and per-kind
 * context menus. Each test calls a helper and compares its result with exact values, so any change
 * to a rounding rule or a constant shows up here.
 */
#include "palette_theme.h"

#include <gtest/gtest.h>

#include "palette_rows.h"

namespace zel_launcher {
namespace {

TEST(PaletteGeometry, At96And144Dpi) {
  // At 96 DPI the query font of 15 px has a character height of about 20 px.
  const PaletteGeometry g = palette_geometry_for(680, 476, 96, 20);
  EXPECT_EQ(g.search_box, (PixelRect{12, 12, 668, 60}));
  EXPECT_EQ(g.search_glyph, (PixelRect{24, 12, 52, 60}));
  // The edit box is 22 px tall, and its vertical centre (25 + 47) / 2 = 36 matches the search box
  // centre (12 + 60) / 2.
  EXPECT_EQ(g.edit, (PixelRect{56, 25, 654, 47}));
  EXPECT_EQ(g.list, (PixelRect{8, 68, 672, 428}));
  EXPECT_EQ(g.footer, (PixelRect{0, 432, 680, 476}));
  EXPECT_EQ(g.status, (PixelRect{16, 433, 472, 476}));
  EXPECT_EQ(g.button, (PixelRect{484, 439, 668, 469}));
  EXPECT_EQ(g.button.width(), 184);
  // The row height scales linearly: 52 at 96 DPI becomes 78 at 144 DPI.
  EXPECT_EQ(scale_length(kRowHeight, 96), 52);

  const PaletteGeometry h = palette_geometry_for(1020, 714, 144, 30);
  EXPECT_EQ(h.search_box.left, 18);
  EXPECT_EQ(h.search_box.top, 18);
  EXPECT_EQ(h.search_box.bottom, 90);
  EXPECT_EQ(h.footer, (PixelRect{0, 648, 1020, 714}));
  EXPECT_EQ(h.button.width(), 276);
  // The first argument scales by dpi / 96, is divided by ten and comes back negative. For example,
  // 150 at 144 gives 22.5, which rounds to 23, and 145 at 120 gives 18.125, which becomes 18.
  EXPECT_EQ(font_height(150, 144), -23);
  EXPECT_EQ(font_height(150, 96), -15);
  EXPECT_EQ(font_height(145, 120), -18);
  EXPECT_EQ(scale_length(kRowHeight, 144), 78);
}

TEST(PaletteGeometry, TinyClientKeepsEveryPartAtLeastOnePixel) {
  for (std::uint32_t dpi : {96u, 144u}) {
    // A 10 × 10 client is far smaller than the margins, yet the expected widths and heights stay
    // at 1 or more.
    const PaletteGeometry g = palette_geometry_for(10, 10, dpi, 0);
    EXPECT_EQ(g.button.width(), 1);
    for (const PixelRect& r : {g.edit, g.list, g.status, g.button}) {
      EXPECT_GE(r.width(), 1) << dpi;
      EXPECT_GE(r.height(), 1) << dpi;
    }
  }
}

TEST(PaletteGeometry, ScalingRounding) {
  struct Case {
    int n;
    std::uint32_t dpi;
    int s, h;
  } cases[] = {{18, 96, 18, 9}, {20, 96, 20, 10}, {32, 96, 32, 16}, {3, 144, 5, 2},
               {18, 144, 27, 13}, {12, 0, 12, 6}, {12, 96, 12, 6}, {7, 120, 9, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(scale_length(c.n, c.dpi), c.s) << c.n << "@" << c.dpi;
    EXPECT_EQ(half_length(c.n, c.dpi), c.h) << c.n << "@" << c.dpi;
  }
}

TEST(PalettePlacement, OnTheMonitorsWorkArea) {
  struct Case {
    PixelRect work;
    std::uint32_t dpi;
    PixelRect want;
  } cases[] = {
      {{0, 0, 1920, 1040}, 96, {620, 228, 1300, 704}},
      {{100, 40, 2020, 1080}, 96, {720, 268, 1400, 744}},
      {{0, 0, 1920, 400}, 96, {620, 0, 1300, 400}},       // lower than the palette: whole height, at the top
      {{0, 0, 600, 1040}, 96, {0, 228, 600, 704}},        // narrower: whole width
      {{0, 0, 2560, 1400}, 144, {770, 308, 1790, 1022}},  // 1020 × 714
      {{0, 0, 1000, 600}, 96, {160, 124, 840, 600}},      // less free height than 22 %
  };
  for (const Case& c : cases) EXPECT_EQ(place_palette(c.work, c.dpi), c.want) << c.want.left;
}

TEST(PaletteColors, TablesAndMixing) {
  const PaletteColors dark = palette_colors(false), light = palette_colors(true);
  EXPECT_TRUE(dark.is_dark);
  EXPECT_FALSE(light.is_dark);
  EXPECT_EQ(dark.window, (Rgb{31, 34, 41}));
  EXPECT_EQ(light.window, (Rgb{255, 255, 255}));
  EXPECT_EQ(dark.accent, (Rgb{108, 182, 255}));
  EXPECT_EQ(light.accent, (Rgb{0, 95, 184}));
  EXPECT_EQ(dark.amber, (Rgb{242, 192, 99}));
  EXPECT_EQ(light.green, (Rgb{15, 123, 63}));
  EXPECT_EQ(light.border, (Rgb{144, 180, 215}));

  EXPECT_EQ(mix({0, 0, 0}, {255, 255, 255}, 0.5f), (Rgb{128, 128, 128}));  // 127.5 away from zero
  EXPECT_EQ(mix({10, 20, 30}, {20, 10, 30}, 0.0f), (Rgb{10, 20, 30}));
  EXPECT_EQ(mix({10, 20, 30}, {20, 10, 30}, 1.0f), (Rgb{20, 10, 30}));
  EXPECT_EQ(mix({0, 0, 0}, {255, 255, 255}, 2.0f), (Rgb{255, 255, 255}));
  // The factor is clamped, so 2.0 gives the second colour exactly.
  EXPECT_EQ(mix({100, 100, 100}, {0, 0, 0}, 2.0f), (Rgb{0, 0, 0}));
  // The focus underline of the dark theme: field_border towards text by 22 %.
  EXPECT_EQ(mix(dark.field_border, dark.text, 0.22f), (Rgb{98, 103, 111}));
  // The restore button's normal face in the light theme.
  EXPECT_EQ(mix(light.window, light.text, restore_button_factors(false, false).face), (Rgb{246, 246, 246}));
  // restore_button_factors takes two flags and returns face and outline factors that are used as
  // mix amounts.
  EXPECT_FLOAT_EQ(restore_button_factors(true, true).outline, 0.74f);
  EXPECT_FLOAT_EQ(restore_button_factors(false, true).face, 0.11f);
}

TEST(ResultRow, LayoutAt96And144Dpi) {
  // With a 656 × 52 row at 96 DPI, the card is inset 4 px sideways and 2 px vertically. The marker
  // (3 × 18) and tile (32 × 32) are centred on row height / 2 = 26. The title sits above y = 28
  // and the detail below it.
  const RowLayout a = result_row_layout(656, 52, 96, 30, true);
  EXPECT_EQ(a.card, (PixelRect{4, 2, 652, 50}));
  EXPECT_EQ(a.center, 26);
  EXPECT_EQ(a.marker, (PixelRect{6, 17, 9, 35}));
  EXPECT_EQ(a.tile, (PixelRect{16, 10, 48, 42}));
  EXPECT_EQ(a.badge, (PixelRect{592, 16, 640, 36}));
  EXPECT_EQ(a.title, (PixelRect{60, 8, 580, 28}));
  EXPECT_EQ(a.detail, (PixelRect{60, 28, 580, 45}));

  // With no badge (−1, false), has_badge is false and the title is vertically centred. The detail
  // has no width, so only one text line is laid out.
  const RowLayout plain = result_row_layout(656, 52, 96, -1, false);
  EXPECT_FALSE(plain.has_badge);
  EXPECT_EQ(plain.title, (PixelRect{60, 16, 638, 36}));  // centred, text up to the card's right - 14
  EXPECT_EQ(plain.detail.width(), 0);

  const RowLayout b = result_row_layout(984, 78, 144, 45, true);
  EXPECT_EQ(b.card, (PixelRect{6, 3, 978, 75}));
  EXPECT_EQ(b.tile.width(), 48);
  EXPECT_EQ(b.tile.height(), 48);
  // The marker scales from 3 × 18 to 5 × 27 at 144 DPI: 4.5 rounds up to 5.
  EXPECT_EQ(b.marker.width(), 5);
  EXPECT_EQ(b.marker.height(), 27);
}

TEST(ResultRow, KindFromTheSubtitle) {
  struct Case {
    const char* subtitle;
    RowKind kind;
    const char* detail;
  } cases[] = {
      {"Running window \u00B7 Switch to window", RowKind::Window, "Switch to window"},
      {"Setting", RowKind::Setting, ""},
      {"  Setting  ", RowKind::Setting, ""},
      {"Recent \u00B7 Foo", RowKind::None, "Recent \u00B7 Foo"},
      {"App \u00B7 Start menu", RowKind::App, "Start menu"},
      {"File \u00B7 C:\\Users\\me\\report.pdf", RowKind::File, "C:\\Users\\me\\report.pdf"},
      {"Folder \u00B7  C:\\Users ", RowKind::Folder, "C:\\Users"},
      {"Calculator \u00B7 Press Enter to copy", RowKind::Calculator, "Press Enter to copy"},
      {"setting", RowKind::None, "setting"},
      {"Window\u00B7x", RowKind::None, "Window\u00B7x"},
      {"", RowKind::None, ""},
  };
  for (const Case& c : cases) {
    const RowLook look = row_look(c.subtitle);
    EXPECT_EQ(look.kind, c.kind) << c.subtitle;
    EXPECT_EQ(look.detail, c.detail) << c.subtitle;
  }
  const PaletteColors colors = palette_colors(false);
  EXPECT_EQ(row_badge_text(RowKind::Window), "Window");
  EXPECT_EQ(row_badge_text(RowKind::None), "");
  // Rows with no kind fall back to the search glyph.
  EXPECT_EQ(row_glyph(RowKind::None), kSearchGlyph);
  EXPECT_EQ(row_glyph(RowKind::Folder), 0xE8B7);
  EXPECT_EQ(row_glyph_color(RowKind::Folder, colors), colors.amber);
  EXPECT_EQ(row_glyph_color(RowKind::Window, colors), colors.green);
  EXPECT_EQ(row_glyph_color(RowKind::Calculator, colors), colors.accent);
  EXPECT_EQ(row_glyph_color(RowKind::File, colors), colors.text_secondary);
  EXPECT_TRUE(row_detail_is_path(RowKind::File));
  EXPECT_FALSE(row_detail_is_path(RowKind::Setting));
}

TEST(EmptyList, HintNoResultsOrBlank) {
  struct Case {
    const char* query;
    bool final, current, empty;
    EmptyListMode mode;
    const char* shown;
  } cases[] = {
      {"", true, true, true, EmptyListMode::Hint, ""},
      {"  files:  ", false, false, true, EmptyListMode::Hint, ""},
      {"Apps:", true, true, true, EmptyListMode::Hint, ""},
      {"  zzqx  ", true, true, true, EmptyListMode::NoResults, "zzqx"},
      {"zzqx", false, true, true, EmptyListMode::Blank, ""},
      {"zzqx", true, false, true, EmptyListMode::Blank, ""},
      {"files: zzqx", true, true, true, EmptyListMode::NoResults, "files: zzqx"},
  };
  for (const Case& c : cases) {
    const EmptyList got = empty_list_for(c.query, c.final, c.current, c.empty);
    EXPECT_EQ(got.mode, c.mode) << c.query;
    EXPECT_EQ(got.query, c.shown) << c.query;
  }
}

TEST(EmptyList, ScopeChipsAreCentred) {
  // The last argument holds the chip text widths. Each chip comes out 24 px wider at 96 DPI.
  const auto chips = scope_chip_rects(600, 100, 96, {30, 30, 50, 60});
  ASSERT_EQ(chips.size(), 4u);
  // Widths 54 54 74 84 = 266, three gaps of 8: the row starts at (600 - 24 - 266) / 2 = 155.
  EXPECT_EQ(chips[0], (PixelRect{155, 100, 209, 126}));
  // 209 + an 8 px gap.
  EXPECT_EQ(chips[1].left, 217);
  // The right edge mirrors the left offset, so the row is centred.
  EXPECT_EQ(chips[3].right, 600 - 155);
}

TEST(ResultMenu, EntriesPerKind) {
  // The helper wraps a kind in a result with fixed title "t", subtitle "s" and key "k".
  const auto row = [](ResultKind kind) { return LauncherResult{std::move(kind), "t", "s", "k"}; };
  using M = std::vector<MenuEntry>;
  EXPECT_EQ(result_menu_entries(row({ResultKind::Window{1, 2, 3}})), (M{{1, "Switch to window"}}));
  EXPECT_EQ(result_menu_entries(row({ResultKind::Copy{"4"}})), (M{{1, "Copy result"}}));
  EXPECT_EQ(result_menu_entries(row({ResultKind::File{"C:\\a.txt"}})),
            (M{{1, "Open"}, {2, "Show in File Explorer"}, {0, ""}, {3, "Copy"}, {4, "Copy path"}}));
  EXPECT_EQ(result_menu_entries(row({ResultKind::App{AppTarget::path("C:\\a.exe")}})),
            (M{{1, "Open"}, {2, "Open file location"}, {0, ""}, {4, "Copy path"}}));
  // An app addressed through the shell rather than a path offers only Open, with no location or
  // path entries.
  EXPECT_EQ(result_menu_entries(row({ResultKind::App{AppTarget::shell("Pkg!App")}})), (M{{1, "Open"}}));
  EXPECT_EQ(result_menu_entries(row({ResultKind::Setting{"display"}})), (M{{1, "Open"}}));

  const auto texts = row_item_texts({row({ResultKind::Setting{"x"}}), LauncherResult{{ResultKind::Copy{"2"}}, "1+1 = 2", "Calculator", "copy:2"}});
  // Each item text is the title and subtitle joined by ", " as UTF-16.
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"t, s", u"1+1 = 2, Calculator"}));
}

}  // namespace
}  // namespace zel_launcher
