#include "ui_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zel_launcher {
namespace {

// One event of a sequence: a key down ('d') or up ('u') with its virtual key, or a chord mouse
// message ('m') or a mouse move ('v').
struct Event {
  char what;
  std::uint16_t vk = 0;
};

// Runs a sequence through one tracker, as the two hook procedures would; returns how many events
// ended a solo press. `held` answers the test of other keys held at the first Windows-key press.
int solo_presses(const std::vector<Event>& events, bool held = false) {
  WinKeyState state;
  int shows = 0;
  for (const Event& e : events) {
    if (e.what == 'm') {
      if (is_chord_mouse_message(0x201)) state.solo = false;
      continue;
    }
    if (e.what == 'v') {
      if (is_chord_mouse_message(0x200)) state.solo = false;
      continue;
    }
    if (win_key_tracker(state, e.what == 'u', e.vk, [&] { return held; })) ++shows;
  }
  return shows;
}

constexpr std::uint16_t L = kLeftWinKey, R = kRightWinKey, E = 'E', Shift = 0x10;

TEST(WinKeyTracker, Sequences) {
  struct Case {
    const char* name;
    std::vector<Event> events;
    bool held;
    int shows;
  } cases[] = {
      {"left alone", {{'d', L}, {'u', L}}, false, 1},
      {"right alone", {{'d', R}, {'u', R}}, false, 1},
      {"auto-repeat", {{'d', L}, {'d', L}, {'d', L}, {'u', L}}, false, 1},
      {"twice", {{'d', L}, {'u', L}, {'d', R}, {'u', R}}, false, 2},
      {"with E", {{'d', L}, {'d', E}, {'u', E}, {'u', L}}, false, 0},
      {"shift held before", {{'d', L}, {'u', L}}, true, 0},
      {"shift tapped while held", {{'d', L}, {'d', Shift}, {'u', Shift}, {'u', L}}, false, 0},
      {"click while held", {{'d', L}, {'m'}, {'u', L}}, false, 0},
      {"move while held", {{'d', L}, {'v'}, {'u', L}}, false, 1},
      {"both, left first out", {{'d', L}, {'d', R}, {'u', L}, {'u', R}}, false, 0},
      {"both, right first out", {{'d', L}, {'d', R}, {'u', R}, {'u', L}}, false, 0},
      {"spoiled then clean", {{'d', L}, {'d', E}, {'u', E}, {'u', L}, {'d', L}, {'u', L}}, false, 1},
      {"release without press", {{'u', L}}, false, 0},
      {"other key up after press", {{'d', E}, {'d', L}, {'u', E}, {'u', L}}, false, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(solo_presses(c.events, c.held), c.shows) << c.name;
}

TEST(WinKeyTracker, OtherKeysAreTestedOnlyAtTheFirstPress) {
  WinKeyState state;
  int asked = 0;
  const auto probe = [&] {
    ++asked;
    return false;
  };
  win_key_tracker(state, false, L, probe);
  win_key_tracker(state, false, L, probe);  // repeat
  win_key_tracker(state, false, R, probe);  // second Windows key
  win_key_tracker(state, true, 'A', probe);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(state.down_mask, 3);

  std::vector<std::uint16_t> scanned;
  EXPECT_FALSE(any_other_key_down([&](std::uint16_t vk) {
    scanned.push_back(vk);
    return false;
  }));
  EXPECT_EQ(scanned.size(), 252u);
  EXPECT_EQ(scanned.front(), 1);
  EXPECT_EQ(scanned.back(), 254);
  EXPECT_EQ(std::count(scanned.begin(), scanned.end(), L) + std::count(scanned.begin(), scanned.end(), R), 0);
  EXPECT_TRUE(any_other_key_down([](std::uint16_t vk) { return vk == 0x01; }));  // left mouse button
}

TEST(WinKeyHook, ChordMessagesInjectedSequenceAndMarker) {
  for (std::uintptr_t m : {0x201u, 0x204u, 0x207u, 0x20Au, 0x20Bu, 0x20Eu}) EXPECT_TRUE(is_chord_mouse_message(m)) << m;
  for (std::uintptr_t m : {0x200u, 0x202u, 0x203u, 0x205u, 0x208u, 0x20Cu, 0x20Du}) EXPECT_FALSE(is_chord_mouse_message(m)) << m;

  const auto seq = solo_press_sequence(R);
  EXPECT_EQ(seq[0].vk, 0xE8);
  EXPECT_EQ(seq[0].flags, 0u);
  EXPECT_EQ(seq[1].vk, 0xE8);
  EXPECT_EQ(seq[1].flags, 2u);
  EXPECT_EQ(seq[2].vk, R);
  EXPECT_EQ(seq[2].flags, 3u);

  EXPECT_TRUE(is_own_injected_event(kLowLevelInjected, kInjectedMarker));
  EXPECT_TRUE(is_own_injected_event(kLowLevelInjected | kLowLevelUp, kInjectedMarker));
  EXPECT_FALSE(is_own_injected_event(kLowLevelInjected, 0));    // another program's injection
  EXPECT_FALSE(is_own_injected_event(0, kInjectedMarker));      // not injected at all
}

}  // namespace
}  // namespace zel_launcher
