/*
 * Checks the live adapter list for self-consistent fields. It then cross-checks each adapter's
 * enabled flag against GetIfEntry2, looked up by interface index. winsock2.h is included before
 * windows.h so the older winsock declarations that windows.h would pull in do not clash with it.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <netioapi.h>

#include "win_api/network_adapters.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

TEST(NetworkAdaptersWindows, ListsInterfacesWithConsistentFields) {
    auto adapters = win_api::list_network_adapters();
    ASSERT_TRUE(adapters) << adapters.error();
    // Either empty, or one to eight colon-separated upper-case hex bytes.
    const std::regex mac("([0-9A-F]{2}(:[0-9A-F]{2}){0,7})?");
    const std::regex dotted("[0-9]{1,3}(\\.[0-9]{1,3}){3}");
    for (const auto& a : *adapters) {
        SCOPED_TRACE(a.friendly_name);
        EXPECT_TRUE(a.adapter_name.starts_with("{") && a.adapter_name.ends_with("}")) << a.adapter_name;
        EXPECT_NE(a.friendly_name, "lo");  // the loopback pseudo-interface is never listed
        EXPECT_TRUE(std::regex_match(a.mac_address, mac)) << a.mac_address;
        EXPECT_NE(a.interface_index, 0u);
        for (const auto& ip : a.ipv4_addresses) EXPECT_TRUE(std::regex_match(ip, dotted)) << ip;
        // Without IPv4 addresses the prefix length must be 0; with them it must be at most 32.
        if (a.ipv4_addresses.empty()) {
            EXPECT_EQ(a.ipv4_prefix_length, 0);
        }
        if (!a.ipv4_addresses.empty()) {
            EXPECT_LE(a.ipv4_prefix_length, 32);
        }
        // A link that is up belongs to an adapter that is switched on.
        if (a.is_up) {
            EXPECT_TRUE(a.is_enabled);
        }
    }
}

using GetIfEntry2Fn = DWORD(WINAPI*)(PMIB_IF_ROW2);

// The administrative state read by interface index, a different road from the reader's LUID.
std::optional<std::uint32_t> admin_status_by_index(std::uint32_t index) {
    // Loaded from System32 only and resolved at run time, so a missing export gives nullopt rather
    // than a load failure.
    HMODULE iphlpapi = LoadLibraryExW(L"iphlpapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!iphlpapi) return std::nullopt;
    auto* get = reinterpret_cast<GetIfEntry2Fn>(reinterpret_cast<void*>(GetProcAddress(iphlpapi, "GetIfEntry2")));
    std::optional<std::uint32_t> status;
    MIB_IF_ROW2 row{};
    row.InterfaceIndex = index;
    // Any failure leaves status empty, and the library is freed in every case.
    if (get && get(&row) == NO_ERROR) status = static_cast<std::uint32_t>(row.AdminStatus);
    FreeLibrary(iphlpapi);
    return status;
}

TEST(NetworkAdaptersWindows, AdministrativeStateComesFromTheInterfaceRow) {
    auto adapters = win_api::list_network_adapters();
    ASSERT_TRUE(adapters) << adapters.error();
    for (const auto& a : *adapters) {
        auto status = admin_status_by_index(a.interface_index);
        ASSERT_TRUE(status) << a.friendly_name;
        // AdminStatus 2 is the down state; every other value is expected to count as enabled.
        EXPECT_EQ(a.is_enabled, *status != 2u) << a.friendly_name;
    }
}

}  // namespace
