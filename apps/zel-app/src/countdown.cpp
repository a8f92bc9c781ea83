/*
 * Runs a single-slot countdown. Starting it stores a deadline and a snapshot, replacing any
 * earlier trial. Taking it hands the snapshot back only once the deadline has been reached, and
 * empties the slot so the snapshot comes back once.
 */
#include "zel_app/countdown.h"

namespace zel_app {

void countdown_start(std::optional<DisplayTrial>& slot, std::string snapshot, MonotonicTime now,
                     std::chrono::milliseconds length) {
    slot = DisplayTrial{now + length, std::move(snapshot)};
}

std::optional<std::string> countdown_take_expired(std::optional<DisplayTrial>& slot, MonotonicTime now) {
    if (!slot || slot->deadline > now) return std::nullopt;
    std::string snapshot = std::move(slot->snapshot);
    slot.reset();
    return snapshot;
}

std::uint64_t countdown_seconds_left(const DisplayTrial& trial, MonotonicTime now) {
    if (trial.deadline <= now) return 0;
    auto left = trial.deadline - now;
    // Rounds up, so 1.2 s left shows as 2. The count reaches 0 only when the deadline is at or
    // before now.
    auto whole = std::chrono::ceil<std::chrono::seconds>(left);
    return static_cast<std::uint64_t>(whole.count());
}

}  // namespace zel_app
