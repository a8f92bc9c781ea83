/*
 * Holds the platform-free rules for window search. window_candidate_entry filters one window
 * through a WindowProbe, and switch_to_window_with drives a WindowSwitcher, so both can run
 * against fakes.
 */
#include "window_search.h"

#include "core_model/text.h"

namespace zel_launcher {

std::optional<WindowEntry> window_candidate_entry(WindowProbe& window, std::uintptr_t hwnd,
                                                  std::uint32_t own_process_id) {
  if (!window.visible()) return std::nullopt;
  const auto [thread_id, process_id] = window.thread_and_process();
  if (thread_id == 0) return std::nullopt;
  if (process_id == own_process_id) return std::nullopt;
  const std::uint32_t style = window.extended_style();
  // WS_EX_APPWINDOW keeps a window as a candidate even when it is a tool window or has an owner.
  if ((style & kWsExAppWindow) == 0) {
    // Tool windows and owned windows (dialogs, palettes) are not switch targets of their own.
    if ((style & kWsExToolWindow) != 0) return std::nullopt;
    if (window.has_owner()) return std::nullopt;
  }
  const auto cloaked = window.cloaked();
  if (cloaked && *cloaked != 0) return std::nullopt;
  const std::u16string units = window.title();
  if (units.empty()) return std::nullopt;
  std::string title = core_model::utf16_to_utf8_lossy(units);
  // The title is stored untrimmed, but a title made only of whitespace is rejected.
  if (core_model::trim(title).empty()) return std::nullopt;
  return WindowEntry{std::move(title), hwnd, process_id, thread_id};
}

std::optional<std::string> switch_to_window_with(WindowSwitcher& ops, std::uintptr_t hwnd,
                                                 std::uint32_t process_id, std::uint32_t thread_id) {
  const auto [now_thread, now_process] = ops.thread_and_process(hwnd);
  // The handle is checked against the thread and process recorded at search time, so a handle now
  // held by a different window is reported as closed.
  if (now_thread != thread_id || now_process != process_id || !ops.is_window(hwnd)) return std::string(kWindowClosed);
  if (ops.is_minimised(hwnd)) ops.restore_async(hwnd);
  // A false return from set_foreground still counts as success when the window is already in the
  // foreground.
  if (ops.set_foreground(hwnd) || ops.foreground() == hwnd) return std::nullopt;
  return std::string(kSwitchRefused);
}

}  // namespace zel_launcher
