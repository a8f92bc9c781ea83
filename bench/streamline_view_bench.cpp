// The window frame of Streamline's fullest tabs over the fixture machine: Tune-up with every tweak
// row and What's running with 320 processes.
#include <benchmark/benchmark.h>

#include "fixture_frame.h"

using zel_bench::fixture_frame;

BENCHMARK_CAPTURE(fixture_frame, streamline_tuneup, "streamline.tuneup")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(fixture_frame, streamline_running, "streamline.running")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
