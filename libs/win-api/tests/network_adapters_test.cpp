/*
 * Tests byte-level adapter helpers: MAC address text, link speed in Mbps, text for raw
 * socket-address buffers, and the enabled flag from an administrative status. The address buffers
 * are built here by hand with a given family and length, so the family and length checks can be
 * probed directly.
 */
#include "win_api/network_adapters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds a 16-byte IPv4 address with family 2 in its first bytes, port 0, and the four address
// bytes at offset 4.
std::vector<std::uint8_t> sockaddr_in(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    std::vector<std::uint8_t> s(16, 0);
    s[0] = 2;  // AF_INET, little-endian
    s[4] = a, s[5] = b, s[6] = c, s[7] = d;
    return s;
}

// Builds a 28-byte IPv6 address with each 16-bit group stored high byte first, starting at offset
// 8.
std::vector<std::uint8_t> sockaddr_in6(std::initializer_list<std::uint16_t> groups) {
    std::vector<std::uint8_t> s(28, 0);
    s[0] = 23;  // AF_INET6
    int i = 0;
    for (auto g : groups) {
        s[8 + 2 * i] = static_cast<std::uint8_t>(g >> 8);
        s[9 + 2 * i] = static_cast<std::uint8_t>(g);
        ++i;
    }
    s[24] = 5;  // a scope id that must not show
    return s;
}

// Each byte becomes two upper-case hex digits joined by colons. A length over 8 is cut to 8, and a
// length of 0 gives an empty string.
TEST(MacAddressText, PairsJoinedAndCutAtEightBytes) {
    const std::uint8_t six[] = {0x00, 0x1a, 0x2B, 0xff, 0x09, 0xA0};
    EXPECT_EQ(win_api::mac_address_text(six, 6), "00:1A:2B:FF:09:A0");
    EXPECT_EQ(win_api::mac_address_text(six, 0), "");
    const std::uint8_t ten[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(win_api::mac_address_text(ten, 10), "01:02:03:04:05:06:07:08");
}

// The result is the larger known side divided by 1,000,000 and rounded down, so 866,700,000 gives
// 866 and 999,999 gives 0. An unknown side is ignored, and when both are unknown the result is 0.
TEST(LinkSpeed, UnknownSidesAndRounding) {
    const std::uint64_t unknown = win_api::kUnknownLinkSpeed;
    struct Case {
        std::uint64_t tx, rx, mbps;
    } cases[] = {{1000000000, 1000000000, 1000}, {300000000, unknown, 300}, {unknown, 54000000, 54},
                 {unknown, unknown, 0},          {100000000, 866700000, 866}, {999999, 0, 0}};
    for (const auto& c : cases) EXPECT_EQ(win_api::link_speed_mbps(c.tx, c.rx), c.mbps) << c.tx << " " << c.rx;
}

// The family decides the format and needs its full length: 16 bytes for IPv4 and 28 for IPv6.
// Family 17 and a null buffer give nullopt. In IPv6 text, the longest run of two or more zero
// groups becomes "::", with the first run winning a tie. A "::ffff:" prefix shows its last 32 bits
// in dotted form.
TEST(SocketAddressText, FamiliesLengthsAndIpv6Compression) {
    auto v4 = sockaddr_in(192, 168, 1, 254);
    EXPECT_EQ(win_api::socket_address_text(v4.data(), v4.size()), "192.168.1.254");
    EXPECT_EQ(win_api::socket_address_text(v4.data(), 15), std::nullopt);
    EXPECT_EQ(win_api::ipv4_socket_address_text(v4.data(), v4.size()), "192.168.1.254");

    struct Case {
        std::vector<std::uint8_t> address;
        const char* text;
    } cases[] = {
        {sockaddr_in6({0xfe80, 0, 0, 0, 0x1c2d, 0x3e4f, 0x5a6b, 0x7c8d}), "fe80::1c2d:3e4f:5a6b:7c8d"},
        {sockaddr_in6({0x2001, 0xdb8, 0, 0, 1, 0, 0, 1}), "2001:db8::1:0:0:1"},  // first of equal runs
        {sockaddr_in6({0x2001, 0xdb8, 0, 1, 1, 1, 1, 1}), "2001:db8:0:1:1:1:1:1"},  // one zero group stays
        {sockaddr_in6({0, 0, 0, 0, 0, 0, 0, 1}), "::1"},
        {sockaddr_in6({0, 0, 0, 0, 0, 0, 0, 0}), "::"},
        {sockaddr_in6({0x2001, 0, 0, 0, 0, 0, 0, 0}), "2001::"},
        {sockaddr_in6({0, 0, 0, 0, 0, 0xffff, 0xc000, 0x0201}), "::ffff:192.0.2.1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win_api::socket_address_text(c.address.data(), c.address.size()), c.text);
        EXPECT_EQ(win_api::ipv4_socket_address_text(c.address.data(), c.address.size()), std::nullopt);
    }
    auto v6 = sockaddr_in6({0, 0, 0, 0, 0, 0, 0, 1});
    EXPECT_EQ(win_api::socket_address_text(v6.data(), 27), std::nullopt);
    std::vector<std::uint8_t> other(32, 0);
    other[0] = 17;
    EXPECT_EQ(win_api::socket_address_text(other.data(), other.size()), std::nullopt);
    EXPECT_EQ(win_api::socket_address_text(nullptr, 0), std::nullopt);
}

// Only status 2 disables the adapter, and an unknown status counts as enabled.
TEST(AdapterAdminState, OnlyAnAdministrativelyDownAdapterIsDisabled) {
    EXPECT_TRUE(win_api::adapter_enabled_from_admin_status(1));   // up
    EXPECT_FALSE(win_api::adapter_enabled_from_admin_status(2));  // down
    EXPECT_TRUE(win_api::adapter_enabled_from_admin_status(3));   // testing
    EXPECT_TRUE(win_api::adapter_enabled_from_admin_status(std::nullopt));
}

}  // namespace
