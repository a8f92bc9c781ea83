/*
 * Builds the texts and yes/no decisions for the device, clock and restart commands from plain
 * values, leaving every Windows call to the callers.
 */
#include "device_clock.h"

#include <cstdio>

#include "core_model/protected_lists.h"
#include "core_model/text.h"
#include "system_tool.h"

namespace zel_helper {

std::string exit_status_text(std::uint32_t code) {
    if (code & 0x80000000u) {
        char hex[16];
        // The 16-byte buffer holds "0x", at most 8 hex digits and the terminator; 0xC0000005 gives
        // "exit code: 0xc0000005", while 1 takes the decimal path below.
        std::snprintf(hex, sizeof hex, "0x%x", static_cast<unsigned>(code));
        return std::string("exit code: ") + hex;
    }
    return "exit code: " + std::to_string(code);
}

std::string w32tm_failure_text(std::uint32_t code, std::string_view standard_error, std::string_view standard_output) {
    return "w32tm exited with " + exit_status_text(code) + ": " + tool_output_text(standard_error) + " " +
           tool_output_text(standard_output);
}

bool time_zone_key_matches(std::string_view key_name, std::string_view wanted) {
    // The length check comes first, so the case-folded compare only runs on inputs of equal size.
    return key_name.size() == wanted.size() && core_model::eq_ignore_ascii_case(key_name, wanted);
}

bool refuse_to_disable(std::string_view instance_id, std::string_view class_name) {
    // A class that is blank after trimming is refused before the critical-device rule is
    // consulted.
    return core_model::trim(class_name).empty() || core_model::is_critical_device(instance_id, class_name);
}

std::string configret_text(std::string_view sentence, std::string_view instance_id, std::uint32_t configret) {
    return std::string(sentence) + " " + std::string(instance_id) + " (CONFIGRET " + std::to_string(configret) + ")";
}

std::string disable_refusal_text(std::string_view instance_id, std::string_view class_name) {
    return "Refusing to disable device '" + std::string(instance_id) + "' (class '" + std::string(class_name) + "')";
}

}  // namespace zel_helper
