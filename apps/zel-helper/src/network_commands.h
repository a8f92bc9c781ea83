#pragma once
// DNS servers per address family, static or DHCP IPv4 and switching an adapter on or off: the
// decisions, texts and handler steps, over seams that the Windows build fills with the IP Helper
// and DNS settings functions and netsh.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "system_tool.h"
#include "win_api/result.h"

namespace zel_helper {

using InterfaceGuid = std::array<std::uint8_t, 16>;

// Units of the alias buffer: at most 256 characters and the terminating NUL.
inline constexpr std::size_t kAliasUnits = 257;

inline constexpr char kLoneSurrogate[] = "invalid utf-16: lone surrogate found";
inline constexpr char kUnsupportedAlias[] = "Adapter name contains characters unsupported by the admin helper";

// The interface functions of the operating system; failures are Windows error texts.
class NetworkSystem {
public:
    virtual ~NetworkSystem() = default;
    virtual win_api::Result<std::uint64_t> interface_luid(std::uint32_t interface_index) = 0;
    virtual win_api::Result<InterfaceGuid> interface_guid(std::uint64_t luid) = 0;
    // All kAliasUnits units of a zeroed buffer after the alias was written into it.
    virtual win_api::Result<std::u16string> interface_alias(std::uint64_t luid) = 0;
    // The interface's IPv4 name server list as Windows holds it; none when it has none.
    virtual win_api::Result<std::optional<std::u16string>> ipv4_name_servers(const InterfaceGuid& guid) = 0;
    // One write of the name server list of one family ("" clears it).
    virtual win_api::Status set_interface_dns(const InterfaceGuid& guid, bool ipv6, std::u16string_view servers) = 0;
};

// The request's servers in canonical form, per family, in the request's order, joined by ",".
struct DnsServerLists {
    std::string ipv4;
    std::string ipv6;
    bool operator==(const DnsServerLists&) const = default;
};
win_api::Result<DnsServerLists> split_dns_servers(const std::vector<std::string>& servers);

// A character netsh may be given in an interface name: a letter or digit of any script, or one
// of " ._-()".
bool is_alias_character(char32_t c);
// Non-empty and made only of such characters.
bool is_usable_alias(std::string_view alias);
// The alias for the static address command: the text before the NUL (the buffer must hold one),
// 1 to 256 bytes, usable.
win_api::Result<std::string> alias_for_address_change(std::u16string_view units);
// The alias for the adapter switch: the text before the first NUL (all units when none), usable.
win_api::Result<std::string> alias_for_adapter_switch(std::u16string_view units);

// The dotted mask whose first `prefix_length` bits are set (1 to 32).
std::string netmask_from_prefix(std::uint8_t prefix_length);
// netsh's arguments for a static address (with `address`) or DHCP (without), or the refusal.
win_api::Result<std::vector<std::string>> static_ipv4_arguments(std::string_view alias,
                                                                const std::optional<std::string>& address,
                                                                std::uint8_t prefix_length,
                                                                const std::optional<std::string>& gateway);
std::vector<std::string> adapter_switch_arguments(std::string_view alias, bool enabled);
// "netsh exited with {exit status}: {error output} {standard output}".
std::string adapter_switch_failure_text(const win_api::ProcessOutput& output);

HandlerResult set_dns_servers(NetworkSystem& network, std::uint32_t interface_index,
                              const std::vector<std::string>& servers);
HandlerResult set_static_ipv4(NetworkSystem& network, ToolRunner& runner,
                              const core_model::AdminCommand::SetStaticIpv4& request);
HandlerResult set_adapter_enabled(NetworkSystem& network, ToolRunner& runner, std::uint32_t interface_index,
                                  bool enabled);

}  // namespace zel_helper
