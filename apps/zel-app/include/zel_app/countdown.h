#pragma once
// The display keep-or-revert trial: a deadline on the monotonic clock and the display state to
// restore when the user does not keep the change in time.
#include <chrono>
#include <optional>
#include <string>

#include "zel_app/clock.h"

namespace zel_app {

struct DisplayTrial {
    MonotonicTime deadline{};
    std::string snapshot;  // the display state before the change, handed unchanged to keep and revert
};

// The slot := a trial ending `length` after `now` (a trial already there is replaced).
void countdown_start(std::optional<DisplayTrial>& slot, std::string snapshot, MonotonicTime now,
                     std::chrono::milliseconds length = std::chrono::seconds(15));
// When the trial's time is up, empties the slot and returns its snapshot; otherwise changes nothing.
std::optional<std::string> countdown_take_expired(std::optional<DisplayTrial>& slot, MonotonicTime now);
// Whole seconds left, rounded up; 0 once the deadline has passed.
std::uint64_t countdown_seconds_left(const DisplayTrial& trial, MonotonicTime now);

}  // namespace zel_app
