#pragma once
// A frame (rebuild, layout, display list) drawn two ways in turn, round by round: into a fresh list,
// as every frame was drawn before, and into the previous frame's list, whose storage the window now
// keeps. Each repetition reports both medians and their ratio as counters.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "search_floor.h"
#include "ui/user_interface.h"

namespace zel_bench {

template <class Rebuild>
void fresh_and_reused_frames(benchmark::State& state, ui::UserInterface& ui, const ui::Theme& theme,
                             ui::TimePoint now, Rebuild&& rebuild, int rounds = 21) {
    ui::DisplayList kept;
    rebuild();
    ui.draw(theme, now, kept);
    std::vector<double> fresh_ms, reused_ms;
    const auto fresh = [&] {
        fresh_ms.push_back(1000 * seconds([&] {
            rebuild();
            ui::DisplayList list = ui.draw(theme, now);
            benchmark::DoNotOptimize(list);
        }));
    };
    const auto reused = [&] {
        reused_ms.push_back(1000 * seconds([&] {
            rebuild();
            ui.draw(theme, now, kept);
            benchmark::DoNotOptimize(kept);
        }));
    };
    // Each goes first in every other round, so neither always follows the other.
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) fresh();
        reused();
        if (round % 2 == 1) fresh();
    }
    state.counters["fresh_list_ms"] = median(fresh_ms);
    state.counters["reused_list_ms"] = median(reused_ms);
    state.counters["reused_per_fresh"] = median(reused_ms) / median(fresh_ms);
}

}  // namespace zel_bench
