#pragma once
// Time as the application core sees it. Every time rule (the display trial's countdown, the drift
// window, journal time stamps, the pause after a Wi-Fi scan) reads this seam, so tests can move
// time instead of waiting for it.
#include <chrono>
#include <cstdint>

namespace zel_app {

using MonotonicTime = std::chrono::steady_clock::time_point;

class Clock {
public:
    virtual ~Clock() = default;
    virtual MonotonicTime monotonic_now() const = 0;
    virtual std::chrono::system_clock::time_point wall_now() const = 0;
    // Blocks the calling worker thread.
    virtual void sleep_for(std::chrono::milliseconds duration) const = 0;
};

class SystemClock final : public Clock {
public:
    MonotonicTime monotonic_now() const override;
    std::chrono::system_clock::time_point wall_now() const override;
    void sleep_for(std::chrono::milliseconds duration) const override;
};

// Whole seconds since 1970-01-01 UTC; a clock before 1970 gives 0.
std::uint64_t unix_seconds(std::chrono::system_clock::time_point time);

}  // namespace zel_app
