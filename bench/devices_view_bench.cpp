// The Devices page's frame over the fixture machine: Device Manager with a full page of devices,
// and Game Controllers with both controllers' plots, bars and sliders.
#include "fixture_frame.h"

using zel_bench::fixture_frame;

BENCHMARK_CAPTURE(fixture_frame, devices_manager, "devices.manager")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(fixture_frame, devices_controllers, "devices.controllers")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
