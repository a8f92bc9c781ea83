// The resident instance's only window: a borderless popup with the search field, the result
// list, the status line and the restore button; its start-up, show and hide, window procedure and
// message loop.
#include <windows.h>
#include <commctrl.h>
#include <shobjidl.h>
#include <atomic>
#include <cstdio>

#include "activation.h"
#include "core_model/text.h"
#include "palette_rows.h"
#include "ui_key.h"
#include "win/launcher_win.h"
#include "win/palette_window.h"
#include "win/system_library.h"
#include "win_api/com.h"
#include "win_api/error_text.h"
#include "win_api/process_runner.h"
#include "win_api/reg.h"

namespace zel_launcher {
namespace {

// The UI thread's palette; installed once, after it is finished.
thread_local PaletteState* t_palette = nullptr;
// The erase BeginPaint asks for is left to the paint that follows at once over the same surface.
thread_local bool t_in_begin_paint = false;

constexpr UINT kCueBanner = 0x1501;  // EM_SETCUEBANNER
constexpr DWORD kCloakAttribute = 13;  // DWMWA_CLOAK
// This is the gap in pixels between a parked palette and the nearest edge of the virtual screen.
constexpr int kParkingMargin = 64;

// The taskbar's list of buttons, for the palette's own (see set_taskbar_button); none when the
// shell does not offer it.
thread_local win_api::ComPtr<ITaskbarList> t_taskbar;

// The probe is read with a relaxed atomic load on each phase. When it is null, reporting does
// nothing.
std::atomic<ShowProbe> g_show_probe{nullptr};

void report_phase(ShowPhase phase) {
  if (const ShowProbe probe = g_show_probe.load(std::memory_order_relaxed)) probe(phase);
}

// A failure of a background thread, handed to the window thread.
void report_failure(const std::shared_ptr<ActivationNotice>& notice, HWND window, std::string text) {
  {
    // The text is stored under the lock before the message is posted. If two failures arrive
    // before it is handled, only the later text survives, and the second message finds nothing to
    // show.
    std::lock_guard guard(notice->lock);
    notice->text = std::move(text);
  }
  (void)PostMessageW(window, kLauncherActivationFailed, 0, 0);
}

// Hidden palettes stay mapped, parked: showing one then only moves it on-screen, which costs the
// window system far less than mapping it (most of a show's time otherwise). A parked palette is
// outside every monitor, disabled (no click or key reaches it), a tool window (no taskbar button,
// not in Alt+Tab) and cloaked where the compositor offers it, so to the user it is hidden.
bool palette_shown(const PaletteState& state) { return !state.parked && IsWindowVisible(state.hwnd); }

// Above and to the left of the virtual screen of the monitors attached now, clear of all of them.
POINT parking_spot(HWND window) {
  RECT rect{};
  (void)GetWindowRect(window, &rect);
  // Example: with the virtual screen starting at x = -1920 and a window 640 wide, x = -1920 - 640
  // - 64 = -2624. The window's right edge then sits 64 pixels left of every monitor.
  return POINT{GetSystemMetrics(SM_XVIRTUALSCREEN) - (rect.right - rect.left) - kParkingMargin,
               GetSystemMetrics(SM_YVIRTUALSCREEN) - (rect.bottom - rect.top) - kParkingMargin};
}

// Cloaking goes through the same compositor call as the theme attributes. Where it is unavailable,
// the parking spot alone keeps the palette out of sight.
void set_cloak(HWND window, bool cloaked) {
  const BOOL value = cloaked ? TRUE : FALSE;
  set_window_attribute(window, kCloakAttribute, &value, sizeof value);
}

// The taskbar does not notice the style change of a window that stays mapped, so the shown
// palette's button is added and the parked one's removed explicitly.
void set_taskbar_button(HWND window, bool present) {
  // Without a taskbar list, the palette relies on the tool-window style alone.
  if (!t_taskbar) return;
  (void)(present ? t_taskbar->AddTab(window) : t_taskbar->DeleteTab(window));
}

void set_app_window(HWND window, bool app) {
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
  // This swaps one extended-style bit for the other: app means APPWINDOW without TOOLWINDOW, and
  // parked means the reverse. The style is written only when it actually changes.
  const LONG_PTR wanted = app ? (style & ~WS_EX_TOOLWINDOW) | WS_EX_APPWINDOW : (style & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW;
  if (wanted != style) (void)SetWindowLongPtrW(window, GWL_EXSTYLE, wanted);
}

// The order below matters. The palette is cloaked and disabled before it moves, then re-shown at
// the spot with SWP_SHOWWINDOW, so it stays mapped rather than hidden.
void park_palette(PaletteState& state) {
  const HWND window = state.hwnd;
  if (!state.parked && IsWindowVisible(window) && GetForegroundWindow() == window) {
    // The activation goes on to another window exactly as when a shown palette is hidden.
    ShowWindow(window, SW_HIDE);
    // Hiding a foreground palette triggers WM_ACTIVATE(WA_INACTIVE). That handler parks the
    // palette through hide_launcher_window, so this call must not repeat the work.
    if (state.parked) return;  // the deactivation parked it already
  }
  state.parked = true;
  set_cloak(window, true);
  (void)EnableWindow(window, FALSE);
  set_taskbar_button(window, false);
  set_app_window(window, false);
  const POINT spot = parking_spot(window);
  (void)SetWindowPos(window, nullptr, spot.x, spot.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// Back from the parking spot: the caller places it on a monitor and paints it.
void unpark_palette(PaletteState& state) {
  // The cloak and the taskbar button stay as they are here. show_launcher_window removes the cloak
  // only after the window has painted, so the compositor reveals finished content.
  state.parked = false;
  set_app_window(state.hwnd, true);
  (void)EnableWindow(state.hwnd, TRUE);
}

// All calls go to the state pointed to by s, which view_of sets on every request. The one
// thread-local instance therefore always refers to the most recently passed state.
class WinPaletteView final : public PaletteView {
 public:
  PaletteState* s = nullptr;

  std::string read_query_text() override {
    const int length = GetWindowTextLengthW(s->edit);
    // The buffer has one extra character for the terminator. The count that GetWindowTextW
    // returns, not the buffer size, bounds the converted text.
    std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
    const int n = GetWindowTextW(s->edit, text.data(), static_cast<int>(text.size()));
    return core_model::utf16_to_utf8_lossy(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), static_cast<std::size_t>(std::max(n, 0))));
  }
  void set_query_text(std::string_view text) override { set_window_text(s->edit, text); }
  int item_count() override {
    const LRESULT n = SendMessageW(s->list, LB_GETCOUNT, 0, 0);
    // LB_ERR (negative) is reported as an empty list.
    return n < 0 ? 0 : static_cast<int>(n);
  }
  int selection() override {
    const LRESULT n = SendMessageW(s->list, LB_GETCURSEL, 0, 0);
    // Both "no selection" and errors come back as -1.
    return n < 0 ? -1 : static_cast<int>(n);
  }
  int top_index() override { return static_cast<int>(SendMessageW(s->list, LB_GETTOPINDEX, 0, 0)); }
  void set_redraw(bool on) override { SendMessageW(s->list, WM_SETREDRAW, on ? TRUE : FALSE, 0); }
  void empty_list() override { SendMessageW(s->list, LB_RESETCONTENT, 0, 0); }
  bool add_item(const std::u16string& text) override {
    return SendMessageW(s->list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())) >= 0;
  }
  void select(int row) override { SendMessageW(s->list, LB_SETCURSEL, static_cast<WPARAM>(row), 0); }
  void set_top_index(int row) override { SendMessageW(s->list, LB_SETTOPINDEX, static_cast<WPARAM>(row), 0); }
  void invalidate_list(bool erase) override { InvalidateRect(s->list, nullptr, erase ? TRUE : FALSE); }
  void write_status(std::string_view text) override { set_window_text(s->status, text); }
  bool palette_visible() override { return palette_shown(*s); }
  void hide_window() override {
    (void)KillTimer(s->hwnd, kRefreshTimer);
    park_palette(*s);
  }
  void show_window() override { show_launcher_window(*s); }
  void start_refresh_timer() override { (void)SetTimer(s->hwnd, kRefreshTimer, kRefreshMs, nullptr); }
  void focus(Focus target) override {
    SetFocus(target == Focus::List ? s->list : target == Focus::Button ? s->restore_button : s->edit);
  }
  void spawn_restore() override { zel_launcher::spawn_restore(*s); }
  std::optional<std::string> activate_now(const std::string& query, const LauncherResult& row) override {
    return activate_result(s->engine, query, row, windows_activation_system());
  }
  std::optional<std::string> check_available(const LauncherResult& row) override {
    return check_result_available(row, windows_activation_system());
  }
  std::optional<std::string> copy_as_file(const LauncherResult& row) override {
    return copy_result_as_file(row, windows_activation_system());
  }
  std::optional<std::string> copy_path(const LauncherResult& row) override {
    return copy_result_path(row, windows_activation_system());
  }
  void allow_any_foreground() override { (void)AllowSetForegroundWindow(ASFW_ANY); }
  // The thread captures copies of the engine, query, row, window handle and notice pointer. It
  // never reads PaletteState, which belongs to the window thread.
  void start_activation(const std::string& query, const LauncherResult& row) override {
    // The palette is hidden by now: a failure brings it back with the text pinned.
    (void)start_detached_thread("launcher-activate", [engine = s->engine, query, row, window = s->hwnd,
                                                      notice = s->notice] {
      if (auto failure = activate_result(engine, query, row, windows_activation_system()))
        report_failure(notice, window, std::move(*failure));
    });
  }
  void start_reveal(const LauncherResult& row) override {
    (void)start_detached_thread("launcher-reveal", [engine = s->engine, row, window = s->hwnd, notice = s->notice] {
      // A row without a path is dropped silently. Only a failure to open the location is reported
      // back.
      const auto path = result_path(row);
      if (!path) return;
      if (auto failure = open_file_location(*path)) report_failure(notice, window, std::move(*failure));
    });
  }
};

// The view is per thread and retargeted on each call, so callers must use it on the window's
// thread.
WinPaletteView& view_of(PaletteState& state) {
  thread_local WinPaletteView view;
  view.s = &state;
  return view;
}

void set_dpi_awareness() {
  using SetContext = BOOL WINAPI(HANDLE);
  auto* set = reinterpret_cast<SetContext*>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
  // When the export is absent, the process keeps its default DPI awareness.
  if (set) (void)set(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4)));  // per monitor, version 2
}

UINT monitor_dpi(HMONITOR monitor) {
  using GetDpi = HRESULT WINAPI(HMONITOR, int, UINT*, UINT*);
  static const auto library = win_api::SystemLibrary::load(L"shcore.dll");
  static GetDpi* const get = library ? library->function<GetDpi>("GetDpiForMonitor") : nullptr;
  UINT x = 96, y = 96;
  // A missing export or a failed call gives 96. Only the horizontal value is returned.
  if (!get || FAILED(get(monitor, 0, &x, &y))) return 96;  // MDT_EFFECTIVE_DPI
  return x;
}

// The row under a point of the list box: inside the client area and below the item count.
std::optional<int> row_at(PaletteState& state, LPARAM point) {
  const LRESULT hit = SendMessageW(state.list, LB_ITEMFROMPOINT, 0, point);
  const LRESULT count = SendMessageW(state.list, LB_GETCOUNT, 0, 0);
  // LB_ITEMFROMPOINT puts a nonzero high word for points outside the client area. The count check
  // also rejects the index of an empty area below the last row. For example, with 3 rows, a low
  // word of 3 is refused.
  if (HIWORD(hit) != 0 || static_cast<LRESULT>(LOWORD(hit)) >= count) return std::nullopt;
  return static_cast<int>(LOWORD(hit));
}

LRESULT CALLBACK control_subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                       DWORD_PTR) {
  // The subclass is removed on WM_NCDESTROY, yet the message still continues through the subclass
  // chain below.
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, control_subclass_proc, id);
  // Until a palette is installed, subclassed controls get default handling only.
  if (PaletteState* state = installed_palette()) {
    const auto [handled, result] = list_subclass_message(*state, window, message, wparam, lparam);
    if (handled) return result;
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

LRESULT handle_message(PaletteState& state, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  PaletteView& view = view_of(state);
  switch (message) {
    case WM_DESTROY:
      (void)RemovePropW(window, kReadyPropertyW);
      PostQuitMessage(0);
      return 0;
    case WM_SIZE:
      layout_palette(state);
      return 0;
    case WM_ACTIVATE:
      // Losing activation hides the palette, except while its context menu is open, since the menu
      // takes activation itself.
      if (LOWORD(wparam) == WA_INACTIVE && !state.menu_open) {
        hide_launcher_window(state);
        return 0;
      }
      return DefWindowProcW(window, message, wparam, lparam);
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // The flag is set only around BeginPaint, so the erase it triggers is skipped. Other erases,
      // such as those from RedrawWindow with RDW_ERASE, paint the full palette.
      t_in_begin_paint = true;
      HDC hdc = BeginPaint(window, &paint);
      t_in_begin_paint = false;
      if (hdc) paint_palette(state, hdc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_CLOSE:
      hide_launcher_window(state);
      return 0;
    case WM_ERASEBKGND:
      if (!t_in_begin_paint) paint_palette(state, reinterpret_cast<HDC>(wparam));
      // Returning 1 marks the background as erased, so the default class brush never flashes over
      // the palette.
      return 1;
    case WM_SETTINGCHANGE:
    case WM_THEMECHANGED:
      apply_theme(state, false);
      return 0;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (item && wparam == kListId) {
        draw_result_row(state, *item);
        return TRUE;
      }
      if (item && wparam == kRestoreButtonId) {
        draw_restore_button(state, *item);
        return TRUE;
      }
      return DefWindowProcW(window, message, wparam, lparam);
    }
    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(wparam) == state.list) {
        show_result_menu(state, lparam);
        return 0;
      }
      return DefWindowProcW(window, message, wparam, lparam);
    case WM_NCHITTEST: {
      const LRESULT hit = DefWindowProcW(window, message, wparam, lparam);
      // Borders and other non-client hits pass through unchanged. Child controls answer their own
      // hit tests, so this covers only the palette's own surface.
      if (hit != HTCLIENT) return hit;
      POINT point{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      ScreenToClient(window, &point);
      const auto geometry = palette_geometry(state);
      if (geometry && geometry->search_box.contains(point.x, point.y)) return HTCLIENT;
      return HTCAPTION;  // the rest of the window's own surface drags it
    }
    case WM_NCLBUTTONDBLCLK:
      // A double-click on the drag area is swallowed so the system does not maximize the popup.
      if (wparam == HTCAPTION) return 0;
      return DefWindowProcW(window, message, wparam, lparam);
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      const int code = HIWORD(wparam);
      // A focus change only repaints the search box around the edit. A text change starts a new
      // query.
      if (id == kEditId && (code == EN_SETFOCUS || code == EN_KILLFOCUS)) invalidate_search_box(state);
      else if (id == kEditId && code == EN_CHANGE) on_query_changed(state, view, false);
      else if (id == kRestoreButtonId && code == BN_CLICKED) spawn_restore(state);
      return 0;
    }
    case WM_TIMER:
      if (wparam == kRefreshTimer) on_refresh_timer(state, view);
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: {
      HDC hdc = reinterpret_cast<HDC>(wparam);
      const PaletteColors& c = state.colors;
      // The edit is drawn on the field colour, the list on the window colour, and buttons and
      // statics on the footer colour with secondary text. Each returns the brush that apply_theme
      // keeps in step with those colours.
      if (message == WM_CTLCOLOREDIT) {
        SetTextColor(hdc, colorref(c.text));
        SetBkColor(hdc, colorref(c.field));
        return reinterpret_cast<LRESULT>(state.field_brush);
      }
      if (message == WM_CTLCOLORLISTBOX) {
        SetTextColor(hdc, colorref(c.text));
        SetBkColor(hdc, colorref(c.window));
        return reinterpret_cast<LRESULT>(state.window_brush);
      }
      SetTextColor(hdc, colorref(c.text_secondary));
      SetBkColor(hdc, colorref(c.footer));
      return reinterpret_cast<LRESULT>(state.footer_brush);
    }
    case WM_LBUTTONDOWN:
      // With the rest of the surface reporting HTCAPTION, a client click arrives here only from
      // the search box, and it moves focus into the edit.
      SetFocus(state.edit);
      return 0;
    case WM_DPICHANGED: {
      // A parked palette stays put; the next show sizes it for its monitor.
      if (const auto* suggested = reinterpret_cast<const RECT*>(lparam); suggested && !state.parked)
        (void)SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                           suggested->bottom - suggested->top, SWP_NOACTIVATE | SWP_NOZORDER);
      layout_palette(state);
      return 0;
    }
    case WM_DISPLAYCHANGE:
      // The monitors changed: the parking spot is recomputed from the new ones.
      if (state.parked) park_palette(state);
      return DefWindowProcW(window, message, wparam, lparam);
    case kLauncherShow:
      show_launcher_window(state);
      return 0;
    case kLauncherQuit:
      (void)DestroyWindow(window);
      return 0;
    case kLauncherResults:
      show_results(state, view);
      return 0;
    case kLauncherActivationFailed: {
      std::optional<std::string> text;
      {
        std::lock_guard guard(state.notice->lock);
        // Taking the text under the lock leaves nothing behind. A second message for the same
        // failure finds nullopt and does nothing.
        text = std::exchange(state.notice->text, std::nullopt);
      }
      if (text) on_activation_failed(state, view, *text);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

void install_palette(PaletteState& state) {
  // Only the first call takes effect. Later calls are ignored until run_resident clears the
  // pointer on exit.
  if (!t_palette) t_palette = &state;
}

PaletteState* installed_palette() { return t_palette; }

PaletteView& palette_view(PaletteState& state) { return view_of(state); }

LRESULT CALLBACK launcher_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  PaletteState* state = installed_palette();
  // Messages sent during creation and parking, before installation, and messages for any other
  // window of the class, get default handling.
  if (!state || window != state->hwnd) return DefWindowProcW(window, message, wparam, lparam);
  return handle_message(*state, window, message, wparam, lparam);
}

win_api::Result<HWND> create_child_control(HWND parent, HINSTANCE instance, int id, const wchar_t* class_name,
                                           const wchar_t* text, DWORD extra_styles) {
  // Controls start at 1×1 at the origin, and layout_palette gives them their places.
  HWND control = CreateWindowExW(0, class_name, text, WS_CHILD | WS_VISIBLE | extra_styles, 0, 0, 1, 1, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  if (!control) return win_api::fail(win_api::last_error_text());
  return control;
}

void set_window_text(HWND window, std::string_view utf8) {
  const std::u16string units = core_model::utf8_to_utf16_lossy(utf8);
  (void)SetWindowTextW(window, reinterpret_cast<const wchar_t*>(units.c_str()));
}

void invalidate_search_box(PaletteState& state) {
  if (const auto geometry = palette_geometry(state)) {
    const RECT r{geometry->search_box.left, geometry->search_box.top, geometry->search_box.right,
                 geometry->search_box.bottom};
    // FALSE skips the erase. paint_palette redraws the box over itself.
    InvalidateRect(state.hwnd, &r, FALSE);
  }
}

void hide_launcher_window(PaletteState& state) { hide_launcher_window(state, view_of(state)); }

void set_show_probe(ShowProbe probe) { g_show_probe.store(probe); }

// Each ShowPhase is reported in the order the steps happen. A palette that is already shown skips
// the reset and placement, and is only raised and refocused.
void show_launcher_window(PaletteState& state) {
  report_phase(ShowPhase::Begin);
  apply_theme(state, false);
  const HWND foreground = GetForegroundWindow();
  const bool parked = state.parked;
  if (!palette_shown(state)) {
    // Emptied while nobody sees it, then placed.
    reset_for_show(state, view_of(state));
    report_phase(ShowPhase::Reset);
    HMONITOR monitor;
    // The palette opens on the monitor of the window that had the foreground. Without one, it
    // opens on the monitor under the cursor.
    if (foreground) {
      monitor = MonitorFromWindow(foreground, MONITOR_DEFAULTTONEAREST);
    } else {
      POINT cursor{0, 0};
      if (!GetCursorPos(&cursor)) cursor = POINT{0, 0};
      monitor = MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST);
    }
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    std::optional<PixelRect> place;
    if (monitor && GetMonitorInfoW(monitor, &info)) {
      const PixelRect work{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
      place = place_palette(work, monitor_dpi(monitor));
    } else if (RECT area; parked && SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
      // Left where it was, a parked palette would stay out of sight: the primary work area instead.
      place = place_palette(PixelRect{area.left, area.top, area.right, area.bottom}, 96);
    }
    if (place) {
      // Unparking happens only when a place was found, so a palette with nowhere to go stays
      // parked and out of sight.
      if (parked) unpark_palette(state);
      (void)SetWindowPos(state.hwnd, HWND_TOPMOST, place->left, place->top, place->width(), place->height(),
                         SWP_NOACTIVATE);
      layout_palette(state);
    }
    report_phase(ShowPhase::Placed);
  }
  ShowWindow(state.hwnd, SW_SHOWNOACTIVATE);  // maps it unless it comes from the parking spot
  report_phase(ShowPhase::Mapped);
  // UpdateWindow paints synchronously, so the cloak is lifted only over content that is already
  // drawn.
  UpdateWindow(state.hwnd);
  // This uncloaks only when this call moved the palette out of the parking spot.
  if (parked && !state.parked) {
    set_cloak(state.hwnd, false);
    set_taskbar_button(state.hwnd, true);
  }
  report_phase(ShowPhase::Painted);
  // SetForegroundWindow can be refused. Attaching this thread's input to the foreground thread's
  // input and retrying is the fallback, skipped for a hung window or when there is no other thread
  // to attach to.
  if (foreground != state.hwnd && !SetForegroundWindow(state.hwnd)) {
    const DWORD foreground_thread = foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0;
    const DWORD current = GetCurrentThreadId();
    if (foreground_thread != 0 && foreground_thread != current && !IsHungAppWindow(foreground) &&
        AttachThreadInput(current, foreground_thread, TRUE)) {
      (void)SetForegroundWindow(state.hwnd);
      SetFocus(state.edit);
      (void)AttachThreadInput(current, foreground_thread, FALSE);
    }
  }
  SetFocus(state.edit);
  // Selecting 0 to -1 selects the whole query, so typing replaces it.
  SendMessageW(state.edit, EM_SETSEL, 0, -1);
  report_phase(ShowPhase::Focused);
}

void spawn_restore(PaletteState& state) {
  auto own = own_executable_path();
  std::optional<std::string> error;
  if (!own) {
    error = own.error();
  } else if (auto started = win_api::start_program_detached(*own, "--restore"); !started) {
    error = started.error();
  }
  if (error) pin_status(state, view_of(state), "Could not restore Microsoft Search. " + *error);
}

bool pretranslate_key(PaletteState& state, MSG& message) {
  PaletteView& view = view_of(state);
  if (message.message == WM_KEYDOWN) {
    const KeyTarget target = message.hwnd == state.edit             ? KeyTarget::Edit
                             : message.hwnd == state.list           ? KeyTarget::List
                             : message.hwnd == state.restore_button ? KeyTarget::Button
                             : message.hwnd == state.hwnd           ? KeyTarget::Main
                                                                    : KeyTarget::Other;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    // Bit 30 of a WM_KEYDOWN lParam is set when the key was already down, which marks an
    // auto-repeat. A negative GetKeyState means Shift is held.
    const bool repeat = (message.lParam & (1 << 30)) != 0;
    return on_key_down(state, view, target, static_cast<std::uint32_t>(message.wParam), shift, repeat);
  }
  if (message.hwnd != state.list) return false;
  switch (message.message) {
    case WM_RBUTTONDOWN:
      on_list_right_down(state, view, row_at(state, message.lParam));
      // Right and left presses are only noted, and the list still gets them, so its own selection
      // and capture behave normally.
      return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      on_list_left_down(state, row_at(state, message.lParam));
      return false;
    case WM_LBUTTONUP:
      if (const auto row = take_list_click(state, row_at(state, message.lParam))) {
        view.select(*row);
        // The button-up is dispatched first so the list finishes its click. Returning true then
        // keeps the loop from dispatching it a second time.
        DispatchMessageW(&message);
        activate_in_background(state, view);
        return true;
      }
      return false;
    default:
      return false;
  }
}

win_api::Result<std::optional<win_api::OwnedHandle>> claim_resident_instance() {
  win_api::OwnedHandle mutex(CreateMutexW(nullptr, FALSE, kPaletteMutexW));
  if (!mutex) return win_api::fail(win_api::last_error_text());
  // CreateMutexW returns a handle even when the name already exists. That case yields an empty
  // optional, and the caller receives no handle.
  if (GetLastError() == ERROR_ALREADY_EXISTS) return std::optional<win_api::OwnedHandle>();
  return std::optional<win_api::OwnedHandle>(std::move(mutex));
}

win_api::Status run_resident(LauncherEngine engine) {
  // COM for the taskbar's button list only; failures leave the palette without it.
  const auto apartment = win_api::ComApartment::enter(win_api::ComThreading::ApartmentThreaded);
  // The taskbar list is kept only if both creation and HrInit succeed. A failed HrInit drops it.
  if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList,
                                 t_taskbar.put_void())) &&
      FAILED(t_taskbar->HrInit()))
    t_taskbar.reset();
  // The destructor runs on every return below, clearing the installed palette and the taskbar
  // list.
  struct Leave {
    ~Leave() {
      t_palette = nullptr;
      t_taskbar.reset();
    }
  } leave;

  set_dpi_awareness();
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!instance) return win_api::fail(win_api::last_error_text());
  auto large = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                             GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
  auto small = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  // Without a small icon, the large one serves both slots.
  if (!small) small = large;
  const HCURSOR cursor = LoadCursorW(nullptr, IDC_ARROW);
  if (!cursor) return win_api::fail(win_api::last_error_text());

  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = launcher_window_proc;
  window_class.hInstance = instance;
  window_class.hIcon = large;
  window_class.hIconSm = small;
  window_class.hCursor = cursor;
  window_class.lpszClassName = kPaletteClassW;
  if (!RegisterClassExW(&window_class)) return win_api::fail(win_api::last_error_text());
  // The popup starts at the default position and the fixed size, without WS_VISIBLE. park_palette
  // later maps it at the parking spot.
  const HWND window = CreateWindowExW(WS_EX_APPWINDOW, kPaletteClassW, L"Quorvane Search", WS_POPUP | WS_CLIPCHILDREN,
                                      CW_USEDEFAULT, CW_USEDEFAULT, kPaletteWidth, kPaletteHeight, nullptr, nullptr,
                                      instance, nullptr);
  if (!window) return win_api::fail(win_api::last_error_text());
  if (large) SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
  if (small) SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));

  PaletteState state;
  state.hwnd = window;
  // Each control's failure aborts start-up with that control's error text.
  auto edit = create_child_control(window, instance, kEditId, L"Edit", nullptr, WS_TABSTOP | ES_AUTOHSCROLL);
  if (!edit) return win_api::fail(edit.error());
  auto list = create_child_control(window, instance, kListId, L"ListBox", nullptr,
                                   WS_VSCROLL | WS_TABSTOP | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS |
                                       LBS_OWNERDRAWFIXED | LBS_NOTIFY);
  if (!list) return win_api::fail(list.error());
  auto status = create_child_control(window, instance, kStatusId, L"Static", L"Loading index\u2026",
                                     SS_ENDELLIPSIS | SS_CENTERIMAGE | SS_NOPREFIX);
  if (!status) return win_api::fail(status.error());
  auto button = create_child_control(window, instance, kRestoreButtonId, L"Button", L"Restore Microsoft Search",
                                     WS_TABSTOP | BS_OWNERDRAW);
  if (!button) return win_api::fail(button.error());
  state.edit = *edit;
  state.list = *list;
  state.status = *status;
  state.restore_button = *button;
  state.status_text = "Loading index\u2026";
  // EM_LIMITTEXT caps the query at 512 characters.
  SendMessageW(state.edit, EM_LIMITTEXT, 512, 0);
  SendMessageW(state.edit, kCueBanner, TRUE, reinterpret_cast<LPARAM>(L"Search apps, files, settings, or calculate\u2026"));
  // Both subclasses use control_subclass_proc, keyed by the control id.
  SetWindowSubclass(state.list, control_subclass_proc, kListId, 0);
  SetWindowSubclass(state.restore_button, control_subclass_proc, kRestoreButtonId, 0);

  choose_font_faces(state);
  state.colors = palette_colors(read_apps_use_light_theme());
  // Theme 2 matches neither 0 nor 1, and with force set, apply_theme builds brushes, attributes
  // and control themes on this first pass.
  state.theme = 2;
  apply_theme(state, true);
  // This builds the fonts and places the controls before the window is ever shown.
  layout_palette(state);

  state.engine = engine;
  state.slot = std::make_shared<ResultSlot>();
  state.shared_generation = std::make_shared<std::atomic<std::uint64_t>>(0);
  state.notice = std::make_shared<ActivationNotice>();
  const bool searching = start_detached_thread(
      "launcher-search", [slot = state.slot, generation = state.shared_generation, engine, window] {
        search_worker(slot, generation, engine,
                      [window] { return PostMessageW(window, kLauncherResults, 0, 0) != FALSE; });
      });
  if (!searching) return win_api::fail(win_api::os_error_text_of(ERROR_NOT_ENOUGH_MEMORY));

  // Hidden from the start, parked like every hidden palette.
  park_palette(state);
  install_palette(state);
  auto hook = start_hook_thread(instance, window);
  if (!hook) return win_api::fail(hook.error());
  // The ready property is set last, after the palette is installed and the hook is running.
  // WM_DESTROY removes it.
  if (!SetPropW(window, kReadyPropertyW, reinterpret_cast<HANDLE>(1))) {
    const std::string error = win_api::last_error_text();
    stop_hook_thread(*hook);
    return win_api::fail(error);
  }

  MSG message;
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    // GetMessageW returns -1 on error and 0 on WM_QUIT, which comes from PostQuitMessage in
    // WM_DESTROY.
    if (got == -1) {
      const std::string error = win_api::last_error_text();
      stop_hook_thread(*hook);
      return win_api::fail(error);
    }
    if (got == 0) break;
    bool handled = false;
    (void)with_palette([&](PaletteState& palette) { handled = pretranslate_key(palette, message); });
    // When pretranslate_key reports a message as handled, it is neither translated nor dispatched.
    if (handled) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  (void)with_palette([](PaletteState& palette) { release_gdi(palette); });
  stop_hook_thread(*hook);
  return win_api::Ok{};
}

}  // namespace zel_launcher
