#pragma once
// One piece of work on a thread of its own while the caller waits, as the package removals run.
// Whatever the work throws stays on its thread and is reported as the given fault sentence.
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "win_api/result.h"

namespace win_api {

template <class T>
Result<T> run_on_worker_thread(const std::function<Result<T>()>& work, const char* fault_text,
                               const char* not_started_text) {
    // Shared with the thread so that nothing it touches can outlive its owner.
    auto outcome = std::make_shared<std::optional<Result<T>>>();
    std::thread worker;
    try {
        worker = std::thread([outcome, work] {
            try {
                outcome->emplace(work());
            } catch (...) {
                outcome->reset();
            }
        });
    } catch (const std::system_error&) {
        return fail(not_started_text);
    }
    try {
        worker.join();
    } catch (const std::system_error&) {
        worker.detach();
        return fail(fault_text);
    }
    if (!outcome->has_value()) return fail(fault_text);
    return std::move(**outcome);
}

}  // namespace win_api
