/*
 * Checks layout results through the fake window's FixedMeasurer. Text width is half the font size
 * per character and line height is 1.3 times the size, so every expected number can be worked out
 * by hand. Widgets get ids by being wrapped in a tagged container, and their rectangles are read
 * back with find after show. The cases cover Limits::resolve for each kind of length, rows,
 * columns, wrapping rows, stacks, padding, and a scrollable with an embedded bar.
 */
#include <gtest/gtest.h>

#include "harness.h"

using namespace ui;
using ui_test::Window;

namespace {

// FixedMeasurer: each ASCII character advances half the size (7 px at 14).
Rect bounds_of(Window& w, const std::string& id) { return w.ui.find(id)->bounds(); }

// The id sits on the wrapping container, so the bounds read back are the container's, which match
// its child when nothing else sizes it.
Container tagged(std::string id, Element e) { return container(std::move(e)).id(std::move(id)); }

TEST(Limits, ResolvesEachLengthKind) {
  struct Case {
    Length length;
    float min, max, intrinsic, expected;
  };
  // A shrink length clamps the intrinsic size into [min, max]. Fill takes max, or the intrinsic
  // size when max is unbounded. A fixed length is also clamped, so 300 becomes 100.
  const Case cases[] = {
      {Length::shrink(), 0, 100, 40, 40},     {Length::shrink(), 50, 100, 40, 50},
      {Length::shrink(), 0, 100, 140, 100},   {Length::fill(), 0, 100, 40, 100},
      {Length::fill(), 0, kUnbounded, 40, 40}, {Length(30), 0, 100, 40, 30},
      {Length(300), 0, 100, 40, 100},
  };
  for (const auto& c : cases) {
    // Only the width limits matter here: the heights are zero and only .width is checked.
    Limits l{{c.min, 0}, {c.max, 0}};
    EXPECT_FLOAT_EQ(l.resolve(c.length, Length::shrink(), {c.intrinsic, 0}).width, c.expected);
  }
}

TEST(Layout, RowSharesFreeWidthByFillPortions) {
  Window w;
  // Out of 300, the fixed 50 and two gaps of 10 leave 230. This is split 1:2, giving 76.67 and
  // 153.33.
  w.show(row(tagged("fixed", space(Length(50), Length(10))),
             tagged("one", space(Length::fill_portion(1), Length(10))).width(Length::fill_portion(1)),
             tagged("two", space(Length::fill_portion(2), Length(10))).width(Length::fill_portion(2)))
             .spacing(10)
             .width(Length(300)));
  EXPECT_FLOAT_EQ(bounds_of(w, "fixed").width, 50);
  Rect one = bounds_of(w, "one"), two = bounds_of(w, "two");
  EXPECT_NEAR(one.width, 230.f / 3, 0.01);
  EXPECT_NEAR(two.width, 460.f / 3, 0.01);
  EXPECT_FLOAT_EQ(one.x, 60);
  // The second fill child starts after 50 + 10 + 76.67 + 10, which is 70 + 230/3.
  EXPECT_NEAR(two.x, 70 + 230.f / 3, 0.01);
}

TEST(Layout, ZeroSizeChildrenTakeNoRoomAndNoSpacing) {
  Window w;
  w.show(tagged("row", row(text("ab"), space(), text("cd")).spacing(10)));
  // 14 + 10 + 14: the empty space is dropped, so only one gap remains.
  EXPECT_FLOAT_EQ(bounds_of(w, "row").width, 38);
}

TEST(Layout, ColumnAlignsAndShrinksToWidestChild) {
  Window w;
  w.show(column(tagged("wide", text("abcdefghij")), tagged("narrow", text("ab")))
             .align_x(Alignment::Center)
             .spacing(4));
  EXPECT_FLOAT_EQ(bounds_of(w, "narrow").x, 28);  // (70 - 14) / 2
  // "wide" is 10 × 7 = 70 wide and one line of 14 × 1.3 = 18.2 high. The narrow text starts below
  // it after a gap of 4.
  EXPECT_NEAR(bounds_of(w, "narrow").y, 18.2 + 4, 0.001);
}

TEST(Layout, FillingRowPushesShrinkingChildToTheRightEdge) {
  Window w({500, 300});
  // The filling container takes all the width the badge leaves, so "ok" (2 × 7 = 14) ends at the
  // window's right edge.
  w.show(row(container(text("label")).width(Length::fill()), tagged("badge", text("ok"))).spacing(8));
  Rect badge = bounds_of(w, "badge");
  EXPECT_FLOAT_EQ(badge.right(), 500);
  EXPECT_FLOAT_EQ(badge.width, 14);
}

TEST(Layout, CrossFillingChildTakesTheRowHeight) {
  Window w;
  // A row told to shrink settles its height on the text; the filling bar then takes it.
  w.show(row(text("a\nb\nc"), tagged("bar", space(Length(4), Length::fill()))).height(Length::shrink()));
  // Three lines of 18.2 each give the row, and with it the bar, a height of 54.6.
  EXPECT_NEAR(bounds_of(w, "bar").height, 3 * 18.2, 0.001);
}

TEST(Layout, ContainerMaxWidthWrapsTextAndPaddingAddsUp) {
  Window w;
  w.show(tagged("box", container(text("aa bb cc dd ee").size(10)).max_width(60).padding({9})));
  // 60 less the padding leaves 42; at 5 px per character "aa bb cc" (40) fits, "dd ee" wraps.
  Rect box = bounds_of(w, "box");
  EXPECT_FLOAT_EQ(box.width, 18 + 40);
  // The height is the padding (18) plus two wrapped lines of 10 × 1.3 = 13 each.
  EXPECT_NEAR(box.height, 18 + 2 * 13, 0.001);
}

TEST(Layout, TextLineHeightIsThirteenTenthsOfTheSize) {
  Window w;
  // 12 × 1.3 = 15.6.
  w.show(tagged("caption", container(text("x").size(12))));
  EXPECT_NEAR(bounds_of(w, "caption").height, 15.6, 0.0001);
  w.show(tagged("empty", container(text("")).padding(18)));
  // An empty text still takes one line's height (18.2) on top of 36 of padding.
  EXPECT_NEAR(bounds_of(w, "empty").height, 36 + 18.2, 0.0001);
}

TEST(Layout, WrappingRowBreaksLinesWithLineSpacing) {
  Window w;
  std::vector<Element> items;
  for (int i = 0; i < 5; ++i)
    items.emplace_back(tagged(std::string(1, char('a' + i)), space(Length(100), Length(20))));
  // In 250, two items take 100 + 10 + 100 = 210, while a third would need 320. Each new line
  // starts 20 + 5 lower, so "c" is at y = 25 and "e" at y = 50.
  w.show(container(WrappingRow(std::move(items)).spacing(10).line_spacing(5)).width(Length(250)));
  EXPECT_EQ(bounds_of(w, "b").position(), (Point{110, 0}));
  EXPECT_EQ(bounds_of(w, "c").position(), (Point{0, 25}));
  EXPECT_EQ(bounds_of(w, "e").position(), (Point{0, 50}));
}

TEST(Layout, StackBaseLayerSetsSizeAndUpperLayersFillIt) {
  Window w;
  w.show(tagged("stack", stack(space(Length(120), Length(80)),
                               tagged("top", space(Length::fill(), Length::fill())).width(Length::fill()).height(Length::fill()))));
  // The first layer's fixed 120×80 sets the stack's size, and the filling top layer takes exactly
  // that size.
  EXPECT_EQ(bounds_of(w, "stack").size(), (Size{120, 80}));
  EXPECT_EQ(bounds_of(w, "top").size(), (Size{120, 80}));
}

TEST(Layout, ScrollableEmbedsItsBarBesideTheContent) {
  Window w;
  w.show(container(scrollable(tagged("content", space(Length::fill(), Length(1000))).width(Length::fill()))
                       .id("list")
                       .bar_width(10)
                       .scroller_width(10)
                       .embedded(6)
                       .height(Length(200)))
             .width(Length(300)));
  // 300 minus the 10 px bar minus the 6 px embed gap leaves 284 for the content.
  EXPECT_FLOAT_EQ(bounds_of(w, "content").width, 284);
  auto* s = static_cast<Scrollable*>(w.ui.find("list"));
  // The maximum offset is the content height minus the view height: 1000 − 200 = 800.
  EXPECT_FLOAT_EQ(s->max_offset(), 800);
  w.ui.snap_to("list", 1);
  EXPECT_FLOAT_EQ(bounds_of(w, "content").y, -800);
  w.move(100, 100);
  w.send(mouse::Wheel{{0, 2}});  // two lines up
  // Each wheel line moves 60 px, so two lines up takes the offset from 800 to 680.
  EXPECT_FLOAT_EQ(bounds_of(w, "content").y, -800 + 120);
}

}  // namespace
