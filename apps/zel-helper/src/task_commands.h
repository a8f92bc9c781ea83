#pragma once
// Scheduled tasks addressed by their full path: the split into folder and task name.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "streamline_batch.h"

namespace zel_helper {

struct TaskPathParts {
    std::string folder;  // "\" for the root folder
    std::string name;
    bool operator==(const TaskPathParts&) const = default;
};

// Cut at the last backslash, as received; none when there is no backslash or no name after it.
std::optional<TaskPathParts> split_task_path(std::string_view task_path);

// E_INVALIDARG with its own message, refused before the Task Scheduler is asked.
inline constexpr std::uint32_t kTaskPathInvalidCode = 0x80070057u;
inline constexpr char kInvalidTaskPathText[] = "Invalid scheduled task path (0x80070057)";

// A failed task operation keeps its HRESULT, so that a caller can tell a missing task (the file-
// or path-not-found codes) from other failures.
using TaskFailure = WindowsFailure;

}  // namespace zel_helper
