#pragma once
// What a stored REG_DWORD switch means, and the current user's keys that several settings areas
// share.
#include <cstdint>
#include <optional>
#include <string_view>

namespace win_api {

// A switch that Windows treats as on until it is stored as 0.
constexpr bool on_unless_zero(std::optional<std::uint32_t> value) { return !value || *value != 0; }
// A switch that is off until it is stored as something other than 0.
constexpr bool on_when_nonzero(std::optional<std::uint32_t> value) { return value && *value != 0; }
// Booleans are stored as the REG_DWORD 1 or 0.
constexpr std::uint32_t dword_of(bool flag) { return flag ? 1u : 0u; }

// An unsigned decimal as Windows' own parsers take it: an optional "+", then digits only, within
// 32 bits; nothing for anything else (an empty text included).
std::optional<std::uint32_t> parse_unsigned_decimal(std::string_view text);

inline constexpr char kExplorerAdvancedKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
inline constexpr char kDesktopKey[] = "Control Panel\\Desktop";

}  // namespace win_api
