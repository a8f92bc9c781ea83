// Portable half of the Bluetooth reader: addresses, instance ids, the battery property.
#include "win_api/bluetooth.h"

#include <cstdio>

#include "core_model/text.h"
#include "win_api/reg.h"

namespace win_api {

namespace {

// The low 48 bits hold a Bluetooth address.
constexpr std::uint64_t kAddressMask = 0xFFFFFFFFFFFFull;
constexpr std::uint32_t kDevPropTypeByte = 3;

// Needs exactly 12 characters of 0-9 or upper-case A-F; lower case is refused, which is why the
// instance id is upper-cased first.
std::optional<std::uint64_t> parse_hex12(std::string_view text) {
    if (text.size() != 12) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        value = value << 4 | static_cast<std::uint64_t>(digit);
    }
    return value;
}

}  // namespace

std::string bluetooth_address_text(std::uint64_t address) {
    // Eighteen chars hold the 17 of six pairs and five colons plus the NUL; bytes go from most
    // significant, so 0x001A7DDA7113 prints "00:1A:7D:DA:71:13".
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", unsigned(address >> 40 & 0xFF),
                  unsigned(address >> 32 & 0xFF), unsigned(address >> 24 & 0xFF), unsigned(address >> 16 & 0xFF),
                  unsigned(address >> 8 & 0xFF), unsigned(address & 0xFF));
    return text;
}

// Zero and any value above 48 bits are refused.
bool is_valid_bluetooth_address(std::uint64_t address) { return address != 0 && address <= kAddressMask; }

std::optional<std::uint64_t> bluetooth_address_from_instance_id(std::u16string_view instance_id) {
    // Upper-casing ASCII letters only lets the hex test below stay ASCII.
    const std::string id = core_model::ascii_upper(wide_to_string(instance_id));
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        std::size_t slash = id.find('\\', start);
        parts.push_back(std::string_view(id).substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    // The first part starting "DEV_" decides alone: its first 12 characters after the prefix are
    // parsed and the rest ignored; fewer than 12 characters or bad hex gives nothing, with no
    // fallback.
    for (std::string_view part : parts) {
        if (part.substr(0, 4) != "DEV_") continue;
        std::string_view digits = part.substr(4);
        if (digits.size() < 12) return std::nullopt;
        return parse_hex12(digits.substr(0, 12));
    }
    // Without a DEV_ part, the last backslash part is split at '&', and the first piece that is
    // exactly 12 hex digits wins, for example "8&ABC&0&001A7DDA7113" gives 0x001A7DDA7113.
    std::string_view last = parts.back();
    for (std::size_t start = 0;;) {
        std::size_t amp = last.find('&', start);
        std::string_view piece = last.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
        if (auto address = parse_hex12(piece)) return address;
        if (amp == std::string_view::npos) return std::nullopt;
        start = amp + 1;
    }
}

std::optional<std::uint8_t> battery_percent_from_property(std::uint32_t property_type, std::uint32_t size,
                                                          std::uint8_t value) {
    // Only a one-byte value of byte property type 3 in the range 0 to 100 is accepted.
    if (property_type != kDevPropTypeByte || size != 1 || value > 100) return std::nullopt;
    return value;
}

BluetoothDevice make_bluetooth_device(std::uint64_t address, std::u16string_view name, bool connected,
                                      bool remembered, bool authenticated, std::optional<std::uint8_t> battery) {
    BluetoothDevice device;
    device.address = address;
    device.address_text = bluetooth_address_text(address);
    // The name is cut to its first 248 UTF-16 code units before conversion.
    device.name = wide_to_string(name.substr(0, 248));
    device.connected = connected;
    device.remembered = remembered;
    device.authenticated = authenticated;
    device.battery_percent = battery;
    return device;
}

}  // namespace win_api
