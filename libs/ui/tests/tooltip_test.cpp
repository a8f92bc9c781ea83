/*
 * Tests tooltip placement as a pure function, then tooltips and shortened texts as drawn in frames
 * of the test window. tipped wraps content in a tooltip with a 6 px gap, 9 px padding and a white
 * bubble with a black border, which bubble_of uses to find the bubble again. The frame tests
 * advance the window clock past the 400 ms delay and inspect the drawn quads and texts. The
 * ellipsis tests use FixedMeasurer widths to predict where a text is cut, and check that a cut
 * text shows its whole text as a tip.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "harness.h"

using namespace ui;
using ui_test::Window;
using namespace std::chrono_literals;

namespace {

TEST(TooltipPlacement, EachSideThenKeptInsideTheWindow) {
  const Size window{800, 600};
  const Size bubble{100, 40};
  struct Case {
    const char* name;
    TooltipPosition position;
    Rect target;
    Point cursor;
    Rect expected;
  };
  // For target {300, 300, 60, 20}: centred above, x = 330 − 50 = 280 and y = 300 − 6 − 40 = 254;
  // below, y = 320 + 6 = 326; on the left, x = 300 − 6 − 100 = 194 and y = 310 − 20 = 290. A
  // bubble leaving the window is shifted back inside, not flipped: the top case near y 10 would
  // start at −36 and is held at 0, and at the right edge x 735 becomes 800 − 100 = 700.
  const Case cases[] = {
      {"top", TooltipPosition::Top, {300, 300, 60, 20}, {}, {280, 254, 100, 40}},
      {"bottom", TooltipPosition::Bottom, {300, 300, 60, 20}, {}, {280, 326, 100, 40}},
      {"left", TooltipPosition::Left, {300, 300, 60, 20}, {}, {194, 290, 100, 40}},
      {"right", TooltipPosition::Right, {300, 300, 60, 20}, {}, {366, 290, 100, 40}},
      {"follow cursor", TooltipPosition::FollowCursor, {300, 300, 60, 20}, {320, 310}, {311, 279, 100, 40}},
      {"top at the window top", TooltipPosition::Top, {300, 10, 60, 20}, {}, {280, 0, 100, 40}},
      {"bottom at the window bottom", TooltipPosition::Bottom, {300, 570, 60, 20}, {}, {280, 560, 100, 40}},
      {"top at the right edge", TooltipPosition::Top, {770, 300, 30, 20}, {}, {700, 254, 100, 40}},
      {"left at the left edge", TooltipPosition::Left, {20, 300, 60, 20}, {}, {0, 290, 100, 40}},
      {"right at the right edge", TooltipPosition::Right, {720, 300, 60, 20}, {}, {700, 290, 100, 40}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Tooltip::place_bubble(c.position, c.target, bubble, 6, 9, c.cursor, window), c.expected)
        << c.name;
}

struct Go {};

Element tipped(Element content, std::string tip, TooltipPosition pos) {
  // Black is the border color bubble_of looks for, so no other quad in these trees may draw a
  // black border.
  auto style = [](const Theme&) { return ContainerAppearance{{}, kWhite, {kBlack, 1, 6}, {}}; };
  return tooltip(std::move(content), container(text(std::move(tip)).size(13)).max_width(300), pos)
      .gap(6)
      .padding(9)
      .style(style);
}

const draw::Quad* bubble_of(const DisplayList& list) {
  // The bubble is the white quad with the black border.
  for (auto* q : list.all<draw::Quad>())
    if (q->border.color == kBlack) return q;
  return nullptr;
}

TEST(Tooltip, ShowsAfterTheDelayAboveEverythingAndWrapsLongTips) {
  Window w;
  std::string tip(80, 'x');
  // One space splits the tip into words of 40 and 39 characters. At 6.5 px the 81 characters are
  // far wider than the 300 px cap, so the tip wraps into two lines.
  tip[40] = ' ';
  w.show(column(space(Length(10), Length(100)),
                tipped(button(text("save")).on_press(Go{}), tip, TooltipPosition::Bottom)));
  // The point lies on the button, which starts below the 100 px space.
  w.move(10, 110);
  w.now += 399ms;
  auto early = w.draw();
  EXPECT_EQ(bubble_of(early), nullptr);
  // One millisecond short of the delay, the window asks to be redrawn exactly when the delay ends.
  EXPECT_EQ(w.ui.next_redraw(), ui_test::t0() + 400ms);
  w.now += 1ms;
  auto list = w.draw();
  const draw::Quad* q = bubble_of(list);
  ASSERT_NE(q, nullptr);
  // Two lines of 40 characters at 6.5 px: 260 wide, 2 x 16.9 high, plus 9 on every side.
  EXPECT_FLOAT_EQ(q->bounds.width, 278);
  EXPECT_NEAR(q->bounds.height, 18 + 2 * 16.9, 0.001);
  // The button spans 5 + 18.2 + 5 from y 100, and the bubble sits 6 px below it; its height is the
  // two 16.9 px lines plus 9 px of padding above and below.
  EXPECT_NEAR(q->bounds.y, 100 + (5 + 18.2 + 5) + 6, 0.001);
  EXPECT_EQ(list.all<draw::Text>().back()->content, tip);  // drawn last: on top
}

TEST(Tooltip, LongWordlessTipNeverExceedsItsMaxWidth) {
  Window w;
  // The single 100-character word would be 650 px; the 300 px cap plus 9 px of padding on each
  // side bounds the bubble at 318.
  w.show(tipped(text("x"), std::string(100, 'y'), TooltipPosition::Bottom));
  w.move(2, 2);
  w.now += 1s;
  auto list = w.draw();
  const draw::Quad* q = bubble_of(list);
  ASSERT_NE(q, nullptr);
  // A single word that cannot break stays one line, but the container still caps the width.
  EXPECT_LE(q->bounds.width, 318);
}

TEST(Tooltip, LeavingBeforeTheDelayShowsNothing) {
  Window w;
  w.show(tipped(button(text("save")).on_press(Go{}), "tip", TooltipPosition::Top));
  w.move(5, 5);
  w.now += 300ms;
  // Leaving and coming back restarts the delay, so after 600 ms in all only 300 ms have passed
  // since the return.
  w.move(500, 500);
  w.move(5, 5);
  w.now += 300ms;
  EXPECT_EQ(bubble_of(w.draw()), nullptr);
}

TEST(Tooltip, DisabledControlStillShowsItsTip) {
  Window w;
  // With no on_press the button is disabled, yet hovering it still brings up the tip.
  w.show(tipped(button(text("save")), "Nothing to save", TooltipPosition::Top));
  w.move(5, 5);
  w.now += 500ms;
  EXPECT_NE(bubble_of(w.draw()), nullptr);
}

TEST(Tooltip, NestedTooltipsResolveToTheInnermost) {
  Window w;
  w.show(tipped(column(space(Length(200), Length(50)),
                       tipped(button(text("inner")).on_press(Go{}), "inner tip", TooltipPosition::Top)),
                "outer tip", TooltipPosition::Top));
  // y 60 is below the 50 px space, on the inner button, so only the inner tip may show.
  w.move(5, 60);
  w.now += 500ms;
  auto over_inner = ui_test::texts(w.draw());
  EXPECT_EQ(std::count(over_inner.begin(), over_inner.end(), "inner tip"), 1);
  EXPECT_EQ(std::count(over_inner.begin(), over_inner.end(), "outer tip"), 0);
  w.move(150, 10);
  w.now += 500ms;
  auto over_outer = ui_test::texts(w.draw());
  EXPECT_EQ(std::count(over_outer.begin(), over_outer.end(), "outer tip"), 1);
}


// ---- Shortened texts ---------------------------------------------------------------------------
// FixedMeasurer: 7 px a character at 14 (6.5 at 13), and 14 for the mark "…".

TEST(Ellipsis, KeepsTheLongestStartThatFitsWithItsMark) {
  FixedMeasurer m;
  Font font{"Segoe UI"};
  auto advance = [&](std::string_view run) { return m.advance(run, font, 14); };
  struct Case {
    const char* name;
    std::string text;
    float width;
    std::string expected;
  };
  // At 7 px a character and 14 for the mark: 11 characters make 77 > 70, so 8 characters (56) plus
  // the mark fill 70. Each é is two bytes but one character, so two of them (14) plus the mark fit
  // 28 without splitting a sequence. When even the mark is too wide, it is returned alone.
  const Case cases[] = {
      {"fits exactly", "abcdefghij", 70, "abcdefghij"},
      {"one character over", "abcdefghijk", 70, "abcdefgh\u2026"},
      {"spaces before the cut are dropped", "Amsterdam, Berlin, Bern", 84, "Amsterdam,\u2026"},
      {"code points are never split", "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 28, "\u00e9\u00e9\u2026"},
      {"nothing fits but the mark", "abc", 3, "\u2026"},
  };
  for (const auto& c : cases) EXPECT_EQ(ellipsize(c.text, c.width, advance), c.expected) << c.name;
}

const std::string kPath = "C:\\Users\\someone\\Documents\\quarterly report.xlsx";  // 47 characters

std::vector<std::string> texts_at(Window& w) { return ui_test::texts(w.draw()); }

TEST(Ellipsis, ACutTextEndsInTheMarkAndShowsItsWholeTextAsItsTip) {
  Window w;
  // The first text is held to 100 px by its container; the second gets the window's width.
  w.show(column(container(text(kPath).ellipsis()).width(Length(100)), text(kPath).ellipsis()));
  // 100 px hold 12 characters and the mark. The same text with the window's width is whole.
  auto drawn = texts_at(w);
  ASSERT_EQ(drawn.size(), 2u);
  // 12 characters are 84 px, and with the 14 px mark that makes 98 ≤ 100; a 13th character would
  // need 105.
  EXPECT_EQ(drawn[0], kPath.substr(0, 12) + "\u2026");
  EXPECT_EQ(drawn[1], kPath);
  // The root is the column, its first child the container, and the container's child the cut Text.
  auto* cut = static_cast<Text*>(w.ui.root()->children()[0]->children()[0].get());
  EXPECT_TRUE(cut->cut());
  EXPECT_FLOAT_EQ(cut->bounds().height, 18.2f);  // one line
  EXPECT_LE(cut->bounds().width, 100);
  // Hovered for the tip's delay, the whole text shows above everything, once.
  w.move(20, 8);
  w.now += 399ms;
  auto early = texts_at(w);
  // Before the delay the whole path is drawn once, by the uncut second text.
  EXPECT_EQ(std::count(early.begin(), early.end(), kPath), 1);
  // The next redraw falls when the remaining 1 ms of the delay runs out.
  EXPECT_EQ(w.ui.next_redraw(), w.now + 1ms);
  w.now += 1ms;
  auto shown = texts_at(w);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), kPath), 2);
  EXPECT_EQ(shown.back(), kPath);
  // The whole text needs no tip.
  w.move(20, 26);
  w.now += 1s;
  auto over_whole = texts_at(w);
  EXPECT_EQ(std::count(over_whole.begin(), over_whole.end(), kPath), 1);
}

TEST(Ellipsis, TheWholeTextTakesThePlaceOfTheTipOfTheControlAroundIt) {
  Window w;
  w.show(tipped(container(text(kPath).ellipsis()).width(Length(100)), "control tip", TooltipPosition::Top));
  w.move(20, 8);
  w.now += 1s;
  auto shown = texts_at(w);
  // The cut text's own tip replaces the tip of the tooltip around it, and the whole path is drawn
  // last.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "control tip"), 0);
  EXPECT_EQ(shown.back(), kPath);
}

TEST(Ellipsis, APickListCutsItsLabelWithTheMarkAndItsMenuFitsTheLongestOption) {
  Window w({600, 400});
  const std::string zone = "(UTC+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna";  // 60 characters
  std::vector<std::string> zones = {zone, "(UTC) Coordinated Universal Time"};
  w.show(tipped(pick_list(zones, std::optional<std::string>(zone), [](const std::string& z) { return z; },
                          [](const std::string& z) { return z; })
                    .padding({6, 10})
                    .width(Length(250)),
                "Choose a Windows timezone for this PC.", TooltipPosition::Top));
  // 250 less padding 20, the gap 7 and the handle 8.4: 214.6 px, 28 characters and the mark.
  auto closed = texts_at(w);
  ASSERT_EQ(closed.size(), 1u);
  // 28 characters are 196 px, and with the mark 210 ≤ 214.6; a 29th character would reach 217.
  EXPECT_EQ(closed[0], zone.substr(0, 28) + "\u2026");
  w.move(100, 10);
  w.now += 1s;
  EXPECT_EQ(texts_at(w).back(), zone);
  w.click(100, 10);  // opens
  auto* list = static_cast<PickList*>(w.ui.root()->children()[0].get());
  // The menu is at least as wide as the 60-character option at 7 px plus 20 px of horizontal
  // padding.
  EXPECT_GE(list->menu_bounds().width, 60 * 7 + 20);
  auto open = texts_at(w);
  EXPECT_NE(std::find(open.begin(), open.end(), zone), open.end());
}

}  // namespace
