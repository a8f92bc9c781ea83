// Portable half of the device list: status texts, the entry built from one node, the order.
#include "win_api/devices.h"

#include <algorithm>
#include <utility>

#include "core_model/protected_lists.h"
#include "core_model/text.h"
#include "sorted_by_keys.h"
#include "win_api/reg.h"

namespace win_api {

DeviceStatus device_status(std::uint32_t status_bits, std::uint32_t problem) {
    if (problem == kProblemDisabled) return {"Disabled", true};
    // A node flagged with a problem is reported by number, even number 0.
    if ((status_bits & kDnHasProblem) != 0 || problem != 0) return {"Problem code " + std::to_string(problem), true};
    return {(status_bits & kDnStarted) != 0 ? "Started" : "Not started", false};
}

namespace {
// An empty property counts as a missing one.
const std::string* present(const std::optional<std::string>& text) {
    return text && !text->empty() ? &*text : nullptr;
}
}  // namespace

DeviceEntry make_device_entry(DeviceNodeFacts facts) {
    DeviceEntry entry;
    if (const std::string* friendly = present(facts.friendly_name)) entry.name = *friendly;
    else if (const std::string* description = present(facts.description)) entry.name = *description;
    else entry.name = facts.instance_id;
    entry.instance_id = std::move(facts.instance_id);
    entry.class_name = facts.class_name.value_or(std::string());
    entry.manufacturer = facts.manufacturer.value_or(std::string());
    DeviceStatus status = device_status(facts.status_bits, facts.problem);
    entry.status = std::move(status.text);
    entry.has_problem = status.has_problem;
    entry.problem_code = facts.problem;
    entry.enabled = facts.problem != kProblemDisabled;
    entry.is_protected = core_model::is_critical_device(entry.instance_id, entry.class_name);
    return entry;
}

void sort_devices(std::vector<DeviceEntry>& devices) {
    sort_by_keys(devices, [](const DeviceEntry& d) {
        return std::pair(core_model::to_lower(d.class_name), core_model::to_lower(d.name));
    });
}

std::optional<std::string> read_device_property_text(const DevicePropertyCall& call) {
    std::u16string buffer(256, u'\0');
    for (;;) {
        auto bytes = static_cast<std::uint32_t>(buffer.size() * 2);
        std::uint32_t result = call(buffer.data(), bytes);
        if (result == kCrBufferSmall) {
            // Never shrink: a bogus size would otherwise spin on the same answer.
            buffer.resize(std::max<std::size_t>(buffer.size() + 1, (std::size_t{bytes} + 1) / 2), u'\0');
            continue;
        }
        if (result != kCrSuccess) return std::nullopt;
        std::string text = wide_to_string(buffer);
        if (text.empty()) return std::nullopt;
        return text;
    }
}

}  // namespace win_api
