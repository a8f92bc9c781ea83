#pragma once
// Open top-level windows as search results, and switching to one. Which windows count is decided
// by plain rules over what Windows reports of a window (WindowProbe), so the rules run everywhere;
// src/win supplies the probe over a real window handle, the enumeration and the switch.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zel_launcher {

struct WindowEntry {
  std::string title;           // as read, not trimmed
  std::uintptr_t hwnd = 0;     // the top-level window's handle
  std::uint32_t process_id = 0;
  std::uint32_t thread_id = 0;

  bool operator==(const WindowEntry&) const = default;
};

inline constexpr std::uint32_t kWsExAppWindow = 0x40000;
inline constexpr std::uint32_t kWsExToolWindow = 0x80;

// What the candidate rules ask of one window, in the order they ask it; each answer is read only
// when an earlier rule has not decided.
class WindowProbe {
 public:
  virtual ~WindowProbe() = default;
  virtual bool visible() = 0;
  // Creating thread and owning process; thread 0 when they cannot be read.
  virtual std::pair<std::uint32_t, std::uint32_t> thread_and_process() = 0;
  virtual std::uint32_t extended_style() = 0;
  virtual bool has_owner() = 0;
  // The cloaked attribute; nothing when the query fails.
  virtual std::optional<std::uint32_t> cloaked() = 0;
  // The title, up to 1023 UTF-16 units.
  virtual std::u16string title() = 0;
};

// The entry for a window that is a switchable candidate, or nothing.
std::optional<WindowEntry> window_candidate_entry(WindowProbe& window, std::uintptr_t hwnd,
                                                  std::uint32_t own_process_id);

// The steps of a switch, over a window as it is now.
class WindowSwitcher {
 public:
  virtual ~WindowSwitcher() = default;
  virtual bool is_window(std::uintptr_t hwnd) = 0;
  virtual std::pair<std::uint32_t, std::uint32_t> thread_and_process(std::uintptr_t hwnd) = 0;
  virtual bool is_minimised(std::uintptr_t hwnd) = 0;
  virtual void restore_async(std::uintptr_t hwnd) = 0;
  virtual bool set_foreground(std::uintptr_t hwnd) = 0;
  virtual std::uintptr_t foreground() = 0;
};

inline constexpr const char* kWindowClosed = "This window has closed.";
inline constexpr const char* kSwitchRefused = "Windows didn't allow switching to this window.";

// Brings the window recorded by a search to the front; nothing on success, else the message. A
// handle that now belongs to another thread or process never receives the focus.
std::optional<std::string> switch_to_window_with(WindowSwitcher& ops, std::uintptr_t hwnd,
                                                 std::uint32_t process_id, std::uint32_t thread_id);

#ifdef _WIN32
// The candidates in EnumWindows order, leaving out the windows of `own_process_id` (this process
// when none is given).
std::vector<WindowEntry> enumerate_windows(std::optional<std::uint32_t> own_process_id = std::nullopt);
std::optional<std::string> switch_to_window(std::uintptr_t hwnd, std::uint32_t process_id, std::uint32_t thread_id);
#endif

}  // namespace zel_launcher
