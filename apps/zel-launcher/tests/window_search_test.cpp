/*
 * Tests the two window rules, picking windows that can be candidates and switching to a found
 * window, through fakes that answer every question and record it in order. Each expected string
 * therefore pins the verdict, the order of the checks and the point where checking stops. The
 * fakes change as they are asked, so each case works on a copy.
 */
#include "window_search.h"

#include <gtest/gtest.h>

namespace zel_launcher {
namespace {

// A window as the rules see it; `asked` lists the questions in the order they were asked.
struct FakeWindow final : WindowProbe {
  bool is_visible = true;
  std::uint32_t thread = 7, process = 70;
  std::uint32_t style = 0;
  bool owner = false;
  // Zero keeps the window in the cases below, 2 drops it, and nullopt stands for a failed query,
  // which also keeps it.
  std::optional<std::uint32_t> cloak = 0u;
  std::u16string text = u"Notes";
  // One letter per question: v visible, t thread and process, s extended style, o owner, c
  // cloaked, n title.
  std::string asked;

  // The comma operator records the letter first and then yields the field.
  bool visible() override { return asked += 'v', is_visible; }
  std::pair<std::uint32_t, std::uint32_t> thread_and_process() override { return asked += 't', std::pair{thread, process}; }
  std::uint32_t extended_style() override { return asked += 's', style; }
  bool has_owner() override { return asked += 'o', owner; }
  std::optional<std::uint32_t> cloaked() override { return asked += 'c', cloak; }
  std::u16string title() override { return asked += 'n', text; }
};

// Passed as the caller's own process, so a window whose process equals it is dropped right after
// the 't' question.
constexpr std::uint32_t kOwnProcess = 42;

TEST(WindowCandidates, RulesInOrder) {
  struct Case {
    const char* what;
    FakeWindow window;
    bool kept;
    const char* asked;
  };
  // Starts from the default window and applies one change, so each case differs from the kept
  // plain window only in what its lambda sets.
  const auto with = [](auto change) {
    FakeWindow w;
    change(w);
    return w;
  };
  // "vtscn" shows that the app-window style skips the owner question and keeps an owned tool
  // window. A cloaked app window stops at 'c'. Titles that are empty or hold only white space
  // (including U+3000 and U+2003) are asked for last and dropped.
  const Case cases[] = {
      {"plain app window", FakeWindow{}, true, "vtsocn"},
      {"hidden", with([](FakeWindow& w) { w.is_visible = false; }), false, "v"},
      {"unreadable thread", with([](FakeWindow& w) { w.thread = 0; }), false, "vt"},
      {"own process", with([](FakeWindow& w) { w.process = kOwnProcess; }), false, "vt"},
      {"tool window", with([](FakeWindow& w) { w.style = kWsExToolWindow; }), false, "vts"},
      {"owned dialog", with([](FakeWindow& w) { w.owner = true; }), false, "vtso"},
      {"owned tool window marked as app window",
       with([](FakeWindow& w) { w.style = kWsExToolWindow | kWsExAppWindow, w.owner = true; }), true, "vtscn"},
      {"cloaked app window", with([](FakeWindow& w) { w.style = kWsExAppWindow, w.cloak = 2u; }), false, "vtsc"},
      {"cloak query fails", with([](FakeWindow& w) { w.cloak = std::nullopt; }), true, "vtsocn"},
      {"no title", with([](FakeWindow& w) { w.text.clear(); }), false, "vtsocn"},
      {"blank title", with([](FakeWindow& w) { w.text = u"   "; }), false, "vtsocn"},
      {"ideographic blanks", with([](FakeWindow& w) { w.text = u"\u3000\u2003"; }), false, "vtsocn"},
  };
  for (const Case& c : cases) {
    // A copy, because `cases` is const and each question appends to `asked`.
    FakeWindow w = c.window;
    const auto entry = window_candidate_entry(w, 0x1234, kOwnProcess);
    EXPECT_EQ(entry.has_value(), c.kept) << c.what;
    EXPECT_EQ(w.asked, c.asked) << c.what;
  }
}

TEST(WindowCandidates, EntryKeepsTheTitleAsRead) {
  FakeWindow w;
  w.text = u"  Word  ";
  // The entry keeps the handle and then 70 and 7 from the fake, and keeps the title without
  // trimming it.
  EXPECT_EQ(window_candidate_entry(w, 0xABC, kOwnProcess), (WindowEntry{"  Word  ", 0xABC, 70, 7}));
  // A lone high surrogate becomes U+FFFD, the UTF-8 bytes EF BF BD, in place of failing.
  w.text = u"Bad \xD800 title";
  EXPECT_EQ(window_candidate_entry(w, 1, kOwnProcess)->title, "Bad \xEF\xBF\xBD title");
}

struct FakeSwitcher final : WindowSwitcher {
  bool exists = true;
  // Thread then process; the call below expects process 70 and thread 7, so changing either number
  // models a reused handle.
  std::pair<std::uint32_t, std::uint32_t> owner{7, 70};
  bool minimised = false;
  bool grant = true;
  // What the foreground query reports. When it equals the handle 0x55, a refused set_foreground
  // still counts as switched.
  std::uintptr_t front = 0;
  std::string calls;

  bool is_window(std::uintptr_t) override { return exists; }
  std::pair<std::uint32_t, std::uint32_t> thread_and_process(std::uintptr_t) override { return owner; }
  bool is_minimised(std::uintptr_t) override { return minimised; }
  void restore_async(std::uintptr_t) override { calls += "restore "; }
  bool set_foreground(std::uintptr_t h) override {
    calls += "foreground ";
    return grant;
  }
  std::uintptr_t foreground() override { return front; }
};

TEST(SwitchToWindow, ChecksTheWindowIsStillTheOneFound) {
  struct Case {
    const char* what;
    FakeSwitcher ops;
    std::optional<std::string> result;
    const char* calls;
  };
  const auto with = [](auto change) {
    FakeSwitcher s;
    change(s);
    return s;
  };
  // A closed or reused handle returns kWindowClosed before any call. A minimised window is
  // restored before it is brought to the front.
  const Case cases[] = {
      {"switches", FakeSwitcher{}, std::nullopt, "foreground "},
      {"restores a minimised window first", with([](FakeSwitcher& s) { s.minimised = true; }), std::nullopt,
       "restore foreground "},
      {"closed", with([](FakeSwitcher& s) { s.exists = false; }), kWindowClosed, ""},
      {"handle reused by another thread", with([](FakeSwitcher& s) { s.owner = {8, 70}; }), kWindowClosed, ""},
      {"handle reused by another process", with([](FakeSwitcher& s) { s.owner = {7, 71}; }), kWindowClosed, ""},
      {"refused but in front anyway", with([](FakeSwitcher& s) { s.grant = false, s.front = 0x55; }), std::nullopt,
       "foreground "},
      {"refused", with([](FakeSwitcher& s) { s.grant = false; }), kSwitchRefused, "foreground "},
  };
  for (const Case& c : cases) {
    // A copy, since the calls append to `calls`.
    FakeSwitcher ops = c.ops;
    EXPECT_EQ(switch_to_window_with(ops, 0x55, 70, 7), c.result) << c.what;
    EXPECT_EQ(ops.calls, c.calls) << c.what;
  }
}

}  // namespace
}  // namespace zel_launcher
