// libFuzzer target for the admin pipe reader: whatever arrives, reading must not crash, and anything
// it accepts must be written back to a text that reads to the same value (and is itself stable).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core_model/admin_validation.h"
#include "core_model/admin_wire.h"

namespace {


// Well-formed messages that the raw input is spliced into, so that mutations reach deep into the
// records and not only the first bytes of a document.
constexpr const char* kSeeds[] = {
    R"("Ping")",
    R"({"SetStaticIpv4":{"interface_index":7,"address":null,"prefix_length":24,"gateway":"10.0.0.1"}})",
    R"({"SetDnsServers":[7,["1.1.1.1","::1"]]})",
    R"({"CreateFirewallRule":{"name":"n","direction":"Inbound","action":"Allow","protocol":"TCP","local_ports":"80","application":"","description":"a\nb\u0001"}})",
    R"({"SetFirewallRuleEnabled":{"selector":{"name":"x","direction":"","protocol":"","local_ports":"","application":""},"enabled":true}})",
    R"({"UpdatePowerPlanSettings":{"guid":"g","ac_max_cpu_percent":5,"note":[{"a":[]}]}})",
    R"({"StreamlineRevertBatch":{"items":[{"tweak_id":"CeipUsbTask","original":{"TaskEnabled":true}},["WidgetsPolicy","RegAbsent"]]}})",
    R"({"StreamlineApplyBatch":{"tweaks":["SearchHighlights",{"WidgetsPolicy":null}]}})",
    R"({"SetDeveloperOptions":{"developer_mode":true,"long_paths":null,"sudo_mode":3}})",
    R"({"Progress":{"phase":"Installing","percent":5,"current_index":1,"total_count":2,"current_title":"\ud83d\ude00","bytes_done":1,"bytes_total":18446744073709551615}})",
    R"({"Done":{"ok":true,"message":"Pong"}})",
};
constexpr std::size_t kSeedCount = sizeof(kSeeds) / sizeof(kSeeds[0]);

template <class Parse, class Write>
void round_trip(std::string_view input, Parse parse, Write write) {
  const auto first = parse(input);
  if (!first.ok()) {
    if (first.error.message.empty()) std::abort();
    return;
  }
  const std::string text = write(*first.value);
  const auto second = parse(text);
  if (!second.ok() || !(*second.value == *first.value)) std::abort();
  if (write(*second.value) != text) std::abort();
}

void check(std::string_view input) {
  round_trip(input, core_model::parse_admin_command, core_model::serialize_admin_command);
  round_trip(input, core_model::parse_admin_event, core_model::serialize_admin_event);
  const auto command = core_model::parse_admin_command(input);
  if (command.ok()) (void)core_model::validate_admin_command(*command.value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check(input);

  // Splice: byte 0 picks a seed, bytes 1-2 a cut point, byte 3 how much of the seed to replace.
  if (size >= 4) {
    const std::string seed = kSeeds[data[0] % kSeedCount];
    const std::size_t at = ((std::size_t{data[1]} << 8) | data[2]) % (seed.size() + 1);
    const std::size_t drop = std::min<std::size_t>(data[3] % 8, seed.size() - at);
    std::string spliced = seed.substr(0, at);
    spliced.append(input.substr(4));
    spliced.append(seed.substr(at + drop));
    check(spliced);
  }
  return 0;
}
