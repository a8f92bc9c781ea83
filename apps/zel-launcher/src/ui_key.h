#pragma once
// The Windows key pressed and released on its own opens the palette instead of the Start menu;
// with any other key, a mouse button or the wheel it keeps its normal meaning. This is the solo
// press tracker and the key sequence the hook injects; the hooks themselves live in src/win.
#include <array>
#include <cstdint>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

#include "win_api/result.h"

namespace zel_launcher {

inline constexpr std::uint16_t kLeftWinKey = 0x5B;
inline constexpr std::uint16_t kRightWinKey = 0x5C;
// A virtual-key code Windows leaves unassigned: pressed between the Windows key's press and its
// release, it makes the system see a chord, so the Start menu stays closed.
inline constexpr std::uint16_t kUnassignedKey = 0xE8;
// Marks the launcher's own injected events ("QVWK") so the hook passes them on.
inline constexpr std::uint32_t kInjectedMarker = 0x5156574B;
inline constexpr std::uint32_t kLowLevelInjected = 0x10;  // LLKHF_INJECTED
inline constexpr std::uint32_t kLowLevelUp = 0x80;        // LLKHF_UP

// The solo-press tracker, one per hook thread.
struct WinKeyState {
  bool solo = false;            // the press in progress can still be a solo press
  std::uint8_t down_mask = 0;   // bit 0: left Windows key down; bit 1: right
};

// Feeds one keyboard event; true exactly when it ends a solo press. `other_key_down` is asked,
// only at the first Windows-key press, whether any other key or mouse button is held.
template <class OtherKeyDown>
bool win_key_tracker(WinKeyState& state, bool up, std::uint16_t vk, OtherKeyDown&& other_key_down) {
  bool clean = true;
  const bool win_key = vk == kLeftWinKey || vk == kRightWinKey;
  if (win_key && !up && state.down_mask == 0 && other_key_down()) clean = false;
  if (!win_key) {
    state.solo = false;
    return false;
  }
  const std::uint8_t bit = vk == kLeftWinKey ? 1 : 2;
  if (up) {
    const bool ends_solo = state.down_mask == bit && state.solo;
    state.down_mask = static_cast<std::uint8_t>(state.down_mask & ~bit);
    state.solo = false;
    return ends_solo;
  }
  if ((state.down_mask & bit) != 0) return false;  // auto-repeat
  state.solo = clean && state.down_mask == 0;
  state.down_mask = static_cast<std::uint8_t>(state.down_mask | bit);
  return false;
}

// Any virtual key from 1 to 254 other than the two Windows keys is down, by `is_down(vk)`.
template <class IsDown>
bool any_other_key_down(IsDown&& is_down) {
  for (std::uint16_t vk = 1; vk <= 254; ++vk) {
    if (vk == kLeftWinKey || vk == kRightWinKey) continue;
    if (is_down(vk)) return true;
  }
  return false;
}

// Mouse messages that break a solo press: button presses and wheel turns (not releases, double
// clicks or moves).
constexpr bool is_chord_mouse_message(std::uintptr_t message) {
  return message == 0x201 || message == 0x204 || message == 0x207 || message == 0x20A || message == 0x20B ||
         message == 0x20E;
}

// An event the hook made itself: injected and carrying the marker. Injected events of other
// programs count as real ones.
constexpr bool is_own_injected_event(std::uint32_t flags, std::uintptr_t extra_info) {
  return (flags & kLowLevelInjected) != 0 && extra_info == kInjectedMarker;
}

struct InjectedKey {
  std::uint16_t vk = 0;
  std::uint32_t flags = 0;  // KEYEVENTF_ bits
};

// The three events that end a solo press of `released_vk`: the unassigned key down and up, then
// the Windows key's own release (extended key).
constexpr std::array<InjectedKey, 3> solo_press_sequence(std::uint16_t released_vk) {
  return {InjectedKey{kUnassignedKey, 0}, InjectedKey{kUnassignedKey, 2}, InjectedKey{released_vk, 3}};
}

#ifdef _WIN32
// The hook thread "launcher-keyboard-hook"; releasing it stops the thread and joins it.
class HookThread {
 public:
  HookThread() = default;
  HookThread(HookThread&& other) noexcept = default;
  HookThread& operator=(HookThread&& other) noexcept;
  HookThread(const HookThread&) = delete;
  HookThread& operator=(const HookThread&) = delete;
  ~HookThread();

  DWORD thread_id() const { return thread_id_; }

 private:
  friend win_api::Result<HookThread> start_hook_thread(HINSTANCE module, HWND palette);
  friend void stop_hook_thread(HookThread& thread);
  std::thread thread_;
  DWORD thread_id_ = 0;
};

// Starts the thread and waits until its hooks are installed or failed.
win_api::Result<HookThread> start_hook_thread(HINSTANCE module, HWND palette);
// Posts WM_QUIT to the thread and waits until it has ended.
void stop_hook_thread(HookThread& thread);
#endif

}  // namespace zel_launcher
