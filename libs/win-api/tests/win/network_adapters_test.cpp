#include "win_api/network_adapters.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

TEST(NetworkAdaptersWindows, ListsInterfacesWithConsistentFields) {
    auto adapters = win_api::list_network_adapters();
    ASSERT_TRUE(adapters) << adapters.error();
    const std::regex mac("([0-9A-F]{2}(:[0-9A-F]{2}){0,7})?");
    const std::regex dotted("[0-9]{1,3}(\\.[0-9]{1,3}){3}");
    for (const auto& a : *adapters) {
        SCOPED_TRACE(a.friendly_name);
        EXPECT_TRUE(a.adapter_name.starts_with("{") && a.adapter_name.ends_with("}")) << a.adapter_name;
        EXPECT_NE(a.friendly_name, "lo");  // the loopback pseudo-interface is never listed
        EXPECT_TRUE(std::regex_match(a.mac_address, mac)) << a.mac_address;
        EXPECT_NE(a.interface_index, 0u);
        for (const auto& ip : a.ipv4_addresses) EXPECT_TRUE(std::regex_match(ip, dotted)) << ip;
        if (a.ipv4_addresses.empty()) EXPECT_EQ(a.ipv4_prefix_length, 0);
        if (!a.ipv4_addresses.empty()) EXPECT_LE(a.ipv4_prefix_length, 32);
        // A link that is up belongs to an adapter that is switched on.
        if (a.is_up) EXPECT_TRUE(a.is_enabled);
    }
}

}  // namespace
