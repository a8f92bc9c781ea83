#pragma once
// The machine's network interfaces with their addresses, DNS servers, gateway, link speed and
// state, read with GetAdaptersAddresses in the order Windows gives them (loopback left out).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "win_api/result.h"

namespace win_api {

struct NetworkAdapter {
    std::string adapter_name;  // "{GUID}"
    std::string friendly_name;
    std::string description;
    std::string mac_address;
    std::vector<std::string> ipv4_addresses;
    std::vector<std::string> dns_servers;
    std::optional<std::string> gateway;
    std::uint64_t link_speed_mbps = 0;
    std::uint32_t interface_index = 0;
    bool is_up = false;       // operational state: the link is up
    bool is_enabled = true;   // administrative state: the adapter is switched on in Windows
    bool is_wireless = false;
    bool dhcp_enabled = false;
    std::uint8_t ipv4_prefix_length = 0;
    bool operator==(const NetworkAdapter&) const = default;
};

inline constexpr std::uint64_t kUnknownLinkSpeed = 18446744073709551615ull;

// The first min(length, 8) bytes as upper-case hexadecimal pairs joined by ":".
std::string mac_address_text(const std::uint8_t* bytes, std::size_t length);
// Mbit/s from the transmit and receive speeds in bit/s; all ones means unknown.
std::uint64_t link_speed_mbps(std::uint64_t transmit_bps, std::uint64_t receive_bps);
std::string ipv4_text(const std::uint8_t* address);  // 4 bytes
std::string ipv6_text(const std::uint8_t* address);  // 16 bytes, compressed form
// A SOCKADDR's bytes (family little-endian first): AF_INET of at least 16 bytes or AF_INET6 of
// at least 28 bytes as text, without a zone; anything else is absent.
std::optional<std::string> socket_address_text(const std::uint8_t* data, std::size_t length);
// Only an AF_INET address of at least 16 bytes.
std::optional<std::string> ipv4_socket_address_text(const std::uint8_t* data, std::size_t length);
// The administrative state from the interface row (NET_IF_ADMIN_STATUS): only "down" (2) is
// disabled; a state that could not be read leaves the adapter counted as enabled, as it is
// listed as a live interface.
bool adapter_enabled_from_admin_status(std::optional<std::uint32_t> admin_status);

#ifdef _WIN32
Result<std::vector<NetworkAdapter>> list_network_adapters();
#endif

}  // namespace win_api
