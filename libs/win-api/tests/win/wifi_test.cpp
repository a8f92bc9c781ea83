/*
 * Checks win_api's Wi-Fi calls on Windows while tolerating machines without WLAN interfaces and
 * Wine's partial Native Wi-Fi. It also confirms that malformed interface GUIDs and profile names
 * are refused with fixed messages.
 */
#include "win_api/wifi.h"

#include <gtest/gtest.h>

#include "win_test_util.h"

namespace {

TEST(WifiWindows, ListingAndScanWithoutWlanInterfaces) {
    auto listed = win_api::list_wifi_networks();
    ASSERT_TRUE(listed) << listed.error();
    auto scanned = win_api::scan_wifi_networks();
    if (win_test::running_under_wine()) {
        // Wine's Native Wi-Fi opens a client but knows no interfaces.
        EXPECT_TRUE(listed->empty());
        EXPECT_TRUE(scanned) << scanned.error();
    } else if (!scanned) {
        EXPECT_EQ(scanned.error(), "No active Windows Wi-Fi service detected.");
    }
    // Any listed network must report a signal of at most 100 and a GUID the parser accepts.
    for (const auto& network : *listed) {
        EXPECT_LE(network.signal_quality, 100u);
        EXPECT_TRUE(win_api::parse_interface_guid(network.interface_guid)) << network.interface_guid;
    }
}

TEST(WifiWindows, ActionsRefuseBadInputBeforeTouchingWindows) {
    // Thirty-two hex digits without hyphens are not an accepted GUID form.
    const char* unhyphenated = "0123456789ABCDEF0123456789ABCDEF";
    EXPECT_EQ(win_api::connect_wifi(unhyphenated, "Home").error(), "Invalid Wi-Fi interface GUID");
    EXPECT_EQ(win_api::disconnect_wifi("not a guid").error(), "Invalid Wi-Fi interface GUID");
    EXPECT_EQ(win_api::forget_wifi_network("", "Home").error(), "Invalid Wi-Fi interface GUID");
    EXPECT_EQ(win_api::open_wlan_interface(unhyphenated).error(),
              "Invalid Wi-Fi interface GUID");

    // Surrounding blanks, braces and mixed case are accepted, and the formatted GUID comes back
    // upper-case, bare and hyphenated.
    const char* guid = " {01234567-89ab-CDEF-0123-456789ABCDEF} ";
    auto forgotten = win_api::forget_wifi_network(guid, "");
    // The explicit length keeps the embedded NUL inside the profile name.
    auto with_nul = win_api::forget_wifi_network(guid, std::string("Ho\0me", 5));
    if (win_test::running_under_wine()) {
        auto opened = win_api::open_wlan_interface(guid);
        ASSERT_TRUE(opened) << opened.error();
        EXPECT_EQ(win_api::format_interface_guid(opened->interface_guid), "01234567-89AB-CDEF-0123-456789ABCDEF");
        EXPECT_NE(opened->client_handle, nullptr);
        EXPECT_EQ(forgotten.error(), "Invalid Wi-Fi profile name");
        EXPECT_EQ(with_nul.error(), "Invalid Wi-Fi profile name");
        // Wine lists no networks for an interface it does not know: the list's failure sentence.
        auto connected = win_api::connect_wifi(guid, "Home");
        ASSERT_FALSE(connected);
        EXPECT_TRUE(connected.error().starts_with("Windows Wi-Fi network list: ")) << connected.error();
    } else {
        // Off Wine both calls need only fail, and their message is not fixed.
        EXPECT_FALSE(forgotten);
        EXPECT_FALSE(with_nul);
    }
}

}  // namespace
