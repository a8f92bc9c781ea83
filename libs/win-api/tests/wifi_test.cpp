/*
 * Checks the Wi-Fi helpers that need no radio: interface GUID text, the security label table, SSID
 * bytes and text, merging duplicate scan entries and ordering the result, and finding a saved
 * profile for an SSID. The net helper builds entries whose interface GUID marks which input
 * survived. The names helper prints each entry as ssid@guid, so a whole merge-and-sort outcome can
 * be compared as one list.
 */
#include "win_api/wifi.h"

#include <gtest/gtest.h>

namespace {

using win_api::WifiNetwork;

WifiNetwork net(std::string ssid, std::uint32_t signal, bool connected = false, bool profile = false,
                std::string guid = "A") {
    WifiNetwork n;
    n.ssid = std::move(ssid);
    n.signal_quality = signal;
    n.connected = connected;
    n.has_profile = profile;
    n.interface_guid = std::move(guid);
    return n;
}

std::vector<std::string> names(const std::vector<WifiNetwork>& list) {
    std::vector<std::string> out;
    for (const auto& n : list) out.push_back(n.ssid + "@" + n.interface_guid);
    return out;
}

TEST(WifiGuid, FormatsUpperCaseAndParsesTheAcceptedForms) {
    win_api::InterfaceGuid guid{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    // Formatting is upper case in the 8-4-4-4-12 layout, and the last two groups are the eight
    // data bytes in order.
    EXPECT_EQ(win_api::format_interface_guid(guid), "01234567-89AB-CDEF-0123-456789ABCDEF");
    for (const char* accepted : {"01234567-89AB-CDEF-0123-456789ABCDEF", "{01234567-89ab-cdef-0123-456789abcdef}",
                                 "  {{01234567-89AB-CDEF-0123-456789ABCDEF}}\t"}) {
        // Parsing accepts lower case, no braces, one pair of braces, doubled braces, and
        // surrounding spaces or a tab.
        EXPECT_EQ(win_api::parse_interface_guid(accepted), guid) << accepted;
    }
    for (const char* refused : {"0123456789ABCDEF0123456789ABCDEF", "01234567-89AB-CDEF-0123-456789ABCDE",
                                "01234567-89AB-CDEF-0123-456789ABCDEG", "0123456-789AB-CDEF-0123-456789ABCDEF",
                                "}01234567-89AB-CDEF-0123-456789ABCDEF{", "", "{}"}) {
        // Refused: no hyphens, one digit short, a non-hex letter, a hyphen moved by one place,
        // reversed braces, empty text and empty braces.
        EXPECT_FALSE(win_api::parse_interface_guid(refused)) << refused;
    }
}

TEST(WifiSecurityLabel, FollowsTheAlgorithmTable) {
    struct Case {
        bool enabled;
        std::uint32_t algorithm;
        const char* label;
    } cases[] = {{false, 7, "Open"},          {true, 1, "Secured"},        {true, 2, "Secured"},
                 {true, 3, "WPA-Enterprise"}, {true, 4, "WPA-Personal"},   {true, 5, "Secured"},
                 {true, 6, "WPA2-Enterprise"}, {true, 7, "WPA2-Personal"}, {true, 8, "WPA3"},
                 {true, 9, "WPA3"},           {true, 10, "Secured"},       {true, 11, "WPA3"},
                 {true, 0x80000000, "Secured"}};
    // With security off the label is Open whatever the algorithm. With it on, codes outside the
    // listed ones, including 0x80000000, fall back to Secured.
    for (const auto& c : cases) EXPECT_EQ(win_api::wifi_security_label(c.enabled, c.algorithm), c.label) << c.algorithm;
}

TEST(WifiSsid, TakesAtMost32BytesAndDecodesLossily) {
    std::uint8_t bytes[40];
    for (int i = 0; i < 40; ++i) bytes[i] = 'a';
    // The SSID is cut to 32 bytes, while shorter input keeps its length.
    EXPECT_EQ(win_api::ssid_raw_bytes(bytes, 40).size(), 32u);
    EXPECT_EQ(win_api::ssid_raw_bytes(bytes, 3), "aaa");
    EXPECT_EQ(win_api::ssid_text("Caf\xC3\xA9"), "Caf\xC3\xA9");
    // A lone 0xE9 byte is not valid UTF-8, so it becomes U+FFFD, whose UTF-8 bytes are EF BF BD.
    EXPECT_EQ(win_api::ssid_text("Caf\xE9"), "Caf\xEF\xBF\xBD");
}

TEST(WifiMerge, BetterEntryWinsAndTiesKeepTheFirst) {
    struct Case {
        WifiNetwork stored, candidate;
        const char* winner;
    } cases[] = {
        {net("x", 10, true, false, "S"), net("x", 99, false, true, "C"), "S"},   // connected beats all
        {net("x", 90, false, false, "S"), net("x", 10, true, false, "C"), "C"},
        {net("x", 90, false, false, "S"), net("x", 10, false, true, "C"), "C"},  // profile beats signal
        {net("x", 50, false, true, "S"), net("x", 51, false, true, "C"), "C"},
        {net("x", 50, false, true, "S"), net("x", 50, false, true, "C"), "S"},   // tie keeps the first
    };
    for (auto& c : cases) {
        // The order of priority is connected, then saved profile, then stronger signal, so a
        // connected candidate with signal 10 beats a stored 90. The candidate replaces the stored
        // entry only when it is strictly better, so an exact tie keeps the stored one.
        win_api::merge_wifi_network(c.stored, c.candidate);
        EXPECT_EQ(c.stored.interface_guid, c.winner);
    }
}

TEST(WifiArrange, MergesByRawBytesAndSortsByTheFourKeys) {
    std::vector<std::pair<std::string, WifiNetwork>> read = {
        {"beta", net("beta", 80)},
        {"Alpha", net("Alpha", 40)},
        {"alpha2", net("alpha2", 40)},
        {"weak", net("weak", 5, true)},
        {"", net("", 30, false, false, "A")},
        {"", net("", 60, false, false, "B")},         // hidden networks share one key
        {"saved", net("saved", 20, false, true, "A")},
        {"saved", net("saved", 90, false, false, "B")},  // a profile beats a stronger signal
        {"Caf\xE9", net("Caf\xEF\xBF\xBD", 40)},
        {"Caf\xE8", net("Caf\xEF\xBF\xBD", 40, false, false, "B")},  // same text, other bytes: two entries
        {"aLPHA", net("aLPHA", 40, false, false, "B")},
    };
    // Entries merge by the raw byte key, not by the decoded text. Both hidden networks collapse
    // into @B with the stronger signal, and "saved" keeps A because its profile outranks B's 90.
    // The two Caf keys stay apart although their text is the same.
    auto arranged = win_api::arrange_wifi_networks(read);
    // Expected order: the connected entry, then the saved one, then falling signal. Among the
    // signal-40 entries, the two Caf entries with equal text are ordered by their raw bytes, so
    // the 0xE8 entry from B comes before the 0xE9 entry from A.
    EXPECT_EQ(names(arranged),
              (std::vector<std::string>{"weak@A", "saved@A", "beta@A", "@B", "Alpha@A", "aLPHA@B", "alpha2@A",
                                        "Caf\xEF\xBF\xBD@B", "Caf\xEF\xBF\xBD@A"}));
}

TEST(WifiSavedProfile, FirstSavedEntryWithTheExactName) {
    std::vector<win_api::AvailableNetwork> seen = {
        {"", "Home", 0, 1},
        {"Home profile", "Home", win_api::kWlanNetworkHasProfile | win_api::kWlanNetworkConnected, 1},
        {"Second", "Home", win_api::kWlanNetworkHasProfile, 1},
        {"Other", "home", win_api::kWlanNetworkHasProfile, 1},
    };
    // The first entry whose SSID matches exactly and whose flags include the profile bit is
    // returned. The profileless first entry is skipped, and "Second", also saved, is never
    // reached.
    const auto* found = win_api::find_saved_wifi_profile(seen, "Home");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->profile_name, "Home profile");
    // The SSID comparison is case-sensitive, and an entry without the profile bit is never
    // returned, so both lookups give null.
    EXPECT_EQ(win_api::find_saved_wifi_profile(seen, "HOME"), nullptr);
    EXPECT_EQ(win_api::find_saved_wifi_profile({{"", "Open", 0, 1}}, "Open"), nullptr);
    // A profile name must be non-empty and free of embedded NUL.
    EXPECT_FALSE(win_api::is_valid_wifi_profile_name(""));
    EXPECT_FALSE(win_api::is_valid_wifi_profile_name(std::string("a\0b", 3)));
    EXPECT_TRUE(win_api::is_valid_wifi_profile_name("Home"));
}

}  // namespace
