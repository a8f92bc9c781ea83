// Portable decisions of the scheduled-task listing.
#include "win_api/scheduled_tasks.h"

#include <algorithm>
#include <numeric>

#include "core_model/text.h"

namespace win_api {

std::string_view task_state_word(std::int32_t state) {
    switch (state) {
        case 1: return "Disabled";
        case 2: return "Queued";
        case 3: return "Ready";
        case 4: return "Running";
        default: return "Unknown";
    }
}

// The match ignores ASCII case and needs both the leading and the trailing backslash, so
// "\Microsoft\Windows" without the final separator does not match.
bool is_windows_task_path(std::string_view task_path) {
    return core_model::starts_with_ignore_ascii_case(task_path, "\\microsoft\\windows\\");
}

std::string task_run_text(const std::optional<std::string>& date_text) {
    // No date, or a date text that starts with this fixed prefix, reports as never run. Any other
    // text is passed through unchanged.
    if (!date_text || date_text->starts_with("1999-11-30")) return kTaskNever;
    return *date_text;
}

// Orders tasks by their lowercased path. Each key is built once rather than inside every
// comparison, and the stable sort keeps tasks with equal keys in their listed order.
void sort_scheduled_tasks(std::vector<ScheduledTask>& tasks) {
    std::vector<std::string> keys;
    keys.reserve(tasks.size());
    for (const auto& t : tasks) keys.push_back(core_model::to_lower(t.task_path));
    std::vector<std::size_t> order(tasks.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<ScheduledTask> sorted;
    sorted.reserve(tasks.size());
    // The entries are moved out one by one, and the moved-from vector is then replaced as a whole.
    for (std::size_t i : order) sorted.push_back(std::move(tasks[i]));
    tasks = std::move(sorted);
}

}  // namespace win_api
