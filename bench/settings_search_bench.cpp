// Settings search over the full catalogue, as it runs on every keystroke, for one-, two- and
// three-word queries. The time printed is the search over the folded index (the main window's global
// search). Each round also times, one right after the other, the same ranking over the plain list
// (which folds as it goes), the search that copies every hit, and a floor: one pass over the
// entries that looks once for the query's first letter in each searched text. The counters are their
// medians over the rounds and the ratio of the index search to the floor (x_floor).
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "core_model/settings_catalog.h"
#include "core_model/settings_search.h"
#include "core_model/text.h"
#include "search_floor.h"

namespace {

using zel_bench::floor_pass;
using zel_bench::median;
using zel_bench::seconds;

const std::vector<core_model::SettingEntry>& catalog() {
    static const std::vector<core_model::SettingEntry> entries = core_model::build_settings_catalog();
    return entries;
}

const core_model::SettingsSearchIndex& catalog_index() {
    static const core_model::SettingsSearchIndex index(catalog());
    return index;
}

void run_query(benchmark::State& state, std::string_view query) {
    const auto& entries = catalog();
    const auto& index = catalog_index();
    const char first = core_model::ascii_lower(core_model::trim(query).front());
    std::vector<double> index_s, list_s, copy_s, floor_s;
    std::size_t hits = 0;
    for (auto _ : state) {
        floor_s.push_back(seconds([&] { benchmark::DoNotOptimize(floor_pass(entries, first)); }));
        const double t = seconds([&] {
            auto ranked = core_model::rank_settings(index, query);
            hits = ranked.size();
            benchmark::DoNotOptimize(ranked);
        });
        index_s.push_back(t);
        state.SetIterationTime(t);
        list_s.push_back(seconds([&] { benchmark::DoNotOptimize(core_model::rank_settings(entries, query)); }));
        copy_s.push_back(seconds([&] { benchmark::DoNotOptimize(core_model::search_settings(entries, query)); }));
    }
    const double floor = median(floor_s);
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["list_us"] = median(list_s) * 1e6;
    state.counters["copying_us"] = median(copy_s) * 1e6;
    state.counters["floor_us"] = floor * 1e6;
    state.counters["x_floor"] = floor > 0 ? median(index_s) / floor : 0;
}

#define QV_SEARCH_BENCH(name, query)                                                             \
    BENCHMARK_CAPTURE(run_query, name, std::string_view(query))                                  \
        ->Unit(benchmark::kMicrosecond)                                                          \
        ->UseManualTime()                                                                        \
        ->Repetitions(9)                                                                         \
        ->ComputeStatistics("max", [](const std::vector<double>& v) {                            \
            double m = 0;                                                                        \
            for (double x : v) m = x > m ? x : m;                                                \
            return m;                                                                            \
        })                                                                                       \
        ->ReportAggregatesOnly(true)

QV_SEARCH_BENCH(one_word_wifi, "wifi");
QV_SEARCH_BENCH(one_word_abbreviation, "dvmgr");
QV_SEARCH_BENCH(one_word_broad, "e");
QV_SEARCH_BENCH(two_words, "dark mode");
QV_SEARCH_BENCH(two_words_miss, "sound qqqq");
QV_SEARCH_BENCH(three_words, "turn off ads");
QV_SEARCH_BENCH(three_words_mixed, "Wi-Fi saved password");

}  // namespace

BENCHMARK_MAIN();
