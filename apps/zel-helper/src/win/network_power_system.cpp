// The IP Helper and DNS settings functions and the power scheme functions behind their seams.
// Neither library is among Windows' known DLLs: both come from System32 when a command needs them.
#include <windows.h>

#include <iphlpapi.h>
#include <netioapi.h>
#include <powrprof.h>

#include <cstring>

#include "win/system_library.h"
#include "win/system_seams.h"
#include "win_api/error_text.h"

namespace zel_helper {

using win_api::fail;
using win_api::Result;
using win_api::SystemLibrary;

namespace {

// The interface DNS settings record and its functions, declared from their documented shapes:
// the cross toolchain's headers do not carry them.
struct DnsInterfaceSettings {
    // Version is set before each call; the other fields are zeroed by value-initialization, so
    // unused fields go out as null or zero.
    ULONG Version;
    ULONG64 Flags;
    PWSTR Domain;
    PWSTR NameServer;
    PWSTR SearchList;
    ULONG RegistrationEnabled;
    ULONG RegisterAdapterName;
    ULONG EnableLLMNR;
    ULONG QueryAdapterName;
    PWSTR ProfileNameServer;
};
constexpr ULONG kDnsInterfaceSettingsVersion1 = 1;
// Flags bits for the set call: the name-server bit is always sent, and the IPv6 bit is added for
// an IPv6 change, so ipv6 = true sends 0x0003 and false sends 0x0002.
constexpr ULONG64 kDnsSettingIpv6 = 0x0001;
constexpr ULONG64 kDnsSettingNameServer = 0x0002;
using SetInterfaceDnsSettingsFn = DWORD WINAPI(GUID, const DnsInterfaceSettings*);
using GetInterfaceDnsSettingsFn = DWORD WINAPI(GUID, DnsInterfaceSettings*);
using FreeInterfaceDnsSettingsFn = VOID WINAPI(DnsInterfaceSettings*);

using IndexToLuidFn = decltype(::ConvertInterfaceIndexToLuid);
using LuidToGuidFn = decltype(::ConvertInterfaceLuidToGuid);
using LuidToAliasFn = decltype(::ConvertInterfaceLuidToAlias);

// Every IP Helper failure here becomes a Result failure carrying the Win32 error text of the code
// the call returned.
std::string code_text(DWORD code) { return win_api::win32_error_text(code); }

// Copies the stored bytes back into a GUID exactly as interface_guid laid them out, so a value
// read from that method round-trips unchanged.
GUID to_guid(const InterfaceGuid& bytes) {
    GUID guid;
    std::memcpy(&guid, bytes.data(), sizeof guid);
    return guid;
}

// Binds the IP Helper functions once through bind and then calls them through the stored pointers;
// the DNS settings functions may be absent and are checked each time they are used.
class WindowsNetwork final : public NetworkSystem {
public:
    explicit WindowsNetwork(SystemLibrary library) : library_(std::move(library)) {}
    // Only the three LUID conversions decide success. The DNS settings lookups may come back null,
    // and then only the two DNS methods fail later, with a missing-function text.
    bool bind() {
        index_to_luid_ = library_.function<IndexToLuidFn>("ConvertInterfaceIndexToLuid");
        luid_to_guid_ = library_.function<LuidToGuidFn>("ConvertInterfaceLuidToGuid");
        luid_to_alias_ = library_.function<LuidToAliasFn>("ConvertInterfaceLuidToAlias");
        get_dns_ = library_.function<GetInterfaceDnsSettingsFn>("GetInterfaceDnsSettings");
        set_dns_ = library_.function<SetInterfaceDnsSettingsFn>("SetInterfaceDnsSettings");
        free_dns_ = library_.function<FreeInterfaceDnsSettingsFn>("FreeInterfaceDnsSettings");
        return index_to_luid_ && luid_to_guid_ && luid_to_alias_;
    }

    Result<std::uint64_t> interface_luid(std::uint32_t interface_index) override {
        NET_LUID luid{};
        // NO_ERROR is the only success. The LUID's 64-bit Value is handed out so callers can pass
        // it back to the other methods.
        if (const DWORD code = index_to_luid_(interface_index, &luid); code != NO_ERROR) return fail(code_text(code));
        return static_cast<std::uint64_t>(luid.Value);
    }
    Result<InterfaceGuid> interface_guid(std::uint64_t luid_value) override {
        NET_LUID luid{};
        luid.Value = luid_value;
        GUID guid{};
        if (const DWORD code = luid_to_guid_(&luid, &guid); code != NO_ERROR) return fail(code_text(code));
        InterfaceGuid bytes{};
        std::memcpy(bytes.data(), &guid, sizeof guid);
        return bytes;
    }
    Result<std::u16string> interface_alias(std::uint64_t luid_value) override {
        NET_LUID luid{};
        luid.Value = luid_value;
        // The call writes a null-terminated alias into this zero-filled buffer of kAliasUnits
        // units.
        std::u16string units(kAliasUnits, u'\0');
        if (const DWORD code = luid_to_alias_(&luid, reinterpret_cast<PWSTR>(units.data()), kAliasUnits); code != NO_ERROR)
            return fail(code_text(code));
        return units;
    }
    Result<std::optional<std::u16string>> ipv4_name_servers(const InterfaceGuid& guid) override {
        // Both the get and the free function are needed, because the strings the get call fills in
        // must be released through the free call.
        if (!get_dns_ || !free_dns_) return fail(win_api::missing_function_text("GetInterfaceDnsSettings"));
        DnsInterfaceSettings settings{};
        settings.Version = kDnsInterfaceSettingsVersion1;
        if (const DWORD code = get_dns_(to_guid(guid), &settings); code != NO_ERROR) return fail(code_text(code));
        std::optional<std::u16string> servers;
        // A null NameServer gives an empty optional rather than an empty string. The text is
        // copied out before free_dns_ releases it.
        if (settings.NameServer) servers = std::u16string(reinterpret_cast<const char16_t*>(settings.NameServer));
        free_dns_(&settings);
        return servers;
    }
    win_api::Status set_interface_dns(const InterfaceGuid& guid, bool ipv6, std::u16string_view servers) override {
        if (!set_dns_) return fail(win_api::missing_function_text("SetInterfaceDnsSettings"));
        // The view is copied into an owned string so NameServer gets a writable, null-terminated
        // buffer that lasts through the call.
        std::u16string text(servers);
        DnsInterfaceSettings settings{};
        settings.Version = kDnsInterfaceSettingsVersion1;
        settings.Flags = kDnsSettingNameServer | (ipv6 ? kDnsSettingIpv6 : 0);
        settings.NameServer = reinterpret_cast<PWSTR>(text.data());
        if (const DWORD code = set_dns_(to_guid(guid), &settings); code != NO_ERROR) return fail(code_text(code));
        return win_api::Ok{};
    }

private:
    // Owns the loaded module that the function pointers below were looked up in, so the module
    // lives exactly as long as they do.
    SystemLibrary library_;
    IndexToLuidFn* index_to_luid_ = nullptr;
    LuidToGuidFn* luid_to_guid_ = nullptr;
    LuidToAliasFn* luid_to_alias_ = nullptr;
    GetInterfaceDnsSettingsFn* get_dns_ = nullptr;
    SetInterfaceDnsSettingsFn* set_dns_ = nullptr;
    FreeInterfaceDnsSettingsFn* free_dns_ = nullptr;
};

// Rebuilds a Windows GUID field by field; Data4 is the eight trailing bytes.
GUID to_windows_guid(const PlanGuid& g) {
    GUID out{g.data1, g.data2, g.data3, {}};
    std::memcpy(out.Data4, g.data4.data(), 8);
    return out;
}

PlanGuid from_windows_guid(const GUID& g) {
    PlanGuid out;
    out.data1 = g.Data1;
    out.data2 = g.Data2;
    out.data3 = g.Data3;
    std::memcpy(out.data4.data(), g.Data4, 8);
    return out;
}

// A GUID that Windows allocated for the caller: copied, then freed with LocalFree.
std::optional<PlanGuid> take_guid(GUID* allocated) {
    // A null pointer, as left by a call that allocated nothing, gives an empty optional and
    // nothing to free.
    if (!allocated) return std::nullopt;
    PlanGuid guid = from_windows_guid(*allocated);
    LocalFree(allocated);
    return guid;
}

// A power function that this system's library lacks answers ERROR_CALL_NOT_IMPLEMENTED, so a
// command fails with that text only when it needs the missing function.
class WindowsPower final : public PowerSystem {
public:
    // Each method looks up its function at call time and returns the raw Win32 code, leaving the
    // choice of message to error_text.
    explicit WindowsPower(SystemLibrary library) : library_(std::move(library)) {}

    std::uint32_t get_active_scheme(std::optional<PlanGuid>& scheme) override {
        auto* get_active = function<decltype(::PowerGetActiveScheme)>("PowerGetActiveScheme");
        if (!get_active) return ERROR_CALL_NOT_IMPLEMENTED;
        GUID* active = nullptr;
        // The scheme is taken from whatever the call allocated, so a failure that allocated
        // nothing leaves scheme empty while the code is still returned.
        const DWORD code = get_active(nullptr, &active);
        scheme = take_guid(active);
        return code;
    }
    std::uint32_t set_active_scheme(const PlanGuid& scheme) override {
        auto* set_active = function<decltype(::PowerSetActiveScheme)>("PowerSetActiveScheme");
        if (!set_active) return ERROR_CALL_NOT_IMPLEMENTED;
        const GUID guid = to_windows_guid(scheme);
        // Every power call here passes null for the reserved root power key.
        return set_active(nullptr, &guid);
    }
    std::uint32_t duplicate_scheme(const PlanGuid& source, std::optional<PlanGuid>& created) override {
        auto* duplicate = function<decltype(::PowerDuplicateScheme)>("PowerDuplicateScheme");
        if (!duplicate) return ERROR_CALL_NOT_IMPLEMENTED;
        const GUID guid = to_windows_guid(source);
        GUID* made = nullptr;
        const DWORD code = duplicate(nullptr, &guid, &made);
        created = take_guid(made);
        return code;
    }
    std::uint32_t write_friendly_name(const PlanGuid& scheme, std::u16string_view name_with_nul) override {
        auto* write_name = function<decltype(::PowerWriteFriendlyName)>("PowerWriteFriendlyName");
        if (!write_name) return ERROR_CALL_NOT_IMPLEMENTED;
        const GUID guid = to_windows_guid(scheme);
        // The name is copied because the function takes a non-const byte pointer. The byte count
        // includes the caller's terminator, so a three-letter name plus its null (4 units) is sent
        // as 8 bytes.
        std::u16string buffer(name_with_nul);
        return write_name(nullptr, &guid, nullptr, nullptr, reinterpret_cast<UCHAR*>(buffer.data()),
                          static_cast<DWORD>(buffer.size() * sizeof(char16_t)));
    }
    std::uint32_t delete_scheme(const PlanGuid& scheme) override {
        auto* remove = function<decltype(::PowerDeleteScheme)>("PowerDeleteScheme");
        if (!remove) return ERROR_CALL_NOT_IMPLEMENTED;
        const GUID guid = to_windows_guid(scheme);
        return remove(nullptr, &guid);
    }
    std::uint32_t read_value(const PlanGuid& scheme, const PlanGuid& subgroup, const PlanGuid& setting, bool ac,
                             std::uint32_t& value) override {
        // ac picks the AC or the DC variant; both share one signature, so either pointer fits the
        // same call below.
        auto* read = ac ? function<decltype(::PowerReadACValueIndex)>("PowerReadACValueIndex")
                        : function<decltype(::PowerReadDCValueIndex)>("PowerReadDCValueIndex");
        if (!read) return ERROR_CALL_NOT_IMPLEMENTED;
        const GUID s = to_windows_guid(scheme), g = to_windows_guid(subgroup), k = to_windows_guid(setting);
        DWORD index = 0;
        const DWORD code = read(nullptr, &s, &g, &k, &index);
        // value is set even when the call fails, to 0 unless the function wrote to index first.
        value = index;
        return code;
    }
    std::uint32_t write_value(const PlanGuid& scheme, const PlanGuid& subgroup, const PlanGuid& setting, bool ac,
                              std::uint32_t value) override {
        auto* write = ac ? function<decltype(::PowerWriteACValueIndex)>("PowerWriteACValueIndex")
                         : function<decltype(::PowerWriteDCValueIndex)>("PowerWriteDCValueIndex");
        if (!write) return ERROR_CALL_NOT_IMPLEMENTED;
        const GUID s = to_windows_guid(scheme), g = to_windows_guid(subgroup), k = to_windows_guid(setting);
        return write(nullptr, &s, &g, &k, value);
    }
    std::string error_text(std::uint32_t win32_code) override { return win_api::win32_error_text(win32_code); }

private:
    template <class Fn>
    Fn* function(const char* name) const {
        return library_.function<Fn>(name);
    }
    SystemLibrary library_;
};

}  // namespace

// A load failure keeps the loader's own text, and a missing LUID conversion fails the whole seam
// before any command uses it.
Result<std::unique_ptr<NetworkSystem>> load_network_system() {
    auto library = SystemLibrary::load(L"iphlpapi.dll");
    if (!library) return fail(library.error());
    auto network = std::make_unique<WindowsNetwork>(std::move(*library));
    if (!network->bind()) return fail(win_api::missing_function_text("IP Helper"));
    return std::unique_ptr<NetworkSystem>(std::move(network));
}

// Unlike the network seam, nothing is bound here: a missing power function shows only when a
// command calls it.
Result<std::unique_ptr<PowerSystem>> load_power_system() {
    auto library = SystemLibrary::load(L"powrprof.dll");
    if (!library) return fail(library.error());
    return std::unique_ptr<PowerSystem>(new WindowsPower(std::move(*library)));
}

}  // namespace zel_helper
