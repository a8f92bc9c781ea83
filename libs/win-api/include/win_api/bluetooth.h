#pragma once
// Bluetooth: whether a radio is present and on, the paired devices with their battery level, radio
// switching and pairing removal.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win_api/result.h"

namespace win_api {

// One paired device.
struct BluetoothDevice {
    std::uint64_t address = 0;    // the 48-bit device address; the key for removal
    std::string address_text;     // "AA:BB:CC:DD:EE:FF", most significant byte first
    std::string name;
    bool connected = false;
    bool remembered = false;
    bool authenticated = false;
    std::optional<std::uint8_t> battery_percent;  // 0 to 100; absent when Windows reports none
    bool operator==(const BluetoothDevice&) const = default;
};

struct BluetoothState {
    std::vector<BluetoothDevice> devices;  // in the order the device search returns them
    bool radio_present = false;
    bool radio_on = false;
    bool operator==(const BluetoothState&) const = default;
};

inline constexpr char kBluetoothAccessDenied[] = "Windows denied Bluetooth radio access";
inline constexpr char kNoBluetoothRadio[] = "No Bluetooth radio found";
inline constexpr char kBluetoothWorkerFailed[] = "Bluetooth radio worker failed";
inline constexpr char kInvalidBluetoothAddress[] = "Invalid Bluetooth address";
inline constexpr std::uint32_t kAccessDeniedCode = 0x80070005;
inline constexpr std::uint32_t kNotFoundCode = 0x80070490;

// Six bytes, most significant first, as upper-case hex pairs joined by ":".
std::string bluetooth_address_text(std::uint64_t address);
// Neither 0 nor wider than 48 bits.
bool is_valid_bluetooth_address(std::uint64_t address);
// The device address a Bluetooth device node's instance id carries: the 12 hex digits after a
// "DEV_" part, else the first "&"-separated piece of the last part that is exactly 12 hex digits.
std::optional<std::uint64_t> bluetooth_address_from_instance_id(std::u16string_view instance_id);
// The battery property as read: only a one-byte DEVPROP_TYPE_BYTE value of at most 100 counts.
std::optional<std::uint8_t> battery_percent_from_property(std::uint32_t property_type, std::uint32_t size,
                                                          std::uint8_t value);
// One device from the search; `name` is the fixed-size name field, read up to its first NUL.
BluetoothDevice make_bluetooth_device(std::uint64_t address, std::u16string_view name, bool connected,
                                      bool remembered, bool authenticated, std::optional<std::uint8_t> battery);

#ifdef _WIN32
// Never fails: a step that fails leaves its part empty or false.
Result<BluetoothState> read_bluetooth();
Status set_bluetooth_radio(bool on);
Status remove_bluetooth_device(std::uint64_t address);

// Bodies of the "Bluetooth radio" thread, which initialises the Windows Runtime for itself.
// Reading gives (a Bluetooth radio was found, one is on).
Result<std::pair<bool, bool>> bluetooth_radio_state_thread();
Status bluetooth_radio_set_thread(bool on);
#endif

}  // namespace win_api
