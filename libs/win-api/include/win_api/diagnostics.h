#pragma once
// What the Diagnostics & Hosts tab shows, read at once: the hosts file, Remote Desktop's
// availability and state, the Windows Search service and the newest critical and error events
// of the System log.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win_api/result.h"

namespace win_api {

struct SystemEvent {
    std::string provider;
    std::uint32_t event_id = 0;
    std::string time_created;  // as the event XML gives it
    std::string level;         // "Critical" or "Error"
    std::string message;
    bool operator==(const SystemEvent&) const = default;
};

struct DiagnosticsReport {
    std::string hosts_content;
    // The editor may offer saving only when writing the text back cannot change the file beyond
    // what the user edited: every byte decoded without a replacement character, and the text
    // within the size a hosts write accepts.
    bool hosts_decoded_losslessly = true;
    bool hosts_over_write_limit = false;
    std::string search_service;  // "Running", "Stopped" or "Unavailable"
    std::vector<SystemEvent> recent_events;
    bool remote_desktop_enabled = false;
    bool remote_desktop_supported = false;
};

inline constexpr std::size_t kHostsWriteLimitBytes = 65536;
inline constexpr std::size_t kMaxRecentEvents = 20;

struct DecodedHosts {
    std::string text;
    bool lossless = true;
};
// UTF-16LE after FF FE, UTF-8 after EF BB BF, else UTF-8; invalid input becomes U+FFFD.
DecodedHosts decode_hosts_bytes(std::string_view bytes);
// The report's hosts fields from the file's bytes.
void fill_hosts_fields(DiagnosticsReport& report, std::string_view bytes);

// Editions whose EditionID begins with "Core" (the Home editions) cannot host Remote Desktop.
bool edition_supports_remote_desktop(std::string_view edition_id);
std::string search_service_text(std::optional<bool> running);

// The text of the first such element, or nothing.
std::optional<std::string> event_element_text(std::string_view xml, std::string_view element);
// The attribute's raw value (character references not decoded), or nothing.
std::optional<std::string> event_attribute_value(std::string_view xml, std::string_view element,
                                                 std::string_view attribute);
// The text between the first "<System>" and the first "</System>" after it.
std::optional<std::string_view> event_system_part(std::string_view xml);
// An unsigned 32-bit decimal with an optional leading "+"; anything else is 0.
std::uint32_t parse_event_id(std::string_view text);
// The record of a rendered event, its message still empty; nothing without a System part.
std::optional<SystemEvent> system_event_from_xml(std::string_view xml);
std::string event_fallback_message(const SystemEvent& event);

#ifdef _WIN32
Result<DiagnosticsReport> collect_diagnostics();
// The whole file; "Could not read the hosts file: {message} (os error {code})" on failure.
Result<std::string> read_hosts_bytes(const std::wstring& path);
// At most 20 critical or error System events, newest first; empty when the log cannot be read.
std::vector<SystemEvent> read_recent_system_events();
#endif

}  // namespace win_api
