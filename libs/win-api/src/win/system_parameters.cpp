// The real system parameters and registry behind the input and accessibility settings.
#include "win_api/system_parameters.h"

#include <windows.h>

#include "win_api/accessibility.h"
#include "win_api/error_text.h"
#include "win_api/input.h"
#include "win_api/reg.h"

namespace win_api {
namespace {

// The structures the accessibility settings exchange must match Windows' own.
static_assert(sizeof(StickyKeysParams) == sizeof(STICKYKEYS) && sizeof(STICKYKEYS) == 8);
static_assert(sizeof(ToggleKeysParams) == sizeof(TOGGLEKEYS) && sizeof(TOGGLEKEYS) == 8);
// The STICKYKEYS and TOGGLEKEYS checks are 8 bytes: cbSize and dwFlags. FILTERKEYS is 24 bytes:
// cbSize, dwFlags and four timing fields. These structures are passed by pointer to
// SystemParametersInfoW, so a size mismatch would make it read or write the wrong memory; the
// checks catch that at compile time.
static_assert(sizeof(FilterKeysParams) == sizeof(FILTERKEYS) && sizeof(FILTERKEYS) == 24);

// Each virtual method goes straight to Windows. SPI actions call SystemParametersInfoW, and a
// failure there gives the last-error text. DWORD reads and writes use HKCU.
class WindowsSystemParameters final : public SystemParameters {
public:
    Status call(std::uint32_t action, std::uint32_t ui_param, void* pv_param, std::uint32_t win_ini) override {
        if (!SystemParametersInfoW(action, ui_param, pv_param, win_ini)) return fail(last_error_text());
        return Ok{};
    }
    std::optional<std::uint32_t> read_dword(std::string_view path, std::string_view name) override {
        return reg_read_dword(HKEY_CURRENT_USER, path, name);
    }
    Status write_dword(std::string_view path, std::string_view name, std::uint32_t value) override {
        return write_hkcu_dword(path, name, value);
    }
};

}  // namespace

// A function-local static builds one instance on first use. Every wrapper below shares it, and it
// holds no state.
SystemParameters& windows_system_parameters() {
    static WindowsSystemParameters system;
    return system;
}

// The key is created if it is absent. The value is written least significant byte first, for
// example 0x00000102 as {0x02, 0x01, 0x00, 0x00}.
Status write_hkcu_dword(std::string_view path, std::string_view name, std::uint32_t value) {
    auto key = reg_create_key(HKEY_CURRENT_USER, path);
    if (!key) return Error{key.error()};
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    return reg_set_value(*key, name, REG_DWORD, bytes);
}

// Each wrapper below forwards to the overload that takes a SystemParameters, passing the Windows
// implementation.
Result<MouseParams> read_mouse_params() { return read_mouse_params(windows_system_parameters()); }
Result<std::uint32_t> read_spi_u32(std::uint32_t action) { return read_spi_u32(windows_system_parameters(), action); }
Result<InputSettings> read_pointer_keyboard_settings(bool enhance_pointer_precision) {
    return read_pointer_keyboard_settings(windows_system_parameters(), enhance_pointer_precision);
}
Result<InputSettings> read_input_settings() { return read_input_settings(windows_system_parameters()); }
Status write_input_settings(const InputSettings& desired) {
    return write_input_settings(windows_system_parameters(), desired);
}
Result<AccessibilitySettings> read_accessibility() { return read_accessibility(windows_system_parameters()); }
Status write_accessibility(const AccessibilitySettings& desired) {
    return write_accessibility(windows_system_parameters(), desired);
}

}  // namespace win_api
