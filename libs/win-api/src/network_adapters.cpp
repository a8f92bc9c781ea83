// Portable text forms of adapter addresses and speeds.
#include "win_api/network_adapters.h"

#include <algorithm>
#include <cstdio>

namespace win_api {
namespace {

// Reads two bytes as a little-endian value, so the bytes {0x17, 0x00} give 23. It reads the
// address family at the start of a raw socket address.
std::uint16_t read_u16_le(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// These are the family codes compared with the first two bytes of a socket address.
// socket_address_text uses them to choose between the IPv4 and the IPv6 layout.
constexpr std::uint16_t kAfInet = 2;
constexpr std::uint16_t kAfInet6 = 23;

}  // namespace

// Writes upper-case hex pairs joined by colons, using at most the first 8 bytes. For example,
// {0x0A, 0x1B} gives "0A:1B". A null pointer or a zero length gives empty text.
std::string mac_address_text(const std::uint8_t* bytes, std::size_t length) {
    std::string out;
    if (!bytes) return out;
    static const char kDigits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < std::min<std::size_t>(length, 8); ++i) {
        if (i) out += ':';
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0xF];
    }
    return out;
}

// When both rates are known it takes the larger. Otherwise it takes the one that is known, or 0
// when neither is. The bits per second are then truncated to whole megabits, so 2,500,000 gives 2.
std::uint64_t link_speed_mbps(std::uint64_t transmit_bps, std::uint64_t receive_bps) {
    bool tx_known = transmit_bps != kUnknownLinkSpeed;
    bool rx_known = receive_bps != kUnknownLinkSpeed;
    std::uint64_t bps = 0;
    if (tx_known && rx_known) {
        bps = std::max(transmit_bps, receive_bps);
    } else if (tx_known) {
        bps = transmit_bps;
    } else if (rx_known) {
        bps = receive_bps;
    }
    return bps / 1000000;
}

std::string ipv4_text(const std::uint8_t* a) {
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." + std::to_string(a[3]);
}

std::string ipv6_text(const std::uint8_t* a) {
    std::uint16_t groups[8];
    // Builds each group big-endian from two bytes, so the bytes 0x20, 0x01 give 0x2001.
    for (int i = 0; i < 8; ++i) groups[i] = static_cast<std::uint16_t>((a[2 * i] << 8) | a[2 * i + 1]);
    // IPv4-mapped: ::ffff:a.b.c.d
    bool mapped = std::all_of(groups, groups + 5, [](std::uint16_t g) { return g == 0; }) && groups[5] == 0xFFFF;
    // The address counts as mapped only when the first five groups are zero and the sixth is
    // 0xFFFF. The last four bytes are then printed in dotted form.
    if (mapped) return "::ffff:" + ipv4_text(a + 12);
    // The longest run of two or more zero groups (the first of equal runs) becomes "::".
    int best_start = -1, best_len = 0;
    for (int i = 0; i < 8;) {
        if (groups[i] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && groups[j] == 0) ++j;
        // The comparison is strictly greater, so a later run of equal length never replaces the
        // first one.
        if (j - i > best_len) {
            best_start = i;
            best_len = j - i;
        }
        i = j;
    }
    // A lone zero group is printed as "0" and is not shortened to "::".
    if (best_len < 2) best_start = -1;
    std::string out;
    char buffer[8];
    for (int i = 0; i < 8; ++i) {
        if (i == best_start) {
            out += "::";
            // Jumps to the last group of the run, and the loop's ++i moves past it. For example,
            // the groups 2001, db8, 0, 0, 0, 0, 0, 1 give best_start 2 and best_len 5, and print
            // "2001:db8::1".
            i += best_len - 1;
            continue;
        }
        // A colon is added only when the text does not already end in one, so no ":::" appears
        // after "::".
        if (!out.empty() && out.back() != ':') out += ':';
        // "%x" prints a 16-bit group in lower case with no leading zeros. That is at most 4 digits
        // plus the NUL, which fits the buffer.
        std::snprintf(buffer, sizeof buffer, "%x", groups[i]);
        out += buffer;
    }
    return out;
}

// The IPv4 address sits at offset 4 and needs a length of at least 16. The IPv6 address sits at
// offset 8 and needs at least 28. Any other family, or a buffer that is too short, gives nullopt.
std::optional<std::string> socket_address_text(const std::uint8_t* data, std::size_t length) {
    if (!data || length < 2) return std::nullopt;
    std::uint16_t family = read_u16_le(data);
    if (family == kAfInet && length >= 16) return ipv4_text(data + 4);
    if (family == kAfInet6 && length >= 28) return ipv6_text(data + 8);
    return std::nullopt;
}

std::optional<std::string> ipv4_socket_address_text(const std::uint8_t* data, std::size_t length) {
    if (!data || length < 16 || read_u16_le(data) != kAfInet) return std::nullopt;
    return ipv4_text(data + 4);
}

// Only a status of exactly 2 means disabled. A missing status, or any other value, counts as
// enabled.
bool adapter_enabled_from_admin_status(std::optional<std::uint32_t> admin_status) {
    return admin_status != 2u;
}

}  // namespace win_api
