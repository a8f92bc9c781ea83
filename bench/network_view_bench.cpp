// The Network page's fullest tabs over the fixture machine: the adapter cards with their forms and
// the Wi-Fi list of a dozen networks.
#include "fixture_frame.h"

using zel_bench::fixture_frame;

BENCHMARK_CAPTURE(fixture_frame, network_adapters, "network.adapters")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(fixture_frame, network_wifi, "network.wifi")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
