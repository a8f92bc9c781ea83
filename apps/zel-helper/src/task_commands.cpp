/*
 * Splits a scheduled task path into its folder and task name.
 */
#include "task_commands.h"

namespace zel_helper {

std::optional<TaskPathParts> split_task_path(std::string_view task_path) {
    const std::size_t cut = task_path.rfind('\\');
    if (cut == std::string_view::npos || cut + 1 == task_path.size()) return std::nullopt;
    return TaskPathParts{cut == 0 ? std::string("\\") : std::string(task_path.substr(0, cut)),
                         std::string(task_path.substr(cut + 1))};
}

}  // namespace zel_helper
