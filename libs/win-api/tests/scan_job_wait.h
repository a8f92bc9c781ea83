#pragma once
// Collects every event of a scan job until its thread has ended, woken by the channel rather than
// by sleeping.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "win_api/disk_cleanup.h"

namespace win_api::testing {

inline std::vector<DiskScanEvent> drain(DiskScanJob& job) {
    std::mutex m;
    std::condition_variable woken;
    job.events.set_notify([&] {
        std::lock_guard lock(m);
        woken.notify_all();
    });
    std::vector<DiskScanEvent> events;
    {
        std::unique_lock lock(m);
        while (true) {
            while (auto e = job.events.try_recv()) events.push_back(std::move(*e));
            if (job.events.is_finished()) break;
            woken.wait_for(lock, std::chrono::seconds(1));
        }
    }
    // Not under `m`: clearing waits for a wake-up still running, which takes `m`.
    job.events.set_notify({});
    return events;
}

}  // namespace win_api::testing
