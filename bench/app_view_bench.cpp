// The main window's frame: its view, layout and display list around a page of 60 cards, and a
// global-search keystroke from the update to the next display list, with text measurements warm.
// Display lists are drawn into the previous frame's storage, as the window does; the frame's
// counters add the medians of frames into a fresh list and into a kept one, taken in turn.
#include <benchmark/benchmark.h>

#include <string>

#include "core_model/settings_catalog.h"
#include "frame_storage.h"
#include "ui/user_interface.h"
#include "zel_app/kit/buttons.h"
#include "zel_app/kit/cards.h"
#include "zel_app/kit/constructors.h"
#include "zel_app/kit/layout.h"
#include "zel_app/kit/panels.h"
#include "zel_app/kit/rows.h"
#include "zel_app/kit/tooltips.h"
#include "zel_app/styles.h"
#include "zel_app/view.h"

namespace {

using namespace zel_app;
using ui::Element;

// One card as the pages build them: a header with an action, three settings with toggles and an
// apply row, every control with its tooltip.
Element settings_card(int i) {
    std::string n = std::to_string(i);
    ui::Column body = ui::column(row_pair(section_header("Settings group " + n, "What group " + n + " holds, in one sentence."),
                                          with_tooltip(action_button("Refresh", Message(Message::Refresh{})),
                                                       "Read this group again from Windows.", TooltipPosition::Top)))
                          .spacing(10);
    for (int r = 0; r < 3; ++r) {
        std::string rn = std::to_string(r);
        body.push(setting_row("Option " + rn + " of group " + n, "What option " + rn + " changes, in a sentence that may wrap.",
                              with_tooltip(ui::toggler(r % 2 == 0).on_toggle(privacy_permission_toggle("cap" + n)),
                                           "Turns option " + rn + " on or off.", TooltipPosition::Top)));
    }
    body.push(ui::row(with_tooltip(action_button("Apply", Message(Message::Refresh{})).style(primary_button_style),
                                   "Apply the changes.", TooltipPosition::Top),
                      status_badge("Admin", Tone::Accent), body_text("No pending changes."))
                  .spacing(8)
                  .align_y(ui::Alignment::Center));
    return card(std::move(body), i == 0);
}

Element sixty_cards(const App& app) {
    std::vector<Element> cards;
    for (int i = 0; i < 60; ++i) cards.push_back(settings_card(i));
    return grid(two_columns(app.window_width) ? 2 : 1, std::move(cards), 14);
}

std::size_t count(const ui::Widget* w) {
    std::size_t n = 1;
    for (const auto& c : w->children()) n += c ? count(c.get()) : 0;
    return n;
}

App& window_state() {
    static App app = [] {
        App a;
        a.settings_index = core_model::build_settings_catalog();
        a.section = Section::Services;
        a.status = StatusLine{"Service started", false};
        return a;
    }();
    return app;
}

// Argument 1: the page scrolls in a 1160 x 820 window and only what shows is painted; 0: a window
// tall enough to paint all of it.
void frame(benchmark::State& state) {
    const bool scrolled = state.range(0) == 1;
    App& app = window_state();
    app.global_search_query.clear();
    app.global_search_hits.clear();
    ui::FixedMeasurer measurer;
    ui::UserInterface ui(measurer);
    ui.resize({1160, scrolled ? 820.f : 20000.f});
    ui::Theme theme = app_theme(app);
    ui::TimePoint now{};
    ui::DisplayList list;
    ui.rebuild(window_frame(app, sixty_cards(app)));
    ui.draw(theme, now, list);
    for (auto _ : state) {
        ui.rebuild(window_frame(app, sixty_cards(app)));
        ui.draw(theme, now, list);
        benchmark::DoNotOptimize(list);
    }
    state.counters["elements"] = double(count(ui.root()));
    state.counters["commands"] = double(list.commands.size());
    zel_bench::fresh_and_reused_frames(state, ui, theme, now, [&] { ui.rebuild(window_frame(app, sixty_cards(app))); });
}

// Each iteration types one more letter of a query (or takes one away), as a keystroke does.
void keystroke(benchmark::State& state) {
    App& app = window_state();
    ui::FixedMeasurer measurer;
    ui::UserInterface ui(measurer);
    ui.resize({1160, 820});
    ui::Theme theme = app_theme(app);
    ui::TimePoint now{};
    const std::string typed = "display scale";
    for (std::size_t n = 1; n <= typed.size(); ++n) {  // warms the measurements of every step
        app.update(Message::GlobalSearchChanged{typed.substr(0, n)});
        ui.rebuild(window_frame(app, sixty_cards(app)));
        ui.draw(theme, now);
    }
    std::size_t i = 0, hits = 0;
    ui::DisplayList list;
    for (auto _ : state) {
        std::size_t n = 1 + (i++ % typed.size());
        auto task = app.update(Message::GlobalSearchChanged{typed.substr(0, n)});
        ui.rebuild(window_frame(app, sixty_cards(app)));
        ui.draw(theme, now, list);
        hits = app.global_search_hits.size();
        benchmark::DoNotOptimize(task);
        benchmark::DoNotOptimize(list);
    }
    state.counters["hits"] = double(hits);
}

double max_of(const std::vector<double>& v) {
    double m = 0;
    for (double x : v) m = x > m ? x : m;
    return m;
}

}  // namespace

BENCHMARK(frame)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ComputeStatistics("max", max_of)
    ->ReportAggregatesOnly(true);
BENCHMARK(keystroke)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ComputeStatistics("max", max_of)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
