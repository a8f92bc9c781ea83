// Portable diagnostics: hosts decoding and the small event XML readers.
#include "win_api/diagnostics.h"

#include <limits>

#include "core_model/text.h"

namespace win_api {

// Returns UTF-8 text and whether it was produced without replacing anything. Input starting with
// FF FE is read as UTF-16LE; anything else is read as UTF-8, with an optional byte order mark
// removed first.
DecodedHosts decode_hosts_bytes(std::string_view bytes) {
    DecodedHosts out;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::string_view body = bytes.substr(2);
        std::u16string units;
        units.reserve(body.size() / 2);
        // Bytes are paired little-endian and an odd trailing byte is dropped. For example, FF FE
        // 41 00 42 gives the single unit 0x0041 ("A").
        for (std::size_t i = 0; i + 1 < body.size(); i += 2) {
            units.push_back(static_cast<char16_t>(static_cast<unsigned char>(body[i]) |
                                                  (static_cast<unsigned char>(body[i + 1]) << 8)));
        }
        auto strict = core_model::utf16_to_utf8(units);
        // The result is lossless only when every unit converts strictly and no byte was dropped,
        // so the odd example above yields "A" with lossless false.
        out.lossless = strict.has_value() && body.size() % 2 == 0;
        // Strict conversion fails on unpaired surrogates; the lossy fallback then replaces them
        // instead of returning nothing.
        out.text = strict ? std::move(*strict) : core_model::utf16_to_utf8_lossy(units);
        return out;
    }
    std::string_view body = bytes;
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF) {
        body = bytes.substr(3);
    }
    // Without a UTF-16 mark, the body is kept byte for byte when it is valid UTF-8.
    out.lossless = core_model::is_valid_utf8(body);
    // Invalid UTF-8 goes through the lossy UTF-16 conversions and back, so the stored text is
    // valid UTF-8 with replacements.
    out.text = out.lossless ? std::string(body) : core_model::utf16_to_utf8_lossy(core_model::utf8_to_utf16_lossy(body));
    return out;
}

void fill_hosts_fields(DiagnosticsReport& report, std::string_view bytes) {
    DecodedHosts decoded = decode_hosts_bytes(bytes);
    report.hosts_content = std::move(decoded.text);
    report.hosts_decoded_losslessly = decoded.lossless;
    // The limit is checked against the decoded UTF-8 length, which can differ from the file's byte
    // count for UTF-16 input.
    report.hosts_over_write_limit = report.hosts_content.size() > kHostsWriteLimitBytes;
}

// Only an edition id beginning with "Core" is reported as lacking Remote Desktop; an empty id
// counts as supported.
bool edition_supports_remote_desktop(std::string_view edition_id) { return !edition_id.starts_with("Core"); }

std::string search_service_text(std::optional<bool> running) {
    // nullopt means the service state could not be read, which is kept apart from a stopped
    // service.
    if (!running) return "Unavailable";
    return *running ? "Running" : "Stopped";
}

// Returns the raw text between the '>' that closes the first "<element" tag and the next '<'.
// Entities and nested elements are not handled.
std::optional<std::string> event_element_text(std::string_view xml, std::string_view element) {
    std::string open(1, '<');
    open += element;
    std::size_t start = xml.find(open);
    if (start == std::string_view::npos) return std::nullopt;
    std::size_t close = xml.find('>', start);
    if (close == std::string_view::npos) return std::nullopt;
    std::size_t end = xml.find('<', close + 1);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(xml.substr(close + 1, end - close - 1));
}

std::optional<std::string> event_attribute_value(std::string_view xml, std::string_view element,
                                                 std::string_view attribute) {
    std::string open(1, '<');
    open += element;
    // The trailing space requires at least one attribute, so an element written as "<element>"
    // yields nullopt.
    open += ' ';
    std::size_t start = xml.find(open);
    if (start == std::string_view::npos) return std::nullopt;
    start += open.size();
    std::size_t close = xml.find('>', start);
    if (close == std::string_view::npos) return std::nullopt;
    // body holds only the attribute text between the element name and the '>' that closes the tag.
    std::string_view body = xml.substr(start, close - start);

    std::string named(attribute);
    named += '=';
    std::string spaced(1, ' ');
    spaced += named;
    std::size_t value_at;
    // The leading space keeps "Name=" from matching inside a longer attribute such as "XName=".
    // The first attribute has no leading space, which is why the starts_with branch exists.
    std::size_t found = body.find(spaced);
    if (found != std::string_view::npos) {
        value_at = found + 1 + named.size();
    } else if (body.starts_with(named)) {
        value_at = named.size();
    } else {
        return std::nullopt;
    }
    if (value_at >= body.size()) return std::nullopt;
    // Whatever character follows '=' is taken as the quote, so both 'x' and "x" work; the value
    // runs to the next occurrence of that same character.
    char quote = body[value_at];
    std::size_t end = body.find(quote, value_at + 1);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(body.substr(value_at + 1, end - value_at - 1));
}

std::optional<std::string_view> event_system_part(std::string_view xml) {
    std::size_t start = xml.find("<System>");
    if (start == std::string_view::npos) return std::nullopt;
    // Skips the 8 characters of "<System>"; a System tag that carries attributes is not matched.
    start += 8;
    std::size_t end = xml.find("</System>", start);
    if (end == std::string_view::npos) return std::nullopt;
    return xml.substr(start, end - start);
}

// Returns 0 for empty text, a sign other than '+', any non-digit or an out-of-range number, so 0
// also serves as the failure value.
std::uint32_t parse_event_id(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return 0;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // The check runs after every digit, so value never exceeds 4294967295 before the next
        // multiply and the 64-bit arithmetic cannot overflow. "4294967296" returns 0.
        if (value > std::numeric_limits<std::uint32_t>::max()) return 0;
    }
    return static_cast<std::uint32_t>(value);
}

// Only a missing or unterminated System section fails. Absent fields become an empty provider, an
// empty time or event id 0.
std::optional<SystemEvent> system_event_from_xml(std::string_view xml) {
    auto system = event_system_part(xml);
    if (!system) return std::nullopt;
    SystemEvent event;
    event.provider = event_attribute_value(*system, "Provider", "Name").value_or("");
    event.event_id = parse_event_id(event_element_text(*system, "EventID").value_or(""));
    event.time_created = event_attribute_value(*system, "TimeCreated", "SystemTime").value_or("");
    // Only a Level of exactly "1" maps to "Critical"; any other value, including a missing Level,
    // is reported as "Error".
    event.level = event_element_text(*system, "Level") == std::optional<std::string>("1") ? "Critical" : "Error";
    return event;
}

std::string event_fallback_message(const SystemEvent& event) {
    // For provider P and id 7 this gives "P event 7".
    return event.provider + " event " + std::to_string(event.event_id);
}

}  // namespace win_api
