#pragma once
// The decisions and texts of the device, clock and restart commands that need no Windows call.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace zel_helper {

// w32tm is stopped after this long, well before the client's silence limit would matter.
inline constexpr std::chrono::milliseconds kW32tmDeadline{30000};

// "exit code: 1", or "exit code: 0xc0000005" when bit 31 is set.
std::string exit_status_text(std::uint32_t code);
// "w32tm exited with {status}: {stderr} {stdout}", both streams decoded lossily and trimmed.
std::string w32tm_failure_text(std::uint32_t code, std::string_view standard_error, std::string_view standard_output);

// A time zone key name matches the requested id when both have the same length in bytes and are
// equal with ASCII letters folded.
bool time_zone_key_matches(std::string_view key_name, std::string_view wanted);

// Disabling is refused for a blank class and for whatever the shared critical-device rule names.
bool refuse_to_disable(std::string_view instance_id, std::string_view class_name);
std::string configret_text(std::string_view sentence, std::string_view instance_id, std::uint32_t configret);
std::string disable_refusal_text(std::string_view instance_id, std::string_view class_name);

}  // namespace zel_helper
