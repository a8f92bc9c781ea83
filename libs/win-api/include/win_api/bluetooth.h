#pragma once
// Bluetooth: whether a radio is present and on, the paired devices with their battery level, radio
// switching and pairing removal.
#include <cstdint>
#include <optional>
#include <string>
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

}  // namespace win_api
