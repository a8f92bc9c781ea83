// Settings search over the full catalogue, as the global search and the launcher run it on every
// keystroke. Prints the median time per query for one-, two- and three-word queries.
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "core_model/settings_catalog.h"
#include "core_model/settings_search.h"

namespace {

const std::vector<core_model::SettingEntry>& catalog() {
    static const std::vector<core_model::SettingEntry> entries = core_model::build_settings_catalog();
    return entries;
}

void run_query(benchmark::State& state, std::string_view query) {
    const auto& entries = catalog();
    std::size_t hits = 0;
    for (auto _ : state) {
        auto result = core_model::search_settings(entries, query);
        hits = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["hits"] = static_cast<double>(hits);
}

#define QV_SEARCH_BENCH(name, query)                                                             \
    BENCHMARK_CAPTURE(run_query, name, std::string_view(query))                                  \
        ->Unit(benchmark::kMicrosecond)                                                          \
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
