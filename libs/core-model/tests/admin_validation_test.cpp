/*
 * Table-driven tests for validate_admin_command. Each row pairs an AdminCommand with the exact
 * refusal text expected, or nullopt for acceptance, and expect_cases checks the rows in order. The
 * groups cover GUIDs, power plans, service names, firewall rules and port lists, DNS and static
 * IPv4 addresses, update policy, startup entries, scheduled tasks, devices, PC names, environment
 * variables, size limits and streamline batches. One test calls parse_ipv4_address and
 * parse_ipv6_address directly to pin their byte output. Messages are compared as whole strings, so
 * any change of wording in the validator must be made here too.
 */
#include "core_model/admin_validation.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace core_model {
namespace {

using C = AdminCommand;
using O = StreamlineOriginalValue;

// One table row: the command to check and the refusal text expected, where nullopt means the
// validator must accept it.
struct Case {
  AdminCommand command;
  std::optional<std::string> refusal;  // none: accepted
};

// Uses EXPECT_EQ, so a failing row does not stop the rest; the scoped trace labels each failure
// with the row index and the name admin_command_name gives the command.
void expect_cases(const std::vector<Case>& cases) {
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i) + " (" + std::string(admin_command_name(cases[i].command)) + ")");
    EXPECT_EQ(validate_admin_command(cases[i].command), cases[i].refusal);
  }
}

// Concatenates piece the given number of times, e.g. repeat("ab", 3) is "ababab"; the rows use it
// to build multi-byte UTF-8 names whose character count differs from their byte count.
std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// A well-formed lower-case GUID that the rows treat as an ordinary plan: it passes every GUID
// check, and DeletePowerPlan accepts it.
const std::string kGuid = "0b6f7a1c-3d2e-4f50-9a8b-7c6d5e4f3a2b";
// The DeletePowerPlan rows spell this same value braced and in upper case, and expect the built-in
// refusal.
const std::string kBalanced = "381b4222-f694-41f0-9685-ff5bb260df2e";

// GUIDs may be bare or braced, in either case, with white space around them. A lone brace, doubled
// braces, a non-hex digit, hyphens in the wrong places, the empty string and "{}" are refused. The
// refusal quotes the input as given, untrimmed, which is why the unbalanced-brace message keeps
// its leading spaces.
TEST(AdminValidation, Guids) {
  // The RevealWifiPassword rows pin the SSID rule: empty, 65 x's or an embedded NUL are refused,
  // while 64 x's and a value with outer spaces and quotes pass; a bad profile GUID is reported as
  // a GUID fault.
  expect_cases({
      {C::SetActivePowerPlan{kGuid}, std::nullopt},
      {C::SetActivePowerPlan{"{0B6F7A1C-3D2E-4F50-9A8B-7C6D5E4F3A2B}"}, std::nullopt},
      {C::SetActivePowerPlan{"  " + kGuid + " "}, std::nullopt},  // the helper trims GUIDs too
      {C::SetActivePowerPlan{" {" + kGuid + "} "}, std::nullopt},
      {C::SetActivePowerPlan{" {" + kGuid + " "}, "invalid GUID:  {" + kGuid + " "},
      {C::SetActivePowerPlan{"{{" + kGuid + "}}"}, "invalid GUID: {{" + kGuid + "}}"},
      {C::SetActivePowerPlan{"0b6f7a1c-3d2e-4f50-9a8b-7c6d5e4f3a2g"}, "invalid GUID: 0b6f7a1c-3d2e-4f50-9a8b-7c6d5e4f3a2g"},
      {C::SetActivePowerPlan{"0b6f7a1c3d2e-4f50-9a8b-7c6d5e4f3a2b-"}, "invalid GUID: 0b6f7a1c3d2e-4f50-9a8b-7c6d5e4f3a2b-"},
      {C::SetActivePowerPlan{""}, "invalid GUID: "},
      {C::SetActivePowerPlan{"{}"}, "invalid GUID: {}"},
      {C::RevealWifiPassword{kGuid, "Home"}, std::nullopt},
      {C::RevealWifiPassword{"nope", "Home"}, "invalid GUID: nope"},
      {C::RevealWifiPassword{kGuid, ""}, "invalid Wi-Fi SSID"},
      {C::RevealWifiPassword{kGuid, std::string(64, 'x')}, std::nullopt},
      {C::RevealWifiPassword{kGuid, std::string(65, 'x')}, "invalid Wi-Fi SSID"},
      {C::RevealWifiPassword{kGuid, std::string("a\0b", 3)}, "invalid Wi-Fi SSID"},
      {C::RevealWifiPassword{kGuid, " spaced \"ssid\" "}, std::nullopt},
  });
}

// Plan names may hold quotes but must be 1 to 80 visible characters, with no leading space, no
// all-space value and no control such as DEL. Length counts characters: 80 copies of a two-,
// three- or four-byte sequence (160, 240, 320 bytes) pass and 81 fail. A bad GUID is reported
// before an empty name, as the "x" row shows.
TEST(AdminValidation, PowerPlans) {
  // Deletion refuses built-in plans however the GUID is braced, cased or padded. In
  // UpdatePowerPlanSettings the first numeric field takes 4294967295; a fifth field of 4 or a
  // sixth of 101 gives the CPU max message, and a tenth of 4 gives the power action message. A bad
  // GUID is reported ahead of the numeric faults.
  expect_cases({
      {C::CreatePowerPlan{kGuid, "Quiet \"night\" plan", false}, std::nullopt},
      {C::CreatePowerPlan{kGuid, std::string(80, 'p'), true}, std::nullopt},
      {C::CreatePowerPlan{kGuid, std::string(81, 'p'), true}, "power plan name must be 1..=80 visible characters"},
      {C::CreatePowerPlan{kGuid, "   ", true}, "power plan name must be 1..=80 visible characters"},
      {C::CreatePowerPlan{kGuid, "a\x7f" "b", true}, "power plan name must be 1..=80 visible characters"},
      // Characters are counted, not bytes: one limit for every script.
      {C::CreatePowerPlan{kGuid, repeat("\xC3\xA9", 41), true}, std::nullopt},
      {C::CreatePowerPlan{kGuid, repeat("\xC3\xA9", 80), true}, std::nullopt},
      {C::CreatePowerPlan{kGuid, repeat("\xC3\xA9", 81), true}, "power plan name must be 1..=80 visible characters"},
      {C::CreatePowerPlan{kGuid, repeat("\xE7\x9C\x81", 80), true}, std::nullopt},  // CJK, 240 bytes
      {C::CreatePowerPlan{kGuid, repeat("\xE7\x9C\x81", 81), true}, "power plan name must be 1..=80 visible characters"},
      {C::CreatePowerPlan{kGuid, repeat("\xF0\x9F\x94\x8B", 80), true}, std::nullopt},  // 320 bytes
      {C::CreatePowerPlan{kGuid, "\xD0\xA2\xD0\xB8\xD1\x85\xD0\xB8\xD0\xB9 \xC2\x85", true},
       "power plan name must be 1..=80 visible characters"},
      {C::CreatePowerPlan{kGuid, " Quiet", true}, "power plan name must be 1..=80 visible characters"},
      {C::CreatePowerPlan{"x", "", true}, "invalid GUID: x"},
      {C::DeletePowerPlan{kGuid}, std::nullopt},
      {C::DeletePowerPlan{"{381B4222-F694-41F0-9685-FF5BB260DF2E}"}, "refusing to delete a built-in Windows power plan"},
      {C::DeletePowerPlan{" e9a42b02-d5df-448d-aa00-03f14749eb61"}, "refusing to delete a built-in Windows power plan"},
      {C::UpdatePowerPlanSettings{kGuid, 1, 2, 3, 4, 5, 100, 0, 3, 0, 3}, std::nullopt},
      // Timeouts are not checked; the CPU rule comes before the action rule.
      {C::UpdatePowerPlanSettings{kGuid, 4294967295u, {}, {}, {}, 4, {}, 9, {}, {}, {}},
       "CPU max state must be between 5 and 100 percent"},
      {C::UpdatePowerPlanSettings{kGuid, {}, {}, {}, {}, {}, 101, {}, {}, {}, {}},
       "CPU max state must be between 5 and 100 percent"},
      {C::UpdatePowerPlanSettings{kGuid, {}, {}, {}, {}, {}, {}, {}, {}, {}, 4}, "power action must be 0..=3"},
      {C::UpdatePowerPlanSettings{"bad", {}, {}, {}, {}, 4, {}, 9, {}, {}, {}}, "invalid GUID: bad"},
  });
}

// Windows takes every character in a service name but "/" and "\\", up to 256 UTF-16 units.
TEST(AdminValidation, ServiceNames) {
  // The length limit is in UTF-16 units: 256 ASCII bytes, 256 two-byte sequences (512 bytes) and
  // 128 copies of this four-byte sequence (512 bytes, 256 units) pass, while one more unit in any
  // form fails. Blank and empty names fail on length rather than on characters.
  const std::string clef = "\xF0\x9D\x84\x9E";  // outside the BMP: two UTF-16 units
  // Refused characters include both slashes, NUL, tab, newline, DEL, the sequence \xC2\x9B and the
  // invalid byte \xFF. The protection check compares the trimmed name and runs before the
  // character check, so stopping " WinDefend " gets the protection refusal, yet starting it fails
  // on its outer spaces. Protection covers only stopping WinDefend or disabling RpcSs, by whole
  // name, so "WinDefendX" passes. Start types are exactly "auto", "manual" or "disabled".
  expect_cases({
      {C::SetServiceState{"wuauserv", false}, std::nullopt},
      {C::SetServiceState{"My_Service-2.0", false}, std::nullopt},
      {C::SetServiceState{"MSSQL$SQLEXPRESS", true}, std::nullopt},
      {C::SetServiceState{"MSSQL$SQLEXPRESS", false}, std::nullopt},
      {C::SetServiceStartType{"MSSQL$SQLEXPRESS", "disabled"}, std::nullopt},
      {C::SetServiceState{"Bonjour Service", false}, std::nullopt},
      {C::SetServiceStartType{"Bonjour Service", "manual"}, std::nullopt},
      {C::SetServiceState{"MySQL80", true}, std::nullopt},
      {C::SetServiceState{"CDPUserSvc_3f9a1", true}, std::nullopt},
      {C::SetServiceState{"svc$ (x86) {1} #2 'q' \"q\" %v% ^&|<>", true}, std::nullopt},
      {C::SetServiceState{"Dienst f\xC3\xBCr Drucker", true}, std::nullopt},
      {C::SetServiceState{std::string(256, 's'), true}, std::nullopt},
      {C::SetServiceState{repeat("\xC3\xA9", 256), true}, std::nullopt},  // 512 bytes, 256 units
      {C::SetServiceState{repeat(clef, 128), true}, std::nullopt},
      {C::SetServiceState{std::string(257, 's'), true}, "service name length invalid"},
      {C::SetServiceState{repeat("\xC3\xA9", 257), true}, "service name length invalid"},
      {C::SetServiceState{repeat(clef, 128) + "s", true}, "service name length invalid"},
      {C::SetServiceState{"  ", true}, "service name length invalid"},
      {C::SetServiceState{"", true}, "service name length invalid"},
      {C::SetServiceState{"a/b", true}, "invalid characters in service name: a/b"},
      {C::SetServiceState{"..\\Spooler", true}, "invalid characters in service name: ..\\Spooler"},
      {C::SetServiceStartType{"MSSQL\\SQLEXPRESS", "manual"}, "invalid characters in service name: MSSQL\\SQLEXPRESS"},
      {C::SetServiceState{std::string("Fax\0Spooler", 11), false},
       "invalid characters in service name: " + std::string("Fax\0Spooler", 11)},
      {C::SetServiceState{"Fax\tSpooler", true}, "invalid characters in service name: Fax\tSpooler"},
      {C::SetServiceState{"Fax\nSpooler", true}, "invalid characters in service name: Fax\nSpooler"},
      {C::SetServiceState{"Fax\x7f", true}, "invalid characters in service name: Fax\x7f"},
      {C::SetServiceState{"Fax\xC2\x9B", true}, "invalid characters in service name: Fax\xC2\x9B"},
      {C::SetServiceState{"Fax\xFF", true}, "invalid characters in service name: Fax\xFF"},
      // Windows matches names by each character's simple upper case: dotless i is "I".
      {C::SetServiceState{"W\xC4\xB1nDefend", false}, "refusing to stop protected Windows service 'W\xC4\xB1nDefend'"},
      {C::SetServiceStartType{"\xC5\xBF" "amss", "disabled"}, "refusing to disable protected Windows service '\xC5\xBF" "amss'"},
      // Outer white space would make the checked name differ from the one sent.
      {C::SetServiceState{" wuauserv ", true}, "invalid characters in service name:  wuauserv "},
      {C::SetServiceState{" WinDefend ", false}, "refusing to stop protected Windows service ' WinDefend '"},
      {C::SetServiceState{" WinDefend ", true}, "invalid characters in service name:  WinDefend "},
      {C::SetServiceStartType{"Fax ", "manual"}, "invalid characters in service name: Fax "},
      {C::SetServiceState{"WinDefend", false}, "refusing to stop protected Windows service 'WinDefend'"},
      {C::SetServiceState{"WinDefend", true}, std::nullopt},
      {C::SetServiceState{"WinDefendX", false}, std::nullopt},
      {C::SetServiceStartType{"Fax", "auto"}, std::nullopt},
      {C::SetServiceStartType{"Fax", "manual"}, std::nullopt},
      {C::SetServiceStartType{"Fax", "Disabled"}, "invalid start_type: Disabled"},
      {C::SetServiceStartType{"Fax", " auto"}, "invalid start_type:  auto"},
      {C::SetServiceStartType{"RpcSs", "disabled"}, "refusing to disable protected Windows service 'RpcSs'"},
      {C::SetServiceStartType{"RpcSs", "manual"}, std::nullopt},
  });
}

// Builds a selector with the given name and fixed, in-limit values for its other four fields, so
// the name alone decides these rows.
FirewallRuleSelector selector(std::string name) { return {std::move(name), "Inbound", "TCP", "80", "C:\\app.exe"}; }

// A CreateFirewallRule named "Web", inbound and allowing, with the given protocol and local port
// list and an empty program and description, so only the protocol and port rules are exercised.
C::CreateFirewallRule rule_with(std::string protocol, std::string ports) {
  return {"Web", "Inbound", "Allow", std::move(protocol), std::move(ports), "", ""};
}

// A port list is split at commas and each item is trimmed. An item is a port from 1 to 65535 with
// an optional leading "+", or a low-high range with low no greater than high and spaces allowed
// around the hyphen. A lone "*" or an all-blank list passes, but "*" among other items fails. Port
// 0 has its own message except inside a range. A number too large for any integer is still named
// as an invalid number, and any empty item, even a lone comma, gets the empty-item message.
TEST(AdminValidation, FirewallRulesAndPortLists) {
  // Protocol, direction, action and profile must match fixed spellings case by case: "TCP", "UDP",
  // "Any"; "Inbound", "Outbound"; "Allow", "Block"; lower-case "private". With "Any", any
  // non-blank port text is refused before it is parsed, as "oops" shows. Names run 1 to 128
  // visible characters; 260 program characters and 256 description characters pass, one more
  // fails, and line breaks are refused in both. Selector names keep outer spaces but must not be
  // blank, longer than 256 or hold controls; the other selector fields may be empty and fail at
  // 33, 33, 257 and 261.
  expect_cases({
      {rule_with("TCP", "80, 443 ,8000-8080"), std::nullopt},
      {rule_with("UDP", "+53"), std::nullopt},
      {rule_with("TCP", " * "), std::nullopt},
      {rule_with("TCP", "   "), std::nullopt},
      {rule_with("TCP", "1 - 65535"), std::nullopt},
      {rule_with("TCP", "80,*"), "invalid port number: *"},
      {rule_with("TCP", "0"), "port 0 is invalid"},
      {rule_with("TCP", "0-10"), "invalid port range: 0-10"},
      {rule_with("TCP", "22, 10 - 5"), "invalid port range: 10 - 5"},
      {rule_with("TCP", "8000-"), "invalid port number: 8000-"},
      {rule_with("TCP", "-5"), "invalid port number: -5"},
      {rule_with("TCP", "1-2-3"), "invalid port number: 1-2-3"},
      {rule_with("TCP", "65536"), "invalid port number: 65536"},
      {rule_with("TCP", "99999999999999999999"), "invalid port number: 99999999999999999999"},
      {rule_with("TCP", "8 0"), "invalid port number: 8 0"},
      {rule_with("TCP", "+"), "invalid port number: +"},
      {rule_with("TCP", "80,,443"), "empty item in the port list"},
      {rule_with("TCP", "80, ,443"), "empty item in the port list"},
      {rule_with("TCP", "80,"), "empty item in the port list"},
      {rule_with("TCP", ",80"), "empty item in the port list"},
      {rule_with("TCP", ","), "empty item in the port list"},
      {rule_with("Any", "80"), "local ports can only be specified for TCP or UDP"},
      {rule_with("Any", "oops"), "local ports can only be specified for TCP or UDP"},
      {rule_with("Any", " "), std::nullopt},
      {rule_with("tcp", ""), "invalid firewall protocol: tcp"},
      {C::CreateFirewallRule{"Web", "inbound", "Allow", "TCP", "", "", ""}, "invalid firewall direction: inbound"},
      {C::CreateFirewallRule{"Web", "Outbound", "Deny", "TCP", "", "", ""}, "invalid firewall action: Deny"},
      {C::CreateFirewallRule{std::string(128, 'n'), "Outbound", "Block", "Any", "", "", ""}, std::nullopt},
      {C::CreateFirewallRule{std::string(129, 'n'), "Outbound", "Block", "Any", "", "", ""},
       "firewall rule name must be 1..=128 visible characters"},
      {C::CreateFirewallRule{"Web ", "Outbound", "Block", "Any", "", "", ""},
       "firewall rule name must be 1..=128 visible characters"},
      {C::CreateFirewallRule{"We\tb", "Outbound", "Block", "Any", "", "", ""},
       "firewall rule name must be 1..=128 visible characters"},
      {C::CreateFirewallRule{"Web", "Inbound", "Allow", "TCP", "", std::string(260, 'a'), std::string(256, 'd')},
       std::nullopt},
      {C::CreateFirewallRule{"Web", "Inbound", "Allow", "TCP", "", std::string(261, 'a'), ""}, "invalid application path"},
      {C::CreateFirewallRule{"Web", "Inbound", "Allow", "TCP", "", "C:\\a\nb.exe", ""}, "invalid application path"},
      {C::CreateFirewallRule{"Web", "Inbound", "Allow", "TCP", "", "", "two\nlines"}, "invalid rule description"},
      {C::CreateFirewallRule{"Web", "Inbound", "Allow", "TCP", "", "", "C1 \xC2\x85 control"}, "invalid rule description"},
      {C::CreateFirewallRule{"Web", "Inbound", "Allow", "TCP", "", "", std::string(257, 'd')}, "invalid rule description"},
      // Selectors name existing rules as listed, outer spaces included.
      {C::SetFirewallRuleEnabled{selector(" Listed rule "), true}, std::nullopt},
      {C::DeleteFirewallRule{selector(std::string(256, 'r'))}, std::nullopt},
      {C::DeleteFirewallRule{selector(std::string(257, 'r'))}, "invalid firewall rule name"},
      {C::DeleteFirewallRule{selector(" ")}, "invalid firewall rule name"},
      {C::DeleteFirewallRule{selector("a\x1f")}, "invalid firewall rule name"},
      {C::DeleteFirewallRule{{"r", std::string(33, 'd'), "", "", ""}}, "firewall rule selector fields exceed length limit"},
      {C::DeleteFirewallRule{{"r", "", std::string(33, 'p'), "", ""}}, "firewall rule selector fields exceed length limit"},
      {C::DeleteFirewallRule{{"r", "", "", std::string(257, '1'), ""}}, "firewall rule selector fields exceed length limit"},
      {C::DeleteFirewallRule{{"r", "", "", "", std::string(261, 'a')}}, "firewall rule selector fields exceed length limit"},
      {C::DeleteFirewallRule{{"r", "", "", "", ""}}, std::nullopt},
      {C::SetFirewallProfileEnabled{"private", false}, std::nullopt},
      {C::SetFirewallProfileEnabled{"Public", false}, "invalid firewall profile: Public"},
  });
}

// interface_index must be non-zero, an empty DNS list passes, and at most four servers are
// allowed. IPv4 text is a strict dotted quad: four parts, each 0 to 255, with no leading zero, no
// surrounding space and no trailing dot. IPv6 takes full, "::"-compressed and IPv4-tailed forms,
// but refuses zone suffixes, brackets, a second "::", nine groups, seven groups without "::", a
// group of five digits, IPv4 before "::", a short IPv4 tail and a single leading colon.
TEST(AdminValidation, IpAddresses) {
  expect_cases({
      {C::SetDnsServers{1, {}}, std::nullopt},
      {C::SetDnsServers{0, {}}, "interface_index must be non-zero"},
      {C::SetDnsServers{1, {"1.1.1.1", "::1", "fe80::1:2", "::ffff:192.0.2.1"}}, std::nullopt},
      {C::SetDnsServers{1, {"1.1.1.1", "1.0.0.1", "8.8.8.8", "8.8.4.4", "9.9.9.9"}}, "at most 4 DNS servers allowed"},
      {C::SetDnsServers{1, {"2001:db8:0:0:0:0:2:1", "2001:db8::2:2", "::2", "1:2:3:4:5:6:1.2.3.4"}}, std::nullopt},
      {C::SetDnsServers{1, {"1:2:3:4:5:6:7::", "::2:3:4:5:6:7:8", "1::8"}}, std::nullopt},
      {C::SetDnsServers{1, {" 1.1.1.1"}}, "invalid IP address in DNS list:  1.1.1.1"},
      {C::SetDnsServers{1, {"01.1.1.1"}}, "invalid IP address in DNS list: 01.1.1.1"},
      {C::SetDnsServers{1, {"256.1.1.1"}}, "invalid IP address in DNS list: 256.1.1.1"},
      {C::SetDnsServers{1, {"1.1.1"}}, "invalid IP address in DNS list: 1.1.1"},
      {C::SetDnsServers{1, {"1.1.1.1."}}, "invalid IP address in DNS list: 1.1.1.1."},
      {C::SetDnsServers{1, {"fe80::1%3"}}, "invalid IP address in DNS list: fe80::1%3"},
      {C::SetDnsServers{1, {"[::1]"}}, "invalid IP address in DNS list: [::1]"},
      {C::SetDnsServers{1, {"1::2::3"}}, "invalid IP address in DNS list: 1::2::3"},
      {C::SetDnsServers{1, {":::"}}, "invalid IP address in DNS list: :::"},
      {C::SetDnsServers{1, {"1:2:3:4:5:6:7:8:9"}}, "invalid IP address in DNS list: 1:2:3:4:5:6:7:8:9"},
      {C::SetDnsServers{1, {"1:2:3:4:5:6:7:8::"}}, "invalid IP address in DNS list: 1:2:3:4:5:6:7:8::"},
      {C::SetDnsServers{1, {"1:2:3:4:5:6:7"}}, "invalid IP address in DNS list: 1:2:3:4:5:6:7"},
      {C::SetDnsServers{1, {"12345::1"}}, "invalid IP address in DNS list: 12345::1"},
      {C::SetDnsServers{1, {"1.2.3.4::"}}, "invalid IP address in DNS list: 1.2.3.4::"},
      {C::SetDnsServers{1, {"::1.2.3"}}, "invalid IP address in DNS list: ::1.2.3"},
      {C::SetDnsServers{1, {"1:2:3:4:5:6:7:1.2.3.4"}}, "invalid IP address in DNS list: 1:2:3:4:5:6:7:1.2.3.4"},
      {C::SetDnsServers{1, {":1::2"}}, "invalid IP address in DNS list: :1::2"},
      {C::SetStaticIpv4{3, std::nullopt, 0, std::nullopt}, std::nullopt},
      {C::SetStaticIpv4{0, std::nullopt, 0, std::nullopt}, "interface_index must be non-zero"},
      {C::SetStaticIpv4{3, "10.0.0.5", 24, "10.0.0.1"}, std::nullopt},
      {C::SetStaticIpv4{3, "10.0.0.5", 0, std::nullopt}, "IPv4 prefix length must be 1..=32"},
      {C::SetStaticIpv4{3, "10.0.0.5", 33, std::nullopt}, "IPv4 prefix length must be 1..=32"},
      {C::SetStaticIpv4{3, "10.0.0.5 ", 24, std::nullopt}, "invalid IPv4 address: 10.0.0.5 "},
      {C::SetStaticIpv4{3, "::1", 24, std::nullopt}, "invalid IPv4 address: ::1"},
      {C::SetStaticIpv4{3, std::nullopt, 99, "10.0.0.256"}, "invalid IPv4 gateway: 10.0.0.256"},
      {C::SetStaticIpv4{3, "10.0.0.5", 24, "  "}, std::nullopt},
      {C::SetStaticIpv4{3, "10.0.0.5", 24, " 10.0.0.1"}, "invalid IPv4 gateway:  10.0.0.1"},
      {C::SetAdapterEnabled{0, true}, "interface_index must be non-zero"},
      {C::SetAdapterEnabled{5, false}, std::nullopt},
  });
}

// Servers nothing can answer from, and one server twice (however it is spelt), never reach the
// adapter.
TEST(AdminValidation, DnsServersThatCannotAnswer) {
  expect_cases({
      {C::SetDnsServers{1, {"9.9.9.9", "149.112.112.112", "2620:fe::fe", "2620:fe::9"}}, std::nullopt},
      {C::SetDnsServers{1, {"127.0.0.1", "::1"}}, std::nullopt},  // a resolver on this PC
      {C::SetDnsServers{1, {"223.255.255.255", "fe80::1"}}, std::nullopt},
      {C::SetDnsServers{1, {"0.0.0.0"}}, "DNS server 0.0.0.0 is the unspecified address"},
      {C::SetDnsServers{1, {"::"}}, "DNS server :: is the unspecified address"},
      {C::SetDnsServers{1, {"1.1.1.1", "0:0:0:0:0:0:0:0"}}, "DNS server 0:0:0:0:0:0:0:0 is the unspecified address"},
      {C::SetDnsServers{1, {"224.0.0.251"}}, "DNS server 224.0.0.251 is a multicast address"},
      {C::SetDnsServers{1, {"239.255.255.250"}}, "DNS server 239.255.255.250 is a multicast address"},
      {C::SetDnsServers{1, {"ff02::fb"}}, "DNS server ff02::fb is a multicast address"},
      {C::SetDnsServers{1, {"FF05::1:3"}}, "DNS server FF05::1:3 is a multicast address"},
      {C::SetDnsServers{1, {"1.1.1.1", "1.1.1.1"}}, "DNS server 1.1.1.1 is listed twice"},
      {C::SetDnsServers{1, {"2606:4700:4700::1111", "8.8.8.8", "2606:4700:4700:0:0:0:0:1111"}},
       "DNS server 2606:4700:4700:0:0:0:0:1111 is listed twice"},
      // The first server that fails names the fault.
      {C::SetDnsServers{1, {"1.1.1.1", "0.0.0.0", "bad"}}, "DNS server 0.0.0.0 is the unspecified address"},
      {C::SetDnsServers{1, {"bad", "0.0.0.0"}}, "invalid IP address in DNS list: bad"},
  });
}

// An empty item (a comma too many in the typed list) is named as such wherever it stands, in the
// list order with the other faults.
TEST(AdminValidation, EmptyDnsItemsAreNamed) {
  // An item that is empty or only spaces gets its own message at any position. Each item gets
  // every check before the next is looked at, so "bad" before an empty item is reported first, and
  // vice versa. The four-server limit is checked before any item, as the five-entry row shows.
  expect_cases({
      {C::SetDnsServers{1, {""}}, "empty item in the DNS list"},
      {C::SetDnsServers{1, {" "}}, "empty item in the DNS list"},
      {C::SetDnsServers{1, {"", "1.1.1.1"}}, "empty item in the DNS list"},
      {C::SetDnsServers{1, {"1.1.1.1", "", "8.8.8.8"}}, "empty item in the DNS list"},
      {C::SetDnsServers{1, {"1.1.1.1", ""}}, "empty item in the DNS list"},
      {C::SetDnsServers{1, {"bad", ""}}, "invalid IP address in DNS list: bad"},
      {C::SetDnsServers{1, {"", "bad"}}, "empty item in the DNS list"},
      {C::SetDnsServers{1, {"0.0.0.0", ""}}, "DNS server 0.0.0.0 is the unspecified address"},
      {C::SetDnsServers{1, {"1.1.1.1", "1.0.0.1", "8.8.8.8", "8.8.4.4", ""}}, "at most 4 DNS servers allowed"},
  });
}

// A static address or gateway that would leave the adapter without a network is refused with the
// reason; the subnet's own addresses count only where the subnet has them (prefix 30 or shorter),
// and a /31 or /32 address takes a gateway outside its subnet, which Windows reaches on-link.
TEST(AdminValidation, StaticIpv4ThatCannotWork) {
  using S = C::SetStaticIpv4;
  expect_cases({
      {S{3, "192.168.1.10", 24, "192.168.1.1"}, std::nullopt},
      {S{3, "10.0.0.5", 30, "10.0.0.6"}, std::nullopt},
      {S{3, "192.168.1.1", 31, "192.168.1.0"}, std::nullopt},
      {S{3, "172.16.5.4", 32, std::nullopt}, std::nullopt},
      {S{3, "10.1.0.0", 15, "10.0.0.1"}, std::nullopt},
      {S{3, "192.168.1.0", 23, std::nullopt}, std::nullopt},
      {S{3, "0.0.0.0", 24, std::nullopt}, "IPv4 address 0.0.0.0 is the unspecified address"},
      {S{3, "255.255.255.255", 24, std::nullopt}, "IPv4 address 255.255.255.255 is the broadcast address"},
      {S{3, "127.0.0.1", 8, std::nullopt}, "IPv4 address 127.0.0.1 is a loopback address"},
      {S{3, "127.255.0.9", 24, "0.0.0.0"}, "IPv4 address 127.255.0.9 is a loopback address"},
      {S{3, "224.0.0.1", 24, std::nullopt}, "IPv4 address 224.0.0.1 is a multicast address"},
      {S{3, "239.1.2.3", 24, std::nullopt}, "IPv4 address 239.1.2.3 is a multicast address"},
      {S{3, "240.0.0.1", 24, std::nullopt}, "IPv4 address 240.0.0.1 is a reserved address"},
      {S{3, "254.9.9.9", 24, std::nullopt}, "IPv4 address 254.9.9.9 is a reserved address"},
      {S{3, "192.168.1.0", 24, "192.168.1.1"}, "IPv4 address 192.168.1.0 is the network address of 192.168.1.0/24"},
      {S{3, "192.168.1.255", 24, std::nullopt}, "IPv4 address 192.168.1.255 is the broadcast address of 192.168.1.0/24"},
      {S{3, "192.168.1.255", 23, std::nullopt}, "IPv4 address 192.168.1.255 is the broadcast address of 192.168.0.0/23"},
      {S{3, "10.0.0.4", 30, std::nullopt}, "IPv4 address 10.0.0.4 is the network address of 10.0.0.4/30"},
      {S{3, "10.0.0.7", 30, std::nullopt}, "IPv4 address 10.0.0.7 is the broadcast address of 10.0.0.4/30"},
      {S{3, "0.0.0.0", 33, std::nullopt}, "IPv4 prefix length must be 1..=32"},
      {S{3, "192.168.1.10", 24, "192.168.1.10"}, "IPv4 gateway 192.168.1.10 is the adapter's own address"},
      {S{3, "192.168.1.10", 24, "192.168.2.1"}, "IPv4 gateway 192.168.2.1 is outside the subnet 192.168.1.0/24"},
      {S{3, "10.0.0.5", 30, "10.0.0.9"}, "IPv4 gateway 10.0.0.9 is outside the subnet 10.0.0.4/30"},
      {S{3, "192.168.1.10", 24, "0.0.0.0"}, "IPv4 gateway 0.0.0.0 is the unspecified address"},
      {S{3, std::nullopt, 24, "0.0.0.0"}, "IPv4 gateway 0.0.0.0 is the unspecified address"},
      {S{3, "192.168.1.10", 24, "192.168.1.0"}, "IPv4 gateway 192.168.1.0 is the network address of 192.168.1.0/24"},
      {S{3, "192.168.1.10", 24, "192.168.1.255"},
       "IPv4 gateway 192.168.1.255 is the broadcast address of 192.168.1.0/24"},
      {S{3, "10.0.0.5", 1, "127.0.0.1"}, "IPv4 gateway 127.0.0.1 is a loopback address"},  // inside 0.0.0.0/1
      // /31 and /32: a gateway outside the subnet is on-link; the unusable ones are still refused.
      {S{3, "172.16.5.4", 32, "172.16.5.1"}, std::nullopt},
      {S{3, "203.0.113.7", 32, "198.51.100.1"}, std::nullopt},
      {S{3, "192.168.1.1", 31, "10.0.0.1"}, std::nullopt},
      {S{3, "172.16.5.4", 32, "172.16.5.4"}, "IPv4 gateway 172.16.5.4 is the adapter's own address"},
      {S{3, "192.168.1.0", 31, "192.168.1.0"}, "IPv4 gateway 192.168.1.0 is the adapter's own address"},
      {S{3, "172.16.5.4", 32, "0.0.0.0"}, "IPv4 gateway 0.0.0.0 is the unspecified address"},
      {S{3, "172.16.5.4", 32, "255.255.255.255"}, "IPv4 gateway 255.255.255.255 is the broadcast address"},
      {S{3, "172.16.5.4", 32, "127.0.0.1"}, "IPv4 gateway 127.0.0.1 is a loopback address"},
      {S{3, "192.168.1.1", 31, "224.0.0.1"}, "IPv4 gateway 224.0.0.1 is a multicast address"},
      {S{3, "192.168.1.1", 31, "240.0.0.1"}, "IPv4 gateway 240.0.0.1 is a reserved address"},
  });
}

// The accepted forms read into bytes: the "::" gap lands where it stands, an IPv4 tail fills
// the last two groups, and hex digits of either case give the same value.
TEST(AdminValidation, AddressesReadIntoBytes) {
  using V6 = std::array<std::uint8_t, 16>;
  // Dotted-quad text reads to four bytes in the order written.
  EXPECT_EQ(parse_ipv4_address("192.0.2.255"), (std::array<std::uint8_t, 4>{192, 0, 2, 255}));
  // A leading zero in any part makes the text unreadable, the same rule the DNS rows show.
  EXPECT_EQ(parse_ipv4_address("192.0.2.01"), std::nullopt);
  // One IPv6 row: the text and the sixteen bytes it must read to, with each group's high byte
  // first.
  struct Six {
    const char* text;
    V6 bytes;
  };
  // "fe80::" lists only two bytes, and the braces zero the other fourteen; the "DB8" and "db8"
  // rows expect identical bytes.
  const Six cases[] = {
      {"::", V6{}},
      {"::1", V6{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"2001:DB8::1", V6{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"2001:db8:0:0:0:0:0:1", V6{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"fe80::", V6{0xfe, 0x80}},
      {"1:2::7:8", V6{0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 8}},
      {"::ffff:192.0.2.1", V6{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 192, 0, 2, 1}},
      {"1:2:3:4:5:6:1.2.3.4", V6{0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 1, 2, 3, 4}},
  };
  // The text is streamed into any failure message, since these rows carry no scoped trace.
  for (const Six& c : cases) EXPECT_EQ(parse_ipv6_address(c.text), c.bytes) << c.text;
  // Among the rejected forms is a bare IPv4 address, which does not read as IPv6 without groups in
  // front of it.
  for (const char* bad : {"1::2::3", "1:2:3:4:5:6:7:8:9", "1:2:3:4:5:6:7:8::", "::1.2.3", "1.2.3.4"})
    EXPECT_EQ(parse_ipv6_address(bad), std::nullopt) << bad;
}

// Active hours Windows would ignore are refused when the pair travels together; either hour
// alone is only range-checked.
TEST(AdminValidation, ActiveHoursPairs) {
  // The span is counted forward and wraps past midnight: 8 to 17 is 9 hours; 6 to 0 and 20 to 14
  // are 18 and pass; 5 to 0 and 20 to 15 are 19 and fail. Equal hours get their own message. Range
  // checks on each hour and on pause_days come before the pair rules, so 24 with 24 names the
  // start hour, and 3 with 3 plus 36 days names pause_days.
  expect_cases({
      {C::SetUpdatePolicy{8, 17, std::nullopt, std::nullopt}, std::nullopt},
      {C::SetUpdatePolicy{6, 0, std::nullopt, std::nullopt}, std::nullopt},
      {C::SetUpdatePolicy{20, 14, std::nullopt, std::nullopt}, std::nullopt},
      {C::SetUpdatePolicy{9, 9, std::nullopt, std::nullopt}, "active hours must start and end at different hours"},
      {C::SetUpdatePolicy{5, 0, std::nullopt, std::nullopt}, "active hours must span at most 18 hours"},
      {C::SetUpdatePolicy{20, 15, std::nullopt, std::nullopt}, "active hours must span at most 18 hours"},
      {C::SetUpdatePolicy{24, 24, std::nullopt, std::nullopt}, "active_hours_start must be 0..=23"},
      {C::SetUpdatePolicy{3, 3, 36, std::nullopt}, "pause_days must be 0..=35"},
      {C::SetUpdatePolicy{7, std::nullopt, std::nullopt, std::nullopt}, std::nullopt},
  });
}

// Startup locations are exactly "HKLM", "HKLM32" or "CommonStartup". Every name must be 1 to 256
// long, not blank, and free of both slashes and NUL; registry names may otherwise hold colons,
// question marks and outer spaces. CommonStartup names are also refused as "." or "..", with a
// colon suffix, with any of < > " | ? *, with control bytes, or ending in a dot or space, though a
// leading space passes.
TEST(AdminValidation, StartupEntriesAndTaskPaths) {
  // Task paths must start with a backslash and name something after it, hold no ".." and no line
  // break, and stay within 260: a backslash plus 259 characters passes, plus 260 fails. The
  // message quotes the path as given.
  expect_cases({
      {C::SetStartupState{"HKLM", "Updater", true}, std::nullopt},
      {C::RemoveStartupEntry{"HKLM32", std::string(256, 'u')}, std::nullopt},
      {C::RemoveStartupEntry{"HKLM32", std::string(257, 'u')}, "invalid startup value name"},
      {C::RemoveStartupEntry{"HKCU", "Updater"}, "unsupported admin startup location: HKCU"},
      {C::RemoveStartupEntry{"hklm", "Updater"}, "unsupported admin startup location: hklm"},
      {C::SetStartupState{"HKLM", " \t", false}, "invalid startup value name"},
      {C::SetStartupState{"HKLM", "a\\b", false}, "invalid startup value name"},
      {C::SetStartupState{"HKLM", "a/b", false}, "invalid startup value name"},
      {C::SetStartupState{"HKLM", std::string("a\0", 2), false}, "invalid startup value name"},
      // Registry value names may hold what file names may not.
      {C::SetStartupState{"HKLM", "Tool: helper?", false}, std::nullopt},
      {C::SetStartupState{"HKLM", " Spaced ", false}, std::nullopt},
      {C::RemoveStartupEntry{"CommonStartup", "Tool.lnk"}, std::nullopt},
      {C::RemoveStartupEntry{"CommonStartup", " Tool.lnk"}, std::nullopt},
      {C::RemoveStartupEntry{"CommonStartup", "."}, "invalid startup value name"},
      {C::RemoveStartupEntry{"CommonStartup", ".."}, "invalid startup value name"},
      {C::RemoveStartupEntry{"CommonStartup", "Tool.lnk:hidden"}, "invalid startup value name"},
      {C::SetStartupState{"CommonStartup", "a<b", true}, "invalid startup value name"},
      {C::SetStartupState{"CommonStartup", "a>b", true}, "invalid startup value name"},
      {C::SetStartupState{"CommonStartup", "a\"b", true}, "invalid startup value name"},
      {C::SetStartupState{"CommonStartup", "a|b", true}, "invalid startup value name"},
      {C::SetStartupState{"CommonStartup", "a?b", true}, "invalid startup value name"},
      {C::SetStartupState{"CommonStartup", "a*b", true}, "invalid startup value name"},
      {C::SetStartupState{"CommonStartup", "a\x01" "b", true}, "invalid startup value name"},
      {C::SetStartupState{"CommonStartup", "Tool.lnk.", true}, "invalid startup value name"},
      {C::SetStartupState{"CommonStartup", "Tool.lnk ", true}, "invalid startup value name"},
      {C::RunScheduledTask{"\\T"}, std::nullopt},
      {C::RunScheduledTask{"\\Microsoft\\Windows\\Task"}, std::nullopt},
      {C::RunScheduledTask{"\\"}, "invalid scheduled task path: \\"},
      {C::RunScheduledTask{"Task"}, "invalid scheduled task path: Task"},
      {C::RunScheduledTask{"\\a..b"}, "invalid scheduled task path: \\a..b"},
      {C::SetScheduledTaskEnabled{"\\a\nb", true}, "invalid scheduled task path: \\a\nb"},
      {C::SetScheduledTaskEnabled{std::string("\\").append(259, 't'), true}, std::nullopt},
      {C::SetScheduledTaskEnabled{std::string("\\").append(260, 't'), true}, std::string("invalid scheduled task path: \\").append(260, 't')},
  });
}

// Device IDs are 1 to 260 long without NUL. The critical-device check compares trimmed text
// without regard to case and only on disabling, so " ACPI\PNP0A08\0" is refused as critical and
// quoted without its space, while a padded ID that is not critical fails as invalid; "ACPIX" is
// not matched. PC names are 1 to 15 ASCII letters, digits or hyphens with no hyphen at either end.
// The only-digits rule runs after that format check, so padded or 16-digit names get the general
// message, while "1-2" passes.
TEST(AdminValidation, DevicesNamesAndVariables) {
  // Lower-case "path" with a value passes, while "Path" with no value is refused; "comSpec" is
  // refused either way. Names are 1 to 128 long, with no leading space, "=" or control byte.
  // Values take up to 2048, and NUL is reported before size, as 2049 NULs show. Time zone
  // identifiers keep quotes but refuse a trailing space, empty text or 129 characters. Restore
  // point descriptions are 1 to 128 visible characters, so a leading tab fails.
  expect_cases({
      {C::SetDeviceEnabled{"USB\\VID_1&PID_2\\3", false}, std::nullopt},
      {C::SetDeviceEnabled{"acpi\\PNP0A08\\0", false}, "refusing to disable critical system device 'acpi\\PNP0A08\\0'"},
      {C::SetDeviceEnabled{"ACPI\\PNP0A08\\0", true}, std::nullopt},
      {C::SetDeviceEnabled{"ACPIX", false}, std::nullopt},
      {C::SetDeviceEnabled{"", true}, "invalid device instance ID"},
      {C::SetDeviceEnabled{std::string(260, 'D'), true}, std::nullopt},
      {C::SetDeviceEnabled{std::string(261, 'D'), true}, "invalid device instance ID"},
      {C::SetDeviceEnabled{std::string("A\0B", 3), true}, "invalid device instance ID"},
      {C::SetDeviceEnabled{" ACPI\\PNP0A08\\0", false}, "refusing to disable critical system device 'ACPI\\PNP0A08\\0'"},
      {C::SetDeviceEnabled{" PCI\\VEN_1 ", true}, "invalid device instance ID"},
      {C::RenameComputer{"DESK-01"}, std::nullopt},
      {C::RenameComputer{std::string(15, 'a')}, std::nullopt},
      {C::RenameComputer{std::string(16, 'a')}, "PC name must be 1..=15 ASCII letters, digits, or hyphens"},
      {C::RenameComputer{"-DESK"}, "PC name must be 1..=15 ASCII letters, digits, or hyphens"},
      {C::RenameComputer{"DESK-"}, "PC name must be 1..=15 ASCII letters, digits, or hyphens"},
      {C::RenameComputer{"DESK_01"}, "PC name must be 1..=15 ASCII letters, digits, or hyphens"},
      {C::RenameComputer{"DÉSK"}, "PC name must be 1..=15 ASCII letters, digits, or hyphens"},
      {C::RenameComputer{" DESK"}, "PC name must be 1..=15 ASCII letters, digits, or hyphens"},
      {C::RenameComputer{""}, "PC name must be 1..=15 ASCII letters, digits, or hyphens"},
      // Windows refuses a name made only of digits.
      {C::RenameComputer{"12345"}, "PC name cannot be only digits"},
      {C::RenameComputer{"0"}, "PC name cannot be only digits"},
      {C::RenameComputer{" 12345 "}, "PC name must be 1..=15 ASCII letters, digits, or hyphens"},
      {C::RenameComputer{std::string(16, '7')}, "PC name must be 1..=15 ASCII letters, digits, or hyphens"},
      {C::RenameComputer{"2024PC"}, std::nullopt},
      {C::RenameComputer{"1-2"}, std::nullopt},
      {C::SetSystemEnvVar{"path", "C:\\bin"}, std::nullopt},
      {C::SetSystemEnvVar{"Path", std::nullopt}, "protected Windows system variable 'Path' cannot be modified"},
      {C::SetSystemEnvVar{"comSpec", "cmd"}, "protected Windows system variable 'comSpec' cannot be modified"},
      {C::SetSystemEnvVar{"COMSPEC", std::nullopt}, "protected Windows system variable 'COMSPEC' cannot be modified"},
      {C::SetSystemEnvVar{"MY_VAR", std::nullopt}, std::nullopt},
      // Windows matches value names by each character's simple upper case: these are WINDIR and
      // SYSTEMROOT to it. Full-width and zero-width look-alikes are other names.
      {C::SetSystemEnvVar{"w\xC4\xB1nd\xC4\xB1r", "C:\\X"},
       "protected Windows system variable 'w\xC4\xB1nd\xC4\xB1r' cannot be modified"},
      {C::SetSystemEnvVar{"\xC5\xBFystemroot", std::nullopt},
       "protected Windows system variable '\xC5\xBFystemroot' cannot be modified"},
      {C::SetSystemEnvVar{"\xEF\xBC\xB7INDIR", "C:\\X"}, std::nullopt},
      {C::SetSystemEnvVar{"WIN\xE2\x80\x8B" "DIR", "C:\\X"}, std::nullopt},
      {C::SetSystemEnvVar{" COMSPEC", "x"}, "invalid system environment variable name"},
      {C::SetSystemEnvVar{"A=B", "x"}, "invalid system environment variable name"},
      {C::SetSystemEnvVar{"A\x1b" "B", "x"}, "invalid system environment variable name"},
      {C::SetSystemEnvVar{std::string(128, 'V'), "x"}, std::nullopt},
      {C::SetSystemEnvVar{std::string(129, 'V'), "x"}, "invalid system environment variable name"},
      {C::SetSystemEnvVar{"V", std::string(2048, 'x')}, std::nullopt},
      {C::SetSystemEnvVar{"V", std::string(2049, 'x')}, "system environment variable value too large"},
      {C::SetSystemEnvVar{"V", std::string("a\0", 2)}, "system environment variable value contains a NUL character"},
      {C::SetSystemEnvVar{"V", std::string(2049, '\0')}, "system environment variable value contains a NUL character"},
      {C::SetTimeZone{"Pacific Standard Time"}, std::nullopt},
      {C::SetTimeZone{"Pacific \"Standard\" Time"}, std::nullopt},
      {C::SetTimeZone{"Pacific Standard Time "}, "invalid timezone identifier"},
      {C::SetTimeZone{std::string(129, 'z')}, "invalid timezone identifier"},
      {C::SetTimeZone{""}, "invalid timezone identifier"},
      {C::CreateSystemRestorePoint{"Before \"driver\" update"}, std::nullopt},
      {C::CreateSystemRestorePoint{std::string(128, 'r')}, std::nullopt},
      {C::CreateSystemRestorePoint{std::string(129, 'r')}, "restore point description must be 1..=128 visible characters"},
      {C::CreateSystemRestorePoint{"\tBefore"}, "restore point description must be 1..=128 visible characters"},
  });
}

// Hosts content may be empty or up to 65536 bytes without NUL. Update IDs are 1 to 128 long, not
// blank and without line breaks, and the refusal quotes the ID; an empty list passes.
// SetUpdatePolicy rows with several faults report the first in field order: start hour, then end
// hour, then pause_days.
TEST(AdminValidation, LimitsAndCounts) {
  // Each of these 65 IDs is invalid on its own, so the count refusal proves the count is checked
  // before any single ID.
  std::vector<std::string> ids65(65, std::string("\n"));
  // sudo_mode runs from 0 to 3, and the other two options may be left unset.
  expect_cases({
      {C::WriteHostsFile{""}, std::nullopt},
      {C::WriteHostsFile{std::string(65536, 'h')}, std::nullopt},
      {C::WriteHostsFile{std::string(65537, 'h')}, "hosts file content exceeds 64 KB or contains null byte"},
      {C::WriteHostsFile{std::string("a\0", 2)}, "hosts file content exceeds 64 KB or contains null byte"},
      {C::SetDeveloperOptions{true, false, 3}, std::nullopt},
      {C::SetDeveloperOptions{std::nullopt, std::nullopt, 4}, "sudo_mode must be 0..=3"},
      {C::SetUpdatePolicy{23, 0, 35, true}, std::nullopt},
      {C::SetUpdatePolicy{24, 99, 99, std::nullopt}, "active_hours_start must be 0..=23"},
      {C::SetUpdatePolicy{std::nullopt, 24, 99, std::nullopt}, "active_hours_end must be 0..=23"},
      {C::SetUpdatePolicy{std::nullopt, std::nullopt, 36, std::nullopt}, "pause_days must be 0..=35"},
      {C::InstallWindowsUpdates{{}}, std::nullopt},
      {C::InstallWindowsUpdates{ids65}, "too many update IDs requested at once"},
      {C::InstallWindowsUpdates{{"ok", std::string(128, 'u')}}, std::nullopt},
      {C::InstallWindowsUpdates{{"ok", std::string(129, 'u')}}, "invalid update ID: " + std::string(129, 'u')},
      {C::InstallWindowsUpdates{{" "}}, "invalid update ID:  "},
      {C::InstallWindowsUpdates{{"id\n"}}, "invalid update ID: id\n"},
  });
}

// Apply batches hold 1 to 32 tweaks, repeats allowed, and each tweak must be one that needs the
// elevated helper; one that does not is named by its identifier text, such as 'feedback_never'.
// Revert batches hold 1 to 32 items, each pairing a tweak with the original value to restore.
TEST(AdminValidation, StreamlineBatches) {
  using T = StreamlineTweakId;
  // Service start types 2 and 4 pass, while 1 and 5 are refused. The elevation rule is checked
  // before the stored value, so a tweak that needs no elevation is named for that even with start
  // type 9.
  expect_cases({
      {C::StreamlineApplyBatch{{T::SearchHighlights, T::DisableFaxService}}, std::nullopt},
      {C::StreamlineApplyBatch{{}}, "streamline apply batch must contain 1..=32 tweaks"},
      {C::StreamlineApplyBatch{std::vector<T>(32, T::WidgetsPolicy)}, std::nullopt},
      {C::StreamlineApplyBatch{std::vector<T>(33, T::WidgetsPolicy)}, "streamline apply batch must contain 1..=32 tweaks"},
      {C::StreamlineApplyBatch{{T::WidgetsPolicy, T::FeedbackFrequencyNever}},
       "tweak 'feedback_never' does not require elevated helper execution"},
      {C::StreamlineRevertBatch{{}}, "streamline revert batch must contain 1..=32 items"},
      {C::StreamlineRevertBatch{std::vector<StreamlineRevertItem>(33, {T::CeipUsbTask, O::TaskEnabled{true}})},
       "streamline revert batch must contain 1..=32 items"},
      {C::StreamlineRevertBatch{{{T::DisablePrintSpooler, O::ServiceStartType{2}},
                                 {T::DisableFaxService, O::ServiceStartType{4}},
                                 {T::DiagnosticDataRequired, O::RegAbsent{}},
                                 {T::WidgetsPolicy, O::RegDword{7}}}},
       std::nullopt},
      {C::StreamlineRevertBatch{{{T::DisablePrintSpooler, O::ServiceStartType{1}}}},
       "invalid service start type 1 in streamline revert"},
      {C::StreamlineRevertBatch{{{T::DisablePrintSpooler, O::ServiceStartType{5}}}},
       "invalid service start type 5 in streamline revert"},
      {C::StreamlineRevertBatch{{{T::AdvertisingId, O::ServiceStartType{9}}}},
       "tweak 'advertising_id' does not require elevated helper execution"},
  });
}

// These commands carry no fields or only booleans, leaving the validator nothing to refuse, so
// every row expects acceptance.
TEST(AdminValidation, VariantsWithoutRulesAlwaysPass) {
  expect_cases({
      {C::SetHibernateEnabled{false}, std::nullopt},
      {C::CleanWindowsTemp{}, std::nullopt},
      {C::SetHagsEnabled{true}, std::nullopt},
      {C::SetRemoteDesktopEnabled{false}, std::nullopt},
      {C::RestartComputer{}, std::nullopt},
      {C::SyncSystemTime{}, std::nullopt},
      {C::FlushDnsCache{}, std::nullopt},
      {C::Ping{}, std::nullopt},
  });
}

}  // namespace
}  // namespace core_model
