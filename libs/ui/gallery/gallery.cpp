/*
 * Builds the toolkit gallery: view turns a State into one element tree holding every widget and
 * style, update folds each Message alternative into State and may return a Task, and subscription
 * decides which outside events feed messages back. make_app joins them with a title showing the
 * current test step and a theme picked by the dark flag. Widgets that the driver in main.cpp finds
 * carry ids such as "name", "pick", "tip-target", "timer" and "job", so renaming an id breaks that
 * driver.
 */
#include "gallery.h"

#include <cmath>
#include <memory>

#include "ui/widgets.h"

namespace gallery {

using namespace ui;

namespace {

// main.cpp writes the same hex digits as swatch-color in layout.txt, so the two must change
// together.
constexpr Color kSwatch = Color::hex(0x3366CC);

// Redraws everything on each draw call: background and border, a diagonal line, a circle, a closed
// path with a line and a quadratic segment, a label, and a dot under the cursor while one is over
// the canvas.
class Sketch : public CanvasProgram {
 public:
  void draw(Frame& f, std::optional<Point> cursor) const override {
    Size s = f.size();
    f.fill_rect({0, 0, s.width, s.height}, Color::hex(0xEEF2F8), 8);
    // Half-pixel offset and one-pixel shrink keep the 1 px stroke inside the canvas.
    f.stroke_rect({0.5f, 0.5f, s.width - 1, s.height - 1}, Color::hex(0x9AA8BC), 1, 8);
    f.line({12, s.height - 14}, {s.width - 12, 14}, Color::hex(0xCC3333), 2);
    f.circle({50, 60}, 26, Color::hex(0x33AA66), Color::hex(0x1D6B40), 2);
    draw::Path tri;
    tri.segments = {{draw::PathSegment::Kind::MoveTo, {110, 95}, {}},
                    {draw::PathSegment::Kind::LineTo, {150, 25}, {}},
                    {draw::PathSegment::Kind::QuadTo, {190, 95}, {200, 40}},
                    {draw::PathSegment::Kind::Close, {}, {}}};
    tri.fill = Color::hex(0xF2B233);
    tri.stroke = Color::hex(0x8A5A00);
    tri.stroke_width = 1.5f;
    f.path(std::move(tri));
    f.text({8, 4}, "Canvas", Color::hex(0x223044), 12);
    if (cursor) f.circle(*cursor, 4, Color::hex(0x3366CC));
  }
  CursorShape cursor_shape(std::optional<Point> c, Size) const override {
    return c ? CursorShape::Crosshair : CursorShape::Arrow;
  }
};

// Text colour blends the palette's text and background by 0.45, recomputed from the active theme
// so it follows the dark toggle.
Element caption(std::string s) {
  return text(std::move(s)).size(12).style([](const Theme& t) {
    return TextAppearance{mix(t.palette().text, t.palette().background, 0.45f)};
  });
}

ContainerAppearance card(const Theme& t) {
  ContainerAppearance a;
  a.background = t.extended().background.weakest.color;
  a.border = {t.extended().background.strong.color, 1, 10};
  a.shadow = {Color{0, 0, 0, 0.25f}, {0, 3}, 10};
  return a;
}

ContainerAppearance bubble(const Theme& t) {
  ContainerAppearance a;
  a.background = t.extended().background.strongest.color;
  a.text_color = t.extended().background.strongest.text;
  a.border = {kTransparent, 0, 6};
  return a;
}

// Wraps any element, button or plain text, in a tooltip whose 13 px text sits in a bubble-styled
// box with gap 6 and padding 8.
Element tipped(Element content, std::string tip, TooltipPosition where) {
  return tooltip(std::move(content), text(std::move(tip)).size(13), where)
      .gap(6)
      .padding(8)
      .style(bubble);
}

// Starting from the default style keeps Disabled looking default. Other statuses get the primary
// base colour, or its strong shade when hovered. Radius 6 applies in every status.
ButtonAppearance primary_button(const Theme& t, ButtonStatus s) {
  ButtonAppearance a = default_button_style(t, s);
  if (s != ButtonStatus::Disabled) {
    a.background = s == ButtonStatus::Hovered ? t.extended().primary.strong.color
                                              : t.extended().primary.base.color;
    a.text_color = t.extended().primary.base.text;
  }
  a.border.radius = 6;
  return a;
}

Element chip(std::string s) {
  return container(text(std::move(s)).size(12)).padding({3, 10}).style([](const Theme& t) {
    ContainerAppearance a;
    a.background = t.extended().primary.weak.color;
    a.text_color = t.extended().primary.weak.text;
    a.border = {kTransparent, 0, 10};
    return a;
  });
}

}  // namespace

// Fills a 64x64 RGBA buffer, four bytes per pixel. Offsets from 31.5 are symmetric, so a pixel is
// opaque when both are below 30, i.e. columns and rows 2 to 61. Red grows with x, green with y (x
// = 63 gives 40 + 189 = 229, in range). Pixels 14 to 20 from the centre become near white as a
// ring inside the opaque square.
ImageHandle make_icon() {
  // A rounded square with a ring, drawn from straight RGBA.
  const std::uint32_t n = 64;
  std::vector<std::uint8_t> px(n * n * 4);
  for (std::uint32_t y = 0; y < n; ++y)
    for (std::uint32_t x = 0; x < n; ++x) {
      float dx = float(x) - 31.5f, dy = float(y) - 31.5f;
      float r = std::sqrt(dx * dx + dy * dy);
      std::uint8_t* p = &px[(y * n + x) * 4];
      bool inside = std::max(std::abs(dx), std::abs(dy)) < 30;
      p[0] = std::uint8_t(40 + 3 * x);
      p[1] = std::uint8_t(90 + 2 * y);
      p[2] = 210;
      p[3] = inside ? 255 : 0;
      if (r > 14 && r < 20) p[0] = p[1] = p[2] = 250;
    }
  return ImageHandle::from_rgba(n, n, px);
}

Element view(const State& s) {
  // Built once on the first view call and reused by every later rebuild, instead of refilling the
  // icon's 4096 pixels each time.
  static const std::shared_ptr<const CanvasProgram> sketch = std::make_shared<Sketch>();
  static const ImageHandle picture = make_icon();

  // The togglers send their new value as Ticking and Toggled; the driver clicks the containers by
  // id.
  auto header = row(text("Quorvane UI gallery").size(24).weight(FontWeight::Semibold),
                    horizontal_space(),
                    container(toggler(s.ticking).label("Timer").on_toggle([](bool on) {
                      return AnyMessage(Message(msg::Ticking{on}));
                    }).width(Length::shrink())).id("timer"),
                    container(text(std::to_string(s.ticks) + " ticks").size(13)).id("ticks"),
                    container(button(text("Run job").size(13)).on_press(Message(msg::RunJob{})).padding({4, 10}))
                        .id("job"),
                    text(s.job_answer.empty() ? std::string("no answer yet") : "answer: " + s.job_answer)
                        .size(13),
                    container(toggler(s.dark).label("Dark theme").on_toggle([](bool on) {
                      return AnyMessage(Message(msg::Toggled{on}));
                    }).width(Length::shrink())).id("dark"))
                    .align_y(Alignment::Center)
                    .spacing(16);

  // Each entry exercises one tooltip position; the Disabled button has no press handler yet still
  // has a tip. Pressed carries 1 to 3, but update only counts presses.
  auto buttons =
      row(tipped(button(text("Primary")).style(primary_button).on_press(Message(msg::Pressed{1})),
                 "Tooltip on top", TooltipPosition::Top),
          tipped(button(text("Secondary")).on_press(Message(msg::Pressed{2})), "Below",
                 TooltipPosition::Bottom),
          tipped(button(text("Disabled")), "Disabled buttons show tips too", TooltipPosition::Left),
          container(tipped(button(text("Hover me")).on_press(Message(msg::Pressed{3})),
                           "Tooltip on the right", TooltipPosition::Right))
              .id("tip-target"),
          tipped(caption("Follows the cursor"), "Following", TooltipPosition::FollowCursor),
          text("Pressed " + std::to_string(s.presses) + " times").size(13))
          .spacing(12)
          .align_y(Alignment::Center);

  // The driver clicks the third entry of the open menu and expects "Gamma", so this order matters.
  const std::vector<std::string> options = {"Alpha", "Beta", "Gamma", "Delta"};
  // Each edit sends the full new value as NameChanged; submitting sends Submitted, which update
  // answers by clearing the name.
  auto inputs =
      row(text_input("Type here", s.name)
              .id("name")
              .width(Length(300))
              .on_input([](std::string v) { return AnyMessage(Message(msg::NameChanged{v})); })
              .on_submit(Message(msg::Submitted{})),
          container(pick_list(options, s.picked, [](const std::string& o) { return o; },
                              [](const std::string& o) { return Message(msg::Picked{o}); })
                        .placeholder("Choose one")
                        .width(Length(180)))
              .id("pick"),
          text("You typed: " + s.name).size(13))
          .spacing(12)
          .align_y(Alignment::Center);

  // The toggler shows the negation of checked and has no handler, so it only mirrors the checkbox.
  // The progress bar and percentage show the slider's level, which moves in steps of 5 over 0 to
  // 100.
  auto controls =
      row(checkbox("Check box", s.checked).on_toggle([](bool on) {
            return AnyMessage(Message(msg::Checked{on}));
          }),
          toggler(!s.checked).label("Toggler").width(Length::shrink()),
          container(slider(0, 100, s.level, [](int v) { return AnyMessage(Message(msg::Slid{v})); })
                        .step(5))
              .width(Length(200)),
          container(progress_bar(0, 100, float(s.level)).girth(10)).width(Length(200)),
          text(std::to_string(s.level) + " %").size(13))
          .spacing(16)
          .align_y(Alignment::Center);

  // The swatch is an empty 80x40 space whose only visible content is its kSwatch background; its
  // bounds, and those of "label", go to layout.txt.
  auto swatches =
      row(container(space(Length(80), Length(40)))
              .id("swatch")
              .style([](const Theme&) {
                ContainerAppearance a;
                a.background = kSwatch;
                return a;
              }),
          container(text("Label text").size(18)).id("label").width(Length(140)).height(Length(40)),
          text("✓ × ↗ ‹ › … · ★").size(18),
          text("Liberation Serif preview").family("Liberation Serif").size(18),
          vertical_rule(1),
          column(text("Primary").style(primary_text_style), text("Success").style(success_text_style))
              .spacing(2),
          column(text("Warning").style(warning_text_style), text("Danger").style(danger_text_style))
              .spacing(2))
          .spacing(16)
          .align_y(Alignment::Center)
          .height(Length::shrink());

  auto media =
      row(container(column(text("Card").size(16).weight(FontWeight::Semibold),
                           text("A container with a border, a radius and a soft shadow; its "
                                "text wraps at the card's width.")
                               .size(13))
                        .spacing(6))
              .padding(14)
              .width(Length(260))
              .style(card),
          image(picture).width(Length(64)).height(Length(64)),
          canvas(sketch).width(Length(220)).height(Length(110)),
          stack(container(text("Stack base")).padding(18).style(card),
                container(chip("badge")).align_x(Alignment::End).width(Length::fill())))
          .spacing(20)
          .align_y(Alignment::Center);

  // 24 rows are taller than the 150 px scrollable below, so it has something to scroll.
  std::vector<Element> items;
  for (int i = 1; i <= 24; ++i) items.emplace_back(text("Scrollable row " + std::to_string(i)).size(13));
  std::vector<Element> chips;
  for (auto w : {"Wrapping", "row", "of", "chips", "that", "continues", "on", "the", "next", "line",
                 "when", "the", "width", "runs", "out"})
    chips.emplace_back(chip(w));
  auto lower = row(container(scrollable(Column(std::move(items)).spacing(4).padding(8))
                                 .id("list")
                                 .height(Length(150))
                                 .embedded(4))
                       .width(Length(220))
                       .style(card),
                   container(text_editor(s.notes).id("notes").height(150).on_action(
                                 [](const EditorAction& a) {
                                   // update applies the action to the editor content with perform.
                                   return AnyMessage(Message(std::in_place_type<msg::Edited>, a));
                                 }))
                       .width(Length(360)),
                   container(WrappingRow(std::move(chips)).spacing(6).line_spacing(6).width(Length::fill()))
                       .width(Length::fill()))
                   .spacing(16);

  // The outer container fills the window, so the layout follows resizes.
  return container(column(std::move(header), horizontal_rule(1), std::move(buttons),
                          std::move(inputs), std::move(controls), horizontal_rule(1),
                          std::move(swatches), std::move(media), std::move(lower))
                       .spacing(14)
                       .padding(20))
      .width(Length::fill())
      .height(Length::fill());
}

namespace {

// if constexpr compiles each branch only for its own alternative. Most branches set one field and
// fall through to an empty Task; only RunJob and CloseRequested return work. With no final else,
// an unhandled alternative still compiles and is ignored.
ui::Task update(State& s, const Message& m) {
  return std::visit(
      [&](const auto& v) -> Task {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, msg::Pressed>) {
          ++s.presses;
        } else if constexpr (std::is_same_v<T, msg::NameChanged>) {
          s.name = v.value;
        } else if constexpr (std::is_same_v<T, msg::Submitted>) {
          s.name.clear();
        } else if constexpr (std::is_same_v<T, msg::Picked>) {
          s.picked = v.option;
        } else if constexpr (std::is_same_v<T, msg::Checked>) {
          s.checked = v.on;
        } else if constexpr (std::is_same_v<T, msg::Toggled>) {
          s.dark = v.on;
        } else if constexpr (std::is_same_v<T, msg::Slid>) {
          s.level = v.value;
        } else if constexpr (std::is_same_v<T, msg::Edited>) {
          s.notes.perform(v.action);
        } else if constexpr (std::is_same_v<T, msg::Ticking>) {
          s.ticking = v.on;
        } else if constexpr (std::is_same_v<T, msg::Tick>) {
          ++s.ticks;
        } else if constexpr (std::is_same_v<T, msg::RunJob>) {
          s.job_answer = "running";
          // Answered on the blocking pool; the answer wakes the window.
          return Task::perform([] { return 6 * 7; }, [](JobResult<int> r) {
            return Message(msg::JobDone{r ? std::to_string(r.value()) : r.error()});
          });
        } else if constexpr (std::is_same_v<T, msg::JobDone>) {
          s.job_answer = v.answer;
        } else if constexpr (std::is_same_v<T, msg::Step>) {
          s.step = v.name;
        } else if constexpr (std::is_same_v<T, msg::CloseRequested>) {
          // Set before closing so main can check, after the window loop ends, that the request
          // went through the application.
          s.close_requested = true;
          return Task::close_window();
        }
        return {};
      },
      m);
}

// Rebuilt from State, so the 100 ms Tick interval exists only while ticking is true. The close
// request is always subscribed. The stream factory moves the receiver out of the shared optional,
// which leaves it engaged, so the condition stays true on later rebuilds.
Subscription subscription(const State& s,
                          const std::shared_ptr<std::optional<Receiver<Message>>>& driver) {
  std::vector<Subscription> subs;
  subs.push_back(Subscription::on_close_requested(Message(msg::CloseRequested{})));
  if (s.ticking) subs.push_back(Subscription::every(std::chrono::milliseconds(100), Message(msg::Tick{})));
  if (driver && *driver) {
    subs.push_back(Subscription::stream(
        "test-driver", [driver] { return std::move(**driver); }, [](Message m) { return m; }));
  }
  return Subscription::batch(std::move(subs));
}

}  // namespace

// Starts from a default State with no initial task. A step such as "typed" appends " [typed]" to
// the title. The subscription lambda holds its own copy of driver, so the shared receiver outlives
// this call.
std::unique_ptr<App> make_app(std::shared_ptr<std::optional<Receiver<Message>>> driver) {
  return std::make_unique<App>(
      App([] { return std::pair<State, Task>(State{}, Task::none()); }, update, view)
      .title([](const State& s) {
        return s.step.empty() ? std::string("Quorvane UI gallery")
                              : "Quorvane UI gallery [" + s.step + "]";
      })
      .theme([](const State& s) { return s.dark ? Theme::dark() : Theme::light(); })
      .subscription([driver](const State& s) { return subscription(s, driver); }));
}

}  // namespace gallery
