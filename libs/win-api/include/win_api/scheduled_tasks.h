#pragma once
// Every task registered in the Task Scheduler, hidden ones included, read in process through the
// Task Scheduler 2.0 interface. Running and enabling tasks are elevated requests made elsewhere.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif
#include "win_api/result.h"

#ifdef _WIN32
struct ITaskFolder;
#endif

namespace win_api {

struct ScheduledTask {
    std::string task_path;
    std::string name;
    std::string state;
    std::string last_run;
    std::string next_run;
    std::string author;
    bool enabled = false;
    bool is_windows_task = false;
    bool operator==(const ScheduledTask&) const = default;
};

inline constexpr char kTaskNever[] = "Never";

// TASK_STATE as a word: "Disabled", "Queued", "Ready", "Running", else "Unknown".
std::string_view task_state_word(std::int32_t state);
// The path begins with "\microsoft\windows\" in ASCII case-insensitive form.
bool is_windows_task_path(std::string_view task_path);
// A run time already written as a date text (nothing when it could not be read or converted);
// the Task Scheduler's never-run date 1999-11-30 also reads as "Never".
std::string task_run_text(const std::optional<std::string>& date_text);
// Stable, by the path after full Unicode lower-casing, byte order.
void sort_scheduled_tasks(std::vector<ScheduledTask>& tasks);

#ifdef _WIN32
Result<std::vector<ScheduledTask>> list_scheduled_tasks();
// Appends the folder's tasks (hidden ones included), then walks its sub-folders depth-first. A
// sub-folder refused with E_ACCESSDENIED is left out, keeping what its walk appended before the
// refusal; any other failure is returned at once.
HRESULT walk_task_folder(ITaskFolder* folder, std::vector<ScheduledTask>& list);
// A task time as read: "Never" when the read failed (`read` is its HRESULT), for a date not
// greater than 0 or one VariantTimeToSystemTime rejects, and for the never-run date 1999-11-30;
// else the date text.
std::string task_date_to_text(HRESULT read, double date);
#endif

}  // namespace win_api
