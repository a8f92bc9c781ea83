/*
 * Checks the text side of the diagnostics report: decoding the hosts file and flagging whether it
 * could be saved back, and pulling elements and attributes out of event XML by string search. It
 * also builds a system event from its System part and checks the edition and search-service texts.
 */
#include "win_api/diagnostics.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

// A UTF-8 mark is dropped, FF FE selects UTF-16LE, and anything else is read as UTF-8 with bad
// bytes replaced by U+FFFD. Any replacement, or a dropped odd byte, makes the result lossy. The s
// suffix keeps the embedded NUL bytes, which a plain literal would cut off.
TEST(HostsDecoding, EncodingsAndWhetherDecodingLostAnything) {
    struct Case {
        std::string bytes;
        std::string text;
        bool lossless;
    } cases[] = {
        {"", "", true},
        {"127.0.0.1 localhost\r\n", "127.0.0.1 localhost\r\n", true},
        {"\xEF\xBB\xBF" "caf\xC3\xA9\n", "caf\xC3\xA9\n", true},                    // UTF-8 with a mark
        {"\xFF\xFE" "a\0\xE9\0\n\0"s, "a\xC3\xA9\n", true},                          // UTF-16LE with a mark
        {"\xFF\xFE" "a\0\x00\xD8\n\0"s, "a\xEF\xBF\xBD\n", false},                   // unpaired surrogate
        {"\xFF\xFE" "a\0b"s, "a", false},                                             // odd last byte dropped
        {"# caf\xE9 (ANSI)\n", "# caf\xEF\xBF\xBD (ANSI)\n", false},                 // not UTF-8
        {"\xEF\xBB" "x", "\xEF\xBF\xBD" "x", false},                                  // a broken mark is data
        {"\xFF\xFE"s, "", true},
    };
    for (const auto& c : cases) {
        auto decoded = win_api::decode_hosts_bytes(c.bytes);
        EXPECT_EQ(decoded.text, c.text) << c.bytes;
        EXPECT_EQ(decoded.lossless, c.lossless) << c.bytes;
    }
}

// The limit applies to the decoded UTF-8 text: 65536 bytes fit and one more does not. Each call
// overwrites the same report's fields.
TEST(HostsDecoding, ReportFlagsTheWriteLimitOnTheDecodedText) {
    win_api::DiagnosticsReport report;
    win_api::fill_hosts_fields(report, std::string(65536, 'a'));
    EXPECT_FALSE(report.hosts_over_write_limit);
    EXPECT_TRUE(report.hosts_decoded_losslessly);
    win_api::fill_hosts_fields(report, std::string(65537, 'a'));
    EXPECT_TRUE(report.hosts_over_write_limit);
    // 40000 Latin-1 bytes become 120000 bytes of replacement characters: too long to save back.
    win_api::fill_hosts_fields(report, std::string(40000, '\xE9'));
    EXPECT_TRUE(report.hosts_over_write_limit);
    EXPECT_FALSE(report.hosts_decoded_losslessly);
}

// An element needs its closing tag, so "<Level>1" gives nothing, while an empty element gives "".
// Attribute values may use either kind of quote, and entities are left as written. The name must
// match whole, so "XName" is skipped, and a value without its closing quote gives nothing.
TEST(EventXml, ElementAndAttributeReaders) {
    const std::string xml =
        "<Provider Name='Service Control Manager' Guid='{555908d1}' EventSourceName=\"SCM\"/>"
        "<EventID Qualifiers='49152'>7000</EventID><Level>2</Level>"
        "<TimeCreated SystemTime='2026-12-14T08:01:02.1234567Z'/><Empty></Empty>";
    EXPECT_EQ(win_api::event_element_text(xml, "EventID"), "7000");
    EXPECT_EQ(win_api::event_element_text(xml, "Level"), "2");
    EXPECT_EQ(win_api::event_element_text(xml, "Empty"), "");
    EXPECT_EQ(win_api::event_element_text(xml, "Missing"), std::nullopt);
    EXPECT_EQ(win_api::event_element_text("<Level>1", "Level"), std::nullopt);

    EXPECT_EQ(win_api::event_attribute_value(xml, "Provider", "Name"), "Service Control Manager");
    EXPECT_EQ(win_api::event_attribute_value(xml, "Provider", "EventSourceName"), "SCM");
    EXPECT_EQ(win_api::event_attribute_value(xml, "Provider", "Guid"), "{555908d1}");
    EXPECT_EQ(win_api::event_attribute_value(xml, "TimeCreated", "SystemTime"), "2026-12-14T08:01:02.1234567Z");
    EXPECT_EQ(win_api::event_attribute_value(xml, "Provider", "Missing"), std::nullopt);
    EXPECT_EQ(win_api::event_attribute_value("<Provider Name='a&amp;b'/>", "Provider", "Name"), "a&amp;b");
    EXPECT_EQ(win_api::event_attribute_value("<Provider XName='a' Name='b'/>", "Provider", "Name"), "b");
    EXPECT_EQ(win_api::event_attribute_value("<Provider Name=", "Provider", "Name"), std::nullopt);
    EXPECT_EQ(win_api::event_attribute_value("<Provider Name='open>", "Provider", "Name"), std::nullopt);
}

// Only the part between <System> and </System> is read, so the EventID 1 and the Level outside it
// are ignored. The System part must have both tags, in that order. Level 1 reads "Critical".
TEST(EventXml, RecordFromTheSystemPart) {
    const std::string outside = "<Event><EventID>1</EventID><System>";
    const std::string body =
        "<Provider Name='disk'/><EventID>+51</EventID><Level>1</Level><TimeCreated SystemTime='T'/>";
    auto event = win_api::system_event_from_xml(outside + body + "</System><Level>1</Level></Event>");
    ASSERT_TRUE(event);
    EXPECT_EQ(*event, (win_api::SystemEvent{"disk", 51, "T", "Critical", ""}));
    EXPECT_EQ(win_api::event_fallback_message(*event), "disk event 51");

    auto bare = win_api::system_event_from_xml("<System><Level>2</Level></System><Provider Name='x'/>");
    ASSERT_TRUE(bare);
    // Missing fields read as empty or 0 rather than making the parse fail.
    EXPECT_EQ(*bare, (win_api::SystemEvent{"", 0, "", "Error", ""}));
    EXPECT_FALSE(win_api::system_event_from_xml("<Event><System><Level>1</Level></Event>"));
    EXPECT_FALSE(win_api::system_event_from_xml("<Event></System><System>"));

    // The id is an optional '+' followed only by digits that fit in 32 bits. Anything else,
    // including a leading blank or a '-', gives 0.
    struct IdCase {
        const char* text;
        std::uint32_t id;
    } ids[] = {{"7000", 7000}, {"+7", 7}, {"", 0}, {"+", 0}, {"-1", 0}, {" 7", 0}, {"4294967295", 4294967295u},
               {"4294967296", 0}, {"12a", 0}};
    for (const auto& c : ids) EXPECT_EQ(win_api::parse_event_id(c.text), c.id) << c.text;
    // Only the exact text "1" is critical; every other level here, including " 1" and "01", reads
    // "Error".
    for (const char* level : {"2", "3", " 1", "01", "Critical"}) {
        auto e = win_api::system_event_from_xml(std::string("<System><Level>") + level + "</Level></System>");
        EXPECT_EQ(e->level, "Error") << level;
    }
}

// The refused edition names must match exactly, so "core" passes.
TEST(DiagnosticsTexts, EditionAndSearchService) {
    EXPECT_FALSE(win_api::edition_supports_remote_desktop("Core"));
    EXPECT_FALSE(win_api::edition_supports_remote_desktop("CoreSingleLanguage"));
    EXPECT_TRUE(win_api::edition_supports_remote_desktop("Professional"));
    EXPECT_TRUE(win_api::edition_supports_remote_desktop("core"));
    EXPECT_EQ(win_api::search_service_text(true), "Running");
    EXPECT_EQ(win_api::search_service_text(false), "Stopped");
    EXPECT_EQ(win_api::search_service_text(std::nullopt), "Unavailable");
}

}  // namespace
