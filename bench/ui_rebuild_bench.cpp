// One frame of a settings page after an update: view rebuild, layout and display list for about
// 2,000 elements (60 cards with tooltips, texts, buttons and toggles), text measurements warm. The
// list is drawn into the previous frame's storage, as the window does; the counters add the
// medians of frames into a fresh list and into a kept one, taken in turn.
#include <benchmark/benchmark.h>

#include <string>

#include "frame_storage.h"
#include "ui/user_interface.h"
#include "ui/widgets.h"

namespace {

using namespace ui;

struct Pressed {
  int card, control;
};

ContainerAppearance card_style(const Theme& t) {
  return {t.palette().text, t.extended().background.weak.color, {t.extended().background.strong.color, 1, 8},
          {kBlack.with_alpha(0.07f), {0, 1}, 3}};
}
ContainerAppearance tip_style(const Theme& t) {
  return {t.palette().text, t.extended().background.weak.color, {t.extended().background.strong.color, 1, 6},
          {kBlack.with_alpha(0.14f), {0, 4}, 12}};
}

Element with_tip(Element content, std::string tip) {
  return tooltip(std::move(content), container(text(std::move(tip)).size(13)).max_width(300),
                 TooltipPosition::Top)
      .gap(6)
      .padding(9)
      .style(tip_style);
}

Element card(int i) {
  std::string n = std::to_string(i);
  Column body = column(
      row(column(text("Card " + n).size(16).weight(FontWeight::Semibold),
                 text("Settings group number " + n + " with its description").size(12))
              .spacing(2)
              .width(Length::fill()),
          with_tip(button(text("Refresh")).padding({6, 12}).on_press(Pressed{i, 0}),
                   "Reads the settings of this group again from Windows."))
          .spacing(8)
          .align_y(Alignment::Center));
  for (int r = 0; r < 3; ++r) {
    std::string rn = std::to_string(r);
    body.push(
        row(column(text("Option " + rn + " of card " + n),
                   text("What option " + rn + " changes, in one sentence that may wrap.").size(12))
                .spacing(2)
                .width(Length::fill()),
            with_tip(toggler(r % 2 == 0).on_toggle([i, r](bool) { return Pressed{i, r}; }),
                     "Turns option " + rn + " on or off."))
            .spacing(12)
            .align_y(Alignment::Center));
  }
  body.push(
      row(with_tip(button(text("Apply")).padding({6, 12}).on_press(Pressed{i, 8}), "Applies the changes."),
          with_tip(button(text("Reset")).padding({6, 12}), "Nothing to reset."))
          .spacing(8));
  return container(std::move(body).spacing(10)).padding({16, 18}).width(Length::fill()).style(card_style);
}

Element page(bool scrolled) {
  Column grid = column().spacing(14);
  for (int i = 0; i < 60; i += 2)
    grid.push(row(card(i), card(i + 1)).spacing(14));
  if (!scrolled) return container(std::move(grid)).padding(24);
  return scrollable(container(std::move(grid)).padding(24)).id("domain-content").embedded(4);
}

std::size_t count(const Widget* w) {
  std::size_t n = 1;
  for (const auto& c : w->children()) n += c ? count(c.get()) : 0;
  return n;
}

// Argument 1: the page scrolls in an 1160 x 820 window and only what shows is painted.
// Argument 0: a window tall enough that every card is painted.
void BM_PageRebuild(benchmark::State& state) {
  const bool scrolled = state.range(0) == 1;
  FixedMeasurer measurer;
  UserInterface ui(measurer);
  ui.resize({1160, scrolled ? 820.f : 20000.f});
  Theme theme = Theme::dark();
  TimePoint now{};
  ui.rebuild(page(scrolled));
  ui.draw(theme, now);  // warms the measurement cache
  std::vector<AnyMessage> out;
  ui.handle_event(mouse::Moved{{400, 300}}, now, out);
  DisplayList list;
  for (auto _ : state) {
    ui.rebuild(page(scrolled));
    ui.draw(theme, now, list);
    benchmark::DoNotOptimize(list);
  }
  state.counters["elements"] = double(count(ui.root()));
  state.counters["commands"] = double(list.commands.size());
  zel_bench::fresh_and_reused_frames(state, ui, theme, now, [&] { ui.rebuild(page(scrolled)); });
}
BENCHMARK(BM_PageRebuild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
