// Remote Access calls for VPN entries. rasapi32.dll is loaded from System32; its records are
// declared here in their current packed-to-4 layouts, which the toolchain's headers predate.
#include "win_api/vpn.h"

#include <windows.h>

#include <cstddef>
#include <cstring>

#include "system_library.h"
#include "win_api/error_text.h"
#include "win_api/process_runner.h"
#include "win_api/reg.h"

namespace win_api {
namespace {

#pragma pack(push, 4)
// Mirrors the record RasEnumEntriesW fills. With packing at 4 it is dwSize (4 bytes), the name
// (514), 2 bytes of padding, dwFlags (4), the path (522) and 2 bytes of tail padding: 1048 in all,
// as asserted below.
struct RasEntryName {
    DWORD dwSize;
    WCHAR szEntryName[257];
    DWORD dwFlags;
    WCHAR szPhonebookPath[261];
};
// The head of RASENTRYW up to the entry type; the rest of the record is not read.
struct RasEntry {
    // Windows reads dwSize to tell which record layout the caller passes, so it is set to
    // sizeof(RasEntry) before each call and not left zero.
    DWORD dwSize;
    DWORD dwfOptions;
    DWORD dwCountryID;
    DWORD dwCountryCode;
    WCHAR szAreaCode[11];
    WCHAR szLocalPhoneNumber[129];
    DWORD dwAlternateOffset;
    // Five raw DWORDs, never read, kept only so that every later field, up to dwType, lands at its
    // Windows offset.
    DWORD ip_addresses[5];
    DWORD dwFrameSize;
    DWORD dwfNetProtocols;
    DWORD dwFramingProtocol;
    WCHAR szScript[MAX_PATH];
    WCHAR szAutodialDll[MAX_PATH];
    WCHAR szAutodialFunc[MAX_PATH];
    WCHAR szDeviceType[17];
    WCHAR szDeviceName[129];
    WCHAR szX25PadType[33];
    WCHAR szX25Address[201];
    WCHAR szX25Facilities[201];
    WCHAR szX25UserData[201];
    DWORD dwChannels;
    DWORD dwReserved1;
    DWORD dwReserved2;
    DWORD dwSubEntries;
    DWORD dwDialMode;
    DWORD dwDialExtraPercent;
    DWORD dwDialExtraSampleSeconds;
    DWORD dwHangUpExtraPercent;
    DWORD dwHangUpExtraSampleSeconds;
    DWORD dwIdleDisconnectSeconds;
    // The only field read past szLocalPhoneNumber; the assert below pins it at byte 3496.
    DWORD dwType;
    // Pads the record to its full 6724 bytes. dwType ends at 3496 + 4 = 3500, which leaves 3224
    // bytes that Windows may write but this code never reads.
    BYTE rest[6724 - 3500];
};
// Connection record for RasEnumConnectionsW. With an 8-byte HANDLE held at 4-byte alignment, the
// strings end at byte 1338, 2 bytes of padding precede dwSubEntry, and the total comes to the 1388
// asserted below.
struct RasConn {
    DWORD dwSize;
    HANDLE hrasconn;
    WCHAR szEntryName[257];
    WCHAR szDeviceType[17];
    WCHAR szDeviceName[129];
    WCHAR szPhonebook[260];
    DWORD dwSubEntry;
    GUID guidEntry;
    DWORD dwFlags;
    LUID luid;
    GUID guidCorrelationId;
};
struct RasTunnelEndpoint {
    DWORD dwType;
    BYTE address[16];
};
// Status record for RasGetConnectStatusW; only rasconnstate is read. The three strings end at byte
// 562, so 2 bytes of padding precede the endpoints, and 564 + 20 + 20 + 4 gives the asserted 608.
struct RasConnStatus {
    DWORD dwSize;
    DWORD rasconnstate;
    DWORD dwError;
    WCHAR szDeviceType[17];
    WCHAR szDeviceName[129];
    WCHAR szPhoneNumber[129];
    RasTunnelEndpoint localEndPoint;
    RasTunnelEndpoint remoteEndPoint;
    DWORD rasconnsubstate;
};
#pragma pack(pop)

// These checks stop the build if a field or the packing shifts, since Windows fills these records
// by byte offset.
static_assert(sizeof(RasEntryName) == 1048);
static_assert(sizeof(RasEntry) == 6724);
// 38 is four DWORDs (16 bytes) plus the 11-unit area code (22 bytes), with no padding between
// them.
static_assert(offsetof(RasEntry, szLocalPhoneNumber) == 38);
static_assert(offsetof(RasEntry, dwType) == 3496);
static_assert(sizeof(RasConn) == 1388);
static_assert(sizeof(RasConnStatus) == 608);

constexpr DWORD kBufferTooSmall = 603;  // ERROR_BUFFER_TOO_SMALL
// Compared with RasEntry::dwType; read_entries drops entries of any other type.
constexpr DWORD kRasetVpn = 2;
// Compared with RasConnStatus::rasconnstate; every other state counts as not connected.
constexpr DWORD kRascsConnected = 0x2000;
// Caps growing_enumeration's calls, so a list that keeps growing between calls ends in an error
// instead of looping.
constexpr int kMaxEnumerationCalls = 4;

using RasEnumEntriesFn = DWORD WINAPI(LPCWSTR, LPCWSTR, RasEntryName*, LPDWORD, LPDWORD);
using RasGetEntryPropertiesFn = DWORD WINAPI(LPCWSTR, LPCWSTR, RasEntry*, LPDWORD, LPBYTE, LPDWORD);
using RasEnumConnectionsFn = DWORD WINAPI(RasConn*, LPDWORD, LPDWORD);
using RasGetConnectStatusFn = DWORD WINAPI(HANDLE, RasConnStatus*);
using RasHangUpFn = DWORD WINAPI(HANDLE);

// Owns the loaded rasapi32.dll; the function pointers stay usable only while this object, and so
// its library, lives.
struct Ras {
    SystemLibrary library;
    RasEnumEntriesFn* enum_entries = nullptr;
    RasGetEntryPropertiesFn* entry_properties = nullptr;
    RasEnumConnectionsFn* enum_connections = nullptr;
    RasGetConnectStatusFn* connect_status = nullptr;
    RasHangUpFn* hang_up = nullptr;
};

// Resolves all five exports first and then checks them in a fixed order, so the error names the
// first missing export in that order. Each public entry point calls this again, so the library is
// loaded once per operation.
Result<Ras> load_ras() {
    auto library = SystemLibrary::load(L"rasapi32.dll");
    if (!library) return Error{library.error()};
    Ras ras{std::move(*library)};
    ras.enum_entries = ras.library.function<RasEnumEntriesFn>("RasEnumEntriesW");
    ras.entry_properties = ras.library.function<RasGetEntryPropertiesFn>("RasGetEntryPropertiesW");
    ras.enum_connections = ras.library.function<RasEnumConnectionsFn>("RasEnumConnectionsW");
    ras.connect_status = ras.library.function<RasGetConnectStatusFn>("RasGetConnectStatusW");
    ras.hang_up = ras.library.function<RasHangUpFn>("RasHangUpW");
    if (!ras.enum_entries) return fail(missing_function_text("RasEnumEntriesW"));
    if (!ras.entry_properties) return fail(missing_function_text("RasGetEntryPropertiesW"));
    if (!ras.enum_connections) return fail(missing_function_text("RasEnumConnectionsW"));
    if (!ras.connect_status) return fail(missing_function_text("RasGetConnectStatusW"));
    if (!ras.hang_up) return fail(missing_function_text("RasHangUpW"));
    return ras;
}

// Stops at the first NUL or after max units, whichever comes first, so a name that fills its array
// without a terminator is still read in bounds.
std::string fixed_wide(const WCHAR* units, std::size_t max) { return wide_to_string(units, wcsnlen(units, max)); }

// Calls `call(records, bytes, count)` with an array that grows as Windows asks, at most four times.
template <class Record, class Call>
Result<std::vector<Record>> growing_enumeration(Call call) {
    // Starts with room for one record; a longer list comes back as kBufferTooSmall, with bytes set
    // to the size Windows asks for.
    std::vector<Record> records(1);
    for (int attempt = 0; attempt < kMaxEnumerationCalls; ++attempt) {
        // Every attempt clears every record and sets dwSize on the first one only, which is the
        // field Windows checks to recognise the layout.
        for (auto& r : records) {
            std::memset(&r, 0, sizeof(Record));
        }
        records[0].dwSize = sizeof(Record);
        // bytes carries the capacity in and, on kBufferTooSmall, the requested size out.
        DWORD bytes = static_cast<DWORD>(records.size() * sizeof(Record));
        DWORD count = 0;
        DWORD code = call(records.data(), &bytes, &count);
        if (code == ERROR_SUCCESS) {
            // count is clamped to the records held, so a count above the array size never exposes
            // records Windows did not write.
            records.resize(std::min<std::size_t>(count, records.size()));
            return records;
        }
        if (code != kBufferTooSmall) return fail(win32_error_text(code));
        // If the requested size fits in what was already offered, growing again cannot help, so
        // the loop stops with the changing-entries failure. Four calls that are each answered with
        // a larger size, because entries appear in between, end the same way.
        std::size_t needed = ras_records_needed(bytes, sizeof(Record));
        if (needed <= records.size()) break;
        records.resize(needed);
    }
    return fail("RAS entries changed during enumeration");
}

// Lists every open RAS connection as its handle, entry name and phonebook path, each string read
// within its array's 257 or 260 units.
Result<std::vector<RasConnection>> active_connections(const Ras& ras) {
    auto records = growing_enumeration<RasConn>(
        [&](RasConn* records, DWORD* bytes, DWORD* count) { return ras.enum_connections(records, bytes, count); });
    if (!records) return Error{records.error()};
    std::vector<RasConnection> connections;
    connections.reserve(records->size());
    for (const auto& record : *records) {
        connections.push_back(RasConnection{record.hrasconn, fixed_wide(record.szEntryName, 257),
                                            fixed_wide(record.szPhonebook, 260)});
    }
    return connections;
}

// Any failure from RasGetConnectStatusW, for example on a handle that no longer exists, counts as
// not connected.
bool is_connected(const Ras& ras, HANDLE connection) {
    RasConnStatus status{};
    status.dwSize = sizeof(status);
    return ras.connect_status(connection, &status) == ERROR_SUCCESS && status.rasconnstate == kRascsConnected;
}

// Enumerates entry names, reads each entry's properties, keeps only VPN entries, and marks an
// entry connected when a matching connection reports the connected state.
Result<std::vector<VpnEntry>> read_entries(const Ras& ras) {
    auto names = growing_enumeration<RasEntryName>([&](RasEntryName* records, DWORD* bytes, DWORD* count) {
        // Both leading arguments are null: the reserved one and the phonebook path.
        return ras.enum_entries(nullptr, nullptr, records, bytes, count);
    });
    if (!names) return Error{names.error()};
    std::vector<VpnEntry> entries;
    // When there are no entries, connections are never enumerated.
    if (names->empty()) return entries;
    auto connections = active_connections(ras);
    if (!connections) return Error{connections.error()};

    for (const auto& record : *names) {
        VpnEntry entry;
        entry.name = fixed_wide(record.szEntryName, 257);
        entry.phonebook_path = fixed_wide(record.szPhonebookPath, 261);
        // A single zeroed RasEntry is tried first; only kBufferTooSmall leads to the resized
        // second call.
        std::vector<RasEntry> properties(1);
        DWORD bytes = sizeof(RasEntry);
        properties[0].dwSize = sizeof(RasEntry);
        DWORD code = ras.entry_properties(record.szPhonebookPath, record.szEntryName, properties.data(), &bytes,
                                          nullptr, nullptr);
        if (code == kBufferTooSmall) {
            // std::max keeps at least one record even if ras_records_needed returns zero, so
            // properties[0] stays valid for the dwSize write and the type check.
            properties.assign(std::max<std::size_t>(1, ras_records_needed(bytes, sizeof(RasEntry))), RasEntry{});
            properties[0].dwSize = sizeof(RasEntry);
            bytes = static_cast<DWORD>(properties.size() * sizeof(RasEntry));
            code = ras.entry_properties(record.szPhonebookPath, record.szEntryName, properties.data(), &bytes, nullptr,
                                        nullptr);
        }
        // An entry whose properties can't be read, or whose type isn't kRasetVpn, is left out
        // without failing the whole list.
        if (code != ERROR_SUCCESS || properties[0].dwType != kRasetVpn) continue;
        // The server text comes from szLocalPhoneNumber, bounded to its 129 units.
        entry.server = fixed_wide(properties[0].szLocalPhoneNumber, 129);
        // connections is read once before this loop, so every entry is compared against the same
        // snapshot.
        for (const auto& connection : *connections) {
            if (ras_connection_matches(connection, entry.name, entry.phonebook_path) &&
                is_connected(ras, connection.handle)) {
                entry.connected = true;
                break;
            }
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Validation runs before any Windows call, so a rejected name loads nothing; pick_vpn_entry then
// chooses from the full entry list.
Result<VpnEntry> find_entry(const Ras& ras, std::string_view name) {
    if (!is_valid_vpn_name(name)) return fail("Invalid VPN name");
    auto entries = read_entries(ras);
    if (!entries) return Error{entries.error()};
    return pick_vpn_entry(*entries, name);
}

}  // namespace

Result<std::vector<VpnEntry>> read_vpn_entries() {
    auto ras = load_ras();
    if (!ras) return Error{ras.error()};
    return read_entries(*ras);
}

Result<std::vector<RasConnection>> list_active_ras_connections() {
    auto ras = load_ras();
    if (!ras) return Error{ras.error()};
    return active_connections(*ras);
}

// Reads the entries in one pass and derives the connection list from them through
// vpn_connections_of.
Result<std::vector<VpnConnection>> list_vpn_connections() {
    auto entries = read_vpn_entries();
    if (!entries) return Error{entries.error()};
    return vpn_connections_of(*entries);
}

// The name is checked before rasapi32.dll is loaded; find_entry repeats the same check.
Result<VpnEntry> find_vpn_entry(std::string_view name) {
    if (!is_valid_vpn_name(name)) return fail("Invalid VPN name");
    auto ras = load_ras();
    if (!ras) return Error{ras.error()};
    return find_entry(*ras, name);
}

Result<std::string> dial_vpn_entry(std::string_view program_path, const VpnEntry& entry,
                                   const std::vector<std::string>& arguments, std::chrono::milliseconds deadline) {
    // The runner reports a failed start as "{message} (os error {code})" and a dial that outlives
    // the deadline as its time-out sentence, after stopping the dialer.
    auto ran = run_program(program_path, arguments, deadline);
    if (!ran) return Error{ran.error()};
    // Only the exit code and the entry's name feed rasdial_outcome; program output plays no part
    // here.
    return rasdial_outcome(entry.name, ran->exit_code);
}

Result<std::string> connect_vpn(std::string_view name) {
    auto entry = find_vpn_entry(name);
    if (!entry) return Error{entry.error()};
    // An entry that is already connected returns a success message without starting rasdial.
    if (entry->connected) return entry->name + " is already connected";
    auto folder = system32_folder();
    if (!folder) return Error{folder.error()};
    // The System32 folder is converted to UTF-8 and "rasdial.exe" is appended directly, with no
    // separator added here.
    std::string program = wide_to_string(folder->c_str(), folder->size()) + "rasdial.exe";
    return dial_vpn_entry(program, *entry, rasdial_arguments(*entry), kRasdialDeadline);
}

// Hangs up every active connection that matches the entry, then waits until Windows no longer
// recognises any of those handles.
Result<std::string> disconnect_vpn(std::string_view name) {
    if (!is_valid_vpn_name(name)) return fail("Invalid VPN name");
    auto ras = load_ras();
    if (!ras) return Error{ras.error()};
    auto entry = find_entry(*ras, name);
    if (!entry) return Error{entry.error()};
    auto connections = active_connections(*ras);
    if (!connections) return Error{connections.error()};

    // Handles are collected before any hang-up, so the wait loop checks exactly the connections
    // that were hung up.
    std::vector<HANDLE> selected;
    for (const auto& connection : *connections) {
        if (ras_connection_matches(connection, name, entry->phonebook_path)) {
            selected.push_back(connection.handle);
        }
    }
    for (HANDLE connection : selected) {
        DWORD code = ras->hang_up(connection);
        // ERROR_INVALID_HANDLE means the connection ended before this call, so it counts as done;
        // any other failure returns before the wait.
        if (code != ERROR_SUCCESS && code != ERROR_INVALID_HANDLE) return fail(win32_error_text(code));
    }
    // Polls every 50 ms for up to 5000 ms, about 100 checks, until connect_status answers
    // ERROR_INVALID_HANDLE for every selected handle. With nothing selected, the first pass ends
    // the wait at once.
    const ULONGLONG deadline = GetTickCount64() + 5000;
    for (;;) {
        bool all_gone = true;
        for (HANDLE connection : selected) {
            RasConnStatus status{};
            status.dwSize = sizeof(status);
            // Every other answer, success included, means the connection still exists, so the pass
            // stops at the first such handle.
            if (ras->connect_status(connection, &status) != ERROR_INVALID_HANDLE) {
                all_gone = false;
                break;
            }
        }
        if (all_gone) break;
        if (GetTickCount64() >= deadline) return fail("Windows is still disconnecting the VPN");
        Sleep(50);
    }
    return entry->name + " is disconnected";
}

}  // namespace win_api
