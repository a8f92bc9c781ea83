#pragma once
// What the program's entry needs besides the window: its command line, its icon and the
// process-wide runtime every task and stream of the window runs on.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/executor.h"
#include "win_api/result.h"

namespace zel_app {

// The start route: the second argument when the first is exactly "--open-setting"; nothing else
// on the command line is read. `arguments` leaves out the program path.
std::optional<std::string> start_route_from_arguments(const std::vector<std::string>& arguments);

inline constexpr std::uint32_t kIconSize = 64;
// The window's icon: 64 x 64 straight RGBA pixels (16,384 bytes), drawn here rather than read
// from a file so that nothing can be missing at start.
std::vector<std::uint8_t> app_icon_rgba();

// The executor the toolkit runs every task and subscription stream with: one multi-threaded
// runtime per process, created by the first caller and kept to the end.
struct BackendExecutor {
    // The runtime, or why it could not be created (its threads could not be started).
    static win_api::Result<ui::Executor*> create();
};

}  // namespace zel_app
