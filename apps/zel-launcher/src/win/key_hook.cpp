// The thread "launcher-keyboard-hook": low-level keyboard and mouse hooks with a bare message
// loop. A solo Windows-key press ends with its real release swallowed, three injected events (so
// the system sees a chord and keeps the Start menu closed) and a show request to the palette.
#include <windows.h>

#include <future>
#include <string>
#include <variant>

#include "launcher_engine.h"
#include "palette.h"
#include "ui_key.h"
#include "win_api/error_text.h"

namespace zel_launcher {
namespace {

// Per hook thread; the procedures run on it, one event at a time.
thread_local WinKeyState t_key_state;
// The palette window that receives kLauncherShow; install_hooks sets it on this thread before the
// hooks exist.
thread_local HWND t_palette = nullptr;

// Both hook handles, which are all set once install_hooks succeeds.
struct Hooks {
  HHOOK keyboard = nullptr;
  HHOOK mouse = nullptr;
};

// Polls the live key state; a negative GetAsyncKeyState value means that key is down right now.
bool other_key_held() {
  return any_other_key_down([](std::uint16_t vk) { return GetAsyncKeyState(vk) < 0; });
}

LRESULT CALLBACK keyboard_hook_proc(int code, WPARAM wparam, LPARAM lparam) {
  // Negative codes must be passed on untouched, as the hook contract requires.
  if (code < 0) return CallNextHookEx(nullptr, code, wparam, lparam);
  const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lparam);
  // Events this hook injected itself carry kInjectedMarker and pass straight through, so the three
  // sent below never re-enter the tracker.
  if (is_own_injected_event(event->flags, event->dwExtraInfo)) return CallNextHookEx(nullptr, code, wparam, lparam);
  const bool up = (event->flags & LLKHF_UP) != 0;
  const auto vk = static_cast<std::uint16_t>(event->vkCode & 0xFFFF);
  // The tracker returns true only when this event completes a solo Windows-key press; every other
  // event goes on unchanged.
  if (!win_key_tracker(t_key_state, up, vk, other_key_held)) return CallNextHookEx(nullptr, code, wparam, lparam);

  INPUT inputs[3] = {};
  // The three events come from solo_press_sequence, and each is tagged with kInjectedMarker below.
  const auto sequence = solo_press_sequence(vk);
  for (int i = 0; i < 3; ++i) {
    inputs[i].type = INPUT_KEYBOARD;
    inputs[i].ki.wVk = sequence[i].vk;
    inputs[i].ki.wScan = 0;
    inputs[i].ki.dwFlags = sequence[i].flags;
    inputs[i].ki.time = 0;
    inputs[i].ki.dwExtraInfo = kInjectedMarker;
  }
  // If fewer than three events were queued, the real release is let through and the palette is not
  // shown.
  if (SendInput(3, inputs, sizeof(INPUT)) < 3) return CallNextHookEx(nullptr, code, wparam, lparam);
  (void)PostMessageW(t_palette, kLauncherShow, 0, 0);
  return 1;  // the real release is swallowed; the injected one takes its place
}

LRESULT CALLBACK mouse_hook_proc(int code, WPARAM wparam, LPARAM lparam) {
  // Messages that is_chord_mouse_message accepts clear the solo flag, so the coming key release is
  // passed on instead of opening the palette.
  if (code >= 0 && is_chord_mouse_message(wparam)) t_key_state.solo = false;
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

win_api::Result<Hooks> install_hooks(HINSTANCE module, HWND palette) {
  // Set before the hooks are installed, because the keyboard procedure reads it on this same
  // thread.
  t_palette = palette;
  Hooks hooks;
  hooks.keyboard = SetWindowsHookExW(WH_KEYBOARD_LL, keyboard_hook_proc, module, 0);
  if (!hooks.keyboard) return win_api::fail("Could not install the Windows-key hook. " + win_api::last_error_text());
  hooks.mouse = SetWindowsHookExW(WH_MOUSE_LL, mouse_hook_proc, module, 0);
  // When the mouse hook fails, the keyboard hook is removed again, so either both hooks are
  // installed or neither is.
  if (!hooks.mouse) {
    const std::string error = win_api::last_error_text();
    (void)UnhookWindowsHookEx(hooks.keyboard);
    return win_api::fail("Could not install the mouse-chord hook. " + error);
  }
  return hooks;
}

void remove_hooks(const Hooks& hooks) {
  (void)UnhookWindowsHookEx(hooks.keyboard);
  (void)UnhookWindowsHookEx(hooks.mouse);
}

using HookReply = std::variant<DWORD, std::string>;

// Low-level hook procedures run on the installing thread only while it pumps messages, so
// installation, the message loop and removal all happen here.
void hook_thread_main(HINSTANCE module, HWND palette, std::promise<HookReply> reply) {
  MSG message;
  (void)PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists from here on
  auto hooks = install_hooks(module, palette);
  if (!hooks) {
    // The promise carries either the error text or this thread's id, which stop_hook_thread needs
    // in order to post WM_QUIT.
    reply.set_value(hooks.error());
    return;
  }
  reply.set_value(GetCurrentThreadId());
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  // Reached after WM_QUIT ends GetMessageW; the hooks come off on the thread that installed them.
  remove_hooks(*hooks);
}

}  // namespace

// Blocks until the hook thread answers, so the caller gets either running hooks or an error, never
// a pending start.
win_api::Result<HookThread> start_hook_thread(HINSTANCE module, HWND palette) {
  std::promise<HookReply> promise;
  std::future<HookReply> reply = promise.get_future();
  HookThread started;
  try {
    started.thread_ = std::thread([module, palette, promise = std::move(promise)]() mutable {
      name_current_thread("launcher-keyboard-hook");
      hook_thread_main(module, palette, std::move(promise));
    });
  } catch (const std::system_error& e) {
    // A thread that cannot be created reports its system error code as text.
    return win_api::fail(win_api::os_error_text_of(static_cast<DWORD>(e.code().value())));
  }
  HookReply answer;
  try {
    // future_error means the promise was destroyed without a value, so the thread ended without
    // answering.
    answer = reply.get();
  } catch (const std::future_error&) {
    // Detached so that this HookThread is no longer joinable and its destructor never posts to a
    // thread id that was never set.
    started.thread_.detach();
    return win_api::fail("The launcher key hook exited during startup.");
  }
  if (auto* error = std::get_if<std::string>(&answer)) {
    started.thread_.detach();
    return win_api::fail(*error);
  }
  started.thread_id_ = std::get<DWORD>(answer);
  return started;
}

void stop_hook_thread(HookThread& hook) {
  // A moved-from or detached thread is not joinable and is left alone.
  if (!hook.thread_.joinable()) return;
  (void)PostThreadMessageW(hook.thread_id_, WM_QUIT, 0, 0);
  // Waits until the message loop has quit and the hooks are removed.
  hook.thread_.join();
}

HookThread& HookThread::operator=(HookThread&& other) noexcept {
  if (this != &other) {
    // The current thread is stopped first, because assigning to a joinable std::thread calls
    // std::terminate; the moved-from other is left unjoinable.
    stop_hook_thread(*this);
    thread_ = std::move(other.thread_);
    thread_id_ = other.thread_id_;
  }
  return *this;
}

HookThread::~HookThread() { stop_hook_thread(*this); }

}  // namespace zel_launcher
