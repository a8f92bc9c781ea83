#pragma once
// The Plug and Play device list of the Device Manager tab: every device node with its status,
// names, class and manufacturer, the critical ones marked, sorted by class then name.
#include <cstdint>
#include <functional>
#include <optional>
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

// Configuration Manager values the list is built from.
inline constexpr std::uint32_t kCrSuccess = 0;
inline constexpr std::uint32_t kCrBufferSmall = 26;
inline constexpr std::uint32_t kDnStarted = 0x8;
inline constexpr std::uint32_t kDnHasProblem = 0x400;
inline constexpr std::uint32_t kProblemDisabled = 22;

struct DeviceStatus {
    std::string text;
    bool has_problem = false;
    bool operator==(const DeviceStatus&) const = default;
};

// The status text from the node's status bits and problem number.
DeviceStatus device_status(std::uint32_t status_bits, std::uint32_t problem);

// What Windows gave for one node; a property that is missing or empty is nullopt.
struct DeviceNodeFacts {
    std::string instance_id;
    std::optional<std::string> friendly_name;
    std::optional<std::string> description;
    std::optional<std::string> class_name;
    std::optional<std::string> manufacturer;
    std::uint32_t status_bits = 0;
    std::uint32_t problem = 0;
};
DeviceEntry make_device_entry(DeviceNodeFacts facts);

// By lower-cased class, then lower-cased name (full Unicode lower-casing, UTF-8 byte order);
// equal keys keep their listing order.
void sort_devices(std::vector<DeviceEntry>& devices);

// One registry-property call: fills `buffer` (capacity `bytes`), and on CR_BUFFER_SMALL sets
// `bytes` to the size it needs. Returns the CONFIGRET.
using DevicePropertyCall = std::function<std::uint32_t(char16_t* buffer, std::uint32_t& bytes)>;
// Starts at 256 units and grows as often as Windows asks; the text up to its first NUL, nullopt
// when the call fails or the text is empty.
std::optional<std::string> read_device_property_text(const DevicePropertyCall& call);

#ifdef _WIN32
// Only the two list calls fail the whole list; a node that cannot be located or whose status
// cannot be read is left out.
Result<std::vector<DeviceEntry>> list_devices();
#endif

}  // namespace win_api
