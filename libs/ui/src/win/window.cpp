/*
 * Hosts a WindowClient in a native window: open registers the class, sizes the window for the dpi
 * of its monitor and creates it, and run pumps messages. Impl::proc routes each message to handle,
 * which turns input and window changes into events for the client. After every event, after_client
 * applies the client's requests, title and theme, invalidates the window and re-arms a timer for
 * the client's next deadline. Painting asks the client to fill one reused DisplayList and hands it
 * to Painter. A wake callback posts at most one private message at a time to pump the client, and
 * SystemClipboard reads and writes Unicode text.
 */
#include "ui/win/window.h"

#include <windows.h>
#include <windowsx.h>
#include <dwmapi.h>
#include <imm.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "ui/text.h"
#include "ui/win/direct_write.h"
#include "ui/win/input_map.h"
#include "ui/win/painter.h"
#include "wide.h"

namespace ui::win {

namespace {

// Posted by the wake callback; handling it pumps the client.
constexpr UINT kWakeMessage = WM_APP + 1;
// The only timer id; it fires at the client's next deadline.
constexpr UINT_PTR kDeadlineTimer = 1;

// Values of the documented DWM attribute for a dark title bar (20 from Windows 11 and late
// Windows 10 builds, 19 before); not all headers name it.
constexpr DWORD kDarkModeAttribute = 20;
constexpr DWORD kDarkModeAttributeOld = 19;

Modifiers current_modifiers() {
  // The high bit of GetKeyState means the key is down as of the message being processed.
  auto down = [](int vk) { return (GetKeyState(vk) & 0x8000) != 0; };
  return {down(VK_CONTROL), down(VK_SHIFT), down(VK_MENU), down(VK_LWIN) || down(VK_RWIN)};
}

// Pointer and Grab share the hand cursor; a value outside the switch gets the arrow.
LPCWSTR cursor_resource(CursorShape shape) {
  switch (shape) {
    case CursorShape::Arrow: return IDC_ARROW;
    case CursorShape::Pointer: return IDC_HAND;
    case CursorShape::Text: return IDC_IBEAM;
    case CursorShape::Grab: return IDC_HAND;
    case CursorShape::Grabbing: return IDC_SIZEALL;
    case CursorShape::Crosshair: return IDC_CROSS;
    case CursorShape::ResizeHorizontal: return IDC_SIZEWE;
    case CursorShape::ResizeVertical: return IDC_SIZENS;
    case CursorShape::NotAllowed: return IDC_NO;
  }
  return IDC_ARROW;
}

// Returns an icon that the caller must destroy, or null for an empty image or any failed step. The
// colour and mask bitmaps are freed here because CreateIconIndirect copies them.
HICON icon_from(const ImageHandle& image) {
  if (!image || image.width() == 0 || image.height() == 0) return nullptr;
  BITMAPV5HEADER h{};
  h.bV5Size = sizeof(h);
  h.bV5Width = LONG(image.width());
  h.bV5Height = -LONG(image.height());  // top-down rows
  h.bV5Planes = 1;
  h.bV5BitCount = 32;
  h.bV5Compression = BI_BITFIELDS;
  // With these masks each pixel lies in memory as blue, green, red, alpha, the same order the loop
  // below writes.
  h.bV5RedMask = 0x00FF0000;
  h.bV5GreenMask = 0x0000FF00;
  h.bV5BlueMask = 0x000000FF;
  h.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC dc = GetDC(nullptr);
  HBITMAP color = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS, &bits,
                                   nullptr, 0);
  ReleaseDC(nullptr, dc);
  if (!color || !bits) return nullptr;
  // Icons take straight alpha; the handle keeps premultiplied pixels.
  const auto& px = image.premultiplied();
  auto* out = static_cast<std::uint8_t*>(bits);
  for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
    std::uint8_t a = px[i + 3];
    auto straight = [a](std::uint8_t c) {
      // Undoes premultiplication with rounding: a channel of 64 at alpha 128 gives (16320 + 64) /
      // 128 = 128, and fully transparent pixels become black.
      return a == 0 ? std::uint8_t(0) : std::uint8_t(std::min(255, (c * 255 + a / 2) / a));
    };
    out[i] = straight(px[i + 2]);
    out[i + 1] = straight(px[i + 1]);
    out[i + 2] = straight(px[i]);
    out[i + 3] = a;
  }
  HBITMAP mask = CreateBitmap(int(image.width()), int(image.height()), 1, 1, nullptr);
  ICONINFO info{TRUE, 0, 0, mask, color};
  HICON icon = mask ? CreateIconIndirect(&info) : nullptr;
  DeleteObject(color);
  if (mask) DeleteObject(mask);
  return icon;
}

}  // namespace

// All per-window state. Its address is stored as the window's user data, so it must stay in one
// place for the window's life, which the unique_ptr in Window provides.
struct Window::Impl {
  WindowOptions options;
  WindowClient& client;
  DirectWriteText& text;
  HWND hwnd = nullptr;
  HICON icon = nullptr;
  // The window's dpi, used for every conversion between logical and physical units and updated on
  // WM_DPICHANGED.
  unsigned dpi = kDefaultDpi;
  // Null until open has finished; proc treats it as the sign that the client is ready for
  // messages.
  std::unique_ptr<Painter> painter;
  SystemClipboard clipboard;
  // Joins UTF-16 units arriving in separate messages, holding a high surrogate until its partner
  // comes.
  Utf16Assembler chars;
  // True while a wake message is posted and not yet handled, so repeated wakes post only once.
  std::atomic<bool> wake_posted{false};
  std::string title;
  // Empty until the first apply_dark, so the first theme is always applied.
  std::optional<bool> dark;
  bool tracking_leave = false;
  // Number of buttons held now; capture is held while this is above zero.
  int buttons_down = 0;
  // The last modifiers known to the client, so that ModifiersChanged is sent only when they
  // change.
  Modifiers modifiers;
  unsigned wheel_lines_setting = 3;
  // Frames painted so far; the first one sets kPaintedProperty.
  std::uint64_t frames = 0;
  DisplayList frame;  // emptied after each paint; its storage serves the next frame
  bool closing = false;

  Impl(WindowOptions o, WindowClient& c, DirectWriteText& t)
      : options(std::move(o)), client(c), text(t) {}

  TimePoint now() const { return Clock::now(); }

  Size logical_client_size() const {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    // The physical client size, scaled to logical units by the window's dpi.
    return to_logical(rc.right - rc.left, rc.bottom - rc.top, dpi);
  }

  void refresh_wheel_setting() {
    UINT lines = 3;
    // If the query fails, the previous value stays.
    if (SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) wheel_lines_setting = lines;
  }

  // After anything reached the client: window requests, title, theme, repaint, next timer.
  void after_client() {
    // Nothing to do once the window is gone.
    if (!hwnd) return;
    for (HostRequest r : client.take_requests()) {
      switch (r) {
        case HostRequest::Close:
          // Destroying the window leads to WM_DESTROY and the quit message; the rest is skipped
          // because the window no longer exists.
          closing = true;
          DestroyWindow(hwnd);
          return;
        case HostRequest::RestoreAndFocus:
          if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
          ShowWindow(hwnd, SW_SHOW);
          SetForegroundWindow(hwnd);
          SetFocus(hwnd);
          break;
      }
    }
    std::string t = client.title();
    // The title is set only when it changes, because the client is asked for it after every event.
    if (t != title) {
      title = t;
      SetWindowTextW(hwnd, widen(title).c_str());
    }
    apply_dark(client.theme().is_dark());
    // Every event repaints, since the client decides what the frame shows.
    InvalidateRect(hwnd, nullptr, FALSE);
    schedule();
  }

  void apply_dark(bool is_dark) {
    // An empty optional never equals a bool, so the first call always reaches DWM.
    if (dark == is_dark) return;
    dark = is_dark;
    BOOL value = is_dark ? TRUE : FALSE;
    // Older systems know the attribute by another number; others refuse both, which is fine.
    if (FAILED(DwmSetWindowAttribute(hwnd, kDarkModeAttribute, &value, sizeof(value))))
      DwmSetWindowAttribute(hwnd, kDarkModeAttributeOld, &value, sizeof(value));
  }

  void schedule() {
    auto deadline = client.next_deadline();
    if (!deadline) {
      KillTimer(hwnd, kDeadlineTimer);
      return;
    }
    // Rounded up so the timer never fires early: a deadline 2.3 ms away waits 3 ms, and one
    // already past gets the minimum delay.
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now()).count();
    SetTimer(hwnd, kDeadlineTimer, UINT(std::clamp<long long>(wait, USER_TIMER_MINIMUM, 0x7FFFFFFF)),
             nullptr);
  }

  void send(const Event& e) {
    // Every event goes through here, so the client's reactions are applied right after it.
    client.handle_event(e, now());
    after_client();
  }

  void send_modifiers_if_changed() {
    Modifiers m = current_modifiers();
    if (m == modifiers) return;
    modifiers = m;
    send(keyboard::ModifiersChanged{m});
  }

  void paint() {
    PAINTSTRUCT ps;
    // BeginPaint validates the region even when there is no painter yet, so WM_PAINT does not keep
    // repeating.
    BeginPaint(hwnd, &ps);
    if (painter) {
      // The client draws this frame into the reused list, timed with the current instant.
      client.draw(now(), frame);
      Color bg = client.theme().palette().background;
      const bool painted = painter->paint(frame, bg, dpi);
      // The texts and their layouts go now; only the vector's storage waits for the next frame.
      frame.commands.clear();
      if (!painted) InvalidateRect(hwnd, nullptr, FALSE);  // device lost
      // From the first frame on, a program outside (a benchmark, a test) can tell that the window
      // shows its content.
      if (frames++ == 0) SetPropW(hwnd, kPaintedProperty, reinterpret_cast<HANDLE>(1));
    }
    EndPaint(hwnd, &ps);
    // Drawing may have started a delay (a tooltip waiting to show).
    schedule();
  }

  static std::optional<Key> key_of(WPARAM vk, const Modifiers& m) {
    // Named keys come first. Other keys are identified by the unshifted character their layout
    // gives, lowercased because the layout reports letters as capitals.
    if (auto n = named_key(unsigned(vk))) return Key(*n);
    // The layout's unshifted character; the high bit marks a dead key, which has none yet.
    UINT base = MapVirtualKeyW(UINT(vk), MAPVK_VK_TO_CHAR);
    char32_t c = (base & 0x80000000u) ? 0 : char32_t(towlower(wchar_t(base & 0xFFFF)));
    return character_key(unsigned(vk), c, m.shift);
  }

  void key_down(WPARAM vk, LPARAM lp) {
    Modifiers m = current_modifiers();
    // Recorded without sending ModifiersChanged: the key event carries the modifiers, and key_up
    // compares against this value.
    modifiers = m;
    // TranslateMessage has already queued the characters this key produced, right after it;
    // characters further back belong to other keys.
    std::string typed;
    MSG next;
    // Peeks first without removing, so a message of any other kind stays in the queue untouched.
    while (PeekMessageW(&next, hwnd, 0, 0, PM_NOREMOVE) &&
           (next.message == WM_CHAR || next.message == WM_SYSCHAR)) {
      // Removes exactly the message just seen, by filtering on its type.
      PeekMessageW(&next, hwnd, next.message, next.message, PM_REMOVE);
      typed += chars.push(char16_t(next.wParam));
    }
    // A high surrogate without its partner stays pending: text injected as VK_PACKET keys sends
    // each half of a pair with a key-down of its own.
    std::optional<Key> key = key_of(vk, m);
    std::string text = typed_text(typed, m);
    // A key the layout cannot name is sent as the text it typed.
    if (!key && !text.empty()) key = Key(text);
    if (!key) return;
    // Bit 30 of lParam is set when the key was already down, which marks an auto-repeat.
    send(keyboard::Pressed{*key, m, std::move(text), (lp & (1 << 30)) != 0});
  }

  void key_up(WPARAM vk) {
    Modifiers m = current_modifiers();
    std::optional<Key> key = key_of(vk, m);
    // Released is sent before the modifier check, so letting go of Shift sends Released and then
    // ModifiersChanged.
    if (key) send(keyboard::Released{*key, m});
    send_modifiers_if_changed();
  }

  // Characters without a key-down of their own (input methods, injected text).
  void character(WPARAM unit) {
    // Characters already consumed by key_down never arrive here, and an unpaired high surrogate
    // yields nothing yet.
    std::string t = chars.push(char16_t(unit));
    if (t.empty()) return;
    Modifiers m = current_modifiers();
    std::string text = typed_text(t, m);
    if (text.empty()) return;
    send(keyboard::Pressed{Key(text), m, text, false});
  }

  bool ime_result(LPARAM lp) {
    // Sends a finished composition as typed text and returns true. Without a result string it
    // returns false, so DefWindowProc handles the message.
    if (!(lp & GCS_RESULTSTR)) return false;
    HIMC imc = ImmGetContext(hwnd);
    if (!imc) return false;
    LONG bytes = ImmGetCompositionStringW(imc, GCS_RESULTSTR, nullptr, 0);
    // The length comes in bytes, so 6 bytes make 3 UTF-16 units; a negative error value gives an
    // empty string.
    std::wstring w(std::size_t(std::max<LONG>(0, bytes)) / sizeof(wchar_t), L'\0');
    if (bytes > 0) ImmGetCompositionStringW(imc, GCS_RESULTSTR, w.data(), DWORD(bytes));
    ImmReleaseContext(hwnd, imc);
    std::string t = narrow(w);
    if (!t.empty()) send(keyboard::Pressed{Key(t), current_modifiers(), t, false});
    return true;
  }

  void mouse_button(MouseButton b, bool down) {
    if (down) {
      // Capture starts with the first button down, so a drag keeps reporting moves outside the
      // window. For example, left then right down makes 2, and capture ends with the second
      // release.
      if (buttons_down++ == 0) SetCapture(hwnd);
      send(mouse::Pressed{b});
    } else {
      // The count may already be 0 after WM_CAPTURECHANGED, so a late release does not push it
      // below zero.
      if (buttons_down > 0 && --buttons_down == 0) ReleaseCapture();
      send(mouse::Released{b});
    }
  }

  void wheel(int delta, bool horizontal) {
    // wheel_lines converts the raw delta using the user's setting; when it gives no count, the
    // scroll is measured in pages instead.
    std::optional<float> lines = wheel_lines(delta, wheel_lines_setting);
    if (!lines) {
      // "One page per notch": a page is the window's height.
      float page = logical_client_size().height * float(delta) / 120.f;
      send(mouse::Wheel{horizontal ? Vector{-page, 0} : Vector{0, page}, true});
      return;
    }
    send(mouse::Wheel{horizontal ? Vector{-*lines, 0} : Vector{0, *lines}, false});
  }

  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
      case WM_PAINT:
        paint();
        return 0;
      case WM_ERASEBKGND:
        // The painter clears the whole client area on every frame, so the default erase is
        // skipped.
        return 1;
      case WM_SIZE: {
        int w = LOWORD(lp), h = HIWORD(lp);
        // The target follows every size change, even minimising, but the client is not told about
        // a minimised size.
        if (painter) painter->resize(w, h);
        if (wp != SIZE_MINIMIZED) send(window::Resized{to_logical(w, h, dpi)});
        return 0;
      }
      case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lp);
        // The minimum size is logical: it is converted at the window's dpi and grown by the frame,
        // so it limits the client area.
        RECT r{0, 0, to_physical(options.min_size.width, dpi),
               to_physical(options.min_size.height, dpi)};
        AdjustWindowRectExForDpi(&r, DWORD(GetWindowLongPtrW(hwnd, GWL_STYLE)), FALSE,
                                 DWORD(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)), dpi);
        info->ptMinTrackSize = {r.right - r.left, r.bottom - r.top};
        return 0;
      }
      case WM_DPICHANGED: {
        // The new dpi is in the low word. The suggested rectangle keeps the window the same
        // logical size on the new monitor.
        dpi = LOWORD(wp);
        const RECT* r = reinterpret_cast<const RECT*>(lp);
        SetWindowPos(hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        send(window::Resized{logical_client_size()});
        return 0;
      }
      case WM_CLOSE:
        // Closing is the application's decision.
        send(window::CloseRequested{});
        return 0;
      case WM_DESTROY:
        KillTimer(hwnd, kDeadlineTimer);
        RemovePropW(hwnd, kPaintedProperty);
        // The quit message ends the loop in run.
        PostQuitMessage(0);
        return 0;
      case WM_SETFOCUS:
        send(window::Focused{});
        return 0;
      case WM_KILLFOCUS:
        send(window::Unfocused{});
        return 0;
      case WM_SETCURSOR:
        // Only the client area uses the client's cursor; the borders keep the resize cursors that
        // DefWindowProc sets.
        if (LOWORD(lp) == HTCLIENT) {
          SetCursor(LoadCursorW(nullptr, cursor_resource(client.cursor_shape())));
          return TRUE;
        }
        break;
      case WM_MOUSEMOVE: {
        // TrackMouseEvent reports one leave per request, so it is asked again after each
        // WM_MOUSELEAVE.
        if (!tracking_leave) {
          TRACKMOUSEEVENT t{sizeof(t), TME_LEAVE, hwnd, 0};
          tracking_leave = TrackMouseEvent(&t) != FALSE;
        }
        send(mouse::Moved{point_to_logical(GET_X_LPARAM(lp), GET_Y_LPARAM(lp), dpi)});
        // The shape under the pointer may have changed with the hover state.
        SetCursor(LoadCursorW(nullptr, cursor_resource(client.cursor_shape())));
        return 0;
      }
      case WM_MOUSELEAVE:
        tracking_leave = false;
        send(mouse::Left{});
        return 0;
      case WM_LBUTTONDOWN: mouse_button(MouseButton::Left, true); return 0;
      case WM_LBUTTONUP: mouse_button(MouseButton::Left, false); return 0;
      case WM_RBUTTONDOWN: mouse_button(MouseButton::Right, true); return 0;
      case WM_RBUTTONUP: mouse_button(MouseButton::Right, false); return 0;
      case WM_MBUTTONDOWN: mouse_button(MouseButton::Middle, true); return 0;
      case WM_MBUTTONUP: mouse_button(MouseButton::Middle, false); return 0;
      case WM_CAPTURECHANGED:
        // Capture taken elsewhere means no button counts as held any more.
        buttons_down = 0;
        return 0;
      case WM_MOUSEWHEEL: wheel(GET_WHEEL_DELTA_WPARAM(wp), false); return 0;
      case WM_MOUSEHWHEEL: wheel(GET_WHEEL_DELTA_WPARAM(wp), true); return 0;
      case WM_SETTINGCHANGE:
        // Falls through to DefWindowProc as well.
        refresh_wheel_setting();
        break;
      case WM_KEYDOWN:
        key_down(wp, lp);
        return 0;
      case WM_SYSKEYDOWN:
        key_down(wp, lp);
        // Alt+F4 still closes through WM_CLOSE; other Alt combinations do not open a menu.
        if (wp == VK_F4) break;
        return 0;
      case WM_KEYUP:
      case WM_SYSKEYUP:
        key_up(wp);
        return 0;
      case WM_CHAR:
        character(wp);
        return 0;
      case WM_SYSCHAR:
        // Leftover Alt characters are dropped so that DefWindowProc does not treat them as menu
        // keys.
        return 0;
      case WM_IME_COMPOSITION:
        if (ime_result(lp)) return 0;
        break;
      case kWakeMessage:
        // Cleared before pumping, so a wake that comes during the pump posts a new message.
        wake_posted = false;
        client.pump(now());
        after_client();
        return 0;
      case WM_TIMER:
        if (wp == kDeadlineTimer) {
          // Killed first so the timer acts as a one-shot; after_client sets it again if a deadline
          // remains.
          KillTimer(hwnd, kDeadlineTimer);
          client.pump(now());
          after_client();
          return 0;
        }
        break;
      default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
  }

  static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
      // WM_NCCREATE carries the Impl pointer passed to CreateWindowExW, and it is stored as user
      // data for every message that follows.
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
      static_cast<Impl*>(cs->lpCreateParams)->hwnd = hwnd;
    }
    auto* self = reinterpret_cast<Impl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self || !self->painter) {
      // Until open() finished, only the default handling (creation, sizing).
      if (self && msg == WM_GETMINMAXINFO) return self->handle(msg, wp, lp);
      return DefWindowProcW(hwnd, msg, wp, lp);
    }
    LRESULT r = self->handle(msg, wp, lp);
    // Cleared after the window's last message, so the destructor does not destroy the window
    // twice.
    if (msg == WM_NCDESTROY) self->hwnd = nullptr;
    return r;
  }
};

Window::Window(WindowOptions options, WindowClient& client, DirectWriteText& text)
    : impl_(std::make_unique<Impl>(std::move(options), client, text)) {}

Window::~Window() {
  // The window is destroyed before the icon it still refers to.
  if (impl_->hwnd) DestroyWindow(impl_->hwnd);
  if (impl_->icon) DestroyIcon(impl_->icon);
}

void* Window::handle() const { return impl_->hwnd; }
unsigned Window::dpi() const { return impl_->dpi; }
std::uint64_t Window::frames() const { return impl_->frames; }

bool Window::open() {
  // Order matters: the painter is set only once the window exists and its dpi is known, and the
  // client starts before the window is shown, so the first paint has content.
  auto& s = *impl_;
  // Logical pixels on every monitor; the manifest says the same, this covers hosts without it.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &Impl::proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = s.options.class_name.c_str();
  // A class already registered by an earlier window is reused.
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

  // The size is logical: scale it by the dpi of the monitor the window will open on.
  POINT at{0, 0};
  if (s.options.position) at = {LONG(s.options.position->x), LONG(s.options.position->y)};
  // Without a position, the primary monitor is used.
  HMONITOR monitor = MonitorFromPoint(at, MONITOR_DEFAULTTOPRIMARY);
  s.dpi = kDefaultDpi;
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  // shcore is loaded at run time and its function looked up by name; if either is missing, the
  // default dpi stands.
  if (HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    if (auto fn = reinterpret_cast<GetDpiForMonitorFn>(
            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))) {
      UINT x = 0, y = 0;
      if (SUCCEEDED(fn(monitor, 0, &x, &y)) && x > 0) s.dpi = x;
    }
  }
  Size size = at_least(s.options.size, s.options.min_size);
  DWORD style = WS_OVERLAPPEDWINDOW, ex = WS_EX_APPWINDOW;
  RECT r{0, 0, to_physical(size.width, s.dpi), to_physical(size.height, s.dpi)};
  // Grows the client rectangle into the size of the whole window, frame and title bar included, at
  // that dpi.
  AdjustWindowRectExForDpi(&r, style, FALSE, ex, s.dpi);
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
  if (s.options.position) {
    x = to_physical(s.options.position->x, s.dpi);
    y = to_physical(s.options.position->y, s.dpi);
  }
  // &s reaches proc through WM_NCCREATE.
  HWND hwnd = CreateWindowExW(ex, s.options.class_name.c_str(), L"", style, x, y, r.right - r.left,
                              r.bottom - r.top, nullptr, nullptr, instance, &s);
  if (!hwnd) return false;
  s.hwnd = hwnd;
  // The window's own dpi wins whenever Windows reports one.
  s.dpi = GetDpiForWindow(hwnd) ? GetDpiForWindow(hwnd) : s.dpi;
  if (s.options.position) {
    // Windows may have placed the frame, not the client area, at the point; put the client there.
    RECT wr{}, cr{};
    GetWindowRect(hwnd, &wr);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    // Example: a position of 100,100 whose client origin landed at 108,131 moves the frame by
    // -8,-31.
    SetWindowPos(hwnd, nullptr, wr.left + (x - origin.x), wr.top + (y - origin.y), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    (void)cr;
  }

  if ((s.icon = icon_from(s.options.icon))) {
    // The same icon serves both sizes.
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(s.icon));
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(s.icon));
  }
  s.refresh_wheel_setting();
  s.clipboard.set_owner(hwnd);
  s.client.set_clipboard(&s.clipboard);
  s.client.set_wake([impl = impl_.get(), hwnd] {
    // One posted message at a time is enough: pump takes everything waiting.
    if (!impl->wake_posted.exchange(true)) PostMessageW(hwnd, kWakeMessage, 0, 0);
  });
  // From here on, proc hands messages to handle.
  s.painter = std::make_unique<Painter>(hwnd, s.text);
  s.client.start(s.logical_client_size(), s.now());
  // Applies the initial title and theme and arms the first deadline before the window is shown.
  s.after_client();
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  return true;
}

int Window::run() {
  MSG msg;
  // GetMessageW returns 0 for WM_QUIT and -1 on error; both end the loop.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The client must not wake, or use the clipboard of, a window that is gone.
  impl_->client.set_wake(nullptr);
  impl_->client.set_clipboard(nullptr);
  // The wParam of WM_QUIT, which is the code given to PostQuitMessage.
  return int(msg.wParam);
}

// ---- Clipboard ------------------------------------------------------------------------------------
namespace {

// The clipboard may be held by another program for a moment; try a few times.
bool open_clipboard(HWND owner) {
  // Five tries 10 ms apart wait at most about 50 ms before giving up.
  for (int i = 0; i < 5; ++i) {
    if (OpenClipboard(owner)) return true;
    Sleep(10);
  }
  return false;
}

}  // namespace

// Returns an empty string if the clipboard cannot be opened or holds no Unicode text.
std::string SystemClipboard::read() {
  if (!open_clipboard(static_cast<HWND>(owner_))) return {};
  std::string out;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
      std::size_t limit = GlobalSize(data) / sizeof(wchar_t);
      std::size_t n = 0;
      while (n < limit && p[n]) ++n;
      out = narrow(std::wstring_view(p, n));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return out;
}

void SystemClipboard::write(std::string text) {
  // Converted and copied before opening, so the clipboard is held only briefly.
  std::wstring w = widen(text);
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (w.size() + 1) * sizeof(wchar_t));
  if (!mem) return;
  if (auto* p = static_cast<wchar_t*>(GlobalLock(mem))) {
    std::copy(w.begin(), w.end(), p);
    p[w.size()] = L'\0';
    GlobalUnlock(mem);
  }
  if (!open_clipboard(static_cast<HWND>(owner_))) {
    GlobalFree(mem);
    return;
  }
  // Emptying the clipboard also makes owner_ its owner.
  EmptyClipboard();
  // On success the system owns the memory; only a refused handle is freed here.
  if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
  CloseClipboard();
}

}  // namespace ui::win
