// Native Wi-Fi calls. wlanapi.dll is loaded from System32 per call; every handle and every list
// Windows returns is released before the call returns.
#include "win_api/wifi.h"

#include <windows.h>
#include <wlanapi.h>

#include <memory>

#include "system_library.h"
#include "win_api/error_text.h"
#include "win_api/reg.h"

namespace win_api {
namespace {

// The loops below index InterfaceInfo and Network directly, so these checks stop the build if the
// headers' record sizes differ. 532 is a 16-byte GUID, 256 UTF-16 units of description and a
// 4-byte state.
static_assert(sizeof(WLAN_INTERFACE_INFO) == 532);
static_assert(sizeof(WLAN_AVAILABLE_NETWORK) == 628);

// The client version passed to WlanOpenHandle; the version Windows negotiates is not kept.
constexpr DWORD kClientVersion = 2;
constexpr DWORD kPowerStateInvalid = 0x80342002;  // ERROR_NDIS_DOT11_POWER_STATE_INVALID
// Returned only when the network list call answers ERROR_ACCESS_DENIED in list_wifi_networks.
constexpr char kLocationSentence[] =
    "Windows requires Location access to list Wi-Fi networks. Check Location privacy settings "
    "(ms-settings:privacy-location).";

// list_wifi_networks turns these codes into an empty list, and scan_wifi_networks, when opening
// the client, into its no-service message.
bool means_no_wifi(DWORD code) {
    return code == ERROR_NOT_SUPPORTED || code == ERROR_SERVICE_NOT_ACTIVE || code == ERROR_NOT_FOUND;
}

// The functions of wlanapi.dll this module calls, resolved once per operation.
struct Wlan {
    // Every pointer below, and each ClientHandle and WlanList that refers to this object, must not
    // outlive it.
    SystemLibrary library;
    decltype(WlanOpenHandle)* open = nullptr;
    decltype(WlanCloseHandle)* close = nullptr;
    decltype(WlanEnumInterfaces)* enum_interfaces = nullptr;
    decltype(WlanGetAvailableNetworkList)* network_list = nullptr;
    decltype(WlanScan)* scan = nullptr;
    decltype(WlanConnect)* connect = nullptr;
    decltype(WlanDisconnect)* disconnect = nullptr;
    decltype(WlanDeleteProfile)* delete_profile = nullptr;
    decltype(WlanFreeMemory)* free_memory = nullptr;
};

// Absent when this Windows has no Native Wi-Fi library at all (server editions without the
// wireless feature): the same as no Wi-Fi service.
std::unique_ptr<Wlan> load_wlan() {
    // A missing export is treated like a missing library: nullptr, with no record of which
    // function was absent.
    auto library = SystemLibrary::load(L"wlanapi.dll");
    if (!library) return nullptr;
    // Held on the heap so its address stays fixed when the unique_ptr moves, because ClientHandle
    // and WlanList keep references to it.
    auto wlan = std::make_unique<Wlan>(Wlan{std::move(*library)});
    wlan->open = wlan->library.function<decltype(WlanOpenHandle)>("WlanOpenHandle");
    wlan->close = wlan->library.function<decltype(WlanCloseHandle)>("WlanCloseHandle");
    wlan->enum_interfaces = wlan->library.function<decltype(WlanEnumInterfaces)>("WlanEnumInterfaces");
    wlan->network_list = wlan->library.function<decltype(WlanGetAvailableNetworkList)>("WlanGetAvailableNetworkList");
    wlan->scan = wlan->library.function<decltype(WlanScan)>("WlanScan");
    wlan->connect = wlan->library.function<decltype(WlanConnect)>("WlanConnect");
    wlan->disconnect = wlan->library.function<decltype(WlanDisconnect)>("WlanDisconnect");
    wlan->delete_profile = wlan->library.function<decltype(WlanDeleteProfile)>("WlanDeleteProfile");
    wlan->free_memory = wlan->library.function<decltype(WlanFreeMemory)>("WlanFreeMemory");
    if (!wlan->open || !wlan->close || !wlan->enum_interfaces || !wlan->network_list || !wlan->scan ||
        !wlan->connect || !wlan->disconnect || !wlan->delete_profile || !wlan->free_memory) {
        return nullptr;
    }
    return wlan;
}

// An open WLAN client handle, closed on every way out.
class ClientHandle {
public:
    // Keeps a reference to wlan, so the Wlan must outlive this handle.
    explicit ClientHandle(const Wlan& wlan) : wlan_(wlan) {}
    // Closes only a handle that open() stored; if open was never called, handle_ stays null and
    // nothing is closed.
    ~ClientHandle() {
        if (handle_) wlan_.close(handle_, nullptr);
    }
    // Copying is deleted so that no handle is closed twice.
    ClientHandle(const ClientHandle&) = delete;
    ClientHandle& operator=(const ClientHandle&) = delete;
    // Returns the WlanOpenHandle code; callers use handle_ only after ERROR_SUCCESS.
    DWORD open() {
        DWORD negotiated = 0;
        return wlan_.open(kClientVersion, nullptr, &negotiated, &handle_);
    }
    HANDLE get() const { return handle_; }

private:
    const Wlan& wlan_;
    HANDLE handle_ = nullptr;
};

// A list Windows allocated, freed with WlanFreeMemory.
template <class T>
class WlanList {
public:
    explicit WlanList(const Wlan& wlan) : wlan_(wlan) {}
    // Frees only a list Windows actually handed back; if the call wrote nothing, list_ stays null.
    ~WlanList() {
        if (list_) wlan_.free_memory(list_);
    }
    WlanList(const WlanList&) = delete;
    WlanList& operator=(const WlanList&) = delete;
    // Each WlanList receives one call's result: a second put() while a list is held would
    // overwrite the pointer without freeing it.
    T** put() { return &list_; }
    T* get() const { return list_; }

private:
    const Wlan& wlan_;
    T* list_ = nullptr;
};

// Reads up to the first NUL or max units, so a name that fills its array is still read in bounds.
std::string fixed_wide(const WCHAR* units, std::size_t max) { return wide_to_string(units, wcsnlen(units, max)); }

// Copies the Windows GUID field by field into InterfaceGuid; windows_guid below is its inverse.
InterfaceGuid guid_fields(const GUID& g) {
    InterfaceGuid out;
    out.data1 = g.Data1;
    out.data2 = g.Data2;
    out.data3 = g.Data3;
    for (int i = 0; i < 8; ++i) out.data4[i] = g.Data4[i];
    return out;
}

// Uses the system message for code when there is one, falls back to status_error_text when it is
// empty, and prefixes the name of the failing call either way.
std::string network_list_error(DWORD code) {
    std::string message = system_message_only(code);
    return "Windows Wi-Fi network list: " + (message.empty() ? status_error_text(code) : message);
}

// The interface's visible networks for the actions; the Windows code on failure.
DWORD read_available(const Wlan& wlan, HANDLE client, const GUID& guid, std::vector<AvailableNetwork>& out) {
    // Appends to out rather than replacing it, and fills only the profile name, SSID text, flags
    // and BSS type.
    WlanList<WLAN_AVAILABLE_NETWORK_LIST> list(wlan);
    DWORD code = wlan.network_list(client, &guid, 0, nullptr, list.put());
    if (code != ERROR_SUCCESS) return code;
    // A success with no list counts as no networks, not as an error.
    if (!list.get()) return ERROR_SUCCESS;
    for (DWORD i = 0; i < list.get()->dwNumberOfItems; ++i) {
        const WLAN_AVAILABLE_NETWORK& entry = list.get()->Network[i];
        AvailableNetwork network;
        network.profile_name = fixed_wide(entry.strProfileName, WLAN_MAX_NAME_LENGTH);
        // The SSID is built from exactly uSSIDLength bytes, because it carries a length and no
        // terminator.
        network.ssid = ssid_text(ssid_raw_bytes(entry.dot11Ssid.ucSSID, entry.dot11Ssid.uSSIDLength));
        network.flags = entry.dwFlags;
        network.bss_type = static_cast<std::uint32_t>(entry.dot11BssType);
        out.push_back(std::move(network));
    }
    return ERROR_SUCCESS;
}

// What an OpenWlanInterface keeps alive: the library and the client handle.
struct WlanSession {
    // Members are destroyed in reverse order, so client closes its handle before wlan unloads the
    // library it calls through.
    std::unique_ptr<Wlan> wlan;
    std::unique_ptr<ClientHandle> client;
};

// Precondition: opened.session must be the WlanSession set by open_wlan_interface, because
// static_pointer_cast does not check the type.
const Wlan& session_wlan(const OpenWlanInterface& opened) {
    return *std::static_pointer_cast<WlanSession>(opened.session)->wlan;
}

}  // namespace

// Rebuilds a Windows GUID from InterfaceGuid, the reverse of guid_fields.
GUID windows_guid(const InterfaceGuid& g) {
    GUID out{};
    out.Data1 = g.data1;
    out.Data2 = g.data2;
    out.Data3 = g.data3;
    for (int i = 0; i < 8; ++i) out.Data4[i] = g.data4[i];
    return out;
}

// Parses the GUID before loading anything. The returned session keeps the library and client
// handle alive, so client_handle is usable only while that session lives.
Result<OpenWlanInterface> open_wlan_interface(std::string_view interface_guid) {
    auto parsed = parse_interface_guid(interface_guid);
    if (!parsed) return fail("Invalid Wi-Fi interface GUID");
    auto session = std::make_shared<WlanSession>();
    session->wlan = load_wlan();
    // A missing library or export is reported as the service-not-active Windows error.
    if (!session->wlan) return fail(win32_error_text(ERROR_SERVICE_NOT_ACTIVE));
    session->client = std::make_unique<ClientHandle>(*session->wlan);
    DWORD code = session->client->open();
    // Returning here releases session, which closes nothing because no handle was stored.
    if (code != ERROR_SUCCESS) return fail(status_error_text(code));
    OpenWlanInterface opened;
    opened.interface_guid = *parsed;
    opened.client_handle = session->client->get();
    opened.session = std::move(session);
    return opened;
}

// Gathers every visible network on every interface, each paired with its raw SSID bytes, and hands
// the pairs to arrange_wifi_networks for the final list.
Result<std::vector<WifiNetwork>> list_wifi_networks() {
    auto wlan = load_wlan();
    // No library, a no-Wi-Fi code or a null interface list each give an empty list rather than an
    // error.
    if (!wlan) return std::vector<WifiNetwork>{};
    ClientHandle client(*wlan);
    DWORD code = client.open();
    if (means_no_wifi(code)) return std::vector<WifiNetwork>{};
    if (code != ERROR_SUCCESS) return fail(status_error_text(code));

    WlanList<WLAN_INTERFACE_INFO_LIST> interfaces(*wlan);
    code = wlan->enum_interfaces(client.get(), nullptr, interfaces.put());
    if (means_no_wifi(code)) return std::vector<WifiNetwork>{};
    if (code != ERROR_SUCCESS) return fail(status_error_text(code));
    if (!interfaces.get()) return std::vector<WifiNetwork>{};

    std::vector<std::pair<std::string, WifiNetwork>> read;
    for (DWORD i = 0; i < interfaces.get()->dwNumberOfItems; ++i) {
        const WLAN_INTERFACE_INFO& info = interfaces.get()->InterfaceInfo[i];
        // The interface's description and GUID text are built once per interface and copied into
        // each of its networks.
        std::string description = fixed_wide(info.strInterfaceDescription, 256);
        std::string guid_text = format_interface_guid(guid_fields(info.InterfaceGuid));
        WlanList<WLAN_AVAILABLE_NETWORK_LIST> networks(*wlan);
        code = wlan->network_list(client.get(), &info.InterfaceGuid, 0, nullptr, networks.put());
        // Access denied on any interface fails the whole listing with the Location sentence,
        // discarding what earlier interfaces returned.
        if (code == ERROR_ACCESS_DENIED) return fail(kLocationSentence);
        // An interface with no service, or one reporting kPowerStateInvalid, is skipped, and
        // listing carries on with the next interface.
        if (means_no_wifi(code) || code == kPowerStateInvalid) continue;
        if (code != ERROR_SUCCESS) return fail(network_list_error(code));
        if (!networks.get()) continue;
        for (DWORD n = 0; n < networks.get()->dwNumberOfItems; ++n) {
            const WLAN_AVAILABLE_NETWORK& entry = networks.get()->Network[n];
            std::string raw = ssid_raw_bytes(entry.dot11Ssid.ucSSID, entry.dot11Ssid.uSSIDLength);
            WifiNetwork network;
            network.ssid = ssid_text(raw);
            network.security = wifi_security_label(entry.bSecurityEnabled != FALSE,
                                                   static_cast<std::uint32_t>(entry.dot11DefaultAuthAlgorithm));
            network.interface_description = description;
            network.interface_guid = guid_text;
            // Clamped so values stay between 0 and 100.
            network.signal_quality = std::min<ULONG>(entry.wlanSignalQuality, 100);
            network.secured = entry.bSecurityEnabled != FALSE;
            network.connected = (entry.dwFlags & kWlanNetworkConnected) != 0;
            network.has_profile = (entry.dwFlags & kWlanNetworkHasProfile) != 0;
            // profile_name is filled only when a saved profile exists; otherwise it keeps its
            // default.
            if (network.has_profile) network.profile_name = fixed_wide(entry.strProfileName, WLAN_MAX_NAME_LENGTH);
            // The raw bytes travel alongside the network, so arrange_wifi_networks gets them as
            // well as the display text.
            read.emplace_back(std::move(raw), std::move(network));
        }
    }
    return arrange_wifi_networks(std::move(read));
}

// Requests a scan on each interface and returns without waiting for it.
Status scan_wifi_networks() {
    auto wlan = load_wlan();
    // Unlike in list_wifi_networks, a missing service is an error here.
    if (!wlan) return fail("No active Windows Wi-Fi service detected.");
    ClientHandle client(*wlan);
    DWORD code = client.open();
    if (means_no_wifi(code)) return fail("No active Windows Wi-Fi service detected.");
    if (code != ERROR_SUCCESS) return fail(status_error_text(code));
    WlanList<WLAN_INTERFACE_INFO_LIST> interfaces(*wlan);
    code = wlan->enum_interfaces(client.get(), nullptr, interfaces.put());
    // means_no_wifi is not applied here, so those codes come back as errors too.
    if (code != ERROR_SUCCESS) return fail(status_error_text(code));
    if (interfaces.get()) {
        for (DWORD i = 0; i < interfaces.get()->dwNumberOfItems; ++i) {
            // The scan runs inside Windows afterwards; its answer here says nothing useful.
            (void)wlan->scan(client.get(), &interfaces.get()->InterfaceInfo[i].InterfaceGuid, nullptr, nullptr,
                             nullptr);
        }
    }
    return Ok{};
}

// Connects through the saved profile that find_saved_wifi_profile picks for ssid among the
// interface's visible networks; with no saved profile it fails before any connect call.
Status connect_wifi(std::string_view interface_guid, std::string_view ssid) {
    auto opened = open_wlan_interface(interface_guid);
    if (!opened) return Error{opened.error()};
    const Wlan& wlan = session_wlan(*opened);
    const GUID guid = windows_guid(opened->interface_guid);
    std::vector<AvailableNetwork> networks;
    DWORD code = read_available(wlan, opened->client_handle, guid, networks);
    if (code != ERROR_SUCCESS) return fail(network_list_error(code));
    const AvailableNetwork* saved = find_saved_wifi_profile(networks, ssid);
    if (!saved) return fail("No saved Wi-Fi profile found for " + std::string(ssid) + " on this interface");

    // profile owns the wide string that parameters.strProfile points into, so it must live until
    // connect returns.
    std::wstring profile = to_wide(saved->profile_name);
    WLAN_CONNECTION_PARAMETERS parameters{};
    parameters.wlanConnectionMode = wlan_connection_mode_profile;
    parameters.strProfile = profile.c_str();
    parameters.pDot11Ssid = nullptr;
    parameters.pDesiredBssidList = nullptr;
    // Uses the BSS type that read_available recorded for that network.
    parameters.dot11BssType = static_cast<DOT11_BSS_TYPE>(saved->bss_type);
    parameters.dwFlags = 0;
    code = wlan.connect(opened->client_handle, &guid, &parameters, nullptr);
    if (code != ERROR_SUCCESS) return fail(status_error_text(code));
    return Ok{};
}

// Opens the interface for this call only; the session is released on return.
Status disconnect_wifi(std::string_view interface_guid) {
    auto opened = open_wlan_interface(interface_guid);
    if (!opened) return Error{opened.error()};
    const GUID guid = windows_guid(opened->interface_guid);
    DWORD code = session_wlan(*opened).disconnect(opened->client_handle, &guid, nullptr);
    if (code != ERROR_SUCCESS) return fail(status_error_text(code));
    return Ok{};
}

Status forget_wifi_network(std::string_view interface_guid, std::string_view profile_name) {
    auto opened = open_wlan_interface(interface_guid);
    if (!opened) return Error{opened.error()};
    // The profile name is checked only after the interface opens, so an invalid GUID is reported
    // first.
    if (!is_valid_wifi_profile_name(profile_name)) return fail("Invalid Wi-Fi profile name");
    const GUID guid = windows_guid(opened->interface_guid);
    std::wstring profile = to_wide(profile_name);
    DWORD code = session_wlan(*opened).delete_profile(opened->client_handle, &guid, profile.c_str(), nullptr);
    if (code != ERROR_SUCCESS) return fail(status_error_text(code));
    return Ok{};
}

}  // namespace win_api
