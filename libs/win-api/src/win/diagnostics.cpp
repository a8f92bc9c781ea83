// Diagnostics reads: the hosts file, the edition and Remote Desktop values, the search service and
// the System log through wevtapi.dll (loaded from System32).
#include "win_api/diagnostics.h"

#include <windows.h>
#include <winevt.h>

#include <vector>

#include "system_library.h"
#include "win_api/error_text.h"
#include "win_api/handles.h"
#include "win_api/reg.h"
#include "win_api/services.h"
#include "win_api/system.h"

namespace win_api {
namespace {

// The query names a channel and returns the newest events first.
constexpr DWORD kQueryFlags = EvtQueryChannelPath | EvtQueryReverseDirection;  // 513
static_assert(kQueryFlags == 513);
// Limits on the rendered XML (bytes) and the formatted message (characters), checked before any
// buffer is allocated.
constexpr DWORD kMaxRenderBytes = 1048576;
constexpr DWORD kMaxMessageChars = 65536;
// Each EvtNext waits at most this long, so an empty or slow log ends the read instead of blocking.
constexpr DWORD kNextTimeoutMs = 100;

struct EventLog {
    SystemLibrary library;
    decltype(EvtQuery)* query = nullptr;
    decltype(EvtNext)* next = nullptr;
    decltype(EvtRender)* render = nullptr;
    decltype(EvtOpenPublisherMetadata)* open_metadata = nullptr;
    decltype(EvtFormatMessage)* format_message = nullptr;
    decltype(EvtClose)* close = nullptr;
};

// Every function must resolve; otherwise the event read is skipped and no events are returned.
std::optional<EventLog> load_event_log() {
    auto library = SystemLibrary::load(L"wevtapi.dll");
    if (!library) return std::nullopt;
    EventLog log{std::move(*library)};
    log.query = log.library.function<decltype(EvtQuery)>("EvtQuery");
    log.next = log.library.function<decltype(EvtNext)>("EvtNext");
    log.render = log.library.function<decltype(EvtRender)>("EvtRender");
    log.open_metadata = log.library.function<decltype(EvtOpenPublisherMetadata)>("EvtOpenPublisherMetadata");
    log.format_message = log.library.function<decltype(EvtFormatMessage)>("EvtFormatMessage");
    log.close = log.library.function<decltype(EvtClose)>("EvtClose");
    if (!log.query || !log.next || !log.render || !log.open_metadata || !log.format_message || !log.close) {
        return std::nullopt;
    }
    return log;
}

// An event-log handle closed with EvtClose.
class EvtHandle {
public:
    // Holds a reference to the EventLog, which must outlive the handle.
    EvtHandle(const EventLog& log, EVT_HANDLE handle) : log_(log), handle_(handle) {}
    ~EvtHandle() {
        if (handle_) log_.close(handle_);
    }
    EvtHandle(const EvtHandle&) = delete;
    EvtHandle& operator=(const EvtHandle&) = delete;
    EVT_HANDLE get() const { return handle_; }

private:
    const EventLog& log_;
    EVT_HANDLE handle_;
};

std::optional<std::string> render_xml(const EventLog& log, EVT_HANDLE event) {
    DWORD used = 0, properties = 0;
    (void)log.render(nullptr, event, EvtRenderEventXml, 0, nullptr, &used, &properties);
    if (used < 1 || used > kMaxRenderBytes) return std::nullopt;
    // used is in bytes, so it is rounded up to wchar_t units plus one spare terminator; 101 bytes
    // give (101 + 1) / 2 + 1 = 52 units.
    std::vector<wchar_t> buffer((used + 1) / 2 + 1, L'\0');
    if (!log.render(nullptr, event, EvtRenderEventXml, used, buffer.data(), &used, &properties)) return std::nullopt;
    // wcsnlen bounds the length by the buffer, so a missing terminator cannot run past it.
    return wide_to_string(buffer.data(), wcsnlen(buffer.data(), buffer.size()));
}

std::optional<std::string> format_message(const EventLog& log, const std::string& provider, EVT_HANDLE event) {
    std::wstring provider_w = to_wide(provider);
    // The provider's metadata is opened for each event and closed by EvtHandle when the function
    // returns.
    EvtHandle metadata(log, log.open_metadata(nullptr, provider_w.c_str(), nullptr, 0, 0));
    if (!metadata.get()) return std::nullopt;
    DWORD used = 0;
    (void)log.format_message(metadata.get(), event, 0, 0, nullptr, EvtFormatMessageEvent, 0, nullptr, &used);
    // Here used counts characters, so the buffer is used + 1 units.
    if (used < 1 || used > kMaxMessageChars) return std::nullopt;
    std::vector<wchar_t> buffer(used + 1, L'\0');
    if (!log.format_message(metadata.get(), event, 0, 0, nullptr, EvtFormatMessageEvent, used, buffer.data(), &used)) {
        return std::nullopt;
    }
    return wide_to_string(buffer.data(), wcsnlen(buffer.data(), buffer.size()));
}

}  // namespace

Result<std::string> read_hosts_bytes(const std::wstring& path) {
    OwnedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // GetLastError is read inside the lambda, right after the failing call, before anything else
    // can overwrite it.
    auto failure = [] { return fail("Could not read the hosts file: " + os_error_text_of(GetLastError())); };
    if (!file) return failure();
    std::string bytes;
    // Reads in 64 KiB pieces until ReadFile reports zero bytes, the end of file.
    char chunk[65536];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.get(), chunk, sizeof chunk, &read, nullptr)) return failure();
        if (read == 0) break;
        bytes.append(chunk, read);
    }
    return bytes;
}

std::vector<SystemEvent> read_recent_system_events() {
    std::vector<SystemEvent> events;
    auto log = load_event_log();
    if (!log) return events;
    // Only critical (Level 1) and error (Level 2) events of the System channel are asked for.
    EvtHandle query(*log, log->query(nullptr, L"System", L"*[System[(Level=1 or Level=2)]]", kQueryFlags));
    if (!query.get()) return events;
    // At most kMaxRecentEvents events are fetched, one per EvtNext; an event that cannot be
    // rendered or parsed still counts toward the limit.
    for (std::size_t read = 0; read < kMaxRecentEvents; ++read) {
        EVT_HANDLE raw = nullptr;
        DWORD returned = 0;
        if (!log->next(query.get(), 1, &raw, kNextTimeoutMs, 0, &returned) || returned == 0 || !raw) break;
        EvtHandle event(*log, raw);
        auto xml = render_xml(*log, event.get());
        if (!xml) continue;
        auto record = system_event_from_xml(*xml);
        if (!record) continue;
        // A message that cannot be formatted falls back to text built from the parsed record.
        record->message = format_message(*log, record->provider, event.get()).value_or(event_fallback_message(*record));
        events.push_back(std::move(*record));
    }
    return events;
}

Result<DiagnosticsReport> collect_diagnostics() {
    auto folder = system32_folder();
    if (!folder) return Error{folder.error()};
    auto hosts = read_hosts_bytes(*folder + L"drivers\\etc\\hosts");
    if (!hosts) return Error{hosts.error()};
    DiagnosticsReport report;
    fill_hosts_fields(report, *hosts);

    auto opened = reg_open_key(HKEY_LOCAL_MACHINE, kCurrentVersionKey, KEY_READ);
    if (!opened) return Error{opened.error()};
    // reg_open_key tells an open failure, an error, from a missing key, an empty optional.
    if (!opened->has_value()) return fail(std::string(kCurrentVersionKey) + " is missing");
    auto edition = reg_get_string(**opened, "EditionID");
    if (!edition) return fail("Windows edition is unavailable");
    report.remote_desktop_supported = edition_supports_remote_desktop(*edition);

    report.search_service = search_service_text(query_service_state("WSearch"));
    // Remote Desktop counts as enabled only on an edition that supports it and when
    // fDenyTSConnections reads exactly 0; a missing value counts as disabled.
    report.remote_desktop_enabled =
        report.remote_desktop_supported &&
        reg_read_dword(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Terminal Server",
                       "fDenyTSConnections") == std::optional<std::uint32_t>(0);
    // The event read never fails the report: a missing library or query yields an empty list.
    report.recent_events = read_recent_system_events();
    return report;
}

}  // namespace win_api
