// The Personalize page's frame over the fixture: the wallpaper tab with its tiles and thumbnails,
// and the Fonts tab with a full page of sixty preview cards.
#include "fixture_frame.h"

using zel_bench::fixture_frame;

BENCHMARK_CAPTURE(fixture_frame, personalize_wallpaper, "personalize.wallpaper")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(fixture_frame, personalize_fonts, "personalize.fonts")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
