#pragma once
// VPN entries of the Windows phonebooks: listed with their server and connection state, dialled
// with System32 rasdial.exe (the credentials Windows saved for the entry; none are passed), and
// hung up through the Remote Access API.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "win_api/result.h"

namespace win_api {

struct VpnConnection {
    std::string name;
    std::string server;
    bool connected = false;
    bool operator==(const VpnConnection&) const = default;
};

struct VpnEntry {
    std::string name;
    std::string server;
    bool connected = false;
    std::string phonebook_path;
    bool operator==(const VpnEntry&) const = default;
};

// rasdial.exe dials and negotiates with the server; a dial that hangs past this is stopped so the
// page does not stay busy for good.
inline constexpr std::chrono::milliseconds kRasdialDeadline{120000};

// Refused: empty, beginning with "/", or holding a NUL or a double quote.
bool is_valid_vpn_name(std::string_view name);
// Entry name and phonebook path, each equal ignoring ASCII case only.
bool ras_names_match(std::string_view connection_name, std::string_view connection_phonebook,
                     std::string_view entry_name, std::string_view entry_phonebook);

// One active Remote Access connection: the fields of its RASCONNW record this module uses.
struct RasConnection {
    void* handle = nullptr;  // HRASCONN
    std::string entry_name;
    std::string phonebook_path;
    bool operator==(const RasConnection&) const = default;
};
// The connection belongs to the entry of that name in that phonebook.
bool ras_connection_matches(const RasConnection& connection, std::string_view entry_name,
                            std::string_view phonebook_path);
// The one entry of that name (ASCII case ignored): "VPN profile was not found" or
// "Multiple VPN profiles share this name".
Result<VpnEntry> pick_vpn_entry(const std::vector<VpnEntry>& entries, std::string_view name);
std::vector<VpnConnection> vpn_connections_of(const std::vector<VpnEntry>& entries);
// The records a growing enumeration needs for the byte size Windows asked for.
std::size_t ras_records_needed(std::uint32_t bytes, std::uint32_t record_size);
// The entry name and "/phonebook:{path}".
std::vector<std::string> rasdial_arguments(const VpnEntry& entry);
// "Connected to {}" for exit code 0, else "VPN connection failed (exit code: N)", a negative
// code as "0x" and lower-case hexadecimal.
Result<std::string> rasdial_outcome(std::string_view entry_name, std::uint32_t exit_code);

#ifdef _WIN32
Result<std::vector<VpnEntry>> read_vpn_entries();
Result<std::vector<RasConnection>> list_active_ras_connections();
Result<std::vector<VpnConnection>> list_vpn_connections();
Result<VpnEntry> find_vpn_entry(std::string_view name);
Result<std::string> connect_vpn(std::string_view name);
Result<std::string> disconnect_vpn(std::string_view name);
// Runs the dialer at `program_path` with the entry's arguments within `deadline`.
Result<std::string> dial_vpn_entry(std::string_view program_path, const VpnEntry& entry,
                                   const std::vector<std::string>& arguments, std::chrono::milliseconds deadline);
#endif

}  // namespace win_api
