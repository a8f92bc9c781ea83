#pragma once
// The main window over the fixture machine with one settings route opened and every load
// answered: the frame (view, layout, display list) of that page, timed in a 1160 x 820 window with
// text measurements warm, the display list drawn into the previous frame's storage as the window
// does; the counters add the medians of frames into a fresh list and into a kept one, taken in
// turn. A section's frame benchmark is one line:
//
//   BENCHMARK_CAPTURE(fixture_frame, services, "services.scm")->Unit(benchmark::kMillisecond);
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "fixture_world.h"
#include "frame_storage.h"
#include "harness.h"
#include "ui/user_interface.h"
#include "zel_app/theme.h"
#include "zel_app/view.h"

namespace zel_bench {

inline std::size_t widget_count(const ui::Widget* w) {
    std::size_t n = 1;
    for (const auto& c : w->children()) n += c ? widget_count(c.get()) : 0;
    return n;
}

// The same over a fixture machine the caller changed first (a longer list, say).
inline void fixture_frame_over(benchmark::State& state, std::shared_ptr<zel_fixture::FixtureBackend> backend,
                               const char* route) {
    zel_test::Harness harness(std::move(backend), std::string(route));
    const zel_app::App& app = *harness.app;
    ui::FixedMeasurer measurer;
    ui::UserInterface ui(measurer);
    ui.resize({1160, 820});
    ui::Theme theme = zel_app::app_theme(app);
    ui::TimePoint now{};
    ui::DisplayList list;
    ui.rebuild(zel_app::app_view(app));
    ui.draw(theme, now, list);
    for (auto _ : state) {
        ui.rebuild(zel_app::app_view(app));
        ui.draw(theme, now, list);
        benchmark::DoNotOptimize(list);
    }
    state.counters["elements"] = double(widget_count(ui.root()));
    state.counters["commands"] = double(list.commands.size());
    fresh_and_reused_frames(state, ui, theme, now, [&] { ui.rebuild(zel_app::app_view(app)); });
}

inline void fixture_frame(benchmark::State& state, const char* route) {
    fixture_frame_over(state, std::make_shared<zel_fixture::FixtureBackend>(), route);
}

}  // namespace zel_bench
