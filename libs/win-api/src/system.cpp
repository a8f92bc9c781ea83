// Portable decisions of the system information reader.
#include "win_api/system.h"

#include <limits>

namespace win_api {

std::optional<std::uint32_t> parse_build_number(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

bool is_home_edition_id(std::string_view edition_id) { return edition_id.starts_with("Core"); }

std::uint8_t tamper_protection_state(std::optional<std::uint32_t> value) {
    if (!value) return 2;
    return static_cast<std::uint8_t>(*value & 1u);
}

std::uint64_t used_memory_mib(std::uint64_t total_bytes, std::uint64_t available_bytes) {
    if (available_bytes > total_bytes) return 0;
    return (total_bytes - available_bytes) >> 20;
}

}  // namespace win_api
