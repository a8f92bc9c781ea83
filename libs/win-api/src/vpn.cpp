// Portable VPN rules: names, matching, the dialer's arguments and outcome.
#include "win_api/vpn.h"

#include <cstdio>

#include "core_model/text.h"

namespace win_api {

bool is_valid_vpn_name(std::string_view name) {
    // The name becomes the first argument in rasdial_arguments, where a leading slash would read
    // like the /phonebook: switch beside it.
    return !name.empty() && name.front() != '/' && name.find('\0') == std::string_view::npos &&
           name.find('"') == std::string_view::npos;
}

bool ras_names_match(std::string_view connection_name, std::string_view connection_phonebook,
                     std::string_view entry_name, std::string_view entry_phonebook) {
    // Both the name and the phonebook must match, and each comparison ignores ASCII case only.
    return core_model::eq_ignore_ascii_case(connection_name, entry_name) &&
           core_model::eq_ignore_ascii_case(connection_phonebook, entry_phonebook);
}

bool ras_connection_matches(const RasConnection& connection, std::string_view entry_name,
                            std::string_view phonebook_path) {
    return ras_names_match(connection.entry_name, connection.phonebook_path, entry_name, phonebook_path);
}

Result<VpnEntry> pick_vpn_entry(const std::vector<VpnEntry>& entries, std::string_view name) {
    const VpnEntry* found = nullptr;
    for (const auto& entry : entries) {
        if (!core_model::eq_ignore_ascii_case(entry.name, name)) continue;
        // A second case-insensitive match fails at once instead of picking one, so names that
        // differ only in case count as duplicates.
        if (found) return fail("Multiple VPN profiles share this name");
        found = &entry;
    }
    if (!found) return fail("VPN profile was not found");
    return *found;
}

std::vector<VpnConnection> vpn_connections_of(const std::vector<VpnEntry>& entries) {
    std::vector<VpnConnection> out;
    out.reserve(entries.size());
    for (const auto& e : entries) out.push_back(VpnConnection{e.name, e.server, e.connected});
    return out;
}

std::size_t ras_records_needed(std::uint32_t bytes, std::uint32_t record_size) {
    // A zero record size gives zero records instead of dividing by zero.
    if (record_size == 0) return 0;
    // Ceiling division in size_t, so a partial trailing record still counts: 100 bytes of 32-byte
    // records needs 4.
    return (static_cast<std::size_t>(bytes) + record_size - 1) / record_size;
}

std::vector<std::string> rasdial_arguments(const VpnEntry& entry) {
    // Gives two arguments: the entry name, then the phonebook path joined to /phonebook: as a
    // single argument.
    return {entry.name, "/phonebook:" + entry.phonebook_path};
}

Result<std::string> rasdial_outcome(std::string_view entry_name, std::uint32_t exit_code) {
    if (exit_code == 0) return "Connected to " + std::string(entry_name);
    std::string status;
    // Codes with the top bit set read as negative and print as hex, so 4294967295 gives
    // 0xffffffff, while 5 prints as 5.
    if (static_cast<std::int32_t>(exit_code) < 0) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "0x%x", exit_code);
        status = buffer;
    } else {
        status = std::to_string(exit_code);
    }
    return fail("VPN connection failed (exit code: " + status + ")");
}

}  // namespace win_api
