/*
 * Checks how Bluetooth devices are described: a 48-bit address as text and whether it is valid,
 * the address read from a device node's instance id, a battery percent from a raw property, and
 * the device record built from one search result.
 */
#include "win_api/bluetooth.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Six upper-case hex pairs are joined by colons and zero-padded, so even 1 gives 17 characters. A
// valid address is non-zero and fits in 48 bits, so 0x1000000000000, one past the top, fails.
TEST(BluetoothAddress, TextAndValidity) {
    EXPECT_EQ(win_api::bluetooth_address_text(0x0012AB34CD56ull), "00:12:AB:34:CD:56");
    EXPECT_EQ(win_api::bluetooth_address_text(0xFFFFFFFFFFFFull), "FF:FF:FF:FF:FF:FF");
    EXPECT_EQ(win_api::bluetooth_address_text(1).size(), 17u);

    EXPECT_FALSE(win_api::is_valid_bluetooth_address(0));
    EXPECT_TRUE(win_api::is_valid_bluetooth_address(1));
    EXPECT_TRUE(win_api::is_valid_bluetooth_address(0xFFFFFFFFFFFFull));
    EXPECT_FALSE(win_api::is_valid_bluetooth_address(0x1000000000000ull));
}

// The BTHLEDEVICE id fails because its "DEV_" is followed by "VID", not by digits. Among "&"
// pieces, a longer piece such as "00aa11bb22cc_C00000000" is refused even though it starts with
// twelve hex digits.
TEST(BluetoothAddress, FromDeviceNodeInstanceId) {
    struct Case {
        const char16_t* id;
        std::optional<std::uint64_t> address;
    } cases[] = {
        // Low Energy nodes: the part after "DEV_", lower-case digits accepted, extra characters ignored.
        {u"BTHLE\\DEV_a0b1c2d3e4f5\\7&2F1&0&A0B1C2D3E4F5", 0xA0B1C2D3E4F5ull},
        {u"BTHLEDEVICE\\{0000180F-0000-1000-8000-00805F9B34FB}_DEV_VID&02_C2D3E4F50001\\8&1", std::nullopt},
        {u"BTHLE\\Dev_001122334455xyz\\1", 0x001122334455ull},
        // Only the first "DEV_" part counts, even when it fails.
        {u"BTHLE\\DEV_00112233\\DEV_001122334455", std::nullopt},
        {u"BTHLE\\DEV_0011223344GG\\7&1&001122334455", std::nullopt},
        // Classic nodes: a piece of exactly 12 hex digits among the "&" pieces of the last part.
        {u"BTHENUM\\{0000110B-0000-1000-8000-00805F9B34FB}_VID&0001_PID&0002\\7&1C2D&0&00AA11BB22CC_C00000000", std::nullopt},
        {u"BTHENUM\\{0000110B-0000-1000-8000-00805F9B34FB}\\7&1C2D&0&00aa11bb22cc_C00000000&0", std::nullopt},
        {u"BTHENUM\\{0000110B-0000-1000-8000-00805F9B34FB}\\7&1C2D&0&00aa11bb22cc&0", 0x00AA11BB22CCull},
        {u"BTHHFENUM\\BthHFPAudio\\8&ABCDEF012345&0&97", 0xABCDEF012345ull},
        {u"BTHENUM\\X\\1234567890AB&FEDCBA098765", 0x1234567890ABull},  // the first match wins
        {u"001122334455", 0x001122334455ull},                             // no backslash: the whole id
        {u"BTHENUM\\X\\0011223344556", std::nullopt},                     // thirteen digits
        {u"", std::nullopt},
    };
    // The message narrows each UTF-16 unit to one char. This stays readable because every id in
    // the table is ASCII.
    for (const auto& c : cases)
        EXPECT_EQ(win_api::bluetooth_address_from_instance_id(c.id), c.address)
            << std::string(c.id, c.id + std::char_traits<char16_t>::length(c.id));
}

// Only the type the table accepts, with a size of exactly one byte, gives a percent. Values above
// 100, other types and other sizes all give nothing.
TEST(BluetoothBattery, OnlyAOneByteValueUpToAHundred) {
    struct Case {
        std::uint32_t type, size;
        std::uint8_t value;
        std::optional<std::uint8_t> percent;
    } cases[] = {
        {3, 1, 0, 0}, {3, 1, 57, 57}, {3, 1, 100, 100}, {3, 1, 101, std::nullopt},
        {3, 1, 255, std::nullopt}, {7, 1, 50, std::nullopt},  // a 32-bit integer property
        {3, 4, 50, std::nullopt},  {3, 0, 50, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win_api::battery_percent_from_property(c.type, c.size, c.value), c.percent)
            << c.type << " " << c.size << " " << int(c.value);
}

TEST(BluetoothDevice, BuiltFromTheSearchRecord) {
    // A full 248-unit name buffer holds an unpaired high surrogate and a NUL at index 8. The 'x'
    // after the NUL must not reach the name.
    char16_t name[248] = {u'H', u'e', u'a', u'd', 0xD800, u's', u'e', u't', 0, u'x'};
    // The three flags map in order to connected, remembered and authenticated, as the checks below
    // show.
    auto device = win_api::make_bluetooth_device(0x0A0B0C0D0E0Full, std::u16string_view(name, 248), true, false, true, 80);
    EXPECT_EQ(device.address, 0x0A0B0C0D0E0Full);
    EXPECT_EQ(device.address_text, "0A:0B:0C:0D:0E:0F");
    EXPECT_EQ(device.name, "Head\xEF\xBF\xBDset");  // an unpaired surrogate becomes U+FFFD
    EXPECT_TRUE(device.connected);
    EXPECT_FALSE(device.remembered);
    EXPECT_TRUE(device.authenticated);
    EXPECT_EQ(device.battery_percent, 80);

    std::u16string full(250, u'n');  // no NUL: at most 248 units are read
    EXPECT_EQ(win_api::make_bluetooth_device(1, full, false, false, false, std::nullopt).name, std::string(248, 'n'));
}

}  // namespace
