// The palette follows the Windows app theme and its monitor's DPI: colours and brushes, window
// manager attributes and control themes, the five fonts, and the children's places.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "core_model/text.h"
#include "win/palette_window.h"
#include "win/system_library.h"
#include "win_api/reg.h"

namespace zel_launcher {
namespace {

// kRoundCorners is the value written for kCornerAttribute. All of these go through
// set_window_attribute, so a system without the compositor export leaves the window unchanged.
constexpr DWORD kDarkModeAttribute = 20;    // immersive dark mode
constexpr DWORD kCornerAttribute = 33;      // corner preference
constexpr DWORD kBorderColorAttribute = 34; // border colour
constexpr DWORD kRoundCorners = 2;

// The library is loaded once per process, on first use, as a function-local static. A failed load
// stays failed for the life of the process.
const win_api::Result<win_api::SystemLibrary>& uxtheme() {
  static const auto library = win_api::SystemLibrary::load(L"uxtheme.dll");
  return library;
}

void set_control_theme(HWND control, const wchar_t* name) {
  using SetTheme = HRESULT WINAPI(HWND, LPCWSTR, LPCWSTR);
  // The export is resolved once. It is null when the library or the export is missing, and then
  // every later call does nothing.
  static SetTheme* const set = uxtheme() ? uxtheme()->function<SetTheme>("SetWindowTheme") : nullptr;
  if (set) (void)set(control, name, nullptr);
}

// Dark menus and scroll bars follow the app mode that these unnamed exports set.
void set_preferred_app_mode(bool light) {
  using SetMode = int WINAPI(int);
  using Flush = void WINAPI();
  // Unlike uxtheme(), this loads the library on each call. Each ordinal is called only if it
  // resolves, so a missing one just skips that step.
  auto library = win_api::SystemLibrary::load(L"uxtheme.dll");
  if (!library) return;
  if (auto* set = library->ordinal<SetMode>(135)) (void)set(light ? 3 : 1);
  if (auto* flush = library->ordinal<Flush>(136)) flush();
}

// Returns the window's DPI, or 96 when the export is absent.
UINT window_dpi(HWND window) {
  using GetDpi = UINT WINAPI(HWND);
  static GetDpi* const get =
      reinterpret_cast<GetDpi*>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  const UINT dpi = get ? get(window) : 96;
  // A result of 0 (failure) or anything up to 96 becomes 96, so callers never scale by zero. For
  // example, 0 gives 96 and 144 stays 144.
  return dpi < 97 ? 96 : dpi;
}

// Returns null if creation fails. delete_object and the font swaps in layout_palette tolerate a
// null handle.
HFONT make_font(int tenths, int weight, const std::u16string& face, UINT dpi) {
  return CreateFontW(font_height(tenths, dpi), 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, reinterpret_cast<const wchar_t*>(face.c_str()));
}

// This accepts null, so swaps can free every old slot, including slots that were never filled on
// the first pass.
void delete_object(HGDIOBJ object) {
  if (object) DeleteObject(object);
}

}  // namespace

// The library and the export are resolved once. The HRESULT is dropped, so an attribute the system
// rejects leaves the window as it was.
void set_window_attribute(HWND window, DWORD attribute, const void* value, DWORD size) {
  using SetAttribute = HRESULT WINAPI(HWND, DWORD, LPCVOID, DWORD);
  static const auto library = win_api::SystemLibrary::load(L"dwmapi.dll");
  static SetAttribute* const set = library ? library->function<SetAttribute>("DwmSetWindowAttribute") : nullptr;
  if (set) (void)set(window, attribute, value, size);
}

COLORREF colorref(Rgb color) { return RGB(color.r, color.g, color.b); }

// A missing or unreadable value reads as false, so the palette falls back to dark. Only a present,
// nonzero value means light.
bool read_apps_use_light_theme() {
  const auto value = win_api::reg_read_dword(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                             "AppsUseLightTheme");
  return value && *value != 0;
}

// state.theme holds 0 for dark and 1 for light; any other value never matches, so the work always
// runs. Brushes are replaced, not reused, so the control-colour handlers always get brushes in the
// current colours.
void apply_theme(PaletteState& state, bool force) {
  const bool light = read_apps_use_light_theme();
  // Example: with theme 1 and the registry still light, this returns early. With theme 2 (as set
  // at start-up) or force set, it rebuilds.
  if (!force && state.theme <= 1 && state.theme == (light ? 1 : 0)) return;
  state.theme = light ? 1 : 0;
  set_preferred_app_mode(light);

  state.colors = palette_colors(light);
  // New brushes are created before the old ones are freed. The old ones are deleted only after the
  // window is invalidated, so no handler hands out a deleted brush.
  HBRUSH old[3] = {state.window_brush, state.field_brush, state.footer_brush};
  state.window_brush = CreateSolidBrush(colorref(state.colors.window));
  state.field_brush = CreateSolidBrush(colorref(state.colors.field));
  state.footer_brush = CreateSolidBrush(colorref(state.colors.footer));

  const BOOL dark = light ? FALSE : TRUE;
  set_window_attribute(state.hwnd, kDarkModeAttribute, &dark, sizeof dark);
  set_window_attribute(state.hwnd, kCornerAttribute, &kRoundCorners, sizeof kRoundCorners);
  const COLORREF border = colorref(state.colors.border);
  set_window_attribute(state.hwnd, kBorderColorAttribute, &border, sizeof border);

  // The list gets a named theme in both modes. The edit gets a name only in dark mode.
  set_control_theme(state.list, light ? L"Explorer" : L"DarkMode_Explorer");
  set_control_theme(state.edit, light ? nullptr : L"DarkMode_CFD");

  // RDW_ALLCHILDREN makes the children ask for their colours again, and RDW_FRAME covers the
  // non-client frame.
  RedrawWindow(state.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
  for (HBRUSH brush : old) delete_object(brush);
}

// GDI maps a missing face to a substitute without failing. Reading back the face actually selected
// is what tells whether the requested one is installed.
bool font_face_installed(const wchar_t* face) {
  HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, face);
  if (!font) return false;
  HDC screen = GetDC(nullptr);
  // The buffer holds 64 characters. A longer name is cut and force-terminated, so it can only
  // compare unequal.
  wchar_t chosen[64] = {};
  if (screen) {
    HGDIOBJ previous = SelectObject(screen, font);
    const int n = GetTextFaceW(screen, 64, chosen);
    // On failure the read-back name is empty, so the comparison fails.
    if (n <= 0) chosen[0] = L'\0';
    chosen[63] = L'\0';
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
  }
  DeleteObject(font);
  const std::string got = core_model::utf16_to_utf8_lossy(std::u16string_view(reinterpret_cast<const char16_t*>(chosen)));
  const std::string wanted =
      core_model::utf16_to_utf8_lossy(std::u16string_view(reinterpret_cast<const char16_t*>(face)));
  // The names are compared case-insensitively in ASCII after converting both to UTF-8.
  return core_model::eq_ignore_ascii_case(got, wanted);
}

void choose_font_faces(PaletteState& state) {
  state.text_face = font_face_installed(L"Segoe UI Variable Text") ? u"Segoe UI Variable Text" : u"Segoe UI";
  const bool fluent = font_face_installed(L"Segoe Fluent Icons");
  state.icon_face = fluent ? u"Segoe Fluent Icons" : u"Segoe MDL2 Assets";
  // This is true only when neither icon face is found. When the first icon face is present, the
  // second check is skipped.
  state.icon_face_missing = !fluent && !font_face_installed(L"Segoe MDL2 Assets");
}

std::optional<PaletteGeometry> palette_geometry(const PaletteState& state) {
  RECT client;
  if (!GetClientRect(state.hwnd, &client)) return std::nullopt;
  // Returns nullopt when the client rect can't be read. Otherwise the geometry comes from the
  // client size, the stored DPI and the measured text height.
  return palette_geometry_for(client.right - client.left, client.bottom - client.top, state.dpi, state.text_height);
}

void layout_palette(PaletteState& state) {
  // state.dpi is overwritten before the comparison result is used. Fonts are rebuilt only when the
  // DPI differs from the last stored value; otherwise only positions are checked.
  const UINT dpi = window_dpi(state.hwnd);
  const UINT previous = state.dpi;
  state.dpi = dpi;
  if (dpi != previous) {
    HFONT old[5] = {state.query_font, state.title_font, state.body_font, state.badge_font, state.icon_font};
    HFONT query = make_font(150, 400, state.text_face, dpi);
    // This is the fallback height when no screen DC is available or the metrics call fails.
    int text_height = scale_length(20, dpi);
    if (HDC screen = GetDC(nullptr)) {
      HGDIOBJ previous_font = SelectObject(screen, query);
      TEXTMETRICW metrics;
      if (GetTextMetricsW(screen, &metrics)) text_height = metrics.tmHeight;
      SelectObject(screen, previous_font);
      ReleaseDC(nullptr, screen);
    }
    // text_height is the query font's measured height. palette_geometry uses it, so it must be set
    // before the placement below.
    state.text_height = text_height;
    state.query_font = query;
    state.title_font = make_font(145, 600, state.text_face, dpi);
    state.body_font = make_font(120, 400, state.text_face, dpi);
    state.badge_font = make_font(110, 600, state.text_face, dpi);
    state.icon_font = make_font(160, 400, state.icon_face, dpi);
    // Controls receive the new fonts before the old ones are deleted at the end, so no control
    // keeps a freed font.
    for (HWND control : {state.list, state.status, state.restore_button})
      SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.body_font), TRUE);
    SendMessageW(state.edit, WM_SETFONT, reinterpret_cast<WPARAM>(state.query_font), TRUE);
    // MAKELONG packs the left margin (0) and the right margin (a scaled 4) for EM_SETMARGINS.
    SendMessageW(state.edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(0, scale_length(4, dpi)));
    // The owner-drawn fixed list needs its row height reset whenever the DPI changes.
    SendMessageW(state.list, LB_SETITEMHEIGHT, 0, scale_length(kRowHeight, dpi));
    for (HFONT font : old) delete_object(font);
  }
  const auto geometry = palette_geometry(state);
  if (!geometry) return;
  // A control already in its place is left alone: each move repaints the window behind it.
  const auto place = [&state](HWND control, const PixelRect& r) {
    // An empty or inverted rectangle still gets a 1×1 window.
    const int w = std::max(r.width(), 1), h = std::max(r.height(), 1);
    RECT now{};
    // Mapping the two corners converts the screen rect into the palette's client coordinates, so
    // it can be compared with the target rect.
    if (GetWindowRect(control, &now) && MapWindowPoints(HWND_DESKTOP, state.hwnd, reinterpret_cast<POINT*>(&now), 2) &&
        now.left == r.left && now.top == r.top && now.right - now.left == w && now.bottom - now.top == h)
      return;
    (void)MoveWindow(control, r.left, r.top, w, h, TRUE);
  };
  place(state.edit, geometry->edit);
  place(state.list, geometry->list);
  place(state.status, geometry->status);
  place(state.restore_button, geometry->button);
  // FALSE skips the erase. The palette's own surface is repainted at the new layout by WM_PAINT.
  InvalidateRect(state.hwnd, nullptr, FALSE);
}

}  // namespace zel_launcher
