// The frames of the System & Gaming, Privacy, Undo History and Windows Links pages over the fixture
// machine: the fullest tab of each (60 notification senders, 30 capabilities, 80 journal entries,
// 26 links).
#include "fixture_frame.h"

using zel_bench::fixture_frame;

BENCHMARK_CAPTURE(fixture_frame, notifications, "behavior.notifications")
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(fixture_frame, developer, "behavior.developer")
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(fixture_frame, privacy, "privacy.consent")
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(fixture_frame, history, "history.undo")
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(fixture_frame, windows_links, "panel.WindowsLinks")
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
