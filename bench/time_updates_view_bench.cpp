// The Time & Updates page over the fixture machine: both panel rows and forty history entries.
#include "fixture_frame.h"

using zel_bench::fixture_frame;

BENCHMARK_CAPTURE(fixture_frame, time_updates, "time.updates")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
