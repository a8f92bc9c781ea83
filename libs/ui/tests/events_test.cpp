#include <gtest/gtest.h>

#include "harness.h"

using namespace ui;
using ui_test::Window;

namespace {

struct Pressed {
  std::string what;
  bool operator==(const Pressed&) const = default;
};

Element base_button() {
  return container(button(text("base")).on_press(Pressed{"base"}).width(Length::fill()).height(Length::fill()))
      .width(Length(200))
      .height(Length(100));
}

TEST(Events, ButtonSendsItsMessageOncePerClickAndNothingWhenDisabled) {
  Window w;
  w.show(column(button(text("go")).on_press(Pressed{"go"}), container(button(text("off")).width(Length(50))).id("off")));
  w.click(10, 10);
  EXPECT_EQ(w.taken<Pressed>(), std::vector<Pressed>{{"go"}});
  w.click_center("off");
  EXPECT_TRUE(w.messages.empty());
}

TEST(Events, ReleaseOutsideTheButtonCancelsThePress) {
  Window w;
  w.show(button(text("go")).on_press(Pressed{"go"}));
  w.move(5, 5);
  w.send(mouse::Pressed{MouseButton::Left});
  w.move(300, 300);
  w.send(mouse::Released{MouseButton::Left});
  EXPECT_TRUE(w.messages.empty());
}

TEST(Events, UpperLayerPassesClicksWhereItIsEmptyAndBlocksThemWhereItPaints) {
  struct Case {
    const char* name;
    std::function<Element()> upper;
    bool reaches_base;
  };
  auto panel_style = [](const Theme&) { return ContainerAppearance{{}, kWhite, {}, {}}; };
  const Case cases[] = {
      {"spacer", [] { return Element(space(Length::fill(), Length::fill())); }, true},
      {"bare column", [] { return Element(column(text("label")).width(Length::fill())); }, true},
      {"panel", [&] { return Element(container(space()).width(Length::fill()).height(Length::fill()).style(panel_style)); }, false},
      {"button", [] { return Element(button(text("top")).on_press(Pressed{"top"}).width(Length::fill()).height(Length::fill())); }, false},
  };
  for (const auto& c : cases) {
    Window w;
    w.show(stack(base_button(), c.upper()));
    w.click(150, 80);
    auto got = w.taken<Pressed>();
    bool base = !got.empty() && got[0].what == "base";
    EXPECT_EQ(base, c.reaches_base) << c.name;
  }
}

TEST(Events, CoveredButtonIsNotDrawnHovered) {
  Window w;
  int hovered_draws = 0;
  auto style = [&](const Theme& t, ButtonStatus s) {
    if (s == ButtonStatus::Hovered) ++hovered_draws;
    return default_button_style(t, s);
  };
  auto panel = [](const Theme&) { return ContainerAppearance{{}, kWhite, {}, {}}; };
  w.show(stack(button(text("base")).on_press(Pressed{"base"}).style(style).width(Length(100)),
               container(space()).width(Length::fill()).height(Length::fill()).style(panel)));
  w.move(10, 10);
  w.draw();
  EXPECT_EQ(hovered_draws, 0);
}

TEST(Events, PickListMenuOpensInTheOverlayAndChoosesAnOption) {
  Window w({400, 300});
  auto build = [&](std::optional<int> selected) {
    w.show(column(pick_list(std::vector<int>{1, 2, 3}, selected, [](int v) { return "Option " + std::to_string(v); },
                            [](int v) { return v; })
                      .placeholder("Select an option")
                      .width(Length::fill()),
                  button(text("below")).on_press(Pressed{"below"})));
  };
  build(std::nullopt);
  EXPECT_EQ(ui_test::texts(w.draw())[0], "Select an option");
  w.click(50, 10);  // opens
  auto* list = static_cast<PickList*>(w.ui.root()->children()[0].get());
  Rect menu = list->menu_bounds();
  ASSERT_GT(menu.height, 0);
  // The menu covers the button below: a click on its second option picks it and nothing else.
  w.click(50, menu.y + menu.height / 2);
  EXPECT_EQ(w.taken<int>(), std::vector<int>{2});
  EXPECT_TRUE(w.taken<Pressed>().empty());
  build(2);
  EXPECT_EQ(ui_test::texts(w.draw())[0], "Option 2");
  // Keyboard: open, move down, Enter.
  w.click(50, 10);
  w.key(NamedKey::ArrowDown);
  w.key(NamedKey::Enter);
  EXPECT_EQ(w.taken<int>(), std::vector<int>{3});
}

TEST(Events, PickListShowsASelectionThatIsNotAmongTheOptions) {
  Window w;
  w.show(pick_list(std::vector<int>{1, 2}, std::optional<int>(9), [](int v) { return std::to_string(v); },
                   [](int v) { return v; }));
  EXPECT_EQ(ui_test::texts(w.draw()), std::vector<std::string>{"9"});
}

// A page taller than its window with pick lists one under another from y 10, 28.2 high each.
Element page_of_pick_lists(std::optional<int> selected) {
  Column page = column(space(Length::fill(), Length(10))).width(Length::fill());
  for (int i = 0; i < 4; ++i)
    page.push(pick_list(std::vector<int>{1, 2, 3}, selected, [](int v) { return std::to_string(v); },
                        [](int v) { return v; })
                  .width(Length::fill()));
  page.push(space(Length::fill(), Length(1000)));
  return scrollable(std::move(page)).id("page").height(Length(300));
}

TEST(Events, WheelOverAClosedPickListScrollsThePageAndPicksNothing) {
  for (std::optional<int> selected : {std::optional<int>(), std::optional<int>(2)}) {
    Window w({400, 300});
    w.show(page_of_pick_lists(selected));
    auto* page = static_cast<Scrollable*>(w.ui.find("page"));
    w.move(50, 15);
    for (float notch : {-1.f, -1.f, 1.f}) EXPECT_EQ(w.send(mouse::Wheel{{0, notch}}), EventStatus::Captured);
    EXPECT_FLOAT_EQ(page->offset(), 60);
    // In pixels, as a touch pad sends them, over a list that has scrolled under the pointer.
    w.send(mouse::Wheel{{0, -25}, true});
    EXPECT_FLOAT_EQ(page->offset(), 85);
    EXPECT_TRUE(w.messages.empty());
  }
}

// Forty options "Option 0" … "Option 39": more than a 300-high window shows at once.
PickList forty_options() {
  std::vector<int> options(40);
  for (int i = 0; i < 40; ++i) options[i] = i;
  return std::move(pick_list(options, std::optional<int>(), [](int v) { return "Option " + std::to_string(v); },
                             [](int v) { return v; }))
      .width(Length::fill());
}

// The option drawn across this height of the window, as the user sees it.
std::string option_drawn_at(Window& w, float y) {
  for (const auto* t : w.draw().all<draw::Text>())
    if (t->content.starts_with("Option ") && t->bounds.y <= y && t->bounds.bottom() > y) return t->content;
  return "";
}

TEST(Events, AnOpenMenuTakesTheWheelAndScrollsItsOptions) {
  Window w({400, 300});
  w.show(scrollable(column(forty_options(), space(Length::fill(), Length(1000))))
             .id("page")
             .height(Length(300)));
  auto* page = static_cast<Scrollable*>(w.ui.find("page"));
  w.click(50, 10);  // opens
  auto* list = static_cast<PickList*>(w.ui.find("page")->children()[0]->children()[0].get());
  Rect menu = list->menu_bounds();
  // Forty options do not fit under the field: the menu keeps inside the window and scrolls.
  ASSERT_GT(menu.height, 0);
  EXPECT_LE(menu.bottom(), 300);
  auto first_option = [&] { return option_drawn_at(w, menu.y + 10); };
  EXPECT_EQ(first_option(), "Option 0");
  w.move(50, menu.y + 10);
  EXPECT_EQ(w.send(mouse::Wheel{{0, -2}}), EventStatus::Captured);
  EXPECT_FLOAT_EQ(page->offset(), 0);
  EXPECT_EQ(first_option(), "Option 6");  // three options a notch
  EXPECT_TRUE(w.messages.empty());
  // What the pointer is over after scrolling is what a click picks.
  w.click(50, menu.y + 10);
  EXPECT_EQ(w.taken<int>(), std::vector<int>{6});
  // Closed again, the wheel scrolls the page.
  w.send(mouse::Wheel{{0, -1}});
  EXPECT_FLOAT_EQ(page->offset(), 60);
  EXPECT_TRUE(w.messages.empty());
}

TEST(Events, TheBarOfALongMenuScrollsItsOptionsAndChoosesNothing) {
  // Each gesture starts on a freshly opened menu: a press at `press`, the pointer through `moves`,
  // the button let go at the last point; the thumb's top then stands at `thumb_top`.
  struct Case {
    const char* name;
    std::function<Point(Rect thumb, Rect menu)> press;
    std::function<std::vector<Point>(Rect thumb, Rect menu)> moves;
    std::function<float(Rect thumb, Rect menu)> thumb_top;
  };
  auto none = [](Rect, Rect) { return std::vector<Point>{}; };
  auto thumb_middle = [](Rect t, Rect) { return t.center(); };
  auto rail_end = [](Rect t, Rect m) { return m.bottom() - 2 - t.height; };
  const Case cases[] = {
      {"the thumb, let go", thumb_middle, none, [](Rect t, Rect) { return t.y; }},
      {"the rail below the thumb", [](Rect t, Rect) { return Point{t.center().x, t.bottom() + 30}; }, none,
       [](Rect t, Rect) { return t.bottom() + 30 - t.height / 2; }},
      {"the rail's far end", [](Rect t, Rect m) { return Point{t.center().x, m.bottom() - 3}; }, none, rail_end},
      {"the thumb, dragged 50 down", thumb_middle,
       [](Rect t, Rect) { return std::vector<Point>{{t.center().x, t.center().y + 25}, {t.center().x, t.center().y + 50}}; },
       [](Rect t, Rect) { return t.y + 50; }},
      // The drag holds on wherever the pointer goes, over the options or off the menu and the window.
      {"the thumb, dragged over the options", thumb_middle,
       [](Rect t, Rect m) { return std::vector<Point>{{m.x + 20, t.center().y + 20}}; },
       [](Rect t, Rect) { return t.y + 20; }},
      {"the thumb, dragged off the window", thumb_middle,
       [](Rect t, Rect) { return std::vector<Point>{{t.center().x + 100, t.center().y + 40}, {390, 900}}; }, rail_end},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window w({400, 300});
    w.show(column(forty_options(), button(text("below")).on_press(Pressed{"below"}).width(Length::fill())));
    w.click(50, 10);  // opens
    auto* list = static_cast<PickList*>(w.ui.root()->children()[0].get());
    const Rect menu = list->menu_bounds(), thumb = list->menu_scroller_bounds();
    ASSERT_GT(thumb.height, 0);
    ASSERT_LT(thumb.bottom() + 40, menu.bottom());
    w.move(c.press(thumb, menu).x, c.press(thumb, menu).y);
    EXPECT_EQ(w.send(mouse::Pressed{MouseButton::Left}), EventStatus::Captured);
    for (Point p : c.moves(thumb, menu)) w.move(p.x, p.y);
    w.send(mouse::Released{MouseButton::Left});
    EXPECT_TRUE(w.messages.empty());  // no option chosen, the button beneath not pressed
    EXPECT_EQ(list->menu_bounds(), menu);  // still open where it was
    const Rect moved = list->menu_scroller_bounds();
    EXPECT_FLOAT_EQ(moved.y, c.thumb_top(thumb, menu));
    // The options scrolled as far through their length as the thumb went down its rail.
    float scrolled = menu.y + 1 - list->option_bounds(0).y;
    float content = list->option_bounds(39).bottom() - list->option_bounds(0).y;
    EXPECT_NEAR(scrolled / (content + 2 - menu.height), (moved.y - thumb.y) / (rail_end(thumb, menu) - thumb.y), 1e-4);
    // The drag ended with the button.
    w.move(50, menu.y + 10);
    EXPECT_EQ(list->menu_scroller_bounds(), moved);
    // What is drawn under the pointer is what a click there chooses.
    std::string shown = option_drawn_at(w, menu.y + 10);
    ASSERT_TRUE(shown.starts_with("Option "));
    w.click(50, menu.y + 10);
    EXPECT_EQ(w.taken<int>(), std::vector<int>{std::stoi(shown.substr(7))});
  }
  // A menu whose options all fit has no bar: its right edge belongs to the options.
  Window w({400, 300});
  w.show(pick_list(std::vector<int>{1, 2, 3}, std::optional<int>(), [](int v) { return std::to_string(v); },
                   [](int v) { return v; })
             .width(Length::fill()));
  w.click(50, 10);
  auto* list = static_cast<PickList*>(w.ui.root());
  EXPECT_EQ(list->menu_scroller_bounds(), Rect{});
  Rect third = list->option_bounds(2);
  w.click(list->menu_bounds().right() - 3, third.center().y);
  EXPECT_EQ(w.taken<int>(), std::vector<int>{3});
}

TEST(Events, AnOpenMenuClosesWhenThePageMovesItsField) {
  struct Case {
    const char* name;
    std::function<void(Window&)> scroll;
    float page_offset;
    bool closes;
  };
  const Case cases[] = {
      {"wheel over the page below the menu", [](Window& w) { w.move(50, 280); w.send(mouse::Wheel{{0, -1}}); }, 60, true},
      {"touch-pad wheel over the field itself", [](Window& w) { w.move(50, 15); w.send(mouse::Wheel{{0, -25}, true}); }, 25, true},
      {"the program scrolls the page", [](Window& w) { w.ui.scroll_to("page", 100); }, 100, true},
      // A page already at its top does not move: the menu stays by its field.
      {"wheel up at the page's top", [](Window& w) { w.move(50, 280); w.send(mouse::Wheel{{0, 1}}); }, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window w({400, 300});
    w.show(page_of_pick_lists(std::nullopt));
    auto* page = static_cast<Scrollable*>(w.ui.find("page"));
    w.click(50, 15);  // opens the first list under its field
    auto* list = static_cast<PickList*>(page->children()[0]->children()[1].get());
    const Rect menu = list->menu_bounds();
    ASSERT_GT(menu.height, 0);
    c.scroll(w);
    EXPECT_FLOAT_EQ(page->offset(), c.page_offset);
    EXPECT_EQ(list->menu_bounds().height > 0, !c.closes);
    // With nothing selected the closed fields paint no text: what is painted is the menu's.
    EXPECT_EQ(ui_test::texts(w.draw()).empty(), c.closes);
    EXPECT_TRUE(w.messages.empty());
    // Where the second option was, a click chooses it only while the menu is still there.
    w.click(50, menu.y + menu.height / 2);
    EXPECT_EQ(w.taken<int>(), c.closes ? std::vector<int>{} : std::vector<int>{2});
  }
}

TEST(Events, SliderSendsStepsWhileDraggedAndOnceOnRelease) {
  Window w;
  w.show(container(slider(0, 100, 50, [](int v) { return v; }).step(10).on_release(Pressed{"released"}))
             .width(Length(200)));
  w.move(41, 5);
  w.send(mouse::Pressed{MouseButton::Left});
  w.move(43, 5);  // still 20: nothing new
  w.move(160, 5);
  w.send(mouse::Released{MouseButton::Left});
  EXPECT_EQ(w.taken<int>(), (std::vector<int>{20, 80}));
  w.show(container(slider(0, 100, 50, [](int v) { return v; }).step(10).on_release(Pressed{"released"}))
             .width(Length(200)));
  w.move(41, 5);
  w.send(mouse::Pressed{MouseButton::Left});
  w.send(mouse::Released{MouseButton::Left});
  EXPECT_EQ(w.taken<Pressed>(), std::vector<Pressed>{{"released"}});
}

TEST(Events, TogglerAndCheckboxSendTheOppositeValue) {
  Window w;
  w.show(column(toggler(true).label("Wi-Fi").on_toggle([](bool b) { return b; }),
                checkbox("Remember", false).on_toggle([](bool b) { return b; }),
                toggler(false)));  // no handler: disabled
  w.click(5, 5);
  w.click(5, 30);
  w.click(5, 50);
  EXPECT_EQ(w.taken<bool>(), (std::vector<bool>{false, true}));
}

struct Plot : CanvasProgram {
  void draw(Frame& f, std::optional<Point>) const override {
    f.fill_rect({10, 10, 20, 20}, kBlack);
    f.circle({5, 5}, 3, kWhite);
    f.text({0, 0}, "label", kBlack, 10);
  }
  CanvasResponse update(const CanvasEvent& e, Size) const override {
    if (auto* p = std::get_if<canvas_event::Pressed>(&e)) return {AnyMessage(p->position), true};
    if (std::holds_alternative<canvas_event::CursorLeft>(e)) return {AnyMessage(std::string("left")), false};
    return {};
  }
  CursorShape cursor_shape(std::optional<Point>, Size) const override { return CursorShape::Crosshair; }
};

TEST(Events, CanvasGetsLocalPointerEventsAndDrawsInWindowCoordinates) {
  Window w;
  w.show(column(space(Length(10), Length(100)), canvas(std::make_shared<Plot>()).width(Length(200)).height(Length(100))));
  w.move(30, 150);
  EXPECT_EQ(w.send(mouse::Pressed{MouseButton::Left}), EventStatus::Captured);
  EXPECT_EQ(w.taken<Point>(), std::vector<Point>{(Point{30, 50})});
  auto list = w.draw();
  EXPECT_EQ(w.ui.cursor_shape(), CursorShape::Crosshair);
  EXPECT_EQ(list.all<draw::Quad>()[0]->bounds, (Rect{10, 110, 20, 20}));
  EXPECT_EQ(list.all<draw::Circle>()[0]->center, (Point{5, 105}));
  EXPECT_EQ(list.all<draw::Text>()[0]->bounds.y, 100);
  w.move(30, 300);
  EXPECT_EQ(w.taken<std::string>(), std::vector<std::string>{"left"});
}

TEST(Events, ImageKeepsItsProportionsAndPremultipliesPixels) {
  Window w;
  auto img = ImageHandle::from_rgba(2, 1, {255, 0, 0, 128, 0, 0, 255, 255});
  EXPECT_EQ(img.premultiplied(), (std::vector<std::uint8_t>{128, 0, 0, 128, 0, 0, 255, 255}));
  ImageHandle copy = img;
  EXPECT_EQ(copy.id(), img.id());
  EXPECT_NE(ImageHandle::from_rgba(1, 1, {}).id(), img.id());
  w.show(image(img).width(Length(100)));
  auto list = w.draw();
  ASSERT_EQ(list.all<draw::Image>().size(), 1u);
  EXPECT_EQ(list.all<draw::Image>()[0]->bounds, (Rect{0, 0, 100, 50}));
}

TEST(Images, PlacementByFit) {
  struct Case {
    const char* name;
    Size image;
    Rect box;
    ImageFit fit;
    Rect source, destination;
  };
  const Case cases[] = {
      // Wider picture than the box: Cover crops its sides, Contain leaves bands above and below.
      {"wide cover", {200, 100}, {10, 20, 100, 100}, ImageFit::Cover, {50, 0, 100, 100}, {10, 20, 100, 100}},
      {"wide contain", {200, 100}, {10, 20, 100, 100}, ImageFit::Contain, {0, 0, 200, 100}, {10, 45, 100, 50}},
      // Taller picture: Cover crops top and bottom evenly.
      {"tall cover", {100, 400}, {0, 0, 200, 100}, ImageFit::Cover, {0, 175, 100, 50}, {0, 0, 200, 100}},
      {"tall contain", {100, 400}, {0, 0, 200, 100}, ImageFit::Contain, {0, 0, 100, 400}, {87.5f, 0, 25, 100}},
      // Same proportions: both show the whole picture over the whole box, scaled up or down.
      {"same up", {16, 9}, {0, 0, 160, 90}, ImageFit::Cover, {0, 0, 16, 9}, {0, 0, 160, 90}},
      {"same down", {320, 180}, {0, 0, 160, 90}, ImageFit::Contain, {0, 0, 320, 180}, {0, 0, 160, 90}},
      // A 4:3 photo's thumbnail (220 x 165) in a 126 x 71 tile: a band above and below goes.
      {"tile", {220, 165}, {0, 0, 126, 71}, ImageFit::Cover, {0, 20.515873f, 220, 123.968254f}, {0, 0, 126, 71}},
      // Nothing to place.
      {"empty picture", {0, 10}, {5, 5, 100, 100}, ImageFit::Cover, {0, 0, 0, 0}, {5, 5, 0, 0}},
      {"empty box", {10, 10}, {5, 5, 0, 100}, ImageFit::Contain, {0, 0, 0, 0}, {5, 5, 0, 0}},
  };
  auto near = [](Rect a, Rect b) {
    return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f && std::abs(a.width - b.width) < 1e-3f &&
           std::abs(a.height - b.height) < 1e-3f;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImagePlacement p = place_image(c.image, c.box, c.fit);
    EXPECT_TRUE(near(p.source, c.source)) << p.source.x << "," << p.source.y << " " << p.source.width << "x" << p.source.height;
    EXPECT_TRUE(near(p.destination, c.destination))
        << p.destination.x << "," << p.destination.y << " " << p.destination.width << "x" << p.destination.height;
  }
}

TEST(Images, CoverCropsTheSourceAndCarriesTheCornerRadius) {
  Window w;
  auto img = ImageHandle::from_rgba(4, 2, std::vector<std::uint8_t>(32, 255));
  w.show(image(img).width(Length(50)).height(Length(50)).fit(ImageFit::Cover).radius(4));
  auto list = w.draw();
  ASSERT_EQ(list.all<draw::Image>().size(), 1u);
  const draw::Image& drawn = *list.all<draw::Image>()[0];
  EXPECT_EQ(drawn.bounds, (Rect{0, 0, 50, 50}));
  EXPECT_EQ(drawn.source, (Rect{1, 0, 2, 2}));
  EXPECT_EQ(drawn.radius, 4);
  // Contain (the default) draws the whole picture, without a source part.
  w.show(image(img).width(Length(50)).height(Length(50)));
  list = w.draw();
  ASSERT_EQ(list.all<draw::Image>().size(), 1u);
  EXPECT_EQ(list.all<draw::Image>()[0]->bounds, (Rect{0, 12.5f, 50, 25}));
  EXPECT_EQ(list.all<draw::Image>()[0]->source, std::nullopt);
  EXPECT_EQ(list.all<draw::Image>()[0]->radius, 0);
}

}  // namespace
