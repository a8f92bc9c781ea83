#pragma once
// The palette window on Windows: the resident instance's window and message loop, its theme and
// layout, and its owner-drawn painting. Everything here runs on the palette's UI thread.
#include <windows.h>

#include <optional>
#include <utility>

#include "launcher_engine.h"
#include "palette.h"
#include "palette_theme.h"
#include "win_api/handles.h"
#include "win_api/result.h"

namespace zel_launcher {

inline constexpr wchar_t kPaletteClassW[] = L"ZelLauncherPalette.v1";
inline constexpr wchar_t kPaletteMutexW[] = L"Local\\ZelLauncherPalette.v1";
inline constexpr wchar_t kReadyPropertyW[] = L"ZelLauncherReady.v1";

enum ControlId : int { kEditId = 1001, kListId = 1002, kStatusId = 1003, kRestoreButtonId = 1004 };
inline constexpr UINT_PTR kRefreshTimer = 1;
inline constexpr UINT kRefreshMs = 900;

// ---- Other launcher processes (launcher_host.cpp) ---------------------------------------------

// Posts WM_LAUNCHER_SHOW to a ready resident window; true when posted.
bool signal_show();
// Posts WM_LAUNCHER_QUIT and waits up to 5 s for the resident process.
win_api::Status stop_resident();

// ---- The window (palette_window.cpp) -----------------------------------------------------------

// The resident instance's claim to be the only one: the named mutex, held while the returned handle
// stays open; none when another process holds it already. Taken before anything else is started.
win_api::Result<std::optional<win_api::OwnedHandle>> claim_resident_instance();
// The resident instance: window, search and hook threads, ready property, message loop. The caller
// holds the claim.
win_api::Status run_resident(LauncherEngine engine);
LRESULT CALLBACK launcher_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
void show_launcher_window(PaletteState& state);
void hide_launcher_window(PaletteState& state);
void spawn_restore(PaletteState& state);
// The UI thread's palette, once installed; messages before that get default processing.
void install_palette(PaletteState& state);
PaletteState* installed_palette();
// Runs an action on the installed palette; false (and nothing run) before installation.
template <class Action>
bool with_palette(Action&& action) {
  PaletteState* state = installed_palette();
  if (!state) return false;
  action(*state);
  return true;
}
// Creates a child with WS_CHILD | WS_VISIBLE at 0,0 sized 1 × 1.
win_api::Result<HWND> create_child_control(HWND parent, HINSTANCE instance, int id, const wchar_t* class_name,
                                           const wchar_t* text, DWORD extra_styles);
void set_window_text(HWND window, std::string_view utf8);
// Key and mouse handling before dispatch; true when the message must not be dispatched.
bool pretranslate_key(PaletteState& state, MSG& message);
void invalidate_search_box(PaletteState& state);
// The steps of a show, reported as each ends to a probe the latency benchmark installs; no probe
// is installed in the program.
enum class ShowPhase : int { Begin, Reset, Placed, Mapped, Painted, Focused, Count };
using ShowProbe = void (*)(ShowPhase);
void set_show_probe(ShowProbe probe);

// ---- Theme, fonts, geometry (palette_theme.cpp) ------------------------------------------------

bool read_apps_use_light_theme();
void apply_theme(PaletteState& state, bool force);
bool font_face_installed(const wchar_t* face);
void choose_font_faces(PaletteState& state);
void layout_palette(PaletteState& state);
std::optional<PaletteGeometry> palette_geometry(const PaletteState& state);
COLORREF colorref(Rgb color);
// DwmSetWindowAttribute where the compositor is there; nothing otherwise.
void set_window_attribute(HWND window, DWORD attribute, const void* value, DWORD size);

// ---- Painting (palette_paint.cpp) --------------------------------------------------------------

void paint_palette(PaletteState& state, HDC hdc);
void draw_result_row(PaletteState& state, const DRAWITEMSTRUCT& item);
void draw_restore_button(PaletteState& state, const DRAWITEMSTRUCT& item);
void show_result_menu(PaletteState& state, LPARAM point);
// The list box's and the button's subclass handler: (handled, result).
std::pair<bool, LRESULT> list_subclass_message(PaletteState& state, HWND window, UINT message, WPARAM wparam,
                                               LPARAM lparam);
void release_gdi(PaletteState& state);

// The controls of the installed palette as the search cycle uses them.
PaletteView& palette_view(PaletteState& state);

}  // namespace zel_launcher
