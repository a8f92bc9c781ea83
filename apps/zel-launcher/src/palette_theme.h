#pragma once
// The palette's look as numbers: the colours of the light and the dark theme, colour mixing, the
// scaling of lengths by DPI, font heights, the rectangles of the window's parts, the result row's
// parts and the window's place on its monitor. Pure functions; the window code in src/win draws
// with them.
#include <cstdint>
#include <vector>

namespace zel_launcher {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct PaletteColors {
  Rgb window, field, field_border, footer, footer_separator, row_selected, row_selected_border, row_hover, border,
      text, text_secondary, text_muted, accent, green, amber;
  bool is_dark = true;
  bool operator==(const PaletteColors&) const = default;
};

PaletteColors palette_colors(bool light);

// Each channel the nearest integer to a + (b - a) * t in single precision (halves away from zero),
// clamped to 0..255.
Rgb mix(Rgb a, Rgb b, float t);

// S(n): n pixels at 96 DPI scaled to `dpi` (taken as 96 below 97), rounded half up.
int scale_length(int n, std::uint32_t dpi);
// H(n): half of S(n), for centring.
int half_length(int n, std::uint32_t dpi);
// CreateFontW's height for a size in tenths of a pixel at 96 DPI (negative: character height).
int font_height(int tenths, std::uint32_t dpi);

struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  // Left and top inclusive, right and bottom exclusive.
  bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const PixelRect&) const = default;
};

struct PaletteGeometry {
  PixelRect search_box, search_glyph, edit, list, footer, status, button;
  bool operator==(const PaletteGeometry&) const = default;
};

inline constexpr int kPaletteWidth = 680;
inline constexpr int kPaletteHeight = 476;
inline constexpr int kRowHeight = 52;

// The seven rectangles for a client area of width × height; `text_height` is the search font's
// character height.
PaletteGeometry palette_geometry_for(int width, int height, std::uint32_t dpi, int text_height);

// Where the palette goes on a monitor: centred across, 22 % of the work height from the top (less
// when it would not fit), never larger than the work area.
PixelRect place_palette(const PixelRect& work_area, std::uint32_t dpi);

// ---- One result row ---------------------------------------------------------------------------

struct RowLayout {
  PixelRect card;    // the selected or hovered fill
  int center = 0;    // vertical middle of the card
  PixelRect marker;  // the selection marker
  PixelRect tile;    // the glyph tile
  bool has_badge = false;
  PixelRect badge;
  PixelRect title;
  PixelRect detail;  // empty when there is no detail line
};

// The parts of a row of w × h; `badge_text_width` is the badge text's width in pixels, negative
// for a row without badge.
RowLayout result_row_layout(int w, int h, std::uint32_t dpi, int badge_text_width, bool has_detail);

// ---- The empty list's scope chips -------------------------------------------------------------

// The chips' rectangles in a list of width `list_width`, their tops at `top`, from the widths of
// their labels.
std::vector<PixelRect> scope_chip_rects(int list_width, int top, std::uint32_t dpi, const std::vector<int>& label_widths);

// The restore button's face and outline mixing factors.
struct ButtonFactors {
  float face = 0;
  float outline = 0;
};
ButtonFactors restore_button_factors(bool pressed, bool hovered);

}  // namespace zel_launcher
