/*
 * Tests the admin wire format, where serialize_admin_command, parse_admin_command,
 * serialize_admin_event and parse_admin_event turn AdminCommand and AdminEvent values into JSON
 * text and back. Golden tables pin the exact bytes written for each value and check that parsing
 * those bytes gives an equal value. Further tables list other spellings the reader must accept,
 * and malformed inputs whose error text must match exactly, including line and byte column. Every
 * parse result is checked through ok() and error_text() before its value is dereferenced. Unit
 * variants travel as a bare JSON string, and all others as a one-key object wrapping their fields.
 */
#include "core_model/admin_wire.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace core_model {
namespace {

using C = AdminCommand;
using O = StreamlineOriginalValue;

// Builds the selector shared by the SetFirewallRuleEnabled and DeleteFirewallRule entries. Its
// empty local_ports shows an empty string written as "", and each backslash in the application
// path is written doubled in the JSON.
FirewallRuleSelector sample_selector() {
  return {"Core Networking - DNS (UDP-Out)", "Outbound", "UDP", "", "%SystemRoot%\\system32\\svchost.exe"};
}

// Pairs a command with the exact text serialize_admin_command must produce and parse_admin_command
// must read back into an equal command.
struct Golden {
  AdminCommand command;
  std::string bytes;
};

// Every variant, written exactly as the helper expects to read it.
std::vector<Golden> golden_commands() {
  return {
      {C::SetDnsServers{12, {"1.1.1.1", "2606:4700:4700::1111"}},
       R"({"SetDnsServers":{"interface_index":12,"servers":["1.1.1.1","2606:4700:4700::1111"]}})"},
      {C::SetStaticIpv4{7, std::nullopt, 24, std::nullopt},
       R"({"SetStaticIpv4":{"interface_index":7,"address":null,"prefix_length":24,"gateway":null}})"},
      {C::SetStaticIpv4{4294967295u, "192.168.1.20", 255, "192.168.1.1"},
       R"({"SetStaticIpv4":{"interface_index":4294967295,"address":"192.168.1.20","prefix_length":255,"gateway":"192.168.1.1"}})"},
      {C::RevealWifiPassword{"{0b6f7a1c-3d2e-4f50-9a8b-7c6d5e4f3a2b}", "Café \"Net\""},
       R"({"RevealWifiPassword":{"interface_guid":"{0b6f7a1c-3d2e-4f50-9a8b-7c6d5e4f3a2b}","ssid":"Café \"Net\""}})"},
      {C::SetAdapterEnabled{12, false}, R"({"SetAdapterEnabled":{"interface_index":12,"enabled":false}})"},
      {C::SetServiceState{"Spooler", true}, R"({"SetServiceState":{"service_name":"Spooler","running":true}})"},
      {C::SetServiceStartType{"Fax", "disabled"},
       R"({"SetServiceStartType":{"service_name":"Fax","start_type":"disabled"}})"},
      {C::SetStartupState{"HKLM32", "Updater", true},
       R"({"SetStartupState":{"location":"HKLM32","name":"Updater","enabled":true}})"},
      {C::RemoveStartupEntry{"CommonStartup", "Tool.lnk"},
       R"({"RemoveStartupEntry":{"location":"CommonStartup","name":"Tool.lnk"}})"},
      {C::SetDeviceEnabled{"USB\\VID_046D&PID_C52B\\5&2B0A", false},
       R"({"SetDeviceEnabled":{"instance_id":"USB\\VID_046D&PID_C52B\\5&2B0A","enabled":false}})"},
      {C::SetFirewallProfileEnabled{"public", true},
       R"({"SetFirewallProfileEnabled":{"profile":"public","enabled":true}})"},
      {C::SetFirewallRuleEnabled{sample_selector(), false},
       R"j({"SetFirewallRuleEnabled":{"selector":{"name":"Core Networking - DNS (UDP-Out)","direction":"Outbound","protocol":"UDP","local_ports":"","application":"%SystemRoot%\\system32\\svchost.exe"},"enabled":false}})j"},
      {C::CreateFirewallRule{"Game server", "Inbound", "Allow", "TCP", "80, 443", "C:/Games/srv.exe",
                             "line one\nsaid \"hi\"\t\x01/"},
       R"({"CreateFirewallRule":{"name":"Game server","direction":"Inbound","action":"Allow","protocol":"TCP","local_ports":"80, 443","application":"C:/Games/srv.exe","description":"line one\nsaid \"hi\"\t\u0001/"}})"},
      {C::DeleteFirewallRule{sample_selector()},
       R"j({"DeleteFirewallRule":{"selector":{"name":"Core Networking - DNS (UDP-Out)","direction":"Outbound","protocol":"UDP","local_ports":"","application":"%SystemRoot%\\system32\\svchost.exe"}}})j"},
      {C::SetScheduledTaskEnabled{"\\Microsoft\\Windows\\Defrag\\ScheduledDefrag", true},
       R"({"SetScheduledTaskEnabled":{"task_path":"\\Microsoft\\Windows\\Defrag\\ScheduledDefrag","enabled":true}})"},
      {C::RunScheduledTask{"\\MyTask"}, R"({"RunScheduledTask":{"task_path":"\\MyTask"}})"},
      {C::SetActivePowerPlan{"381b4222-f694-41f0-9685-ff5bb260df2e"},
       R"({"SetActivePowerPlan":{"guid":"381b4222-f694-41f0-9685-ff5bb260df2e"}})"},
      {C::CreatePowerPlan{"381b4222-f694-41f0-9685-ff5bb260df2e", "Quiet", true},
       R"({"CreatePowerPlan":{"source_guid":"381b4222-f694-41f0-9685-ff5bb260df2e","name":"Quiet","activate":true}})"},
      {C::DeletePowerPlan{"0b6f7a1c-3d2e-4f50-9a8b-7c6d5e4f3a2b"},
       R"({"DeletePowerPlan":{"guid":"0b6f7a1c-3d2e-4f50-9a8b-7c6d5e4f3a2b"}})"},
      {C::UpdatePowerPlanSettings{"0b6f7a1c-3d2e-4f50-9a8b-7c6d5e4f3a2b", 600, std::nullopt, 1800, std::nullopt,
                                  100, 80, std::nullopt, 1, std::nullopt, 3},
       R"({"UpdatePowerPlanSettings":{"guid":"0b6f7a1c-3d2e-4f50-9a8b-7c6d5e4f3a2b","ac_display_timeout_sec":600,"dc_display_timeout_sec":null,"ac_sleep_timeout_sec":1800,"dc_sleep_timeout_sec":null,"ac_max_cpu_percent":100,"dc_max_cpu_percent":80,"ac_lid_action":null,"dc_lid_action":1,"ac_power_button_action":null,"dc_power_button_action":3}})"},
      {C::SetHibernateEnabled{true}, R"({"SetHibernateEnabled":{"enabled":true}})"},
      {C::RenameComputer{"DESK-01"}, R"({"RenameComputer":{"new_name":"DESK-01"}})"},
      {C::SetSystemEnvVar{"JAVA_HOME", "C:\\Java"}, R"({"SetSystemEnvVar":{"name":"JAVA_HOME","value":"C:\\Java"}})"},
      {C::SetSystemEnvVar{"OLD_VAR", std::nullopt}, R"({"SetSystemEnvVar":{"name":"OLD_VAR","value":null}})"},
      {C::CleanWindowsTemp{}, R"("CleanWindowsTemp")"},
      {C::SetHagsEnabled{false}, R"({"SetHagsEnabled":{"enabled":false}})"},
      {C::SetDeveloperOptions{true, std::nullopt, 2},
       R"({"SetDeveloperOptions":{"developer_mode":true,"long_paths":null,"sudo_mode":2}})"},
      {C::SetRemoteDesktopEnabled{true}, R"({"SetRemoteDesktopEnabled":{"enabled":true}})"},
      {C::WriteHostsFile{"127.0.0.1 localhost\r\n# ünïcode ✓\r\n"},
       R"({"WriteHostsFile":{"content":"127.0.0.1 localhost\r\n# ünïcode ✓\r\n"}})"},
      {C::SetUpdatePolicy{8, 17, std::nullopt, false},
       R"({"SetUpdatePolicy":{"active_hours_start":8,"active_hours_end":17,"pause_days":null,"delivery_opt_p2p":false}})"},
      {C::SetTimeZone{"W. Europe Standard Time"}, R"({"SetTimeZone":{"timezone_id":"W. Europe Standard Time"}})"},
      {C::InstallWindowsUpdates{{"a1b2-c3", "d4e5-f6"}},
       R"({"InstallWindowsUpdates":{"update_ids":["a1b2-c3","d4e5-f6"]}})"},
      {C::InstallWindowsUpdates{{}}, R"({"InstallWindowsUpdates":{"update_ids":[]}})"},
      {C::StreamlineApplyBatch{{StreamlineTweakId::SearchHighlights, StreamlineTweakId::DisableFaxService}},
       R"({"StreamlineApplyBatch":{"tweaks":["SearchHighlights","DisableFaxService"]}})"},
      {C::StreamlineRevertBatch{{{StreamlineTweakId::AdvertisingId, O::RegAbsent{}},
                                 {StreamlineTweakId::DisablePrintSpooler, O::ServiceStartType{2}},
                                 {StreamlineTweakId::WidgetsPolicy, O::RegDword{4294967295u}},
                                 {StreamlineTweakId::CeipUsbTask, O::TaskEnabled{true}}}},
       R"({"StreamlineRevertBatch":{"items":[{"tweak_id":"AdvertisingId","original":"RegAbsent"},{"tweak_id":"DisablePrintSpooler","original":{"ServiceStartType":2}},{"tweak_id":"WidgetsPolicy","original":{"RegDword":4294967295}},{"tweak_id":"CeipUsbTask","original":{"TaskEnabled":true}}]}})"},
      {C::CreateSystemRestorePoint{"Before driver update"},
       R"({"CreateSystemRestorePoint":{"description":"Before driver update"}})"},
      // Only the short escapes and \u00xx below 0x20; DEL, U+2028 and "/" go out as they are.
      {C::CreateSystemRestorePoint{"\b\f\r\x1f\x7f\xE2\x80\xA8/\\"},
       "{\"CreateSystemRestorePoint\":{\"description\":\"\\b\\f\\r\\u001f\x7f\xE2\x80\xA8/\\\\\"}}"},
      {C::RestartComputer{}, R"("RestartComputer")"},
      {C::SyncSystemTime{}, R"("SyncSystemTime")"},
      {C::FlushDnsCache{}, R"("FlushDnsCache")"},
      {C::Ping{}, R"("Ping")"},
  };
}

// Each entry is checked both ways: the serialized command must equal the golden bytes, and parsing
// those bytes must give back an equal command. The set of variant indices lets the final check
// catch a variant that has no entry in the table.
TEST(AdminWire, EveryCommandWritesItsGoldenBytesAndReadsBackEqual) {
  std::set<std::size_t> variants_seen;
  for (const auto& [command, bytes] : golden_commands()) {
    // Labels any failure with the entry's expected bytes, so a failing case can be found in the
    // long table.
    SCOPED_TRACE(bytes);
    // index() is the position of the active alternative in the command's variant. Entries for the
    // same variant, such as the two SetStaticIpv4 ones, collapse in the set, so only distinct
    // variants are counted.
    variants_seen.insert(command.value.index());
    EXPECT_EQ(serialize_admin_command(command), bytes);
    const auto back = parse_admin_command(bytes);
    // ASSERT_TRUE ends the test here on failure, so *back.value below is only reached when parsing
    // succeeded.
    ASSERT_TRUE(back.ok()) << back.error_text();
    EXPECT_EQ(*back.value, command);
  }
  // Assuming kAdminCommandVariantCount equals the number of alternatives, adding a variant without
  // a golden entry makes this count come up short.
  EXPECT_EQ(variants_seen.size(), kAdminCommandVariantCount);
  // The text "Ping" plus its two quotes is 4 + 2 = 6 bytes. So a unit variant is written with no
  // wrapping object, no whitespace and no trailing newline.
  EXPECT_EQ(serialize_admin_command(C::Ping{}).size(), 6u);
}

// Progress carries bytes_done 18446744073709551615 (the u64 maximum) and bytes_total 0 to show
// both ends of the range survive. Heartbeat is a bare string. Done wraps a record of ok, message
// and reboot_required, tried here with both values of each bool.
TEST(AdminWire, EventsWriteTheirGoldenBytesAndReadBackEqual) {
  const std::vector<std::pair<AdminEvent, std::string>> cases = {
      {AdminEvent::Progress{"Downloading", 42, 2, 5, "2026-12 Cumulative Update (KB5048667)",
                            18446744073709551615ull, 0},
       R"j({"Progress":{"phase":"Downloading","percent":42,"current_index":2,"total_count":5,"current_title":"2026-12 Cumulative Update (KB5048667)","bytes_done":18446744073709551615,"bytes_total":0}})j"},
      {AdminEvent::Heartbeat{}, R"("Heartbeat")"},
      {AdminEvent::Done{{true, "Pong", false}}, R"({"Done":{"ok":true,"message":"Pong","reboot_required":false}})"},
      {AdminEvent::Done{{false, "Access is denied. (0x80070005)", true}},
       R"j({"Done":{"ok":false,"message":"Access is denied. (0x80070005)","reboot_required":true}})j"},
  };
  // Same two-way check as for commands: exact bytes out, and an equal event back.
  for (const auto& [event, bytes] : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(serialize_admin_event(event), bytes);
    const auto back = parse_admin_event(bytes);
    // Stops before dereferencing value if the event did not parse.
    ASSERT_TRUE(back.ok()) << back.error_text();
    EXPECT_EQ(*back.value, event);
  }
}

// Other spellings of the same data that a reader must take.
TEST(AdminWire, AcceptsEquivalentForms) {
  // A unit variant may also be written as {"Ping":null}, and whitespace (space, tab, CR, LF) may
  // sit around any token. A record body may list its fields in any order, or give them by position
  // as an array. Unknown members are skipped whatever their type, even when the same unknown key
  // appears twice, so only known fields are checked for duplicates. Absent optional fields become
  // std::nullopt, so {} is a full SetDeveloperOptions or SetUpdatePolicy body. Tweak ids may be
  // bare strings or {"Name":null}.
  const std::vector<std::pair<std::string, AdminCommand>> commands = {
      {R"({"Ping":null})", C::Ping{}},
      {" \t\r\n{ \"Ping\" \n: null\r\n}\n", C::Ping{}},
      {"\"Ping\"\n", C::Ping{}},
      {R"({"SetDnsServers":{"servers":["::1"],"interface_index":3}})", C::SetDnsServers{3, {"::1"}}},
      {R"({"SetDnsServers":[7,["8.8.8.8"]]})", C::SetDnsServers{7, {"8.8.8.8"}}},
      {R"({"SetHagsEnabled":{"note":{"a":[1,{"b":null}]},"enabled":true,"note":-2.5e3}})", C::SetHagsEnabled{true}},
      {R"({"SetStaticIpv4":{"interface_index":9,"prefix_length":24}})",
       C::SetStaticIpv4{9, std::nullopt, 24, std::nullopt}},
      {R"({"SetDeveloperOptions":{}})", C::SetDeveloperOptions{}},
      {R"({"SetHagsEnabled":{"enabled":true,"x":1e400,"y":"\ud800"}})", C::SetHagsEnabled{true}},
      {R"({"SetUpdatePolicy":{}})", C::SetUpdatePolicy{}},
      {R"({"SetUpdatePolicy":[null,23,null,true]})", C::SetUpdatePolicy{std::nullopt, 23, std::nullopt, true}},
      {R"({"SetAdapterEnabled":{"interface_index":4294967295,"enabled":true}})",
       C::SetAdapterEnabled{4294967295u, true}},
      {R"({"StreamlineApplyBatch":{"tweaks":[]}})", C::StreamlineApplyBatch{}},
      {R"({"StreamlineApplyBatch":{"tweaks":["AdvertisingId",{"SearchHighlights":null}]}})",
       C::StreamlineApplyBatch{{StreamlineTweakId::AdvertisingId, StreamlineTweakId::SearchHighlights}}},
      {R"({"StreamlineRevertBatch":{"items":[{"original":{"TaskEnabled":true},"tweak_id":"CeipUsbTask"},["CeipUsbTask",{"RegAbsent":null}]]}})",
       C::StreamlineRevertBatch{{{StreamlineTweakId::CeipUsbTask, O::TaskEnabled{true}},
                                 {StreamlineTweakId::CeipUsbTask, O::RegAbsent{}}}}},
      {R"({"DeleteFirewallRule":[["r","Inbound","TCP","","app"]]})",
       C::DeleteFirewallRule{{"r", "Inbound", "TCP", "", "app"}}},
      {R"({"\u0050ing":null})", C::Ping{}},
      {R"({"RevealWifiPassword":{"interface_guid":"g","\u0073sid":"\ud83d\ude00 \u00e9\/"}})",
       C::RevealWifiPassword{"g", "\xF0\x9F\x98\x80 \xC3\xA9/"}},
  };
  for (const auto& [text, expected] : commands) {
    SCOPED_TRACE(text);
    const auto got = parse_admin_command(text);
    // An accepted form that fails to parse ends the test with the reader's error text.
    ASSERT_TRUE(got.ok()) << got.error_text();
    EXPECT_EQ(*got.value, expected);
  }

  // A skipped member may nest far deeper than any field.
  const std::string deep = std::string(600, '[') + std::string(600, ']');
  // The body becomes {"SetHagsEnabled":{"enabled":false,"x":[[...]]}} with 600 nested arrays under
  // "x". The parse must succeed, so skipping an unknown value tolerates at least that depth.
  const auto got = parse_admin_command(R"({"SetHagsEnabled":{"enabled":false,"x":)" + deep + "}}");
  ASSERT_TRUE(got.ok()) << got.error_text();

  // When reboot_required is missing, Done reads it as false, either from an object or from a
  // two-element array, and a three-element array supplies it. Progress ignores the unknown "eta"
  // member.
  const std::vector<std::pair<std::string, AdminEvent>> events = {
      {R"({"Heartbeat":null})", AdminEvent::Heartbeat{}},
      {R"({"Done":{"ok":true,"message":"x"}})", AdminEvent::Done{{true, "x", false}}},
      {R"({"Done":[true,"x"]})", AdminEvent::Done{{true, "x", false}}},
      {R"({"Done":[false,"x",true]})", AdminEvent::Done{{false, "x", true}}},
      {R"({"Progress":{"phase":"Installing","percent":100,"current_index":1,"total_count":1,"current_title":"","bytes_done":5,"bytes_total":9,"eta":"soon"}})",
       AdminEvent::Progress{"Installing", 100, 1, 1, "", 5, 9}},
  };
  for (const auto& [text, expected] : events) {
    SCOPED_TRACE(text);
    const auto event = parse_admin_event(text);
    ASSERT_TRUE(event.ok()) << event.error_text();
    EXPECT_EQ(*event.value, expected);
  }
}

// Pairs an input with the exact error_text the parser must report for it.
struct Rejected {
  std::string input;
  std::string text;
};

// Works for both parse_admin_command and parse_admin_event, since the body only uses ok() and
// error_text() on the result. ASSERT_FALSE returns from this helper at the first input that
// parses, so later cases are not checked but the test is still marked failed.
template <class Parse>
void expect_rejected(const std::vector<Rejected>& cases, Parse parse) {
  for (const auto& [input, text] : cases) {
    SCOPED_TRACE(input);
    const auto got = parse(input);
    ASSERT_FALSE(got.ok());
    // Compares the whole message, so changing any word or position in the reader's errors fails
    // here.
    EXPECT_EQ(got.error_text(), text);
  }
}

// The unknown-variant message lists every command name, backquoted and comma-separated, in the
// same order as the golden table. Adding or reordering a variant changes this text.
std::string all_command_names() {
  return "`SetDnsServers`, `SetStaticIpv4`, `RevealWifiPassword`, `SetAdapterEnabled`, `SetServiceState`, "
         "`SetServiceStartType`, `SetStartupState`, `RemoveStartupEntry`, `SetDeviceEnabled`, "
         "`SetFirewallProfileEnabled`, `SetFirewallRuleEnabled`, `CreateFirewallRule`, `DeleteFirewallRule`, "
         "`SetScheduledTaskEnabled`, `RunScheduledTask`, `SetActivePowerPlan`, `CreatePowerPlan`, "
         "`DeletePowerPlan`, `UpdatePowerPlanSettings`, `SetHibernateEnabled`, `RenameComputer`, "
         "`SetSystemEnvVar`, `CleanWindowsTemp`, `SetHagsEnabled`, `SetDeveloperOptions`, "
         "`SetRemoteDesktopEnabled`, `WriteHostsFile`, `SetUpdatePolicy`, `SetTimeZone`, "
         "`InstallWindowsUpdates`, `StreamlineApplyBatch`, `StreamlineRevertBatch`, "
         "`CreateSystemRestorePoint`, `RestartComputer`, `SyncSystemTime`, `FlushDnsCache`, `Ping`";
}

// Positions are 1-based line and byte column, and usually point at the last byte read when the
// fault was found. For `"ping"` that is column 6, the closing quote. For {"Ping":1} it is column
// 9, the digit. A bare name for a variant that needs a body, such as "SetDnsServers", fails with
// no position. Only a single string or one-key object is a command: {}, [], a number, a second
// variant key, a leading byte-order mark and anything after the value are all rejected.
TEST(AdminWire, RejectsMalformedRequestsWithExactTexts) {
  // Integers are range-checked against the field type: 256 fails as u8 and 4294967296 as u32. Any
  // number with a fraction or exponent is typed as floating point (1.5e3 is shown as 1500.0), as
  // are -0 and integers outside the 64-bit ranges, and all of these are rejected for integer
  // fields. 1e999 in a read field fails as out of range, and leading zeros are invalid. An array
  // body must have exactly as many elements as the record has fields.
  const std::vector<Rejected> cases = {
      // Variant names and shapes.
      {R"("ping")", "unknown variant `ping`, expected one of " + all_command_names() + " at line 1 column 6"},
      {R"("SetDnsServers")", "invalid type: unit variant, expected struct variant"},
      {R"({"Ping":1})", "invalid type: integer `1`, expected unit at line 1 column 9"},
      {R"({"Ping":{}})", "invalid type: map, expected unit at line 1 column 8"},
      {R"({"Ping":null,"FlushDnsCache":null})", "expected value at line 1 column 12"},
      {"{}", "expected value at line 1 column 2"},
      {"[]", "expected value at line 1 column 1"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"\xEF\xBB\xBF\"Ping\"", "expected value at line 1 column 1"},
      {"\"Ping\" x", "trailing characters at line 1 column 8"},
      {"\"Ping\"\"Ping\"", "trailing characters at line 1 column 7"},
      {"{\"Ping\":null}\n{}", "trailing characters at line 2 column 1"},
      {"{1:null}", "key must be a string at line 1 column 2"},
      {R"({"Ping" null})", "expected `:` at line 1 column 9"},
      {R"({"Ping":null)", "EOF while parsing an object at line 1 column 12"},
      {"5", "expected value at line 1 column 1"},
      {R"({"Ping":)", "EOF while parsing a value at line 1 column 8"},
      {R"({"SetDnsServers":null})",
       "invalid type: null, expected struct variant AdminCommand::SetDnsServers at line 1 column 21"},
      {R"({"DeleteFirewallRule":{"selector":"r"}})",
       "invalid type: string \"r\", expected struct FirewallRuleSelector at line 1 column 37"},
      // Records: missing, duplicate, array form.
      {R"({"SetDnsServers":{"interface_index":1}})", "missing field `servers` at line 1 column 38"},
      {R"({"SetDnsServers":{}})", "missing field `interface_index` at line 1 column 19"},
      {R"({"SetHagsEnabled":{"enabled":true,"enabled":false}})", "duplicate field `enabled` at line 1 column 43"},
      {R"({"SetSystemEnvVar":{"name":"A","value":null,"value":"x"}})", "duplicate field `value` at line 1 column 51"},
      {R"({"SetDnsServers":[1]})",
       "invalid length 1, expected struct variant AdminCommand::SetDnsServers with 2 elements at line 1 column 20"},
      {R"({"SetHagsEnabled":[]})",
       "invalid length 0, expected struct variant AdminCommand::SetHagsEnabled with 1 element at line 1 column 20"},
      {R"({"SetUpdatePolicy":[null,null,null]})",
       "invalid length 3, expected struct variant AdminCommand::SetUpdatePolicy with 4 elements at line 1 column 35"},
      {R"({"SetDnsServers":[7,[],1]})", "trailing characters at line 1 column 24"},
      {R"({"SetDnsServers":[7,[],]})", "trailing comma at line 1 column 24"},
      {R"({"SetDnsServers":"x"})", "invalid type: string \"x\", expected struct variant AdminCommand::SetDnsServers at line 1 column 20"},
      {R"({"SetDnsServers":{"interface_index":1,"servers":[],}})", "trailing comma at line 1 column 52"},
      {R"({"SetDnsServers":{"interface_index":1 "servers":[]}})", "expected `,` or `}` at line 1 column 39"},
      // Numbers and types.
      {R"({"SetStaticIpv4":{"interface_index":1,"prefix_length":256}})",
       "invalid value: integer `256`, expected u8 at line 1 column 57"},
      {R"({"SetStaticIpv4":{"interface_index":1,"prefix_length":-1}})",
       "invalid value: integer `-1`, expected u8 at line 1 column 56"},
      {R"({"SetStaticIpv4":{"interface_index":1,"prefix_length":24.0}})",
       "invalid type: floating point `24.0`, expected u8 at line 1 column 58"},
      {R"({"SetStaticIpv4":{"interface_index":1,"prefix_length":"24"}})",
       "invalid type: string \"24\", expected u8 at line 1 column 58"},
      {R"({"SetAdapterEnabled":{"interface_index":4294967296,"enabled":true}})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 50"},
      {R"({"SetAdapterEnabled":{"interface_index":-0,"enabled":true}})",
       "invalid type: floating point `-0.0`, expected u32 at line 1 column 42"},
      {R"({"SetAdapterEnabled":{"interface_index":1,"enabled":1}})",
       "invalid type: integer `1`, expected a boolean at line 1 column 53"},
      {R"({"SetAdapterEnabled":{"interface_index":1,"enabled":tru}})", "expected ident at line 1 column 56"},
      {R"({"SetAdapterEnabled":{"interface_index":01,"enabled":true}})", "invalid number at line 1 column 42"},
      {R"({"SetAdapterEnabled":{"interface_index":1e999,"enabled":true}})", "number out of range at line 1 column 45"},
      {R"({"SetAdapterEnabled":{"interface_index":-9223372036854775808}})",
       "invalid value: integer `-9223372036854775808`, expected u32 at line 1 column 60"},
      {R"({"SetAdapterEnabled":{"interface_index":-9223372036854775809}})",
       "invalid type: floating point `-9223372036854775808.0`, expected u32 at line 1 column 60"},
      {R"({"SetAdapterEnabled":{"interface_index":18446744073709551616}})",
       "invalid type: floating point `18446744073709551616.0`, expected u32 at line 1 column 60"},
      {R"({"SetAdapterEnabled":{"interface_index":1.5e3}})",
       "invalid type: floating point `1500.0`, expected u32 at line 1 column 45"},
      {R"({"SetAdapterEnabled":{"interface_index":1.}})", "invalid number at line 1 column 43"},
      {R"({"SetAdapterEnabled":{"interface_index":1e+}})", "invalid number at line 1 column 44"},
      {R"({"SetAdapterEnabled":{"interface_index":-}})", "invalid number at line 1 column 42"},
      {R"({"SetAdapterEnabled":{"interface_index":null}})", "invalid type: null, expected u32 at line 1 column 44"},
      {R"({"SetStaticIpv4":{"interface_index":1,"prefix_length":"a\"b\\c\n\u0007\u0085"}})",
       "invalid type: string \"a\\\"b\\\\c\\n\\u{7}\\u{85}\", expected u8 at line 1 column 77"},
      {R"({"SetTimeZone":{"timezone_id":["x"]}})", "invalid type: sequence, expected a string at line 1 column 30"},
      {R"({"InstallWindowsUpdates":{"update_ids":"a"}})", "invalid type: string \"a\", expected a sequence at line 1 column 42"},
      {R"({"SetSystemEnvVar":{"name":"A","value":nul}})", "expected ident at line 1 column 43"},
      // Streamline enumerations.
      {R"({"StreamlineApplyBatch":{"tweaks":[5]}})", "expected value at line 1 column 36"},
      {R"({"StreamlineApplyBatch":{"tweaks":["Advertising"]}})",
       "unknown variant `Advertising`, expected one of `AdvertisingId`, `TailoredExperiences`, `StartRecommendations`, "
       "`FeedbackFrequencyNever`, `LockScreenFunFacts`, `SettingsSuggestedContent`, `WelcomeExperienceTips`, "
       "`WebsiteLanguageOptOut`, `DiagnosticDataRequired`, `SearchHighlights`, `WidgetsPolicy`, "
       "`CeipConsolidatorTask`, `CeipUsbTask`, `DisablePrintSpooler`, `DisableWmpNetworkSharing`, "
       "`ManualOfflineMaps`, `DisableRetailDemo`, `DisableFaxService` at line 1 column 48"},
      {R"({"StreamlineRevertBatch":{"items":[{"tweak_id":"CeipUsbTask","original":"RegDword"}]}})",
       "invalid type: unit variant, expected newtype variant at line 1 column 83"},
      {R"({"StreamlineRevertBatch":{"items":[{"tweak_id":"CeipUsbTask","original":{"TaskEnabled":1}}]}})",
       "invalid type: integer `1`, expected a boolean at line 1 column 88"},
      {R"({"StreamlineRevertBatch":{"items":[{"tweak_id":"CeipUsbTask","original":{"Dword":1}}]}})",
       "unknown variant `Dword`, expected one of `RegAbsent`, `RegDword`, `ServiceStartType`, `TaskEnabled` at line 1 column 80"},
      {R"({"StreamlineRevertBatch":{"items":[{"tweak_id":"CeipUsbTask"}]}})", "missing field `original` at line 1 column 61"},
      {R"({"StreamlineRevertBatch":{"items":[["CeipUsbTask"]]}})",
       "invalid length 1, expected struct StreamlineRevertItem with 2 elements at line 1 column 50"},
      {R"({"SetFirewallRuleEnabled":{"selector":{"name":"x"},"enabled":true}})", "missing field `direction` at line 1 column 50"},
      // Strings.
      {"{\"SetTimeZone\":{\"timezone_id\":\"a\tb\"}}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 33"},
      {R"({"SetTimeZone":{"timezone_id":"a\qb"}})", "invalid escape at line 1 column 34"},
      {R"({"SetTimeZone":{"timezone_id":"\ud800"}})", "unexpected end of hex escape at line 1 column 38"},
      {R"({"SetTimeZone":{"timezone_id":"\udc00"}})", "lone leading surrogate in hex escape at line 1 column 37"},
      {R"({"SetTimeZone":{"timezone_id":"\ud800\u0041"}})", "lone leading surrogate in hex escape at line 1 column 43"},
      {R"({"SetTimeZone":{"timezone_id":"\u00"}})", "invalid escape at line 1 column 37"},
      {"{\"SetTimeZone\":{\"timezone_id\":\"\xC3\x28\"}}", "invalid unicode code point at line 1 column 34"},
      {R"({"SetTimeZone":{"timezone_id":"abc)", "EOF while parsing a string at line 1 column 34"},
      {R"({"SetTimeZone":{"timezone_id":"abc"})", "EOF while parsing an object at line 1 column 36"},
      {R"({"SetTimeZone":{"x":[1,2)", "EOF while parsing a list at line 1 column 24"},
      {R"({"SetTimeZone":{"x":[1 2]}})", "expected `,` or `]` at line 1 column 24"},
      {R"({"SetTimeZone":{"x":[1,]}})", "expected value at line 1 column 24"},
      {R"({"SetTimeZone":{"x":{"a":1,}}})", "key must be a string at line 1 column 28"},
      {R"({"SetTimeZone":{"x":01}})", "invalid number at line 1 column 22"},
      {R"({"SetTimeZone":{"x":{"a" 1}}})", "expected `:` at line 1 column 26"},
      {R"({"SetTimeZone":{"timezone_id":)", "EOF while parsing a value at line 1 column 30"},
  };
  expect_rejected(cases, parse_admin_command);
}

// The events follow the same rules: missing or duplicate fields, u8 and u64 range checks, null
// where a bool or record is needed, and bare names for variants that need a body, which fail
// without a position.
TEST(AdminWire, RejectsMalformedEventsWithExactTexts) {
  // A u64 field also refuses -1, and refuses 18446744073709551616 as floating point, since it is
  // one past the maximum.
  const std::vector<Rejected> cases = {
      {R"({"Done":{"message":"x"}})", "missing field `ok` at line 1 column 23"},
      {R"({"Progress":{"phase":"Installing","percent":1,"current_index":1,"total_count":1,"current_title":"","bytes_done":5}})",
       "missing field `bytes_total` at line 1 column 114"},
      {R"({"Progress":{"phase":"x","percent":256}})", "invalid value: integer `256`, expected u8 at line 1 column 38"},
      {R"({"Done":{"ok":true,"message":"x","reboot_required":true,"reboot_required":false}})",
       "duplicate field `reboot_required` at line 1 column 73"},
      {R"({"Done":{"ok":null,"message":"x"}})", "invalid type: null, expected a boolean at line 1 column 18"},
      {R"({"Done":null})", "invalid type: null, expected struct AdminResponse at line 1 column 12"},
      {R"({"Progress":{"phase":"x","percent":1,"current_index":0,"total_count":0,"current_title":"","bytes_done":-1}})",
       "invalid value: integer `-1`, expected u64 at line 1 column 105"},
      {R"({"Progress":{"phase":"x","percent":1,"current_index":0,"total_count":0,"current_title":"","bytes_done":18446744073709551616}})",
       "invalid type: floating point `18446744073709551616.0`, expected u64 at line 1 column 123"},
      {R"("Done")", "invalid type: unit variant, expected newtype variant"},
      {R"("Progress")", "invalid type: unit variant, expected struct variant"},
      {R"("Beat")", "unknown variant `Beat`, expected one of `Progress`, `Heartbeat`, `Done` at line 1 column 6"},
  };
  // Applies the same exact-text check through parse_admin_event.
  expect_rejected(cases, parse_admin_event);
}

TEST(AdminWire, ReportsTheLineAndByteColumnWhereReadingStopped) {
  const auto lines = parse_admin_command("{\n  \"SetHagsEnabled\": {\n    \"enabled\": yes\n  }\n}");
  ASSERT_FALSE(lines.ok());
  EXPECT_EQ(lines.error_text(), "expected value at line 3 column 16");
  // Columns count bytes, not characters: the "é" before the fault takes two.
  const auto bytes = parse_admin_command("{\"SetTimeZone\":{\"timezone_id\":\"\xC3\xA9\" x}}");
  ASSERT_FALSE(bytes.ok());
  // The opening text {"SetTimeZone":{"timezone_id":" fills columns 1 to 31. The é takes 32 and 33,
  // the closing quote 34 and the space 35, so the stray x is reported at 36. Counting characters
  // instead of bytes would give 35.
  EXPECT_EQ(bytes.error_text(), "expected `,` or `}` at line 1 column 36");
}

}  // namespace
}  // namespace core_model
