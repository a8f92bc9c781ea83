// The portable halves of two lists that reload often: the process inventory (rebuilt every 3 s
// while What's running is shown) and the installed-apps list (every Apps & Startup load). Sizes
// are those of a busy machine: 320 processes, 70 service hosts, 40 startup entries; 1500 Uninstall
// entries in three views (a third registered twice) and 150 packages.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "win_api/apps.h"
#include "win_api/process_inventory.h"

namespace {

// The four inputs of build_process_inventory, built once so that each iteration times only the
// build.
struct InventoryInput {
    std::vector<win_api::ProcessSample> samples;
    std::map<std::uint32_t, std::vector<std::string>> services;
    std::unordered_set<std::uint32_t> visible;
    std::vector<win_api::StartupEntry> startup;
};

const InventoryInput& inventory_input() {
    // The static lambda runs on the first call only; later benchmarks and iterations reuse the
    // same input.
    static const InventoryInput input = [] {
        InventoryInput in;
        for (std::uint32_t i = 0; i < 320; ++i) {
            // Pids 4, 8, … 1280, each distinct.
            const std::uint32_t pid = 4 * (i + 1);
            const bool host = i % 5 == 0;
            std::string name = host ? "svchost.exe" : "Program" + std::to_string(i % 90) + ".exe";
            std::string path = host ? "C:\\Windows\\System32\\svchost.exe"
                                    : "C:\\Program Files\\Vendor " + std::to_string(i % 30) + "\\" + name;
            // The optional value is empty for every 17th sample, otherwise i % 250.
            in.samples.push_back({pid, name, path, i % 17 == 0 ? std::nullopt : std::optional<float>(float(i % 250))});
            // Only the hosts (every fifth sample) get service names, two under their pid.
            if (host) in.services[pid] = {"Service" + std::to_string(i), "Other" + std::to_string(i)};
            // Every ninth pid is marked visible.
            if (i % 9 == 0) in.visible.insert(pid);
        }
        for (int i = 0; i < 40; ++i) {
            win_api::StartupEntry e;
            e.id = "HKCU:Entry" + std::to_string(i);
            e.name = "Entry" + std::to_string(i);
            // The quoted path follows the folder and program pattern of the sample paths, and is
            // followed by an argument.
            e.command = "\"C:\\Program Files\\Vendor " + std::to_string(i % 30) + "\\Program" + std::to_string(i) +
                        ".exe\" --background";
            // Every fourth entry is disabled.
            e.enabled = i % 4 != 0;
            in.startup.push_back(std::move(e));
        }
        return in;
    }();
    return input;
}

void BM_ProcessInventoryBuild(benchmark::State& state) {
    const InventoryInput& in = inventory_input();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            win_api::build_process_inventory(in.samples, in.services, in.visible, in.startup, "C:\\Windows", 31.7f));
    }
    state.counters["processes"] = static_cast<double>(in.samples.size());
}
BENCHMARK(BM_ProcessInventoryBuild)->Unit(benchmark::kMicrosecond);

void BM_InstalledAppsCollect(benchmark::State& state) {
    // Built before the loop, so the inputs are not timed.
    std::vector<win_api::UninstallValues> entries;
    for (int i = 0; i < 1500; ++i) {
        win_api::UninstallValues v;
        // One name in three carries a non-ASCII letter, and i % 1000 gives entries 1000 to 1499
        // the names of entries 0 to 499.
        v.display_name = (i % 3 ? "Program " : "Werkzeug \u00DCbersicht ") + std::to_string(i % 1000);
        v.display_version = "1." + std::to_string(i % 7);
        v.publisher = "Vendor " + std::to_string(i % 40);
        v.install_date = "20240" + std::to_string(1 + i % 9) + "15";
        v.display_icon = "\"C:\\Program Files\\Vendor\\p" + std::to_string(i) + ".exe\",0";
        v.uninstall_string = "MsiExec.exe /I{" + std::to_string(i) + "}";
        entries.push_back(std::move(v));
    }
    std::vector<std::string> packages;
    for (int i = 0; i < 150; ++i) {
        packages.push_back("Vendor.App" + std::to_string(i) + "_1.0." + std::to_string(i) + ".0_x64__8wekyb3d8bbwe");
    }
    // The callbacks return the text unchanged and always answer true.
    const win_api::AppPathProbe probe{[](std::string_view t) { return std::string(t); },
                                      [](std::string_view) { return true; }};
    const char* labels[] = {"machine", "machine32", "user"};
    for (auto _ : state) {
        // A new collector each iteration, so no entry from an earlier round is seen again.
        win_api::InstalledAppsCollector collector(probe);
        // The labels cycle, filing the entries under the three views in turn.
        for (std::size_t i = 0; i < entries.size(); ++i) collector.add_program(labels[i % 3], "Key", entries[i]);
        for (const std::string& full : packages) {
            // Only packages that claim_package accepts are added.
            if (auto parts = collector.claim_package(full)) collector.add_package(full, *parts, std::nullopt);
        }
        benchmark::DoNotOptimize(std::move(collector).finish());
    }
    // 1500 + 150 = 1650 inputs per round.
    state.counters["entries"] = static_cast<double>(entries.size() + packages.size());
}
BENCHMARK(BM_InstalledAppsCollect)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
