/*
 * Carries out the network admin commands. Each handler resolves the interface index to a LUID,
 * then to a GUID or alias, through NetworkSystem. DNS servers are written per family, and IPv4 is
 * rolled back when the IPv6 write fails. Static or DHCP addressing and adapter switching become
 * netsh argument lists, built only from a checked alias and canonical address text. Every failure
 * becomes an error result carrying the text of the first step that failed.
 */
#include "network_commands.h"

#include "core_model/admin_validation.h"
#include "core_model/text.h"
#include "device_clock.h"
#include "win_api/network_adapters.h"

namespace zel_helper {

using win_api::fail;
using win_api::Result;

namespace {

// Lossy, so converting outgoing text never fails. The texts passed here are address lists already
// rebuilt in canonical form.
std::u16string to_units(std::string_view text) { return core_model::utf8_to_utf16_lossy(text); }

// The text before the first NUL, strictly decoded.
Result<std::string> alias_text(std::u16string_view units) {
    // When there is no NUL, find returns npos and substr keeps all the units.
    const std::size_t nul = units.find(u'\0');
    auto text = core_model::utf16_to_utf8(units.substr(0, nul));
    // The strict decode fails on a lone surrogate, and that is reported with the same text the DNS
    // handler uses.
    if (!text) return fail(kLoneSurrogate);
    return std::move(*text);
}

}  // namespace

Result<DnsServerLists> split_dns_servers(const std::vector<std::string>& servers) {
    DnsServerLists lists;
    auto append = [](std::string& list, const std::string& address) {
        if (!list.empty()) list += ',';
        list += address;
    };
    for (const std::string& server : servers) {
        // Each entry is reparsed and written back in canonical form, so the lists never contain
        // the caller's raw text. A single unparseable entry rejects the whole request.
        if (auto v4 = core_model::parse_ipv4_address(server)) {
            append(lists.ipv4, win_api::ipv4_text(v4->data()));
        } else if (auto v6 = core_model::parse_ipv6_address(server)) {
            append(lists.ipv6, win_api::ipv6_text(v6->data()));
        } else {
            return fail("invalid IP address syntax");
        }
    }
    return lists;
}

bool is_alias_character(char32_t c) {
    return core_model::is_alphanumeric(c) || c == U' ' || c == U'.' || c == U'_' || c == U'-' || c == U'(' ||
           c == U')';
}

bool is_usable_alias(std::string_view alias) {
    if (alias.empty()) return false;
    std::size_t pos = 0;
    while (pos < alias.size()) {
        // The loop moves forward only because decode_utf8_at advances `pos` past each character it
        // decodes. A single disallowed character refuses the whole alias.
        if (!is_alias_character(core_model::decode_utf8_at(alias, pos))) return false;
    }
    return true;
}

Result<std::string> alias_for_address_change(std::u16string_view units) {
    // The first kAliasUnits units must contain a NUL. An alias that fills the whole buffer without
    // one is refused before any decoding.
    if (units.substr(0, kAliasUnits).find(u'\0') == std::u16string_view::npos) return fail("Invalid interface alias");
    auto alias = alias_text(units);
    if (!alias) return alias;
    // The 256 limit counts UTF-8 bytes, not characters. For example, 100 three-byte characters
    // make 300 bytes and are refused.
    if (alias->size() > 256 || !is_usable_alias(*alias)) return fail(kUnsupportedAlias);
    return alias;
}

// Unlike the address change, this path needs no NUL inside the buffer and has no byte limit. It
// checks only the characters.
Result<std::string> alias_for_adapter_switch(std::u16string_view units) {
    auto alias = alias_text(units);
    if (!alias) return alias;
    if (!is_usable_alias(*alias)) return fail(kUnsupportedAlias);
    return alias;
}

std::string netmask_from_prefix(std::uint8_t prefix_length) {
    const std::uint32_t mask = prefix_length >= 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> prefix_length);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(mask >> 24), static_cast<std::uint8_t>(mask >> 16),
                                   static_cast<std::uint8_t>(mask >> 8), static_cast<std::uint8_t>(mask)};
    return win_api::ipv4_text(bytes);
}

Result<std::vector<std::string>> static_ipv4_arguments(std::string_view alias, const std::optional<std::string>& address,
                                                       std::uint8_t prefix_length,
                                                       const std::optional<std::string>& gateway) {
    // The alias goes into one argument element as "name=" plus the text. Its characters have
    // already been limited to the allowed set.
    std::vector<std::string> arguments{"interface", "ipv4", "set", "address", "name=" + std::string(alias)};
    if (!address) {
        // Without an address, the prefix length and gateway are ignored entirely and the interface
        // switches to DHCP.
        arguments.push_back("source=dhcp");
        return arguments;
    }
    const auto parsed = core_model::parse_ipv4_address(*address);
    if (!parsed) return fail("Invalid IPv4 address");
    if (prefix_length < 1 || prefix_length > 32) return fail("IPv4 prefix length must be 1 to 32");
    std::string gateway_argument = "gateway=none";
    // A gateway that is missing, empty or only whitespace becomes "gateway=none". Otherwise the
    // trimmed text must parse as IPv4.
    const std::string_view trimmed_gateway = gateway ? core_model::trim(*gateway) : std::string_view();
    if (!trimmed_gateway.empty()) {
        const auto parsed_gateway = core_model::parse_ipv4_address(trimmed_gateway);
        if (!parsed_gateway) return fail("Invalid IPv4 gateway");
        gateway_argument = "gateway=" + win_api::ipv4_text(parsed_gateway->data());
    }
    arguments.push_back("source=static");
    arguments.push_back("address=" + win_api::ipv4_text(parsed->data()));
    arguments.push_back("mask=" + netmask_from_prefix(prefix_length));
    arguments.push_back(std::move(gateway_argument));
    return arguments;
}

std::vector<std::string> adapter_switch_arguments(std::string_view alias, bool enabled) {
    // For example, alias "Ethernet 2" with enabled false gives: interface set interface
    // name=Ethernet 2 admin=disabled.
    return {"interface", "set", "interface", "name=" + std::string(alias), enabled ? "admin=enabled" : "admin=disabled"};
}

std::string adapter_switch_failure_text(const win_api::ProcessOutput& output) {
    return "netsh exited with " + exit_status_text(output.exit_code) + ": " + tool_output_text(output.standard_error) +
           " " + tool_output_text(output.standard_output);
}

HandlerResult set_dns_servers(NetworkSystem& network, std::uint32_t interface_index,
                              const std::vector<std::string>& servers) {
    // The index resolves to a LUID and then to a GUID, and both lookups must succeed before the
    // server list is even checked.
    auto luid = network.interface_luid(interface_index);
    if (!luid) return win_api::Error{luid.error()};
    auto guid = network.interface_guid(*luid);
    if (!guid) return win_api::Error{guid.error()};
    auto lists = split_dns_servers(servers);
    if (!lists) return win_api::Error{lists.error()};

    // Read before anything changes: the IPv4 list is put back if the IPv6 write fails.
    auto previous = network.ipv4_name_servers(*guid);
    if (!previous) return win_api::Error{previous.error()};
    const std::u16string previous_ipv4 = previous->value_or(std::u16string());
    // The old list must decode before any write. This refuses early, while nothing has changed
    // yet, even though the restore writes the raw units back unchanged.
    if (!core_model::utf16_to_utf8(previous_ipv4)) return win_api::Error{kLoneSurrogate};

    // An IPv4 failure returns at once, because nothing has been written yet.
    if (auto written = network.set_interface_dns(*guid, false, to_units(lists->ipv4)); !written)
        return win_api::Error{"IPv4 DNS settings: " + written.error()};
    auto ipv6 = network.set_interface_dns(*guid, true, to_units(lists->ipv6));
    if (ipv6) return Success{};
    // The previous units are written back exactly. When the interface had no list, the empty text
    // is written, which clears IPv4 again.
    if (auto restored = network.set_interface_dns(*guid, false, previous_ipv4); !restored)
        return win_api::Error{"IPv6 DNS settings: " + ipv6.error() + ". Restoring IPv4 DNS failed: " + restored.error()};
    return win_api::Error{"IPv6 DNS settings: " + ipv6.error()};
}

HandlerResult set_static_ipv4(NetworkSystem& network, ToolRunner& runner,
                              const core_model::AdminCommand::SetStaticIpv4& request) {
    auto luid = network.interface_luid(request.interface_index);
    if (!luid) return win_api::Error{luid.error()};
    auto units = network.interface_alias(*luid);
    if (!units) return win_api::Error{units.error()};
    // The address change uses the stricter alias rule: the buffer must contain a NUL and the alias
    // must be at most 256 bytes.
    auto alias = alias_for_address_change(*units);
    if (!alias) return win_api::Error{alias.error()};
    auto arguments = static_ipv4_arguments(*alias, request.address, request.prefix_length, request.gateway);
    if (!arguments) return win_api::Error{arguments.error()};
    if (auto ran = run_system_tool(runner, "netsh.exe", *arguments); !ran) return win_api::Error{ran.error()};
    return Success{};
}

HandlerResult set_adapter_enabled(NetworkSystem& network, ToolRunner& runner, std::uint32_t interface_index,
                                  bool enabled) {
    auto luid = network.interface_luid(interface_index);
    if (!luid) return win_api::Error{luid.error()};
    auto units = network.interface_alias(*luid);
    if (!units) return win_api::Error{units.error()};
    auto alias = alias_for_adapter_switch(*units);
    if (!alias) return win_api::Error{alias.error()};
    // Unlike set_static_ipv4, this runs netsh from its full path in the system folder and with
    // that folder as the working directory. A nonzero exit becomes an error carrying both of
    // netsh's outputs.
    auto folder = runner.system_directory();
    if (!folder) return win_api::Error{folder.error()};
    // This switch starts netsh in the system folder itself.
    auto output = runner.run(join_windows_path(*folder, "netsh.exe"), adapter_switch_arguments(*alias, enabled),
                             kSystemToolDeadline, *folder);
    if (!output) return win_api::Error{output.error()};
    if (output->exit_code != 0) return win_api::Error{adapter_switch_failure_text(*output)};
    return Success{};
}

}  // namespace zel_helper
