#pragma once
// Print queues with their status and the default printer.
#include <cstdint>
#include <string>
#include <vector>

#include "win_api/result.h"

namespace win_api {

// One print queue.
struct PrinterInfo {
    std::string name;
    std::string driver;
    std::string port;
    std::string status;  // "Ready", "Offline", "Error", "Printing", "Paused" or "Status 0x{hex}"
    std::uint32_t jobs = 0;
    bool is_default = false;
    bool operator==(const PrinterInfo&) const = default;
};

}  // namespace win_api
