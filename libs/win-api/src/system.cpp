// Portable decisions of the system information reader.
#include "win_api/system.h"

#include "win_api/setting_values.h"

namespace win_api {

std::optional<std::uint32_t> parse_build_number(std::string_view text) { return parse_unsigned_decimal(text); }

bool is_home_edition_id(std::string_view edition_id) { return edition_id.starts_with("Core"); }

std::uint8_t tamper_protection_state(std::optional<std::uint32_t> value) {
    // A missing value gives 2, which lies outside the 0 or 1 that the low bit of any stored value
    // gives.
    if (!value) return 2;
    return static_cast<std::uint8_t>(*value & 1u);
}

std::uint64_t used_memory_mib(std::uint64_t total_bytes, std::uint64_t available_bytes) {
    // Returns zero when available exceeds total, so the unsigned subtraction never wraps; shifting
    // by 20 divides bytes by 1 MiB.
    if (available_bytes > total_bytes) return 0;
    return (total_bytes - available_bytes) >> 20;
}

}  // namespace win_api
