#include <gtest/gtest.h>

#include "harness.h"

using namespace ui;
using ui_test::Window;

namespace {

Element inputs(bool reversed) {
  auto a = text_input("", "alpha").id("a").on_input([](std::string s) { return s; });
  auto b = text_input("", "beta").id("b").on_input([](std::string s) { return s; });
  if (reversed) return column(std::move(b), std::move(a));
  return column(std::move(a), std::move(b));
}

TEST(RetainedState, FollowsIdsWhenSiblingsAreReordered) {
  Window w;
  w.show(inputs(false));
  w.click_center("b");
  w.key(NamedKey::Home);
  w.show(inputs(true));
  EXPECT_EQ(w.ui.focused_id(), "b");
  w.type("X");  // the caret kept its place at the start of "beta"
  EXPECT_EQ(w.taken<std::string>(), std::vector<std::string>{"Xbeta"});
}

Element list(float offset_marker, bool with_header) {
  auto content = column(space(Length(10), Length(2000)));
  auto scroll = scrollable(std::move(content)).height(Length(300));
  if (with_header) return column(text("header"), std::move(scroll));
  return column(std::move(scroll));
}

TEST(RetainedState, OnlyOneInputHoldsFocus) {
  Window w;
  w.show(inputs(false));
  w.click_center("a");
  w.click_center("b");
  EXPECT_EQ(w.ui.focused_id(), "b");
  w.type("z");
  EXPECT_EQ(w.taken<std::string>().size(), 1u);  // one input typed, not both
  w.click_center("a");
  EXPECT_EQ(w.ui.focused_id(), "a");
}

TEST(RetainedState, PositionalStateSurvivesARebuildOfTheSameShapeOnly) {
  Window w;
  w.show(list(0, false));
  w.move(5, 5);
  w.send(mouse::Wheel{{0, -3}});
  auto* s = static_cast<Scrollable*>(w.ui.root()->children()[0].get());
  EXPECT_FLOAT_EQ(s->offset(), 180);
  w.show(list(0, false));
  s = static_cast<Scrollable*>(w.ui.root()->children()[0].get());
  EXPECT_FLOAT_EQ(s->offset(), 180);
  // Another widget now stands where the scrollable was: without an id its state is gone.
  w.show(list(0, true));
  s = static_cast<Scrollable*>(w.ui.root()->children()[1].get());
  EXPECT_FLOAT_EQ(s->offset(), 0);
}

TEST(RetainedState, StateByIdSurvivesMovingToAnotherParent) {
  Window w;
  auto page = [](bool nested) {
    auto scroll = scrollable(column(space(Length(10), Length(2000)))).id("domain-content").height(Length(300));
    if (nested) return Element(container(container(std::move(scroll))));
    return Element(column(std::move(scroll)));
  };
  w.show(page(false));
  w.ui.snap_to("domain-content", 0.5f);
  w.show(page(true));
  auto* s = static_cast<Scrollable*>(w.ui.find("domain-content"));
  EXPECT_FLOAT_EQ(s->offset(), 850);
  w.ui.snap_to("domain-content", 0);
  EXPECT_FLOAT_EQ(s->offset(), 0);
}

TEST(RetainedState, FocusByIdMovesFocusAndOpenMenusSurviveRebuilds) {
  Window w;
  auto view = [] {
    return column(inputs(false), pick_list(std::vector<int>{1, 2}, std::optional<int>{}, [](int v) { return std::to_string(v); },
                                           [](int v) { return v; }));
  };
  w.show(view());
  w.ui.focus("a");
  EXPECT_EQ(w.ui.focused_id(), "a");
  w.ui.focus("b");
  EXPECT_EQ(w.ui.focused_id(), "b");
  Rect pl = w.ui.root()->children()[1]->bounds();
  w.click(pl.x + 3, pl.y + 3);
  w.show(view());
  auto* list = static_cast<PickList*>(w.ui.root()->children()[1].get());
  EXPECT_GT(list->menu_bounds().height, 0);
}

}  // namespace
