/*
 * Wraps the standard steady and system clocks and thread sleep behind SystemClock, and converts
 * wall-clock time to whole Unix seconds.
 */
#include "zel_app/clock.h"

#include <thread>

namespace zel_app {

MonotonicTime SystemClock::monotonic_now() const { return std::chrono::steady_clock::now(); }

std::chrono::system_clock::time_point SystemClock::wall_now() const { return std::chrono::system_clock::now(); }

void SystemClock::sleep_for(std::chrono::milliseconds duration) const { std::this_thread::sleep_for(duration); }

// duration_cast truncates toward zero, so 1.9 s becomes 1, and any time before the epoch is
// clamped to 0 rather than wrapping around in the unsigned result.
std::uint64_t unix_seconds(std::chrono::system_clock::time_point time) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
    return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

}  // namespace zel_app
