// The hook thread under Wine: injected input runs through the low-level hooks as real input does.
// A second keyboard hook, installed first and so called after the launcher's, records what the
// rest of the system gets to see.
#include <windows.h>

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "palette.h"
#include "ui_key.h"

namespace zel_launcher {
namespace {

struct Seen {
  DWORD vk;
  bool up;
  bool injected_by_launcher;
  bool operator==(const Seen&) const = default;
};

std::mutex g_seen_lock;
std::vector<Seen> g_seen;

LRESULT CALLBACK observer_proc(int code, WPARAM wparam, LPARAM lparam) {
  if (code >= 0) {
    const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lparam);
    std::lock_guard guard(g_seen_lock);
    g_seen.push_back({event->vkCode, (event->flags & LLKHF_UP) != 0, event->dwExtraInfo == kInjectedMarker});
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// The observer hook on a thread of its own.
class Observer {
 public:
  Observer() {
    std::promise<DWORD> ready;
    auto id = ready.get_future();
    thread_ = std::thread([&ready] {
      MSG message;
      PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
      HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, observer_proc, GetModuleHandleW(nullptr), 0);
      ready.set_value(hook ? GetCurrentThreadId() : 0);
      if (!hook) return;
      while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
      UnhookWindowsHookEx(hook);
    });
    thread_id_ = id.get();
  }
  ~Observer() {
    PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
    thread_.join();
  }
  bool installed() const { return thread_id_ != 0; }

 private:
  std::thread thread_;
  DWORD thread_id_ = 0;
};

INPUT key(WORD vk, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (vk == VK_LWIN || vk == VK_RWIN ? KEYEVENTF_EXTENDEDKEY : 0);
  return input;
}

INPUT mouse(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  return input;
}

// Waits (up to 60 s) for the next show request posted to `target`.
bool next_show(HWND target) {
  const ULONGLONG end = GetTickCount64() + 60000;
  MSG message;
  while (GetTickCount64() < end) {
    if (PeekMessageW(&message, target, kLauncherShow, kLauncherShow, PM_REMOVE)) return true;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  return false;
}

int pending_shows(HWND target) {
  int n = 0;
  MSG message;
  while (PeekMessageW(&message, target, kLauncherShow, kLauncherShow, PM_REMOVE)) ++n;
  return n;
}

TEST(KeyHook, SoloPressShowsChordsDoNot) {
  Observer observer;
  ASSERT_TRUE(observer.installed());
  HWND target = CreateWindowExW(0, L"STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                                nullptr);
  ASSERT_TRUE(target);
  auto hook = start_hook_thread(GetModuleHandleW(nullptr), target);
  ASSERT_TRUE(hook) << hook.error();

  INPUT solo[] = {key(VK_LWIN, false), key(VK_LWIN, true)};
  ASSERT_EQ(SendInput(2, solo, sizeof(INPUT)), 2u);
  ASSERT_TRUE(next_show(target));
  {
    std::lock_guard guard(g_seen_lock);
    const std::vector<Seen> want = {{VK_LWIN, false, false}, {0xE8, false, true}, {0xE8, true, true}, {VK_LWIN, true, true}};
    EXPECT_EQ(g_seen, want);
    g_seen.clear();
  }

  // Chords with a key, with Shift held first, with a click; then one solo press of the right key,
  // whose show proves the chords before it were handled and showed nothing.
  INPUT chords[] = {key(VK_LWIN, false),  key('E', false),      key('E', true),     key(VK_LWIN, true),
                    key(VK_SHIFT, false), key(VK_LWIN, false),  key(VK_LWIN, true), key(VK_SHIFT, true),
                    key(VK_LWIN, false),  mouse(MOUSEEVENTF_LEFTDOWN), mouse(MOUSEEVENTF_LEFTUP), key(VK_LWIN, true),
                    key(VK_RWIN, false),  key(VK_RWIN, false),  key(VK_RWIN, true)};
  ASSERT_EQ(SendInput(static_cast<UINT>(std::size(chords)), chords, sizeof(INPUT)), std::size(chords));
  ASSERT_TRUE(next_show(target));
  EXPECT_EQ(pending_shows(target), 0);
  {
    std::lock_guard guard(g_seen_lock);
    ASSERT_GE(g_seen.size(), 3u);
    // The chords' Windows-key releases passed on as they were; only the solo one was replaced.
    EXPECT_EQ(g_seen[3], (Seen{VK_LWIN, true, false}));
    EXPECT_EQ(g_seen.back(), (Seen{VK_RWIN, true, true}));
  }
  stop_hook_thread(*hook);
  DestroyWindow(target);
}

}  // namespace
}  // namespace zel_launcher
