#pragma once
// The Plug and Play device list of the Device Manager tab.
#include <cstdint>
#include <string>
#include <vector>

#include "win_api/result.h"

namespace win_api {

// One device node. `class_name` and `is_protected` carry the setup class and the "never disable"
// flag (the plain words are C++ keywords).
struct DeviceEntry {
    std::string instance_id;   // as Windows lists it
    std::string name;          // FriendlyName, else DeviceDesc, else the instance id
    std::string class_name;    // setup class, empty when missing
    std::string manufacturer;  // empty when missing
    std::string status;        // "Started", "Not started", "Disabled" or "Problem code {}"
    std::uint32_t problem_code = 0;
    bool has_problem = false;  // status is "Disabled" or "Problem code {}"
    bool enabled = true;       // problem code is not 22 (disabled)
    bool is_protected = false; // a critical device: never disabled
    bool operator==(const DeviceEntry&) const = default;
};

}  // namespace win_api
