#include "gallery.h"

#include <cmath>
#include <memory>

#include "ui/widgets.h"

namespace gallery {

using namespace ui;

namespace {

constexpr Color kSwatch = Color::hex(0x3366CC);

class Sketch : public CanvasProgram {
 public:
  void draw(Frame& f, std::optional<Point> cursor) const override {
    Size s = f.size();
    f.fill_rect({0, 0, s.width, s.height}, Color::hex(0xEEF2F8), 8);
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

Element tipped(Element content, std::string tip, TooltipPosition where) {
  return tooltip(std::move(content), text(std::move(tip)).size(13), where)
      .gap(6)
      .padding(8)
      .style(bubble);
}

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
  static const std::shared_ptr<const CanvasProgram> sketch = std::make_shared<Sketch>();
  static const ImageHandle picture = make_icon();

  auto header = row(text("Quorvane UI gallery").size(24).weight(FontWeight::Semibold),
                    horizontal_space(),
                    toggler(s.dark).label("Dark theme").on_toggle([](bool on) {
                      return AnyMessage(Message(msg::Toggled{on}));
                    }).width(Length::shrink()))
                    .align_y(Alignment::Center)
                    .spacing(12);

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

  const std::vector<std::string> options = {"Alpha", "Beta", "Gamma", "Delta"};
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
                                 [](EditorAction a) { return AnyMessage(Message(msg::Edited{a})); }))
                       .width(Length(360)),
                   container(WrappingRow(std::move(chips)).spacing(6).line_spacing(6).width(Length::fill()))
                       .width(Length::fill()))
                   .spacing(16);

  return container(column(std::move(header), horizontal_rule(1), std::move(buttons),
                          std::move(inputs), std::move(controls), horizontal_rule(1),
                          std::move(swatches), std::move(media), std::move(lower))
                       .spacing(14)
                       .padding(20))
      .width(Length::fill())
      .height(Length::fill());
}

void update(State& s, const Message& m) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, msg::Pressed>) ++s.presses;
        else if constexpr (std::is_same_v<T, msg::NameChanged>) s.name = v.value;
        else if constexpr (std::is_same_v<T, msg::Submitted>) s.name.clear();
        else if constexpr (std::is_same_v<T, msg::Picked>) s.picked = v.option;
        else if constexpr (std::is_same_v<T, msg::Checked>) s.checked = v.on;
        else if constexpr (std::is_same_v<T, msg::Toggled>) s.dark = v.on;
        else if constexpr (std::is_same_v<T, msg::Slid>) s.level = v.value;
        else if constexpr (std::is_same_v<T, msg::Edited>) s.notes.perform(v.action);
      },
      m);
}

// Messages built through the widgets' helpers arrive as the bare alternative or the variant.
namespace {
template <class... A>
std::optional<Message> unwrap(const AnyMessage& m, std::variant<A...>*) {
  if (auto* v = m.get<Message>()) return *v;
  std::optional<Message> out;
  ((out ? void() : [&] { if (auto* a = m.get<A>()) out = Message(*a); }()), ...);
  return out;
}
}  // namespace

Client::Client(TextMeasurer& measurer) : ui_(measurer) {}

void Client::start(Size window, TimePoint) {
  ui_.resize(window);
  rebuild();
}

void Client::handle_event(const Event& e, TimePoint now) {
  if (std::holds_alternative<window::CloseRequested>(e)) {
    state_.close_requested = true;
    requests_.push_back(win::HostRequest::Close);
    return;
  }
  std::vector<AnyMessage> out;
  ui_.handle_event(e, now, out);
  for (const auto& m : out)
    if (auto message = unwrap(m, static_cast<Message*>(nullptr))) update(state_, *message);
  rebuild();
}

void Client::pump(TimePoint) {}

DisplayList Client::draw(TimePoint now) {
  last_ = ui_.draw(theme(), now);
  return last_;
}

std::string Client::title() const {
  return state_.step.empty() ? "Quorvane UI gallery" : "Quorvane UI gallery [" + state_.step + "]";
}

std::vector<win::HostRequest> Client::take_requests() { return std::exchange(requests_, {}); }

bool Client::drew_text(std::string_view content) const {
  for (const auto* t : last_.all<draw::Text>())
    if (t->content == content) return true;
  return false;
}

void Client::set_step(std::string step) { state_.step = std::move(step); }

}  // namespace gallery
