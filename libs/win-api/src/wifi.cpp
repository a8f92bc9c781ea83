// Portable Wi-Fi decisions: GUID texts, security labels, SSID decoding, merging and ordering.
#include "win_api/wifi.h"

#include <algorithm>
#include <map>

#include "core_model/text.h"

namespace win_api {
namespace {

// Gives the value of one hex digit in either case, or -1 for any other character.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Empty input gives 0, and digits past sixteen would shift earlier bits out of the 64-bit value;
// the callers here pass at most 12.
std::optional<std::uint64_t> parse_hex(std::string_view digits) {
    std::uint64_t value = 0;
    for (char c : digits) {
        int v = hex_value(c);
        if (v < 0) return std::nullopt;
        value = (value << 4) | static_cast<std::uint64_t>(v);
    }
    return value;
}

void append_hex(std::string& out, std::uint64_t value, int digits) {
    static const char kDigits[] = "0123456789ABCDEF";
    // Emits the low digits*4 bits, most significant digit first and zero-padded, so 0xAB with 4
    // digits gives 00AB.
    for (int i = digits - 1; i >= 0; --i) out += kDigits[(value >> (i * 4)) & 0xF];
}

// True when `a` is the better of two entries for one network name.
bool better_network(const WifiNetwork& a, const WifiNetwork& b) {
    // A connected entry wins first, then one with a saved profile, then the stronger signal; when
    // all are equal the result is false, so the existing entry is kept.
    if (a.connected != b.connected) return a.connected;
    if (a.has_profile != b.has_profile) return a.has_profile;
    return a.signal_quality > b.signal_quality;
}

}  // namespace

std::string format_interface_guid(const InterfaceGuid& guid) {
    std::string out;
    // 36 is 32 hex digits plus 4 hyphens.
    out.reserve(36);
    append_hex(out, guid.data1, 8);
    out += '-';
    append_hex(out, guid.data2, 4);
    out += '-';
    append_hex(out, guid.data3, 4);
    out += '-';
    for (std::size_t i = 0; i < 8; ++i) {
        // The hyphen after the second data4 byte gives the 8-4-4-4-12 grouping.
        if (i == 2) out += '-';
        append_hex(out, guid.data4[i], 2);
    }
    return out;
}

std::optional<InterfaceGuid> parse_interface_guid(std::string_view text) {
    // After trimming, any run of braces at either end is stripped, so braced and bare forms both
    // parse.
    text = core_model::trim(text);
    while (!text.empty() && text.front() == '{') text.remove_prefix(1);
    while (!text.empty() && text.back() == '}') text.remove_suffix(1);
    // Only length and hyphen positions are checked here; parse_hex below rejects any non-hex
    // character in the groups.
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
        return std::nullopt;
    }
    auto d1 = parse_hex(text.substr(0, 8));
    auto d2 = parse_hex(text.substr(9, 4));
    auto d3 = parse_hex(text.substr(14, 4));
    // The fourth group holds the first two data4 bytes, and the last twelve digits hold the other
    // six.
    auto d4a = parse_hex(text.substr(19, 4));
    auto d4b = parse_hex(text.substr(24, 12));
    if (!d1 || !d2 || !d3 || !d4a || !d4b) return std::nullopt;
    InterfaceGuid guid;
    guid.data1 = static_cast<std::uint32_t>(*d1);
    guid.data2 = static_cast<std::uint16_t>(*d2);
    guid.data3 = static_cast<std::uint16_t>(*d3);
    guid.data4[0] = static_cast<std::uint8_t>(*d4a >> 8);
    guid.data4[1] = static_cast<std::uint8_t>(*d4a);
    // Byte i of the last six comes from bits 8*(5-i) upward, most significant first, so i=0 takes
    // bits 40 to 47.
    for (int i = 0; i < 6; ++i) guid.data4[2 + i] = static_cast<std::uint8_t>(*d4b >> (8 * (5 - i)));
    return guid;
}

std::string wifi_security_label(bool security_enabled, std::uint32_t auth_algorithm) {
    // When security is on, any algorithm number not listed falls back to Secured.
    if (!security_enabled) return "Open";
    switch (auth_algorithm) {
        case 3: return "WPA-Enterprise";
        case 4: return "WPA-Personal";
        case 6: return "WPA2-Enterprise";
        case 7: return "WPA2-Personal";
        case 8:
        case 9:
        case 11: return "WPA3";
        default: return "Secured";
    }
}

std::string ssid_raw_bytes(const std::uint8_t* bytes, std::uint32_t length) {
    // Null bytes give an empty name, and the length is capped at 32 bytes.
    if (!bytes) return {};
    return std::string(reinterpret_cast<const char*>(bytes), std::min<std::uint32_t>(length, 32));
}

std::string ssid_text(std::string_view raw) {
    // The lossy round trip through UTF-16 turns the raw bytes into text even when they are not
    // valid UTF-8.
    return core_model::utf16_to_utf8_lossy(core_model::utf8_to_utf16_lossy(raw));
}

void merge_wifi_network(WifiNetwork& stored, WifiNetwork candidate) {
    // Ties keep the stored entry, because better_network needs the candidate to be strictly
    // better.
    if (better_network(candidate, stored)) stored = std::move(candidate);
}

std::vector<WifiNetwork> arrange_wifi_networks(std::vector<std::pair<std::string, WifiNetwork>> read) {
    // Keyed by raw bytes: two names that decode alike but differ in bytes stay apart.
    std::map<std::string, WifiNetwork> by_ssid;
    for (auto& [key, network] : read) {
        // The first entry for a key is stored as it is; later ones replace it only when better.
        auto found = by_ssid.find(key);
        if (found == by_ssid.end()) {
            by_ssid.emplace(key, std::move(network));
        } else {
            merge_wifi_network(found->second, std::move(network));
        }
    }
    std::vector<std::pair<std::string, WifiNetwork>> keyed;
    keyed.reserve(by_ssid.size());
    // The sort key is the lower-cased decoded name, computed once per network.
    for (auto& [key, network] : by_ssid) keyed.emplace_back(core_model::to_lower(network.ssid), std::move(network));
    // Uses the same connected, profile and signal order as better_network, then the name;
    // stable_sort keeps entries that are still equal in the map's raw-byte order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        const WifiNetwork& x = a.second;
        const WifiNetwork& y = b.second;
        if (x.connected != y.connected) return x.connected;
        if (x.has_profile != y.has_profile) return x.has_profile;
        if (x.signal_quality != y.signal_quality) return x.signal_quality > y.signal_quality;
        return a.first < b.first;  // std::string compares as unsigned bytes
    });
    std::vector<WifiNetwork> out;
    out.reserve(keyed.size());
    for (auto& entry : keyed) out.push_back(std::move(entry.second));
    return out;
}

const AvailableNetwork* find_saved_wifi_profile(const std::vector<AvailableNetwork>& networks, std::string_view ssid) {
    for (const auto& network : networks) {
        // Returns the first flagged entry whose SSID matches byte for byte; the pointer points
        // into networks and is valid only while that vector is unchanged.
        if ((network.flags & kWlanNetworkHasProfile) != 0 && network.ssid == ssid) return &network;
    }
    return nullptr;
}

bool is_valid_wifi_profile_name(std::string_view ssid) {
    // Only empty names and names containing a NUL are rejected.
    return !ssid.empty() && ssid.find('\0') == std::string_view::npos;
}

}  // namespace win_api
