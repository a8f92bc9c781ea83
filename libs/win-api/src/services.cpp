// Portable service texts.
#include "win_api/services.h"

#include <algorithm>

#include "core_model/protected_lists.h"

namespace win_api {

// State numbers outside 1 to 7, including 0, read as Unknown.
std::string service_state_text(std::uint32_t current_state) {
    switch (current_state) {
        case 1: return "Stopped";
        case 2: return "Starting";
        case 3: return "Stopping";
        case 4: return "Running";
        case 5: return "Resuming";
        case 6: return "Pausing";
        case 7: return "Paused";
        default: return "Unknown";
    }
}

// A missing start type and any value above 4 both read as Unknown.
std::string service_start_type_text(std::optional<std::uint32_t> start_type) {
    if (!start_type) return "Unknown";
    switch (*start_type) {
        case 0: return "Boot";
        case 1: return "System";
        case 2: return "Automatic";
        case 3: return "Manual";
        case 4: return "Disabled";
        default: return "Unknown";
    }
}

void sort_service_lists(std::map<std::uint32_t, std::vector<std::string>>& by_process) {
    // Each process's service names are sorted in byte order. The map already keeps the processes
    // ordered by id, so only the inner lists need sorting.
    for (auto& [pid, names] : by_process) std::sort(names.begin(), names.end());
}

bool service_is_protected(std::string_view service_name) {
    return core_model::is_protected_service(service_name);
}

}  // namespace win_api
