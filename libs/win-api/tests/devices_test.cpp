/*
 * Checks how device nodes become list entries. It covers the status text and problem flag from the
 * status bits and problem number, and the name fallback. It also covers protection by class or id
 * and the sort order of the list. The last test reads a text property through a callback that may
 * ask for a larger buffer.
 */
#include "win_api/devices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using win_api::DeviceNodeFacts;

// Problem 22 reads "Disabled" whatever the bits. Otherwise the 0x400 bit or any other non-zero
// problem gives "Problem code N". Only with neither does 0x8 choose between "Started" and "Not
// started".
TEST(DeviceStatus, FromStatusBitsAndProblemNumber) {
    struct Case {
        std::uint32_t bits, problem;
        const char* text;
        bool has_problem;
    } cases[] = {
        {0x408, 0, "Problem code 0", true},  // flagged with a problem, even number 0
        {0x400, 0, "Problem code 0", true},
        {0x400, 22, "Disabled", true},
        {0x000, 22, "Disabled", true},
        {0x008, 22, "Disabled", true},
        {0x008, 0, "Started", false},
        {0x000, 0, "Not started", false},
        {0x008, 28, "Problem code 28", true},
        {0x000, 43, "Problem code 43", true},
    };
    for (const auto& c : cases) {
        auto status = win_api::device_status(c.bits, c.problem);
        EXPECT_EQ(status.text, c.text) << c.bits << " " << c.problem;
        EXPECT_EQ(status.has_problem, c.has_problem) << c.bits << " " << c.problem;
    }
}

// An empty string counts as missing, and with neither name the instance id is used.
TEST(DeviceEntry, NameFallsBackFromFriendlyNameToDescriptionToId) {
    struct Case {
        std::optional<std::string> friendly, description;
        const char* name;
    } cases[] = {
        {"Friendly", "Described", "Friendly"},
        {"", "Described", "Described"},
        {std::nullopt, "Described", "Described"},
        {std::nullopt, std::nullopt, "PCI\\VEN_1234&DEV_0001\\3&1"},
        {"", "", "PCI\\VEN_1234&DEV_0001\\3&1"},
    };
    for (const auto& c : cases) {
        // The fields run in this order: id, friendly name, description, class, manufacturer,
        // status bits and problem number.
        DeviceNodeFacts facts{"PCI\\VEN_1234&DEV_0001\\3&1", c.friendly, c.description, "Net", "Maker", 0x8, 0};
        EXPECT_EQ(win_api::make_device_entry(facts).name, c.name);
    }
}

TEST(DeviceEntry, CarriesFlagsClassAndProtection) {
    // Only problem 22 clears enabled; the node flagged by 0x400 below still counts as enabled. A
    // missing manufacturer becomes an empty string.
    auto disabled = win_api::make_device_entry({"USB\\VID_1&PID_2\\X", "Pad", std::nullopt, "HIDClass", std::nullopt, 0, 22});
    EXPECT_EQ(disabled.status, "Disabled");
    EXPECT_TRUE(disabled.has_problem);
    EXPECT_FALSE(disabled.enabled);
    EXPECT_EQ(disabled.problem_code, 22u);
    EXPECT_EQ(disabled.manufacturer, "");
    EXPECT_TRUE(disabled.is_protected);  // HID class

    auto flagged = win_api::make_device_entry({"USB\\VID_1&PID_3\\Y", "Cam", std::nullopt, "Camera", "Maker", 0x400, 0});
    EXPECT_TRUE(flagged.has_problem);
    EXPECT_TRUE(flagged.enabled);
    EXPECT_FALSE(flagged.is_protected);

    // Class and id tests ignore ASCII case and surrounding blanks; a node without class is
    // protected only by its id.
    EXPECT_TRUE(win_api::make_device_entry({"X\\1", "K", {}, " Keyboard ", {}, 8, 0}).is_protected);
    EXPECT_TRUE(win_api::make_device_entry({"acpi\\pnp0a03\\0", "Bus", {}, std::nullopt, {}, 8, 0}).is_protected);
    auto classless = win_api::make_device_entry({"SWD\\X\\1", "Thing", {}, std::nullopt, {}, 8, 0});
    EXPECT_EQ(classless.class_name, "");
    EXPECT_FALSE(classless.is_protected);
}

// Sets only the three fields the sort reads, and every other field stays at its default.
win_api::DeviceEntry entry(const char* id, const char* cls, const char* name) {
    win_api::DeviceEntry e;
    e.instance_id = id;
    e.class_name = cls;
    e.name = name;
    return e;
}

std::vector<std::string> ids(const std::vector<win_api::DeviceEntry>& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e.instance_id);
    return out;
}

// The sort key is class then name, both lower-cased. Within Ports, "Zed" comes first because 'z'
// is below the lead byte of "ä". Lower-casing "Äb" makes it follow "äa".
TEST(DeviceSort, ClassThenNameLowerCasedStable) {
    std::vector<win_api::DeviceEntry> list = {
        entry("1", "Net", "b adapter"),
        entry("2", "net", "A adapter"),
        entry("3", "", "zzz"),         // no class sorts first
        entry("4", "Display", "Same"),
        entry("5", "DISPLAY", "same"),  // equal key: keeps listing order after 4
        entry("6", "Ports", "Äb"),
        entry("7", "Ports", "äa"),      // full Unicode lower-casing puts it before "Äb"
        entry("8", "Ports", "Zed"),     // "z" sorts before "ä" by UTF-8 bytes
    };
    win_api::sort_devices(list);
    EXPECT_EQ(ids(list), (std::vector<std::string>{"3", "4", "5", "2", "1", "8", "7", "6"}));
}

// The callback either fills the buffer or, when the byte count is too small, writes the size it
// needs and returns kCrBufferSmall. The reader then retries with that size. Here 305 units need
// 610 bytes, so it takes two calls, and the text ends at the NUL after the 300 'n'.
TEST(DevicePropertyText, GrowsAsAskedAndStopsAtTheFirstNul) {
    const std::u16string long_name = std::u16string(300, u'n') + u'\0' + u"junk";
    int calls = 0;
    auto text = win_api::read_device_property_text([&](char16_t* buffer, std::uint32_t& bytes) -> std::uint32_t {
        ++calls;
        const auto needed = static_cast<std::uint32_t>(long_name.size() * 2);
        if (bytes < needed) {
            bytes = needed;
            return win_api::kCrBufferSmall;
        }
        std::copy(long_name.begin(), long_name.end(), buffer);
        return win_api::kCrSuccess;
    });
    EXPECT_EQ(text, std::string(300, 'n'));
    EXPECT_EQ(calls, 2);

    // An odd byte count rounds up to whole units; a text that fills the buffer has no NUL.
    std::uint32_t second_capacity = 0;
    calls = 0;
    text = win_api::read_device_property_text([&](char16_t* buffer, std::uint32_t& bytes) -> std::uint32_t {
        if (++calls == 1) {
            bytes = 601;
            return win_api::kCrBufferSmall;
        }
        second_capacity = bytes;
        std::fill(buffer, buffer + bytes / 2, u'x');
        return win_api::kCrSuccess;
    });
    // 601 bytes round up to 301 units, which is 602 bytes. All 301 units are filled with 'x', so
    // all of them are kept.
    EXPECT_EQ(second_capacity, 602u);
    EXPECT_EQ(text, std::string(301, 'x'));

    // Any other return code gives no text.
    auto failing = [](char16_t*, std::uint32_t&) -> std::uint32_t { return 37; };  // CR_NO_SUCH_VALUE
    EXPECT_EQ(win_api::read_device_property_text(failing), std::nullopt);
    auto empty = [](char16_t* buffer, std::uint32_t&) -> std::uint32_t {
        buffer[0] = u'\0';
        return win_api::kCrSuccess;
    };
    // An empty text also gives no text rather than an empty string.
    EXPECT_EQ(win_api::read_device_property_text(empty), std::nullopt);
}

}  // namespace
