/*
 * Checks the printer helpers on in-memory PrinterInfo values: status bits turned into one text,
 * default-printer marking by lower-cased name, sorting of the list, and validation of printer
 * names.
 */
#include "win_api/printers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Bits are tested in a fixed order: offline outranks paused, error outranks printing, and printing
// outranks paused. When no known bit matches, the text is the raw value in lower-case hex, so a
// busy bit alone gives "Status 0x200".
TEST(PrinterStatus, FirstMatchingBitInFixedOrder) {
    struct Case {
        std::uint32_t status;
        const char* text;
    } cases[] = {
        {0, "Ready"},
        {0x80, "Offline"},
        {0x81, "Offline"},      // offline and paused
        {0x402, "Error"},       // error and printing
        {0x400, "Printing"},
        {0x401, "Printing"},
        {0x1, "Paused"},
        {0x200, "Status 0x200"},  // busy alone
        {0x4200, "Status 0x4200"},  // busy and processing
        {0xAB000000, "Status 0xab000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(win_api::printer_status_text(c.status), c.text) << c.status;
}

// Builds a PrinterInfo with only a name, leaving the other fields at their defaults.
win_api::PrinterInfo queue(const char* name) {
    win_api::PrinterInfo p;
    p.name = name;
    return p;
}

TEST(PrinterList, DefaultMatchedUnderUnicodeLowerCasing) {
    std::vector<win_api::PrinterInfo> list = {queue("Büro Laser"), queue("Fax"), queue("BÜRO LASER 2")};
    // Names are compared after Unicode lower-casing, so "bÜro laser" matches "Büro Laser" but not
    // the longer name.
    win_api::mark_default_printer(list, std::string("bÜro laser"));
    EXPECT_TRUE(list[0].is_default);
    EXPECT_FALSE(list[1].is_default);
    EXPECT_FALSE(list[2].is_default);

    // An absent default leaves earlier marks in place rather than clearing them.
    win_api::mark_default_printer(list, std::nullopt);  // no default set: nothing changes
    EXPECT_TRUE(list[0].is_default);
    std::vector<win_api::PrinterInfo> fresh = {queue("Fax")};
    win_api::mark_default_printer(fresh, std::nullopt);
    EXPECT_FALSE(fresh[0].is_default);
}

TEST(PrinterList, SortedByLowerCasedNameKeepingSpoolerOrderForEqualNames) {
    std::vector<win_api::PrinterInfo> list = {queue("b"), queue("A"), queue("c"), queue("X"), queue("x"),
                                              queue("Émile"), queue("e")};
    // Tags the upper-case X so the test can see that the sort is stable: X stays ahead of x.
    list[3].driver = "first";
    win_api::sort_printers(list);
    std::vector<std::string> names;
    for (const auto& p : list) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "c", "e", "X", "x", "Émile"}));
    EXPECT_EQ(list[4].driver, "first");
}

TEST(PrinterName, RefusedWhenBlankOrHoldingNul) {
    EXPECT_FALSE(win_api::is_valid_printer_name(""));
    EXPECT_FALSE(win_api::is_valid_printer_name("   "));
    // U+3000 ideographic space counts as blank along with ASCII white space, while spaces around
    // real text are allowed.
    EXPECT_FALSE(win_api::is_valid_printer_name("\t\u3000"));
    EXPECT_FALSE(win_api::is_valid_printer_name(std::string("Laser\0Two", 9)));
    EXPECT_TRUE(win_api::is_valid_printer_name(" Office Laser "));
}

}  // namespace
