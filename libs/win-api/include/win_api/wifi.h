#pragma once
// Wi-Fi through the Native Wi-Fi API: the networks the WLAN interfaces see (one entry per network
// name), a fresh scan, and connecting, disconnecting and forgetting with the saved profiles.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win_api/result.h"

#ifdef _WIN32
struct _GUID;
#endif

namespace win_api {

struct WifiNetwork {
    std::string ssid;  // lossy UTF-8 of the raw name; empty for a hidden network
    std::string security;
    std::string interface_description;
    std::string interface_guid;  // 8-4-4-4-12 upper-case hexadecimal, no braces
    std::uint32_t signal_quality = 0;  // percent, at most 100
    bool secured = false;
    bool connected = false;
    bool has_profile = false;
    // The name of the saved profile (a hidden network's too); empty when there is none.
    std::string profile_name;
    bool operator==(const WifiNetwork&) const = default;
};

// A GUID by its fields, as Windows lays it out.
struct InterfaceGuid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};
    bool operator==(const InterfaceGuid&) const = default;
};

inline constexpr std::uint32_t kWlanNetworkConnected = 1;   // WLAN_AVAILABLE_NETWORK_CONNECTED
inline constexpr std::uint32_t kWlanNetworkHasProfile = 2;  // WLAN_AVAILABLE_NETWORK_HAS_PROFILE

std::string format_interface_guid(const InterfaceGuid& guid);
// Blanks trimmed, leading "{" and trailing "}" removed, then exactly 8-4-4-4-12 hexadecimal
// digits of either case.
std::optional<InterfaceGuid> parse_interface_guid(std::string_view text);

// From the security-enabled flag and the default DOT11 authentication algorithm.
std::string wifi_security_label(bool security_enabled, std::uint32_t auth_algorithm);
// The SSID bytes Windows reports: at most 32 of them are meaningful.
std::string ssid_raw_bytes(const std::uint8_t* bytes, std::uint32_t length);
std::string ssid_text(std::string_view raw);

// Replaces `stored` with `candidate` when the candidate is better: connected first, then the
// one with a saved profile, then a strictly higher signal. Ties keep the stored entry.
void merge_wifi_network(WifiNetwork& stored, WifiNetwork candidate);
// Networks as read, each with its raw SSID: one entry per raw SSID (merged as above), then
// connected first, saved profiles first, strongest first, and by lower-cased name.
std::vector<WifiNetwork> arrange_wifi_networks(std::vector<std::pair<std::string, WifiNetwork>> read);

// One entry of an interface's available-network list, as the actions need it.
struct AvailableNetwork {
    std::string profile_name;
    std::string ssid;  // decoded as WifiNetwork::ssid
    std::uint32_t flags = 0;
    std::uint32_t bss_type = 0;
};
// The first entry with a saved profile whose decoded name is exactly `ssid`.
const AvailableNetwork* find_saved_wifi_profile(const std::vector<AvailableNetwork>& networks, std::string_view ssid);
bool is_valid_wifi_profile_name(std::string_view ssid);

#ifdef _WIN32
// The interface as Windows' own GUID record.
_GUID windows_guid(const InterfaceGuid& guid);

// The shared first step of connect, disconnect and forget: the parsed interface and an open WLAN
// client handle (client version 2). The handle stays open, and wlanapi.dll loaded, while `session`
// lives. "Invalid Wi-Fi interface GUID" for a malformed text, else the Windows error text.
struct OpenWlanInterface {
    InterfaceGuid interface_guid;
    void* client_handle = nullptr;
    std::shared_ptr<void> session;
};
Result<OpenWlanInterface> open_wlan_interface(std::string_view interface_guid);

Result<std::vector<WifiNetwork>> list_wifi_networks();
Status scan_wifi_networks();
Status connect_wifi(std::string_view interface_guid, std::string_view ssid);
Status disconnect_wifi(std::string_view interface_guid);
// Deletes the interface's saved profile of that name (the name the list reports, which a hidden
// network has while its SSID is empty).
Status forget_wifi_network(std::string_view interface_guid, std::string_view profile_name);
#endif

}  // namespace win_api
