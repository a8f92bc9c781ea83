/*
 * Draws small trees through the fake window and inspects the resulting display list by command
 * type: quads, texts and clips. It checks that a container's appearance paints one panel and
 * passes its text colour down, that button styles are asked for once per button per draw with the
 * current status, that a scrollable clips and skips rows out of view, and how a progress bar sizes
 * its fill.
 */
#include <gtest/gtest.h>

#include "harness.h"

using namespace ui;
using ui_test::Window;

namespace {

const Color kInk = Color::hex(0x112233);
const Color kGrey = Color::hex(0x777777);

ContainerAppearance panel(const Theme&) {
  // The fields, in order, are the text colour, background, border (colour, width, radius) and
  // shadow (colour, offset, blur), as the checks below read them back.
  return {kInk, kWhite, {kBlack, 1, 6}, {kBlack.with_alpha(0.3f), {0, 1}, 3}};
}

TEST(Painter, ContainerDrawsItsPanelAndLendsItsTextColour) {
  Window w;
  w.show(container(column(text("inherits"), text("own").style([](const Theme&) { return TextAppearance{kGrey}; })))
             .padding(10)
             .style(panel));
  auto list = w.draw();
  auto quads = list.all<draw::Quad>();
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0]->background, kWhite);
  EXPECT_EQ(quads[0]->border, (Border{kBlack, 1, 6}));
  EXPECT_EQ(quads[0]->shadow.blur, 3);
  auto texts = list.all<draw::Text>();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->color, kInk);
  EXPECT_EQ(texts[1]->color, kGrey);  // a text's own colour wins over the container's
  EXPECT_EQ(texts[0]->font.family, "Segoe UI");
  // The first text is inset by the container's padding of 10 on both axes.
  EXPECT_EQ(texts[0]->bounds.position(), (Point{10, 10}));
}

TEST(Painter, ButtonIsDrawnByStatus) {
  Window w;
  std::vector<ButtonStatus> seen;
  auto style = [&](const Theme& t, ButtonStatus s) {
    seen.push_back(s);
    return default_button_style(t, s);
  };
  struct Go {};
  // The second button has no on_press, so every draw reports it as Disabled.
  w.show(column(button(text("on")).on_press(Go{}).style(style), button(text("off")).style(style)));
  w.draw();
  // (3, 3) lies on the first button, so the next draw styles it as Hovered, and after the press as
  // Pressed.
  w.move(3, 3);
  w.draw();
  w.send(mouse::Pressed{MouseButton::Left});
  w.draw();
  EXPECT_EQ(seen, (std::vector<ButtonStatus>{ButtonStatus::Active, ButtonStatus::Disabled, ButtonStatus::Hovered,
                                             ButtonStatus::Disabled, ButtonStatus::Pressed, ButtonStatus::Disabled}));
}

TEST(Painter, ScrollableClipsAndSkipsWhatIsOutOfView) {
  Window w;
  Column items;
  for (int i = 0; i < 100; ++i) items.push(text("row").height(Length(20)));
  w.show(scrollable(std::move(items)).height(Length(100)));
  auto list = w.draw();
  // 100 rows of 20 px in a 100 px view show 5 whole rows, so at most 7 texts allows for rows that
  // are partly visible.
  EXPECT_LE(list.all<draw::Text>().size(), 7u);
  ASSERT_FALSE(list.commands.empty());
  EXPECT_TRUE(std::holds_alternative<draw::PushClip>(list.commands.front()));
  // The clip comes first in the list and matches the scrollable's bounds: the full 800 px width
  // and the 100 px height.
  EXPECT_EQ(std::get<draw::PushClip>(list.commands.front()).bounds, (Rect{0, 0, 800, 100}));
  EXPECT_EQ(list.all<draw::PopClip>().size(), 1u);
}

TEST(Painter, ProgressBarFillsItsShareOfTheTrack) {
  Window w;
  auto style = [](const Theme&) { return ProgressBarAppearance{kGrey, kInk, {kTransparent, 0, 4}}; };
  w.show(container(progress_bar(0, 200, 50).girth(6).style(style)).width(Length(400)));
  auto list = w.draw();
  auto quads = list.all<draw::Quad>();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0]->bounds, (Rect{0, 0, 400, 6}));
  // A value of 50 in the range 0 to 200 is a quarter, so the fill is 400 / 4 = 100 wide over the
  // full 400 px track.
  EXPECT_EQ(quads[1]->bounds, (Rect{0, 0, 100, 6}));
  EXPECT_EQ(quads[1]->background, kInk);
}

}  // namespace
