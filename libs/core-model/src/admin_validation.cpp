/*
 * Checks each admin command before it is acted on and returns either a refusal sentence or
 * nullopt. validate_admin_command visits the command variant with Rules, which has one overload
 * per alternative; each overload returns the first check that fails, so the order of checks
 * decides which message is shown. The overloads share helpers for text (trimming, control
 * characters, outer white space, UTF-16 length), GUIDs, service names, port lists, startup
 * entries, firewall selectors and task paths. IPv4 and IPv6 text is parsed into bytes, so DNS
 * servers and static addresses are compared by value and not by spelling. The address parsers and
 * active_hours_refusal sit outside the anonymous namespace and can be called from elsewhere.
 */
#include "core_model/admin_validation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core_model/protected_lists.h"
#include "core_model/shared_rules.h"
#include "core_model/streamline_tweaks.h"
#include "core_model/text.h"

namespace core_model {

namespace {

using Refusal = std::optional<std::string>;
using C = AdminCommand;

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Accepts both letter cases, so "AB" and "ab" both read as hex digits.
bool is_hex_digit(char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// U+0000..U+001F and U+007F..U+009F.
bool has_control_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    // C1 controls U+0080..U+009F are encoded in UTF-8 as 0xC2 followed by 0x80..0x9F. For example,
    // U+0085 is C2 85, so the pair is looked at instead of a single byte.
    if (c == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

// has_control_character also catches NUL. This narrower test is used where other control
// characters are allowed, such as SSIDs, startup names, hosts content and variable values.
bool contains_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// Trimming is for testing only: the request carries the text as received. Where a rule would
// look at the trimmed text, outer white space is refused, so the text checked is the text used.
bool has_outer_white_space(std::string_view text) { return trim(text).size() != text.size(); }

// Trimmed text of 1..=max bytes without control characters.
bool is_visible_text(std::string_view text, std::size_t max_bytes) {
  // Only the trimmed text is measured and checked, so " x " passes. Callers that need the exact
  // text also call has_outer_white_space.
  const std::string_view trimmed = trim(text);
  return !trimmed.empty() && trimmed.size() <= max_bytes && !has_control_character(trimmed);
}

// Surrounding white space is dropped first. A single pair of braces is then stripped, so
// "{01234567-89ab-cdef-0123-456789abcdef}" and the same text without braces both pass. The refusal
// quotes the field as given.
Refusal check_guid(std::string_view field) {
  std::string_view text = trim(field);
  if (text.size() > 1 && text.front() == '{' && text.back() == '}') text = text.substr(1, text.size() - 2);
  bool valid = text.size() == 36;
  for (std::size_t i = 0; valid && i < text.size(); ++i) {
    // The positions are those of the dashes in the 8-4-4-4-12 layout. Every other one of the 36
    // characters must be a hex digit.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      valid = text[i] == '-';
    } else {
      valid = is_hex_digit(text[i]);
    }
  }
  if (valid) return std::nullopt;
  return "invalid GUID: " + std::string(field);
}

// Code points of the text; an invalid sequence counts as one.
std::size_t code_points(std::string_view text) {
  std::size_t count = 0;
  // The loop counts one code point for each decode_utf8_at call and depends on that call moving
  // pos forward.
  for (std::size_t pos = 0; pos < text.size(); ++count) decode_utf8_at(text, pos);
  return count;
}

// Length in UTF-16 units, the measure Windows gives its limits in.
std::size_t utf16_units(std::string_view text) {
  std::size_t units = 0;
  // A code point above U+FFFF needs a surrogate pair, so an emoji counts 2 units while "é" counts
  // 1.
  for (std::size_t pos = 0; pos < text.size();) units += decode_utf8_at(text, pos) > 0xFFFF ? 2 : 1;
  return units;
}

// Windows takes every character in a service name but "/" and "\", up to 256 UTF-16 units
// ("MSSQL$SQLEXPRESS", "Bonjour Service"). The name only ever reaches the Service Control Manager
// as the name argument of its calls, so nothing else in it needs refusing.
Refusal check_service_name(std::string_view name) {
  const std::string_view trimmed = trim(name);
  // The length is checked before the characters, so an over-long name with a "/" in it gets the
  // length message.
  if (trimmed.empty() || utf16_units(trimmed) > 256) return "service name length invalid";
  const bool valid = trimmed.find_first_of("/\\") == std::string_view::npos && !has_control_character(trimmed) &&
                     is_valid_utf8(trimmed);
  if (valid) return std::nullopt;
  return "invalid characters in service name: " + std::string(name);
}

// The name is checked trimmed; the one sent must be that same text.
Refusal check_service_name_as_sent(std::string_view name) {
  // Rules call this after the protected-service check, so a padded name is refused here only once
  // every other rule has passed.
  if (!has_outer_white_space(name)) return std::nullopt;
  return "invalid characters in service name: " + std::string(name);
}

// An optional '+' and decimal digits worth at most 65535.
std::optional<std::uint32_t> parse_port(std::string_view text) {
  // "+80" and "0080" both give 80, while "" and "+" give nullopt. The check after each digit stops
  // the value before it can overflow: "65536" fails on its last digit.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    if (!is_ascii_digit(c)) return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 65535) return std::nullopt;
  }
  return value;
}

Refusal check_port_list(std::string_view field) {
  const std::string_view text = trim(field);
  // An empty list or "*" means any port and is accepted as it is.
  if (text.empty() || text == "*") return std::nullopt;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    // Items are split at commas and trimmed. For example, "80, 443,1000-2000" gives "80", "443"
    // and "1000-2000", and "80," gives an empty last item, which is refused.
    const std::string_view item =
        trim(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (item.empty()) return std::string("empty item in the port list");
    const std::size_t dash = item.find('-');
    if (dash != std::string_view::npos) {
      // In a range, both ends are trimmed and parsed. "-5" leaves an empty low end, which is an
      // invalid number, and "5-3" fails the low <= high test. Port 0 is refused as either end of a
      // range or as a single port.
      const auto low = parse_port(trim(item.substr(0, dash)));
      const auto high = parse_port(trim(item.substr(dash + 1)));
      if (!low || !high) return "invalid port number: " + std::string(item);
      if (!(1 <= *low && *low <= *high)) return "invalid port range: " + std::string(item);
    } else {
      const auto port = parse_port(item);
      if (!port) return "invalid port number: " + std::string(item);
      if (*port == 0) return std::string("port 0 is invalid");
    }
    if (comma == std::string_view::npos) return std::nullopt;
    start = comma + 1;
  }
}

// Up to eight 16-bit groups as they are read.
struct Ipv6Groups {
  std::array<std::uint16_t, 8> values{};
  std::size_t count = 0;
  bool add(std::uint16_t value) {
    // A ninth group is refused, which is how an address that is too long fails instead of writing
    // past the array.
    if (count == values.size()) return false;
    values[count++] = value;
    return true;
  }
};

// Splits at ':'; each group is 1..4 hex digits, except that the last group may be an IPv4 address
// when `v4_tail` allows it (two groups).
bool read_ipv6_groups(std::string_view part, bool v4_tail, Ipv6Groups& groups) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = part.find(':', start);
    const bool last = colon == std::string_view::npos;
    const std::string_view group = part.substr(start, last ? std::string_view::npos : colon - start);
    if (last && v4_tail && group.find('.') != std::string_view::npos) {
      const auto v4 = parse_ipv4_address(group);
      if (!v4) return false;
      return groups.add(static_cast<std::uint16_t>(((*v4)[0] << 8) | (*v4)[1])) &&
             groups.add(static_cast<std::uint16_t>(((*v4)[2] << 8) | (*v4)[3]));
    }
    // An empty group comes from a leading, trailing or doubled ':', and is refused. With at most 4
    // hex digits, the value can't go above 0xFFFF.
    if (group.empty() || group.size() > 4) return false;
    unsigned value = 0;
    for (char c : group) {
      if (!is_hex_digit(c)) return false;
      value = value * 16 + static_cast<unsigned>(is_ascii_digit(c) ? c - '0' : ascii_lower(c) - 'a' + 10);
    }
    if (!groups.add(static_cast<std::uint16_t>(value))) return false;
    if (last) return true;
    start = colon + 1;
  }
}


// File names that Windows would refuse, alias or turn into an alternate data stream.
bool is_unsafe_file_name(std::string_view name) {
  if (name == "." || name == "..") return true;
  if (name.find_first_of(":<>\"|?*") != std::string_view::npos) return true;
  if (has_control_character(name)) return true;
  // A trailing dot or space is refused as well.
  return !name.empty() && (name.back() == '.' || name.back() == ' ');
}

Refusal check_startup(std::string_view location, std::string_view name) {
  // Only these three locations are accepted, compared exactly as written.
  if (location != "HKLM" && location != "HKLM32" && location != "CommonStartup")
    return "unsupported admin startup location: " + std::string(location);
  // The name is measured in bytes as sent and must hold no path separator. Only CommonStartup
  // names are also held to the file-name rules.
  const bool invalid = trim(name).empty() || name.size() > 256 || contains_nul(name) ||
                       name.find_first_of("\\/") != std::string_view::npos ||
                       (location == "CommonStartup" && is_unsafe_file_name(name));
  if (invalid) return std::string("invalid startup value name");
  return std::nullopt;
}

Refusal check_selector(const FirewallRuleSelector& s) {
  // The selector names an existing rule exactly as listed, so its name is not held to the
  // outer-white-space rule: a rule made elsewhere may carry such a name.
  if (!is_visible_text(s.name, 256)) return std::string("invalid firewall rule name");
  // The other selector fields are only limited in length; their content is not checked.
  if (s.direction.size() > 32 || s.protocol.size() > 32 || s.local_ports.size() > 256 ||
      s.application.size() > 260)
    return std::string("firewall rule selector fields exceed length limit");
  return std::nullopt;
}

Refusal check_task_path(std::string_view path) {
  // The path must start with "\" and have at least one more character, so "\" alone is refused.
  // Any "..", even inside a name such as "\a..b", is refused.
  const bool valid = !path.empty() && path.front() == '\\' && path.size() >= 2 && path.size() <= 260 &&
                     path.find("..") == std::string_view::npos && !has_control_character(path);
  if (valid) return std::nullopt;
  return "invalid scheduled task path: " + std::string(path);
}

bool requires_admin(StreamlineTweakId id) { return tweak_info(id).requires_admin; }

Refusal tweak_refusal(StreamlineTweakId id) {
  return "tweak '" + std::string(tweak_key(id)) + "' does not require elevated helper execution";
}

// A DNS server as its family and bytes, so that two spellings of one address compare equal.
struct DnsServer {
  bool v6 = false;
  std::array<std::uint8_t, 16> bytes{};
  bool operator==(const DnsServer&) const = default;
};

std::optional<DnsServer> parse_dns_server(std::string_view text) {
  if (auto v4 = parse_ipv4_address(text)) {
    DnsServer server;
    std::copy(v4->begin(), v4->end(), server.bytes.begin());
    return server;
  }
  // An address is tried as IPv4 first, then as IPv6.
  if (auto v6 = parse_ipv6_address(text)) return DnsServer{true, *v6};
  return std::nullopt;
}

// Addresses nothing can answer from: the unspecified address of either family and multicast groups.
Refusal check_dns_servers(const std::vector<std::string>& servers) {
  std::vector<DnsServer> seen;
  for (const auto& text : servers) {
    // "1.1.1.1," leaves an empty item: named as such, not quoted as an empty address.
    if (trim(text).empty()) return std::string("empty item in the DNS list");
    const auto server = parse_dns_server(text);
    if (!server) return "invalid IP address in DNS list: " + text;
    if (*server == DnsServer{server->v6, {}}) return "DNS server " + text + " is the unspecified address";
    const bool multicast = server->v6 ? server->bytes[0] == 0xFF : (server->bytes[0] & 0xF0) == 0xE0;
    if (multicast) return "DNS server " + text + " is a multicast address";
    // Duplicates are found by bytes, so "2001:db8::1" and "2001:0db8:0:0:0:0:0:1" count as the
    // same server.
    if (std::find(seen.begin(), seen.end(), *server) != seen.end()) return "DNS server " + text + " is listed twice";
    seen.push_back(*server);
  }
  return std::nullopt;
}

std::uint32_t ipv4_value(const std::array<std::uint8_t, 4>& b) {
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

std::string ipv4_text(std::uint32_t value) {
  return std::to_string(value >> 24) + "." + std::to_string((value >> 16) & 0xFF) + "." +
         std::to_string((value >> 8) & 0xFF) + "." + std::to_string(value & 0xFF);
}

// Addresses that can be neither an adapter's nor its gateway: they would leave the PC without a
// network. `field` names the address in the sentence.
Refusal check_address_class(const std::string& field, std::uint32_t address) {
  if (address == 0) return field + " is the unspecified address";
  if (address == 0xFFFFFFFF) return field + " is the broadcast address";
  // Any 127.x.x.x address counts as loopback.
  if ((address >> 24) == 127) return field + " is a loopback address";
  if ((address >> 28) == 0xE) return field + " is a multicast address";
  if ((address >> 28) == 0xF) return field + " is a reserved address";
  return std::nullopt;
}

// The network and broadcast addresses of a subnet; subnets of /31 and /32 have none of their own.
Refusal check_subnet_edges(const std::string& field, std::uint32_t address, std::uint8_t prefix) {
  // Callers pass prefixes 1..=30 on to the shift below, so it shifts by 2..31 bits. For /24 the
  // mask is 0xFFFFFF00.
  if (prefix > 30) return std::nullopt;
  const std::uint32_t mask = ~std::uint32_t{0} << (32 - prefix);
  const std::string subnet = ipv4_text(address & mask) + "/" + std::to_string(prefix);
  if ((address & ~mask) == 0) return field + " is the network address of " + subnet;
  if ((address & ~mask) == ~mask) return field + " is the broadcast address of " + subnet;
  return std::nullopt;
}

Refusal check_static_address(const std::string& text, std::uint32_t address, std::uint8_t prefix) {
  const std::string field = "IPv4 address " + text;
  if (auto r = check_address_class(field, address)) return r;
  return check_subnet_edges(field, address, prefix);
}

Refusal check_static_gateway(const std::string& text, std::uint32_t gateway, std::optional<std::uint32_t> address,
                             std::uint8_t prefix) {
  const std::string field = "IPv4 gateway " + text;
  if (auto r = check_address_class(field, gateway)) return r;
  // A gateway given without an address only gets the class checks.
  if (!address) return std::nullopt;
  if (gateway == *address) return field + " is the adapter's own address";
  // A /31 or /32 address may use a gateway outside its subnet: Windows reaches it on-link.
  if (prefix > 30) return std::nullopt;
  const std::uint32_t mask = ~std::uint32_t{0} << (32 - prefix);
  if ((gateway & mask) != (*address & mask))
    return field + " is outside the subnet " + ipv4_text(*address & mask) + "/" + std::to_string(prefix);
  return check_subnet_edges(field, gateway, prefix);
}

// std::visit needs an overload here for every AdminCommand alternative, so a new command doesn't
// compile until it has a rule.
struct Rules {
  Refusal operator()(const C::SetDnsServers& c) const {
    if (c.interface_index == 0) return std::string("interface_index must be non-zero");
    // The count is checked before any server is parsed. An empty list passes, since
    // check_dns_servers accepts zero servers.
    if (c.servers.size() > 4) return std::string("at most 4 DNS servers allowed");
    return check_dns_servers(c.servers);
  }
  Refusal operator()(const C::SetStaticIpv4& c) const {
    if (c.interface_index == 0) return std::string("interface_index must be non-zero");
    std::optional<std::uint32_t> address;
    if (c.address) {
      const auto bytes = parse_ipv4_address(*c.address);
      if (!bytes) return "invalid IPv4 address: " + *c.address;
      // The prefix length is only checked when an address is given.
      if (c.prefix_length < 1 || c.prefix_length > 32) return std::string("IPv4 prefix length must be 1..=32");
      address = ipv4_value(*bytes);
      if (auto r = check_static_address(*c.address, *address, c.prefix_length)) return r;
    }
    // A gateway that is blank after trimming counts as absent. The gateway itself is parsed
    // untrimmed.
    if (c.gateway && !trim(*c.gateway).empty()) {
      const auto bytes = parse_ipv4_address(*c.gateway);
      if (!bytes) return "invalid IPv4 gateway: " + *c.gateway;
      return check_static_gateway(*c.gateway, ipv4_value(*bytes), address, c.prefix_length);
    }
    return std::nullopt;
  }
  Refusal operator()(const C::RevealWifiPassword& c) const {
    if (auto r = check_guid(c.interface_guid)) return r;
    // The SSID is only limited to 1..=64 bytes with no NUL; no other characters are refused.
    if (c.ssid.empty() || c.ssid.size() > 64 || contains_nul(c.ssid)) return std::string("invalid Wi-Fi SSID");
    return std::nullopt;
  }
  Refusal operator()(const C::SetAdapterEnabled& c) const {
    if (c.interface_index == 0) return std::string("interface_index must be non-zero");
    return std::nullopt;
  }
  Refusal operator()(const C::SetServiceState& c) const {
    if (auto r = check_service_name(c.service_name)) return r;
    // Protection only matters when stopping a service. Starting a protected service passes.
    if (!c.running && is_protected_service(c.service_name))
      return "refusing to stop protected Windows service '" + c.service_name + "'";
    return check_service_name_as_sent(c.service_name);
  }
  Refusal operator()(const C::SetServiceStartType& c) const {
    if (auto r = check_service_name(c.service_name)) return r;
    // Start types must match exactly and in lower case. Only "disabled" is checked against the
    // protected list.
    if (c.start_type != "auto" && c.start_type != "manual" && c.start_type != "disabled")
      return "invalid start_type: " + c.start_type;
    if (c.start_type == "disabled" && is_protected_service(c.service_name))
      return "refusing to disable protected Windows service '" + c.service_name + "'";
    return check_service_name_as_sent(c.service_name);
  }
  Refusal operator()(const C::SetStartupState& c) const { return check_startup(c.location, c.name); }
  Refusal operator()(const C::RemoveStartupEntry& c) const { return check_startup(c.location, c.name); }
  Refusal operator()(const C::SetDeviceEnabled& c) const {
    const std::string_view id = trim(c.instance_id);
    if (id.empty() || id.size() > 260 || contains_nul(id)) return std::string("invalid device instance ID");
    // The critical-device test is given the trimmed ID. Padding is refused afterwards with the
    // generic message.
    if (!c.enabled && is_critical_device(id, ""))
      return "refusing to disable critical system device '" + std::string(id) + "'";
    if (has_outer_white_space(c.instance_id)) return std::string("invalid device instance ID");
    return std::nullopt;
  }
  Refusal operator()(const C::SetFirewallProfileEnabled& c) const {
    if (c.profile != "domain" && c.profile != "private" && c.profile != "public")
      return "invalid firewall profile: " + c.profile;
    return std::nullopt;
  }
  Refusal operator()(const C::SetFirewallRuleEnabled& c) const { return check_selector(c.selector); }
  Refusal operator()(const C::CreateFirewallRule& c) const {
    // The new name is held to the outer-white-space rule, unlike a selector name.
    if (!is_visible_text(c.name, 128) || has_outer_white_space(c.name))
      return std::string("firewall rule name must be 1..=128 visible characters");
    if (c.direction != "Inbound" && c.direction != "Outbound") return "invalid firewall direction: " + c.direction;
    if (c.action != "Allow" && c.action != "Block") return "invalid firewall action: " + c.action;
    if (c.protocol != "TCP" && c.protocol != "UDP" && c.protocol != "Any")
      return "invalid firewall protocol: " + c.protocol;
    // Ports may only be given for TCP or UDP; a list that is blank after trimming counts as none.
    if (c.protocol == "Any" && !trim(c.local_ports).empty())
      return std::string("local ports can only be specified for TCP or UDP");
    if (auto r = check_port_list(c.local_ports)) return r;
    // The application and description may be empty. They are only limited in bytes and control
    // characters.
    if (c.application.size() > 260 || has_control_character(c.application))
      return std::string("invalid application path");
    if (c.description.size() > 256 || has_control_character(c.description))
      return std::string("invalid rule description");
    return std::nullopt;
  }
  Refusal operator()(const C::DeleteFirewallRule& c) const { return check_selector(c.selector); }
  Refusal operator()(const C::SetScheduledTaskEnabled& c) const { return check_task_path(c.task_path); }
  Refusal operator()(const C::RunScheduledTask& c) const { return check_task_path(c.task_path); }
  Refusal operator()(const C::SetActivePowerPlan& c) const { return check_guid(c.guid); }
  Refusal operator()(const C::CreatePowerPlan& c) const {
    if (auto r = check_guid(c.source_guid)) return r;
    // Characters, not bytes: a name in any script gets the same 80.
    const std::string_view name = trim(c.name);
    // An 80-character name in a script that takes 3 bytes per character is 240 bytes and still
    // passes.
    if (name.empty() || code_points(name) > 80 || has_control_character(name) || has_outer_white_space(c.name))
      return std::string("power plan name must be 1..=80 visible characters");
    return std::nullopt;
  }
  Refusal operator()(const C::DeletePowerPlan& c) const {
    if (auto r = check_guid(c.guid)) return r;
    // The built-in test is given the GUID as sent, not the braces-stripped text.
    if (is_builtin_power_plan(c.guid)) return std::string("refusing to delete a built-in Windows power plan");
    return std::nullopt;
  }
  Refusal operator()(const C::UpdatePowerPlanSettings& c) const {
    if (auto r = check_guid(c.guid)) return r;
    // Each limit is checked only when present. The timeout fields are not range-checked.
    for (const auto& cpu : {c.ac_max_cpu_percent, c.dc_max_cpu_percent})
      if (cpu && (*cpu < 5 || *cpu > 100)) return std::string("CPU max state must be between 5 and 100 percent");
    for (const auto& action : {c.ac_lid_action, c.dc_lid_action, c.ac_power_button_action, c.dc_power_button_action})
      if (action && *action > 3) return std::string("power action must be 0..=3");
    return std::nullopt;
  }
  Refusal operator()(const C::SetHibernateEnabled&) const { return std::nullopt; }
  Refusal operator()(const C::RenameComputer& c) const {
    const std::string_view name = trim(c.new_name);
    // For example, "PC-01" passes, while "-pc", "pc-" and a 16-character name are refused.
    bool valid = !name.empty() && name.size() <= 15 && name.front() != '-' && name.back() != '-' &&
                 !has_outer_white_space(c.new_name);
    for (char ch : name)
      if (!(is_ascii_alpha(ch) || is_ascii_digit(ch) || ch == '-')) valid = false;
    if (!valid) return std::string("PC name must be 1..=15 ASCII letters, digits, or hyphens");
    // Windows refuses a computer name made only of digits.
    if (std::all_of(name.begin(), name.end(), is_ascii_digit)) return std::string("PC name cannot be only digits");
    return std::nullopt;
  }
  Refusal operator()(const C::SetSystemEnvVar& c) const {
    const std::string_view name = trim(c.name);
    if (name.empty() || name.size() > 128 || name.find('=') != std::string_view::npos ||
        has_control_character(name) || has_outer_white_space(c.name))
      return std::string("invalid system environment variable name");
    // is_protected_env_var is also told whether the value is absent.
    if (is_protected_env_var(name, !c.value.has_value()))
      return "protected Windows system variable '" + std::string(name) + "' cannot be modified";
    if (c.value && contains_nul(*c.value))
      return std::string("system environment variable value contains a NUL character");
    // The value limit is 2048 bytes, measured in bytes and not in characters.
    if (c.value && c.value->size() > 2048) return std::string("system environment variable value too large");
    return std::nullopt;
  }
  Refusal operator()(const C::CleanWindowsTemp&) const { return std::nullopt; }
  Refusal operator()(const C::SetHagsEnabled&) const { return std::nullopt; }
  Refusal operator()(const C::SetDeveloperOptions& c) const {
    // Only sudo_mode has a range; developer_mode and long_paths pass as given.
    if (c.sudo_mode && *c.sudo_mode > 3) return std::string("sudo_mode must be 0..=3");
    return std::nullopt;
  }
  Refusal operator()(const C::SetRemoteDesktopEnabled&) const { return std::nullopt; }
  Refusal operator()(const C::WriteHostsFile& c) const {
    if (c.content.size() > 65536 || contains_nul(c.content))
      return std::string("hosts file content exceeds 64 KB or contains null byte");
    return std::nullopt;
  }
  Refusal operator()(const C::SetUpdatePolicy& c) const {
    if (c.active_hours_start && *c.active_hours_start > 23) return std::string("active_hours_start must be 0..=23");
    if (c.active_hours_end && *c.active_hours_end > 23) return std::string("active_hours_end must be 0..=23");
    if (c.pause_days && *c.pause_days > 35) return std::string("pause_days must be 0..=35");
    // Each hour is bounded first. The span between them is checked only when both are given.
    if (c.active_hours_start && c.active_hours_end) return active_hours_refusal(*c.active_hours_start, *c.active_hours_end);
    return std::nullopt;
  }
  Refusal operator()(const C::SetTimeZone& c) const {
    if (!is_visible_text(c.timezone_id, 128) || has_outer_white_space(c.timezone_id))
      return std::string("invalid timezone identifier");
    return std::nullopt;
  }
  Refusal operator()(const C::InstallWindowsUpdates& c) const {
    if (c.update_ids.size() > 64) return std::string("too many update IDs requested at once");
    for (const auto& id : c.update_ids)
      if (trim(id).empty() || id.size() > 128 || has_control_character(id)) return "invalid update ID: " + id;
    return std::nullopt;
  }
  Refusal operator()(const C::StreamlineApplyBatch& c) const {
    if (c.tweaks.empty() || c.tweaks.size() > 32)
      return std::string("streamline apply batch must contain 1..=32 tweaks");
    for (auto id : c.tweaks)
      if (!requires_admin(id)) return tweak_refusal(id);
    return std::nullopt;
  }
  Refusal operator()(const C::StreamlineRevertBatch& c) const {
    if (c.items.empty() || c.items.size() > 32)
      return std::string("streamline revert batch must contain 1..=32 items");
    for (const auto& item : c.items) {
      if (!requires_admin(item.tweak_id)) return tweak_refusal(item.tweak_id);
      if (const auto* start = std::get_if<StreamlineOriginalValue::ServiceStartType>(&item.original.value)) {
        // Only service start type originals are range-checked, to 2..=4. Other original value
        // kinds pass as given.
        if (start->value < 2 || start->value > 4)
          return "invalid service start type " + std::to_string(start->value) + " in streamline revert";
      }
    }
    return std::nullopt;
  }
  Refusal operator()(const C::CreateSystemRestorePoint& c) const {
    if (!is_visible_text(c.description, 128) || has_outer_white_space(c.description))
      return std::string("restore point description must be 1..=128 visible characters");
    return std::nullopt;
  }
  Refusal operator()(const C::RestartComputer&) const { return std::nullopt; }
  Refusal operator()(const C::SyncSystemTime&) const { return std::nullopt; }
  Refusal operator()(const C::FlushDnsCache&) const { return std::nullopt; }
  Refusal operator()(const C::Ping&) const { return std::nullopt; }
};

}  // namespace

std::optional<std::array<std::uint8_t, 4>> parse_ipv4_address(std::string_view text) {
  std::array<std::uint8_t, 4> bytes{};
  std::size_t start = 0;
  for (int octet = 0; octet < 4; ++octet) {
    const std::size_t dot = text.find('.', start);
    const bool last = octet == 3;
    // Each of the first three parts must be followed by a dot, and the fourth must have no dot
    // after it. So "1.2.3" fails at its third part and "1.2.3.4.5" at its fourth.
    if (last != (dot == std::string_view::npos)) return std::nullopt;
    const std::string_view part = text.substr(start, last ? std::string_view::npos : dot - start);
    if (part.empty() || part.size() > 3 || (part.size() > 1 && part.front() == '0')) return std::nullopt;
    unsigned value = 0;
    for (char c : part) {
      if (!is_ascii_digit(c)) return std::nullopt;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 255) return std::nullopt;
    bytes[static_cast<std::size_t>(octet)] = static_cast<std::uint8_t>(value);
    start = dot + 1;
  }
  return bytes;
}

std::optional<std::array<std::uint8_t, 16>> parse_ipv6_address(std::string_view text) {
  Ipv6Groups head, tail;
  const std::size_t gap = text.find("::");
  if (gap == std::string_view::npos) {
    // Without "::" there must be exactly 8 groups, and an IPv4 tail counts as two.
    if (!read_ipv6_groups(text, true, head) || head.count != 8) return std::nullopt;
  } else {
    // A second "::" is refused, which also covers ":::".
    if (text.find("::", gap + 1) != std::string_view::npos) return std::nullopt;
    const std::string_view before = text.substr(0, gap);
    const std::string_view after = text.substr(gap + 2);
    // Only the part after "::" may end in an IPv4 address.
    if (!before.empty() && !read_ipv6_groups(before, false, head)) return std::nullopt;
    if (!after.empty() && !read_ipv6_groups(after, true, tail)) return std::nullopt;
    // At most 7 groups may be written, so "::" always stands for at least one zero group.
    if (head.count + tail.count > 7) return std::nullopt;
  }
  // The groups after "::" take the last places; the ones it stands for stay zero.
  std::array<std::uint16_t, 8> values{};
  for (std::size_t i = 0; i < head.count; ++i) values[i] = head.values[i];
  // For example, "fe80::1" puts fe80 in place 0 and 1 in place 7, and "::" leaves all eight groups
  // zero.
  for (std::size_t i = 0; i < tail.count; ++i) values[8 - tail.count + i] = tail.values[i];
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < 8; ++i) {
    bytes[2 * i] = static_cast<std::uint8_t>(values[i] >> 8);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(values[i] & 0xFF);
  }
  return bytes;
}

bool is_ipv4_address(std::string_view text) { return parse_ipv4_address(text).has_value(); }

std::optional<std::string> active_hours_refusal(std::uint32_t start, std::uint32_t end) {
  if (start == end) return std::string("active hours must start and end at different hours");
  // The span wraps past midnight. Start 22 and end 8 give (8 + 24 − 22) % 24 = 10 hours, which is
  // accepted. Start 8 and end 3 give 19, which is refused.
  if ((end + 24 - start % 24) % 24 > 18) return std::string("active hours must span at most 18 hours");
  return std::nullopt;
}

bool is_ip_address(std::string_view text) {
  return is_ipv4_address(text) || parse_ipv6_address(text).has_value();
}

std::optional<std::string> validate_admin_command(const AdminCommand& command) {
  // A nullopt result means the command passed every rule for its kind.
  return std::visit(Rules{}, command.value);
}

}  // namespace core_model
