// The Overview page's frame over the fixture machine: each tab with the fixture's data, and
// Environment & Credentials on a machine with thousands of saved credentials (one page of them drawn).
#include <string>

#include "fixture_frame.h"

using zel_bench::fixture_frame;

namespace {

void overview_many_credentials(benchmark::State& state) {
    auto machine = std::make_shared<zel_fixture::FixtureBackend>();
    machine->credentials.clear();
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        std::string n = std::to_string(i);
        machine->credentials.push_back(win_api::CredentialEntry{"git:https://host-" + n + ".example.com", "user" + n,
                                                                i % 3 ? "Generic" : "Domain password", "Local machine"});
    }
    zel_bench::fixture_frame_over(state, std::move(machine), "overview.credentials");
}

}  // namespace

BENCHMARK_CAPTURE(fixture_frame, overview_specs, "overview.system")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(fixture_frame, overview_cleanup, "overview.cleanup")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(fixture_frame, overview_credentials, "overview.credentials")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(overview_many_credentials)
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
