/*
 * Computes the palette's colours, lengths and rectangles with no state between calls. Every length
 * is a count of pixels at 96 DPI passed through scale_length (S) or half_length (H). Both round
 * the same way, so an element centred with H lines up with one sized with S. palette_geometry_for
 * lays out the client area, result_row_layout one row, scope_chip_rects the empty list's chips,
 * and place_palette the window within a monitor's work area.
 */
#include "palette_theme.h"

#include <algorithm>
#include <cmath>

namespace zel_launcher {

// Values follow the field order of PaletteColors, window through amber, then is_dark.
PaletteColors palette_colors(bool light) {
  if (light) {
    return PaletteColors{{255, 255, 255}, {245, 246, 248}, {221, 225, 231}, {243, 244, 246}, {221, 225, 231},
                         {241, 242, 242}, {230, 230, 231}, {246, 246, 246}, {144, 180, 215}, {27, 31, 39},
                         {90, 99, 114},   {134, 143, 158}, {0, 95, 184},    {15, 123, 63},   {154, 91, 0},
                         false};
  }
  return PaletteColors{{31, 34, 41},   {38, 42, 50},    {60, 65, 74},    {25, 28, 33},   {45, 50, 59},
                       {48, 51, 57},   {58, 61, 67},    {41, 44, 51},    {67, 96, 128},  {233, 237, 243},
                       {161, 169, 183}, {115, 124, 139}, {108, 182, 255}, {111, 207, 151}, {242, 192, 99},
                       true};
}

// A t outside 0..1 extrapolates, and the clamp keeps each channel in range. Example: mixing 0 and
// 255 at t = 0.5 gives 127.5, which lround makes 128.
Rgb mix(Rgb a, Rgb b, float t) {
  const auto channel = [t](std::uint8_t from, std::uint8_t to) {
    const float value = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t;
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
  };
  return Rgb{channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

namespace {
// Every DPI below 97, including the 0 kept before the first layout, is treated as 96.
std::int64_t effective_dpi(std::uint32_t dpi) { return dpi < 97 ? 96 : dpi; }
}  // namespace

// Adding 48, half of 96, before the division rounds half up, and the negative branch floors
// instead of truncating toward zero. Example at 120 DPI: S(7) = (840 + 48) / 96 = 9.
int scale_length(int n, std::uint32_t dpi) {
  const std::int64_t v = static_cast<std::int64_t>(n) * effective_dpi(dpi) + 48;
  return static_cast<int>(v >= 0 ? v / 96 : -((-v + 95) / 96));  // floor
}

// The same numerator over 192 gives floor((n·dpi + 48) / 192). Example at 96 DPI: H(18) = 1776 /
// 192 = 9 and H(20) = 10.
int half_length(int n, std::uint32_t dpi) {
  const std::int64_t v = static_cast<std::int64_t>(n) * effective_dpi(dpi) + 48;
  return static_cast<int>(v >= 0 ? v / 192 : -((-v + 191) / 192));
}

// The value is rounded half up and then negated. Example: 150 tenths at 144 DPI gives (21600 +
// 480) / 960 = 23, returned as -23.
int font_height(int tenths, std::uint32_t dpi) {
  return -static_cast<int>((effective_dpi(dpi) * tenths + 480) / 960);
}

// m is the margin, f the search field's height and g its bottom. e is the edit's height: text plus
// 2, kept between 18 and f - 4. F puts the footer's top 44 above the bottom but never above g +
// 16, and B grows past H so the footer stays 44 tall in a short window. bt centres the 30-high
// button in the footer below its top pixel row. Example at 96 DPI, 680 × 476 and text height 20: e
// = 22, F = 432, bw = 184, bx = 484, bt = 439.
PaletteGeometry palette_geometry_for(int W, int H, std::uint32_t dpi, int text_height) {
  const auto S = [dpi](int n) { return scale_length(n, dpi); };
  const int m = S(12), f = S(48), g = m + f;
  const int e = std::min(std::max(text_height + S(2), S(18)), f - S(4));
  const int F = std::max(H - S(44), g + S(16));
  const int B = std::max(H, g + S(16) + S(44));
  const int bw = std::min(std::max(W - S(28), 1), S(184));
  const int bx = W - m - bw;
  const int bt = F + 1 + (B - F - 1 - S(30)) / 2;

  PaletteGeometry geo;
  // The max() lower bounds keep each rectangle a few pixels wide or tall even in a tiny client
  // area.
  geo.search_box = {m, m, std::max(W - m, m + S(80)), g};
  geo.search_glyph = {2 * m, m, m + S(40), g};
  // This centres the edit inside the search box; in the example above it is 12 + (48 - 22) / 2 =
  // 25.
  const int edit_top = m + (f - e) / 2;
  geo.edit = {m + S(44), edit_top, std::max(geo.search_box.right - S(14), m + S(45)), edit_top + e};
  geo.list = {S(8), g + S(8), std::max(W - S(8), S(9)), std::max(F - S(4), g + S(9))};
  geo.footer = {0, F, W, B};
  geo.status = {S(16), F + 1, std::max(bx - m, S(17)), B};
  geo.button = {bx, bt, W - m, bt + S(30)};
  return geo;
}

// The offset is 22 % of the work height, cut back so the bottom stays inside the work area.
// Example: a 1040-high work area at 96 DPI gives min(1040 - 476, 228) = 228.
PixelRect place_palette(const PixelRect& work, std::uint32_t dpi) {
  const int width = std::min(scale_length(kPaletteWidth, dpi), work.width());
  const int height = std::min(scale_length(kPaletteHeight, dpi), work.height());
  const int x = work.left + (work.width() - width) / 2;
  const int offset = std::min(work.height() - height, static_cast<int>(static_cast<std::int64_t>(work.height()) * 22 / 100));
  const int y = offset > 0 ? work.top + offset : work.top;
  return {x, y, x + width, y + height};
}

// The card is inset 4 across and 2 down, and c is its middle. The marker and the 32-pixel tile are
// centred on c with H. A badge exists only for a non-negative text width: the text plus 18 of
// padding, right-aligned 12 from the card, with the title and detail ending 12 to its left. With a
// detail line, the 20-high title and 17-high detail are centred as a pair. Example at 96 DPI, 600
// × 52: card {4, 2, 596, 50}, c = 26, tile top 10.
RowLayout result_row_layout(int w, int h, std::uint32_t dpi, int badge_text_width, bool has_detail) {
  const auto S = [dpi](int n) { return scale_length(n, dpi); };
  const auto Hf = [dpi](int n) { return half_length(n, dpi); };
  RowLayout row;
  row.card = {S(4), S(2), w - S(4), h - S(2)};
  const int c = (row.card.top + row.card.bottom) / 2;
  row.center = c;
  row.marker = {row.card.left + S(2), c - Hf(18), row.card.left + S(2) + S(3), c - Hf(18) + S(18)};
  row.tile = {row.card.left + S(12), c - Hf(32), row.card.left + S(12) + S(32), c - Hf(32) + S(32)};
  int text_right = row.card.right - S(14);
  if (badge_text_width >= 0) {
    const int bw = badge_text_width + S(18);
    row.has_badge = true;
    row.badge = {row.card.right - S(12) - bw, c - Hf(20), row.card.right - S(12), c - Hf(20) + S(20)};
    text_right = row.badge.left - S(12);
  }
  const int x = row.tile.right + S(12);
  if (has_detail) {
    const int top = c - (S(20) + S(17)) / 2;
    row.title = {x, top, text_right, top + S(20)};
    row.detail = {x, top + S(20), text_right, top + S(20) + S(17)};
  } else {
    const int top = c - Hf(20);
    row.title = {x, top, text_right, top + S(20)};
  }
  return row;
}

// Each chip is its label plus 24, with 8 between chips, and the row is centred in list_width.
// Example at 96 DPI: labels of 40 and 50 in a 600-wide list start at (600 - 8 - 138) / 2 = 227,
// giving 227..291 and 299..373. A row wider than the list starts at a negative x, and no labels
// give no rects.
std::vector<PixelRect> scope_chip_rects(int list_width, int top, std::uint32_t dpi, const std::vector<int>& label_widths) {
  const auto S = [dpi](int n) { return scale_length(n, dpi); };
  std::vector<int> widths;
  int total = 0;
  for (int w : label_widths) {
    widths.push_back(w + S(24));
    total += widths.back();
  }
  const int gaps = label_widths.empty() ? 0 : static_cast<int>(label_widths.size() - 1) * S(8);
  int x = (list_width - gaps - total) / 2;
  std::vector<PixelRect> rects;
  for (int w : widths) {
    rects.push_back({x, top, x + w, top + S(26)});
    x += w + S(8);
  }
  return rects;
}

// Pressed takes precedence over hovered, and both factors grow from rest to hover to press.
ButtonFactors restore_button_factors(bool pressed, bool hovered) {
  if (pressed) return {0.17f, 0.74f};
  if (hovered) return {0.11f, 0.60f};
  return {0.04f, 0.38f};
}

}  // namespace zel_launcher
