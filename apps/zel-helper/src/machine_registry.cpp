/*
 * Thin helpers over the MachineKey seam. Typed writes encode their data and funnel into set_value.
 * Removing a value treats "already missing" as success and turns any other Win32 code into text
 * through the registry.
 */
#include "machine_registry.h"

#include <array>

#include "win_api/reg.h"

namespace zel_helper {

win_api::Status write_reg_value(MachineKey& key, std::string_view name, std::uint32_t type,
                                std::span<const std::uint8_t> data) {
    return key.set_value(name, type, data);
}

win_api::Status write_reg_dword(MachineKey& key, std::string_view name, std::uint32_t value) {
    // The DWORD is laid out least significant byte first, as REG_DWORD stores it. For example,
    // 0x12345678 becomes 78 56 34 12.
    const std::array<std::uint8_t, 4> bytes{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                            static_cast<std::uint8_t>(value >> 16),
                                            static_cast<std::uint8_t>(value >> 24)};
    return write_reg_value(key, name, kRegDword, bytes);
}

win_api::Status write_reg_string(MachineKey& key, std::string_view name, std::uint32_t type, std::string_view text) {
    return write_reg_value(key, name, type, win_api::reg_string_bytes(text));
}

win_api::Status remove_reg_value(MachineRegistry& registry, MachineKey& key, std::string_view name) {
    const std::uint32_t result = key.delete_value(name);
    // Zero means the value was deleted, and "file not found" means it was already absent. Removing
    // the same value twice therefore succeeds both times.
    if (result == 0 || result == kErrorFileNotFound) return win_api::Ok{};
    return win_api::fail(registry.error_text(result));
}

}  // namespace zel_helper
