/*
 * Supplies the Windows side of window search. HwndProbe answers the candidate rules' questions
 * over a real window handle. enum_windows_proc runs those rules on each top-level window that
 * EnumWindows reports, and appends each accepted entry to the list carried in an Enumeration.
 * WinSwitcher maps each switching step onto one Win32 call. enumerate_windows and switch_to_window
 * build these objects and leave the decisions to window_candidate_entry and switch_to_window_with.
 */
#include <windows.h>

#include "win/system_library.h"
#include "window_search.h"

namespace zel_launcher {
namespace {

constexpr DWORD kCloakedAttribute = 14;  // DWMWA_CLOAKED

HWND handle_of(std::uintptr_t hwnd) { return reinterpret_cast<HWND>(hwnd); }

// DwmGetWindowAttribute from System32's dwmapi.dll, loaded once; null when it is not there.
using GetWindowAttribute = HRESULT WINAPI(HWND, DWORD, PVOID, DWORD);
// Both statics are initialised once, on the first call, so the library is loaded and the function
// looked up at most once per process; if the library does not load, the pointer stays null.
GetWindowAttribute* dwm_get_window_attribute() {
  static const auto library = win_api::SystemLibrary::load(L"dwmapi.dll");
  static GetWindowAttribute* const function =
      library ? library->function<GetWindowAttribute>("DwmGetWindowAttribute") : nullptr;
  return function;
}

class HwndProbe final : public WindowProbe {
 public:
  explicit HwndProbe(HWND h) : h_(h) {}
  bool visible() override { return IsWindowVisible(h_) != FALSE; }
  std::pair<std::uint32_t, std::uint32_t> thread_and_process() override {
    DWORD process = 0;
    const DWORD thread = GetWindowThreadProcessId(h_, &process);
    return {thread, process};
  }
  std::uint32_t extended_style() override { return static_cast<std::uint32_t>(GetWindowLongPtrW(h_, GWL_EXSTYLE)); }
  bool has_owner() override { return GetWindow(h_, GW_OWNER) != nullptr; }
  std::optional<std::uint32_t> cloaked() override {
    GetWindowAttribute* get = dwm_get_window_attribute();
    DWORD value = 0;
    // A missing dwmapi function and a failed query both become nullopt, and the candidate rule
    // treats nullopt as not cloaked.
    if (!get || FAILED(get(h_, kCloakedAttribute, &value, sizeof value))) return std::nullopt;
    return value;
  }
  std::u16string title() override {
    // GetWindowTextW copies at most 1023 units plus the terminator, so longer titles come back cut
    // short; a count of zero yields an empty title, which the rules reject.
    wchar_t buffer[1024];
    const int n = GetWindowTextW(h_, buffer, 1024);
    if (n <= 0) return {};
    return std::u16string(buffer, buffer + n);
  }

 private:
  HWND h_;
};

// Carries the process to leave out and the output list through EnumWindows' LPARAM; it lives on
// enumerate_windows' stack for the whole enumeration.
struct Enumeration {
  std::uint32_t own_process_id;
  std::vector<WindowEntry>* list;
};

BOOL CALLBACK enum_windows_proc(HWND hwnd, LPARAM context) {
  auto* e = reinterpret_cast<Enumeration*>(context);
  HwndProbe probe(hwnd);
  if (auto entry = window_candidate_entry(probe, reinterpret_cast<std::uintptr_t>(hwnd), e->own_process_id))
    e->list->push_back(std::move(*entry));
  return TRUE;  // visit every top-level window
}

class WinSwitcher final : public WindowSwitcher {
 public:
  bool is_window(std::uintptr_t hwnd) override { return IsWindow(handle_of(hwnd)) != FALSE; }
  std::pair<std::uint32_t, std::uint32_t> thread_and_process(std::uintptr_t hwnd) override {
    DWORD process = 0;
    const DWORD thread = GetWindowThreadProcessId(handle_of(hwnd), &process);
    return {thread, process};
  }
  bool is_minimised(std::uintptr_t hwnd) override { return IsIconic(handle_of(hwnd)) != FALSE; }
  void restore_async(std::uintptr_t hwnd) override { ShowWindowAsync(handle_of(hwnd), SW_RESTORE); }
  bool set_foreground(std::uintptr_t hwnd) override { return SetForegroundWindow(handle_of(hwnd)) != FALSE; }
  std::uintptr_t foreground() override { return reinterpret_cast<std::uintptr_t>(GetForegroundWindow()); }
};

}  // namespace

std::vector<WindowEntry> enumerate_windows(std::optional<std::uint32_t> own_process_id) {
  std::vector<WindowEntry> list;
  // With no id given, the windows of this process are the ones left out.
  Enumeration e{own_process_id.value_or(GetCurrentProcessId()), &list};
  EnumWindows(enum_windows_proc, reinterpret_cast<LPARAM>(&e));  // a failure keeps what was collected
  return list;
}

std::optional<std::string> switch_to_window(std::uintptr_t hwnd, std::uint32_t process_id, std::uint32_t thread_id) {
  WinSwitcher ops;
  return switch_to_window_with(ops, hwnd, process_id, thread_id);
}

}  // namespace zel_launcher
