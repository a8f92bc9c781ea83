// Everything the palette draws itself: the window's surface, the empty list, the result rows, the
// restore button, hover tracking and the result context menu. Every surface is painted off screen
// and copied in one BitBlt, so typing does not flicker.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>

#include "core_model/text.h"
#include "engine.h"
#include "palette_rows.h"
#include "win/palette_window.h"

namespace zel_launcher {
namespace {

// Scales n to the palette's current DPI through scale_length.
int S(const PaletteState& state, int n) { return scale_length(n, state.dpi); }

RECT rect_of(const PixelRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

constexpr UINT kCentred = DT_CENTER | DT_VCENTER;
constexpr UINT kCentredEllipsis = DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS;
constexpr UINT kLeftEllipsis = DT_VCENTER | DT_END_ELLIPSIS;
// DT_PATH_ELLIPSIS keeps a path's end and elides its middle.
constexpr UINT kLeftPathEllipsis = DT_VCENTER | DT_PATH_ELLIPSIS;

// Takes the text by value because DrawTextW may change it; empty text or a zero-width box draws
// nothing.
void draw_wide(HDC hdc, std::u16string text, const PixelRect& rect, HFONT font, Rgb color, UINT format) {
  if (text.empty() || rect.right <= rect.left) return;
  HGDIOBJ previous = SelectObject(hdc, font);
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, colorref(color));
  RECT r = rect_of(rect);
  // DT_PATH_ELLIPSIS may write into the text, so it gets its own copy with room to spare.
  text.resize(text.size() + 4, u'\0');
  // A length of -1 works because the padding ends in a terminator; DT_SINGLELINE is needed for
  // DT_VCENTER to apply, and DT_NOPREFIX keeps & characters visible.
  DrawTextW(hdc, reinterpret_cast<wchar_t*>(text.data()), -1, &r, format | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(hdc, previous);
}

// Invalid UTF-8 is replaced during conversion instead of being rejected.
void draw_text(HDC hdc, std::string_view text, const PixelRect& rect, HFONT font, Rgb color, UINT format) {
  if (text.empty()) return;
  draw_wide(hdc, core_model::utf8_to_utf16_lossy(text), rect, font, color, format);
}

void fill_rect(HDC hdc, const PixelRect& rect, Rgb color) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  SetDCBrushColor(hdc, colorref(color));
  const RECT r = rect_of(rect);
  // The stock DC brush takes the colour set just above, so no brush is created or deleted.
  FillRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// When not outlined, the pen takes the fill colour so no border shows; the previous brush and pen
// are restored afterwards.
void fill_rounded_box(HDC hdc, const PixelRect& rect, int ellipse, Rgb fill, bool outlined, Rgb outline) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  HGDIOBJ old_brush = SelectObject(hdc, GetStockObject(DC_BRUSH));
  HGDIOBJ old_pen = SelectObject(hdc, GetStockObject(DC_PEN));
  SetDCBrushColor(hdc, colorref(fill));
  SetDCPenColor(hdc, colorref(outlined ? outline : fill));
  RoundRect(hdc, rect.left, rect.top, rect.right, rect.bottom, ellipse, ellipse);
  SelectObject(hdc, old_pen);
  SelectObject(hdc, old_brush);
}

// Width in pixels of the text in the given font, used to size badges and scope chips.
int text_width(HDC hdc, HFONT font, std::string_view text) {
  const std::u16string units = core_model::utf8_to_utf16_lossy(text);
  HGDIOBJ previous = SelectObject(hdc, font);
  SIZE size{};
  GetTextExtentPoint32W(hdc, reinterpret_cast<const wchar_t*>(units.c_str()), static_cast<int>(units.size()), &size);
  SelectObject(hdc, previous);
  return size.cx;
}

// The icon glyphs as plain shapes, for systems without either icon face (where the glyph
// characters would come out as empty boxes).
void draw_shape_glyph(HDC hdc, char16_t glyph, const PixelRect& rect, Rgb color, std::uint32_t dpi) {
  // The shape box is 16 scaled pixels, centred in rect.
  const int size = scale_length(16, dpi);
  // Half of 3 scaled pixels, but never less than 1.
  const int pen_width = std::max(1, scale_length(3, dpi) / 2);
  const int l = (rect.left + rect.right - size) / 2, t = (rect.top + rect.bottom - size) / 2;
  const int r = l + size, b = t + size;
  HPEN pen = CreatePen(PS_SOLID, pen_width, colorref(color));
  HGDIOBJ old_pen = SelectObject(hdc, pen);
  // Shapes are outlined hollow by default; the cases that fill select the DC brush themselves.
  HGDIOBJ old_brush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
  SetDCBrushColor(hdc, colorref(color));
  const auto fill = [&](int x0, int y0, int x1, int y1) {
    const RECT box{x0, y0, x1, y1};
    FillRect(hdc, &box, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  };
  const auto line = [&](int x0, int y0, int x1, int y1) {
    MoveToEx(hdc, x0, y0, nullptr);
    LineTo(hdc, x1, y1);
  };
  // One eighth of the box, at least 1: a 16-pixel box gives unit 2.
  const int unit = std::max(1, size / 8);
  switch (glyph) {
    case 0xE71D: {  // apps: four tiles
      // Each cell is half the box minus a one-unit gap: with size 16 and unit 2, cell is 7.
      const int cell = (size - unit) / 2;
      fill(l, t, l + cell, t + cell);
      fill(r - cell, t, r, t + cell);
      fill(l, b - cell, l + cell, b);
      fill(r - cell, b - cell, r, b);
      break;
    }
    case 0xE713: {  // settings: a ring with its hub
      Ellipse(hdc, l + unit, t + unit, r - unit, b - unit);
      SelectObject(hdc, GetStockObject(DC_BRUSH));
      Ellipse(hdc, l + 3 * unit, t + 3 * unit, r - 3 * unit, b - 3 * unit);
      break;
    }
    case 0xE7C4:  // a window: frame and title bar
      Rectangle(hdc, l, t + unit, r, b - unit);
      fill(l, t + unit, r, t + 3 * unit);
      break;
    case 0xE8A5:  // a page with a folded corner
      line(l + 2 * unit, t, r - 3 * unit, t);
      line(r - 3 * unit, t, r - unit, t + 2 * unit);
      line(r - unit, t + 2 * unit, r - unit, b);
      line(r - unit, b, l + 2 * unit, b);
      line(l + 2 * unit, b, l + 2 * unit, t);
      break;
    case 0xE8B7: {  // a folder
      SelectObject(hdc, GetStockObject(DC_BRUSH));
      const POINT shape[] = {{l, t + unit}, {l + 3 * unit, t + unit}, {l + 4 * unit, t + 2 * unit},
                             {r, t + 2 * unit}, {r, b - unit}, {l, b - unit}};
      Polygon(hdc, shape, 6);
      break;
    }
    case 0xE8EF:  // a calculator: body, display and keys
      Rectangle(hdc, l + unit, t, r - unit, b);
      fill(l + 2 * unit, t + unit + unit / 2, r - 2 * unit, t + 3 * unit);
      // A 2 × 2 grid of keys below the display, three units apart across and two units apart down.
      for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) {
          const int x = l + 2 * unit + col * 3 * unit, y = t + 4 * unit + row * 2 * unit;
          fill(x, y, x + unit + 1, y + unit + 1);
        }
      break;
    default: {  // search: a lens and its handle
      const int lens = size * 5 / 8;
      Ellipse(hdc, l, t, l + lens, t + lens);
      line(l + lens - unit, t + lens - unit, r - 1, b - 1);
      break;
    }
  }
  SelectObject(hdc, old_brush);
  SelectObject(hdc, old_pen);
  // The pen is the only object created here; stock objects need no deletion.
  DeleteObject(pen);
}

void draw_glyph(const PaletteState& state, HDC hdc, char16_t glyph, const PixelRect& rect, Rgb color) {
  // Without an icon face, the glyph is drawn as shapes instead of as text.
  if (state.icon_face_missing) {
    draw_shape_glyph(hdc, glyph, rect, color, state.dpi);
    return;
  }
  draw_wide(hdc, std::u16string(1, glyph), rect, state.icon_font, color, kCentred);
}

// Paints w × h at the rectangle's top-left corner through a memory bitmap; straight onto the
// target when the bitmap cannot be made.
template <class Painter>
void double_buffered(HDC target, const RECT& rect, Painter&& paint) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  // An empty rectangle paints nothing.
  if (w <= 0 || h <= 0) return;
  HDC memory = CreateCompatibleDC(target);
  HBITMAP bitmap = memory ? CreateCompatibleBitmap(target, w, h) : nullptr;
  // Fallback: the viewport origin is shifted so the painter still draws from (0, 0) directly on
  // the target.
  if (!memory || !bitmap) {
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    const int saved = SaveDC(target);
    OffsetViewportOrgEx(target, rect.left, rect.top, nullptr);
    paint(target, w, h);
    RestoreDC(target, saved);
    return;
  }
  HGDIOBJ previous = SelectObject(memory, bitmap);
  paint(memory, w, h);
  (void)BitBlt(target, rect.left, rect.top, w, h, memory, 0, 0, SRCCOPY);
  // The bitmap is deselected before it is deleted, since GDI does not delete a bitmap that is
  // still selected.
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

// Paints the window background, the rounded search field with its underline and glyph, and the
// footer with its top separator.
void paint_window_surface(PaletteState& state, HDC hdc, int w, int h, const PaletteGeometry& g, bool focused) {
  const PaletteColors& c = state.colors;
  fill_rect(hdc, {0, 0, w, h}, c.window);
  fill_rounded_box(hdc, g.search_box, S(state, 16), c.field, true, c.field_border);
  // The focus underline, clipped to the field's rounded corners.
  const PixelRect& box = g.search_box;
  // Region right and bottom edges are exclusive, hence the +1 so the clip covers the box RoundRect
  // drew.
  HRGN clip = CreateRoundRectRgn(box.left, box.top, box.right + 1, box.bottom + 1, S(state, 16), S(state, 16));
  if (clip) SelectClipRgn(hdc, clip);
  // Focused, the underline is 2 scaled pixels in the accent colour; otherwise it is 1 pixel in a
  // mix of the border and text colours.
  const int k = focused ? S(state, 2) : 1;
  fill_rect(hdc, {box.left, box.bottom - k, box.right, box.bottom}, focused ? c.accent : mix(c.field_border, c.text, 0.22f));
  if (clip) {
    SelectClipRgn(hdc, nullptr);
    DeleteObject(clip);
  }
  draw_glyph(state, hdc, kSearchGlyph, g.search_glyph, c.text_secondary);
  fill_rect(hdc, g.footer, c.footer);
  // A one-pixel separator line along the footer's top edge.
  fill_rect(hdc, {g.footer.left, g.footer.top, g.footer.right, g.footer.top + 1}, c.footer_separator);
}

void paint_empty_state(PaletteState& state, HDC hdc, int W, int H_, const EmptyList& mode) {
  const PaletteColors& c = state.colors;
  fill_rect(hdc, {0, 0, W, H_}, c.window);
  // Blank shows only the background; NoResults shows two lines; every other mode shows the full
  // start-up help.
  if (mode.mode == EmptyListMode::Blank) return;
  const int left = S(state, 16), right = W - S(state, 16);
  if (mode.mode == EmptyListMode::NoResults) {
    // Centres the 44-pixel block of two lines, then lifts it by 10 scaled pixels.
    const int y0 = (H_ - S(state, 44)) / 2 - S(state, 10);
    draw_text(hdc, "No results for \u201C" + mode.query + "\u201D", {left, y0, right, y0 + S(state, 22)}, state.title_font,
              c.text, kCentredEllipsis);
    const int y1 = y0 + S(state, 26);
    draw_text(hdc, "Try other words, or a scope such as files: or settings:", {left, y1, right, y1 + S(state, 18)},
              state.body_font, c.text_secondary, kCentredEllipsis);
    return;
  }
  // Centres a 144-pixel block but never places it closer than 8 scaled pixels to the top, so a
  // short list still shows the heading.
  const int y0 = std::max(S(state, 8), (H_ - S(state, 144)) / 2 - S(state, 8));
  draw_text(hdc, "Start typing to search this PC", {left, y0, right, y0 + S(state, 22)}, state.title_font, c.text,
            kCentredEllipsis);
  const int y1 = y0 + S(state, 26);
  draw_text(hdc, "Apps, files, settings and open windows. Narrow it with a scope:", {left, y1, right, y1 + S(state, 18)},
            state.body_font, c.text_secondary, kCentredEllipsis);
  const int chips_top = y0 + S(state, 60);
  std::vector<int> widths;
  for (const char* label : kScopeChips) widths.push_back(text_width(hdc, state.body_font, label));
  // Chip rectangles are built from the measured label widths, so each label fits its chip.
  const auto chips = scope_chip_rects(W, chips_top, state.dpi, widths);
  for (std::size_t i = 0; i < chips.size(); ++i) {
    fill_rounded_box(hdc, chips[i], S(state, 26), c.field, true, c.field_border);
    draw_text(hdc, kScopeChips[i], chips[i], state.body_font, c.text, kCentred);
  }
  const int y3 = chips_top + S(state, 26) + S(state, 16);
  draw_text(hdc, "Enter to open  \u00B7  Esc to close", {left, y3, right, y3 + S(state, 18)}, state.body_font, c.text_muted,
            kCentredEllipsis);
  const int y4 = chips_top + S(state, 26) + S(state, 40);
  draw_text(hdc, "Right-click a result for more actions", {left, y4, right, y4 + S(state, 18)}, state.body_font,
            c.text_muted, kCentredEllipsis);
}

void paint_empty_list(PaletteState& state, HDC hdc, const RECT& rect) {
  // The mode depends on the query, whether the shown results are final and current, and whether
  // any results exist.
  const EmptyList mode = empty_list_for(state.query, state.shown_final, list_is_current(state), state.results.empty());
  double_buffered(hdc, rect, [&](HDC dc, int w, int h) { paint_empty_state(state, dc, w, h, mode); });
}

void paint_result_row(PaletteState& state, HDC hdc, int w, int h, const std::string& title, const RowLook& look,
                      bool selected, bool focused, bool hovered) {
  const PaletteColors& c = state.colors;
  fill_rect(hdc, {0, 0, w, h}, c.window);
  const std::string_view badge_text = row_badge_text(look.kind);
  const int badge_width = badge_text.empty() ? -1 : text_width(hdc, state.badge_font, badge_text);
  // A width of -1 tells the layout that this row has no badge.
  const RowLayout row = result_row_layout(w, h, state.dpi, badge_width, !look.detail.empty());
  Rgb bg = c.window;
  // A selected row gets a card with an accent marker; its border is the accent colour only while
  // the list has focus.
  if (selected) {
    fill_rounded_box(hdc, row.card, S(state, 12), c.row_selected, true, focused ? c.accent : c.row_selected_border);
    bg = c.row_selected;
    fill_rounded_box(hdc, row.marker, S(state, 3), c.accent, false, c.accent);
  } else if (hovered) {
    fill_rounded_box(hdc, row.card, S(state, 12), c.row_hover, false, c.row_hover);
    bg = c.row_hover;
  }
  const Rgb glyph_color = row_glyph_color(look.kind, c);
  // Dark themes get a stronger tint, 0.16 against 0.10.
  const float t = c.is_dark ? 0.16f : 0.10f;
  fill_rounded_box(hdc, row.tile, S(state, 12), mix(bg, glyph_color, t), false, bg);
  draw_glyph(state, hdc, row_glyph(look.kind), row.tile, glyph_color);
  if (row.has_badge) {
    fill_rounded_box(hdc, row.badge, S(state, 20), mix(bg, glyph_color, t), true, mix(bg, glyph_color, 0.3f));
    draw_text(hdc, badge_text, row.badge, state.badge_font, glyph_color, kCentred);
  }
  draw_text(hdc, title, row.title, state.title_font, c.text, kLeftEllipsis);
  if (!look.detail.empty())
    draw_text(hdc, look.detail, row.detail, state.body_font, c.text_secondary,
              row_detail_is_path(look.kind) ? kLeftPathEllipsis : kLeftEllipsis);
}

void paint_restore_button(PaletteState& state, HDC hdc, int w, int h, bool pressed, bool focus) {
  const PaletteColors& c = state.colors;
  fill_rect(hdc, {0, 0, w, h}, c.footer);
  // The face and outline mix factors depend on whether the button is pressed and hovered.
  const ButtonFactors f = restore_button_factors(pressed, state.button_hovered);
  fill_rounded_box(hdc, {0, 0, w, h}, S(state, 12), mix(c.window, c.text, f.face), true,
                   focus ? c.accent : mix(c.window, c.text, f.outline));
  draw_text(hdc, "Restore Microsoft Search", {0, 0, w, h}, state.body_font, c.text, kCentredEllipsis);
}

int list_count(const PaletteState& state) {
  // DefSubclassProc sends the message straight to the list's own procedure, bypassing this
  // subclass.
  const LRESULT n = DefSubclassProc(state.list, LB_GETCOUNT, 0, 0);
  // LB_ERR is negative and counts as no rows.
  return n < 0 ? 0 : static_cast<int>(n);
}

std::optional<RECT> row_rect(const PaletteState& state, int row) {
  RECT r;
  // LB_ERR is returned for a row outside the list.
  if (SendMessageW(state.list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r)) == LB_ERR)
    return std::nullopt;
  return r;
}

void invalidate_row(const PaletteState& state, int row) {
  // FALSE skips erasing the background, since the row repaints all of its pixels.
  if (auto r = row_rect(state, row)) InvalidateRect(state.list, &*r, FALSE);
}

// TrackMouseEvent delivers one WM_MOUSELEAVE per request, so it is re-armed on every mouse move.
void track_leave(HWND window) {
  TRACKMOUSEEVENT track{};
  track.cbSize = sizeof(track);
  track.dwFlags = TME_LEAVE;
  track.hwndTrack = window;
  (void)TrackMouseEvent(&track);
}

void append_menu_item(HMENU menu, UINT id, std::string_view text) {
  const std::u16string units = core_model::utf8_to_utf16_lossy(text);
  (void)AppendMenuW(menu, MF_STRING, id, reinterpret_cast<const wchar_t*>(units.c_str()));
}

void append_menu_separator(HMENU menu) { (void)AppendMenuW(menu, MF_SEPARATOR, 0, nullptr); }

}  // namespace

void paint_palette(PaletteState& state, HDC hdc) {
  RECT client;
  if (!GetClientRect(state.hwnd, &client)) return;
  const auto geometry = palette_geometry(state);
  if (!geometry) return;
  const bool focused = GetFocus() == state.edit;
  double_buffered(hdc, client, [&](HDC dc, int w, int h) { paint_window_surface(state, dc, w, h, *geometry, focused); });
}

void draw_result_row(PaletteState& state, const DRAWITEMSTRUCT& item) {
  // An item id beyond the current results is ignored.
  if (item.itemID >= state.results.size()) return;
  // Copies: drawing must not hold a reference into the list.
  const std::string title = state.results[item.itemID].title;
  const RowLook look = row_look(state.results[item.itemID].subtitle);
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const bool focused = selected && (item.itemState & ODS_FOCUS) != 0;
  const bool hovered = state.hovered_row == static_cast<int>(item.itemID);
  double_buffered(item.hDC, item.rcItem,
                  [&](HDC dc, int w, int h) { paint_result_row(state, dc, w, h, title, look, selected, focused, hovered); });
}

void draw_restore_button(PaletteState& state, const DRAWITEMSTRUCT& item) {
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool focus = (item.itemState & ODS_FOCUS) != 0;
  double_buffered(item.hDC, item.rcItem, [&](HDC dc, int w, int h) { paint_restore_button(state, dc, w, h, pressed, focus); });
}

// Returns whether the message was handled here and the result to return; false means the default
// procedure processes it.
std::pair<bool, LRESULT> list_subclass_message(PaletteState& state, HWND window, UINT message, WPARAM wparam,
                                               LPARAM lparam) {
  if (window == state.list) {
    switch (message) {
      case WM_ERASEBKGND:
        // With no rows, WM_PAINT paints the whole surface, so erasing is skipped to avoid a flash.
        if (list_count(state) <= 0) return {true, 1};
        return {false, 0};
      case WM_PAINT: {
        // When rows exist, the list box paints them itself through owner-draw.
        if (list_count(state) > 0) return {false, 0};
        PAINTSTRUCT paint;
        HDC hdc = BeginPaint(window, &paint);
        RECT client;
        if (hdc && GetClientRect(window, &client)) paint_empty_list(state, hdc, client);
        EndPaint(window, &paint);
        return {true, 0};
      }
      case WM_MOUSEMOVE: {
        const int count = list_count(state);
        const LRESULT hit = SendMessageW(window, LB_ITEMFROMPOINT, 0, lparam);
        const int row = LOWORD(hit);
        // The casts to short keep negative coordinates, which occur on monitors left of or above
        // the primary one.
        const POINT point{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
        bool over = false;
        // A nonzero high word means the point is outside the client area; the rectangle check also
        // rejects the nearest row that is reported for points below the last row.
        if (count > 0 && HIWORD(hit) == 0 && row < count) {
          const auto r = row_rect(state, row);
          over = r && PtInRect(&*r, point);
        }
        const std::optional<int> previous = state.hovered_row;
        if (over) {
          state.hovered_row = row;
          // When the hover moves, only the old and new rows are repainted.
          if (previous != row) {
            if (previous) invalidate_row(state, *previous);
            invalidate_row(state, row);
          }
        } else {
          state.hovered_row.reset();
          if (previous) invalidate_row(state, *previous);
        }
        track_leave(window);
        return {false, 0};
      }
      case WM_MOUSELEAVE: {
        const std::optional<int> previous = std::exchange(state.hovered_row, std::nullopt);
        if (previous) invalidate_row(state, *previous);
        return {false, 0};
      }
      default:
        return {false, 0};
    }
  }
  if (window == state.restore_button) {
    // Acts only on the first move, so hovering does not repaint the button on every move.
    if (message == WM_MOUSEMOVE && !state.button_hovered) {
      state.button_hovered = true;
      track_leave(window);
      InvalidateRect(window, nullptr, FALSE);
    } else if (message == WM_MOUSELEAVE) {
      state.button_hovered = false;
      InvalidateRect(window, nullptr, FALSE);
    }
  }
  return {false, 0};
}

void show_result_menu(PaletteState& state, LPARAM point) {
  const int count = list_count(state);
  if (count <= 0 || !list_is_current(state)) return;
  int row = -1;
  POINT at{};
  // A point of -1 means the menu was opened from the keyboard; the menu then appears under the
  // selected row, 48 scaled pixels in.
  if (point == -1) {
    row = static_cast<int>(SendMessageW(state.list, LB_GETCURSEL, 0, 0));
    if (row < 0 || row >= count) return;
    const auto r = row_rect(state, row);
    if (!r) return;
    at = POINT{r->left + S(state, 48), r->bottom};
    ClientToScreen(state.list, &at);
  } else {
    at = POINT{static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
    POINT local = at;
    ScreenToClient(state.list, &local);
    const LRESULT hit = SendMessageW(state.list, LB_ITEMFROMPOINT, 0, MAKELPARAM(local.x, local.y));
    row = LOWORD(hit);
    if (HIWORD(hit) != 0 || row >= count) return;
    const auto r = row_rect(state, row);
    if (!r || !PtInRect(&*r, local)) return;
    // A right-click first selects the row under the pointer and marks the choice as the user's.
    state.user_selected = true;
    SendMessageW(state.list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  }
  if (row < 0 || static_cast<std::size_t>(row) >= state.results.size()) return;
  // A copy, so the command acts on this result even if the results change during the menu.
  const LauncherResult result = state.results[static_cast<std::size_t>(row)];
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  for (const MenuEntry& entry : result_menu_entries(result)) {
    if (entry.id == 0) append_menu_separator(menu);
    else append_menu_item(menu, entry.id, entry.text);
  }
  // menu_open stays set for the whole modal menu loop.
  state.menu_open = true;
  const UINT command = static_cast<UINT>(
      TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, state.hwnd, nullptr));
  state.menu_open = false;
  (void)DestroyMenu(menu);
  if (command != 0) run_menu_command(state, palette_view(state), command, result);
}

void release_gdi(PaletteState& state) {
  // Each font and brush is deleted and set to null, so a second call does nothing.
  for (HFONT* font : {&state.query_font, &state.title_font, &state.body_font, &state.badge_font, &state.icon_font}) {
    if (*font) DeleteObject(*font);
    *font = nullptr;
  }
  for (HBRUSH* brush : {&state.window_brush, &state.field_brush, &state.footer_brush}) {
    if (*brush) DeleteObject(*brush);
    *brush = nullptr;
  }
}

}  // namespace zel_launcher
