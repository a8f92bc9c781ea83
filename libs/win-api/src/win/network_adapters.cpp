// GetAdaptersAddresses with a buffer that grows as often as Windows asks, and the administrative
// state of each interface from its interface row. iphlpapi.dll is loaded from System32.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <netioapi.h>

#include <memory>

#include "core_model/text.h"
#include "system_library.h"
#include "win_api/error_text.h"
#include "win_api/network_adapters.h"

namespace win_api {
namespace {

// First guess for the buffer. When it is too small, GetAdaptersAddresses writes the size it needs
// back into its size argument.
constexpr ULONG kInitialBufferBytes = 15360;
// Gateways are requested so that FirstGatewayAddress can be filled below. The static_assert pins
// the combined flag value.
constexpr ULONG kAdapterFlags = GAA_FLAG_INCLUDE_GATEWAYS | GAA_FLAG_INCLUDE_ALL_INTERFACES;  // 0x180
// Compared with IfType. Software-loopback interfaces are skipped, and IEEE 802.11 ones set
// is_wireless.
constexpr DWORD kSoftwareLoopback = 24;
constexpr DWORD kIeee80211 = 71;
static_assert(kAdapterFlags == 0x180);

using GetAdaptersAddressesFn = ULONG WINAPI(ULONG, ULONG, PVOID, PIP_ADAPTER_ADDRESSES, PULONG);
using GetIfEntry2Fn = NETIO_STATUS WINAPI(PMIB_IF_ROW2);

// A zero-filled block aligned to 8 bytes.
std::unique_ptr<std::uint64_t[]> zeroed_block(ULONG bytes) {
    // Rounds up to whole 8-byte words: 15360 bytes give 1920 words and 13 bytes give 2. A zero
    // size still allocates one word. The trailing () zero-fills the block.
    std::size_t words = (static_cast<std::size_t>(bytes) + 7) / 8;
    return std::unique_ptr<std::uint64_t[]>(new std::uint64_t[words ? words : 1]());
}

// A null pointer or UTF-16 that fails conversion gives an empty string, so a bad friendly name or
// description never fails the listing.
std::string strict_wide(const wchar_t* text) {
    if (!text) return {};
    std::u16string_view view(reinterpret_cast<const char16_t*>(text));
    return core_model::utf16_to_utf8(view).value_or(std::string());
}

// A null address or a non-positive length gives nullopt before any bytes are read.
std::optional<std::string> address_text(const SOCKET_ADDRESS& address) {
    if (!address.lpSockaddr || address.iSockaddrLength <= 0) return std::nullopt;
    return socket_address_text(reinterpret_cast<const std::uint8_t*>(address.lpSockaddr),
                               static_cast<std::size_t>(address.iSockaddrLength));
}

// Gives nullopt when GetIfEntry2 could not be resolved or the lookup fails. The row is zeroed and
// only its LUID is set, because the LUID is the key the call looks the interface up by.
std::optional<std::uint32_t> admin_status(GetIfEntry2Fn* get_if_entry2, const NET_LUID& luid) {
    if (!get_if_entry2) return std::nullopt;
    MIB_IF_ROW2 row{};
    row.InterfaceLuid = luid;
    if (get_if_entry2(&row) != NO_ERROR) return std::nullopt;
    return static_cast<std::uint32_t>(row.AdminStatus);
}

}  // namespace

Result<std::vector<NetworkAdapter>> list_network_adapters() {
    auto library = SystemLibrary::load(L"iphlpapi.dll");
    if (!library) return Error{library.error()};
    auto* get_adapters = library->function<GetAdaptersAddressesFn>("GetAdaptersAddresses");
    if (!get_adapters) return fail(missing_function_text("GetAdaptersAddresses"));
    // Optional. A missing GetIfEntry2 only leaves the admin status unknown for each adapter.
    auto* get_if_entry2 = library->function<GetIfEntry2Fn>("GetIfEntry2");

    ULONG size = kInitialBufferBytes;
    auto block = zeroed_block(size);
    ULONG code = get_adapters(AF_UNSPEC, kAdapterFlags, nullptr, reinterpret_cast<PIP_ADAPTER_ADDRESSES>(block.get()),
                              &size);
    // Repeats while Windows reports the buffer too small, since the adapter list can grow between
    // calls. Each retry rounds the requested size up to 8 bytes, for example 16,001 to 16,008.
    while (code == ERROR_BUFFER_OVERFLOW) {
        size = (size + 7) / 8 * 8;
        block = zeroed_block(size);
        code = get_adapters(AF_UNSPEC, kAdapterFlags, nullptr, reinterpret_cast<PIP_ADAPTER_ADDRESSES>(block.get()),
                            &size);
    }
    // No adapters at all is an empty list, not an error.
    if (code == ERROR_NO_DATA) return std::vector<NetworkAdapter>{};
    if (code != ERROR_SUCCESS) return fail(win32_error_text(code));

    std::vector<NetworkAdapter> adapters;
    // The adapters form a linked list inside block, which stays alive until the function returns.
    for (auto* a = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(block.get()); a; a = a->Next) {
        if (a->IfType == kSoftwareLoopback) continue;
        NetworkAdapter adapter;
        std::string_view name = a->AdapterName ? std::string_view(a->AdapterName) : std::string_view();
        // Unlike the friendly name and description, an adapter name that is not valid UTF-8 fails
        // the whole listing.
        if (!core_model::is_valid_utf8(name)) return fail("invalid utf-8 sequence in the adapter name");
        adapter.adapter_name = std::string(name);
        adapter.friendly_name = strict_wide(a->FriendlyName);
        adapter.description = strict_wide(a->Description);
        adapter.mac_address = mac_address_text(a->PhysicalAddress, a->PhysicalAddressLength);

        // The prefix length comes from the first IPv4 unicast address only. Addresses that do not
        // give IPv4 text are skipped without using up that first slot.
        bool first = true;
        for (auto* u = a->FirstUnicastAddress; u; u = u->Next) {
            const SOCKET_ADDRESS& address = u->Address;
            if (!address.lpSockaddr || address.iSockaddrLength <= 0) continue;
            auto text = ipv4_socket_address_text(reinterpret_cast<const std::uint8_t*>(address.lpSockaddr),
                                                 static_cast<std::size_t>(address.iSockaddrLength));
            if (!text) continue;
            if (first) adapter.ipv4_prefix_length = u->OnLinkPrefixLength;
            first = false;
            adapter.ipv4_addresses.push_back(std::move(*text));
        }
        // DNS servers of any address family are kept.
        for (auto* d = a->FirstDnsServerAddress; d; d = d->Next) {
            if (auto text = address_text(d->Address)) adapter.dns_servers.push_back(std::move(*text));
        }
        // Only the first gateway is kept, whatever its family.
        if (a->FirstGatewayAddress) adapter.gateway = address_text(a->FirstGatewayAddress->Address);

        adapter.link_speed_mbps = link_speed_mbps(a->TransmitLinkSpeed, a->ReceiveLinkSpeed);
        // An interface without an IPv4 index (IfIndex 0) falls back to its IPv6 index.
        adapter.interface_index = a->IfIndex != 0 ? a->IfIndex : a->Ipv6IfIndex;
        adapter.is_up = a->OperStatus == IfOperStatusUp;
        adapter.is_enabled = adapter_enabled_from_admin_status(admin_status(get_if_entry2, a->Luid));
        adapter.is_wireless = a->IfType == kIeee80211;
        adapter.dhcp_enabled = (a->Flags & IP_ADAPTER_DHCP_ENABLED) != 0;
        adapters.push_back(std::move(adapter));
    }
    return adapters;
}

}  // namespace win_api
