// The application core's two hot paths: a keystroke in the global search (the update that stores
// the hits, which ranks the settings index and the entries made from loaded pages, printed with a
// floor measured in the same rounds) and the update
// that takes in the largest page snapshot, the Services list of 300 entries, with its merge.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core_model/settings_catalog.h"
#include "core_model/text.h"
#include "search_floor.h"
#include "zel_app/app.h"

namespace {

using namespace zel_app;

std::shared_ptr<const PageSnapshot> services_snapshot(int count) {
    auto snapshot = std::make_shared<PageSnapshot>();
    for (int i = 0; i < count; ++i) {
        std::string n = std::to_string(i);
        snapshot->services.push_back(win_api::ServiceInfo{"Svc" + n, "Example service number " + n,
                                                          i % 3 ? "Running" : "Stopped",
                                                          i % 4 ? "Manual" : "Automatic (Delayed Start)", false});
    }
    return snapshot;
}

// The state after a while of use: the catalogue, and Services, Apps, Privacy, Power and Wi-Fi loaded.
App& used_app() {
    static App app = [] {
        App a;
        a.settings_index = core_model::build_settings_catalog();
        a.page_data[section_key(Section::Services)] = services_snapshot(300);
        auto apps = std::make_shared<PageSnapshot>();
        for (int i = 0; i < 150; ++i)
            apps->installed_apps.push_back(win_api::InstalledApp{"HKLM:App" + std::to_string(i),
                                                                 "Application " + std::to_string(i), "Publisher"});
        a.page_data[section_key(Section::Apps)] = apps;
        auto privacy = std::make_shared<PageSnapshot>();
        for (const char* key : {"location", "webcam", "microphone", "contacts", "calendar", "radios", "documentLibrary"})
            privacy->privacy_permissions.push_back(win_api::PrivacyPermission{key, key, "Apps that may use it"});
        a.page_data[section_key(Section::Privacy)] = privacy;
        auto wifi = std::make_shared<PageSnapshot>();
        for (int i = 0; i < 20; ++i)
            wifi->wifi_networks.push_back(win_api::WifiNetwork{"Network " + std::to_string(i), "WPA2", "", "", 50});
        a.page_data[{LoadKind::NetworkTab, 0}] = wifi;
        return a;
    }();
    return app;
}

// Right after start: the catalogue and the pages of the first loads, which add no entries.
App& fresh_app() {
    static App app = [] {
        App a;
        a.settings_index = core_model::build_settings_catalog();
        return a;
    }();
    return app;
}

// Each round also times a floor right before the keystroke: one look for the query's first letter
// in every searched text of the catalogue and the page entries (zel_bench::floor_pass); the
// counters give its median and the keystroke's ratio to it.
void keystroke(benchmark::State& state, bool used, std::string typed) {
    App& app = used ? used_app() : fresh_app();
    app.update(Message::GlobalSearchChanged{typed});  // the page entries are made once, before the rounds
    const char first = core_model::ascii_lower(typed.front());
    std::vector<double> keystroke_s, floor_s;
    std::size_t hits = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        floor_s.push_back(zel_bench::seconds([&] {
            benchmark::DoNotOptimize(zel_bench::floor_pass(app.settings_index, first) +
                                     zel_bench::floor_pass(app.page_entries_cache.entries, first));
        }));
        // Alternate between two prefixes so every update sees a changed query.
        std::string query = typed.substr(0, typed.size() - (i++ & 1));
        const double t = zel_bench::seconds([&] {
            auto task = app.update(Message::GlobalSearchChanged{query});
            benchmark::DoNotOptimize(task);
        });
        hits = app.global_search_hits.size();
        keystroke_s.push_back(t);
        state.SetIterationTime(t);
    }
    const double floor = zel_bench::median(floor_s);
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["floor_us"] = floor * 1e6;
    state.counters["x_floor"] = floor > 0 ? zel_bench::median(keystroke_s) / floor : 0;
}

void services_loaded(benchmark::State& state) {
    App app;
    app.section = Section::Services;
    app.page_data[section_key(Section::Services)] = services_snapshot(300);
    auto snapshot = services_snapshot(300);
    LoadKey key = section_key(Section::Services);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 20; ++i) app.pending_start_types["Svc" + std::to_string(i * 7)] = "disabled";
        app.loads_in_flight[key] = ++app.load_generation;
        state.ResumeTiming();
        auto task = app.update(Message::PageLoaded{PageLoad{snapshot, app.load_generation, key}});
        benchmark::DoNotOptimize(task);
    }
    state.counters["pending_left"] = static_cast<double>(app.pending_start_types.size());
}

double max_of(const std::vector<double>& v) {
    double m = 0;
    for (double x : v) m = x > m ? x : m;
    return m;
}

}  // namespace

#define QV_CORE_BENCH(name, ...)                                                                   \
    BENCHMARK_CAPTURE(keystroke, name, __VA_ARGS__)                                                \
        ->Unit(benchmark::kMicrosecond)                                                            \
        ->UseManualTime()                                                                          \
        ->Repetitions(9)                                                                           \
        ->ComputeStatistics("max", max_of)                                                         \
        ->ReportAggregatesOnly(true)

QV_CORE_BENCH(fresh_keystroke_wifi, false, std::string("wifi"));
QV_CORE_BENCH(fresh_keystroke_two_words, false, std::string("dark mode"));
QV_CORE_BENCH(fresh_keystroke_broad, false, std::string("ae"));
// With 300 services, 150 apps, 20 networks and 7 permissions loaded: 477 more entries to rank.
QV_CORE_BENCH(loaded_keystroke_wifi, true, std::string("wifi"));
QV_CORE_BENCH(loaded_keystroke_service, true, std::string("example service 12"));
QV_CORE_BENCH(loaded_keystroke_broad, true, std::string("ae"));
QV_CORE_BENCH(loaded_keystroke_miss, true, std::string("qqqzz"));

BENCHMARK(services_loaded)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ComputeStatistics("max", max_of)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
