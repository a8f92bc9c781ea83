#pragma once
// The seam between the input and accessibility settings and Windows: system parameters and the
// current user's REG_DWORD values. The Windows implementation calls SystemParametersInfoW and
// the registry helpers; tests put a scripted one in its place.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "win_api/result.h"

namespace win_api {

// System parameter actions and flags by their documented numbers.
inline constexpr std::uint32_t kSpiGetKeyboardSpeed = 0x000A;
inline constexpr std::uint32_t kSpiSetKeyboardSpeed = 0x000B;
inline constexpr std::uint32_t kSpiGetMouse = 0x0003;
inline constexpr std::uint32_t kSpiSetMouse = 0x0004;
inline constexpr std::uint32_t kSpiGetKeyboardDelay = 0x0016;
inline constexpr std::uint32_t kSpiSetKeyboardDelay = 0x0017;
inline constexpr std::uint32_t kSpiGetFilterKeys = 0x0032;
inline constexpr std::uint32_t kSpiSetFilterKeys = 0x0033;
inline constexpr std::uint32_t kSpiGetToggleKeys = 0x0034;
inline constexpr std::uint32_t kSpiSetToggleKeys = 0x0035;
inline constexpr std::uint32_t kSpiGetStickyKeys = 0x003A;
inline constexpr std::uint32_t kSpiSetStickyKeys = 0x003B;
inline constexpr std::uint32_t kSpiGetWheelScrollLines = 0x0068;
inline constexpr std::uint32_t kSpiSetWheelScrollLines = 0x0069;
inline constexpr std::uint32_t kSpiGetMouseSpeed = 0x0070;
inline constexpr std::uint32_t kSpiSetMouseSpeed = 0x0071;
// SPIF_UPDATEINIFILE | SPIF_SENDCHANGE: stored for the user and announced to running programs.
inline constexpr std::uint32_t kSpiUpdateAndSend = 0x0003;

class SystemParameters {
public:
    virtual ~SystemParameters() = default;
    // SystemParametersInfoW(action, ui_param, pv_param, win_ini); a failure is the Windows error
    // text. pv_param is a buffer, or for some actions a number carried in the pointer itself.
    virtual Status call(std::uint32_t action, std::uint32_t ui_param, void* pv_param, std::uint32_t win_ini) = 0;
    // A REG_DWORD of HKEY_CURRENT_USER; missing, mistyped or unreadable gives none.
    virtual std::optional<std::uint32_t> read_dword(std::string_view path, std::string_view name) = 0;
    // Creates the key when needed and writes a 4-byte REG_DWORD; failures read "{}: {}".
    virtual Status write_dword(std::string_view path, std::string_view name, std::uint32_t value) = 0;
};

// "0x" and the action in lower-case hexadecimal, as the error texts name it.
std::string spi_action_text(std::uint32_t action);

#ifdef _WIN32
// The signed-in user's real system parameters and registry.
SystemParameters& windows_system_parameters();
#endif

}  // namespace win_api
