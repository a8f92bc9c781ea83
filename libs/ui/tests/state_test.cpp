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

namespace {
template <class W>
W* first_of_kind(Widget* w) {
  if (auto* found = dynamic_cast<W*>(w)) return found;
  for (auto& c : w->children())
    if (W* found = first_of_kind<W>(c.get())) return found;
  return nullptr;
}
}  // namespace

// Scrolling a widget into view moves its scrollable by the least amount that shows it whole, and
// leaves a widget that already shows where it is.
TEST(RetainedState, ScrollIntoViewShowsTheWidgetWithTheLeastMove) {
  Window w;
  auto page = [] {
    Column list;
    for (int i = 0; i < 20; ++i)
      list.push(container(space(Length(10), Length(50))).id("item" + std::to_string(i)));
    return column(space(Length(10), Length(40)), scrollable(std::move(list)).height(Length(120)));
  };
  w.show(page());
  auto* s = first_of_kind<Scrollable>(w.ui.root());
  ASSERT_NE(s, nullptr);
  auto shows = [&](const char* id) {
    Rect item = w.ui.find(id)->bounds(), view = s->bounds();
    return item.y >= view.y - 0.01f && item.bottom() <= view.bottom() + 0.01f;
  };
  struct Step {
    const char* id;
    float offset;
  };
  const Step steps[] = {
      {"item7", 280},   // below: its bottom meets the view's bottom (400 − 120)
      {"item5", 250},   // above: its top meets the view's top
      {"item6", 250},   // already whole in view: nothing moves
      {"item19", 880},  // the last one: the end of the list
      {"item0", 0},
  };
  for (const Step& step : steps) {
    w.ui.scroll_into_view(step.id);
    EXPECT_FLOAT_EQ(s->offset(), step.offset) << step.id;
    EXPECT_TRUE(shows(step.id)) << step.id;
  }
  // The scroll survives the next rebuild; an unknown id changes nothing.
  w.ui.scroll_into_view("item12");
  w.show(page());
  s = first_of_kind<Scrollable>(w.ui.root());
  EXPECT_TRUE(shows("item12"));
  float kept = s->offset();
  w.ui.scroll_into_view("no-such-item");
  EXPECT_FLOAT_EQ(s->offset(), kept);
}

// Scrolling to a widget's start: the content's top when the widget shows whole there, else the
// widget's top at the view's top, wherever the view stood before.
TEST(RetainedState, ScrollToStartShowsWhereTheWidgetBegins) {
  Window w;
  Column list;
  for (int i = 0; i < 20; ++i) list.push(container(space(Length(10), Length(50))).id("item" + std::to_string(i)));
  w.show(column(space(Length(10), Length(40)), scrollable(std::move(list)).height(Length(120)).id("list")));
  auto* s = first_of_kind<Scrollable>(w.ui.root());
  ASSERT_NE(s, nullptr);
  struct Step {
    float from;
    const char* id;
    float offset;
  };
  const Step steps[] = {
      {600, "item1", 0},     // whole at the content's top (50..100 in a view of 120)
      {600, "item2", 100},   // cut there: its top goes to the view's top
      {0, "item9", 450},     // below the view
      {430, "item9", 450},   // already in view, still brought to the top
      {0, "item19", 880},    // the last one: as far as the content goes
  };
  for (const Step& step : steps) {
    w.ui.scroll_to("list", step.from);
    w.ui.scroll_to_start(step.id);
    EXPECT_FLOAT_EQ(s->offset(), step.offset) << step.id << " from " << step.from;
  }
}
