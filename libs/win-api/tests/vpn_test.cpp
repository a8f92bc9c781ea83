/*
 * Checks the VPN helpers that work on names and phonebook paths without dialling. They cover name
 * validation, ASCII case-insensitive matching of entry name plus phonebook, picking one entry by
 * name, and sizing a RAS record buffer. They also cover building the rasdial argument list and
 * turning its exit code into a result text.
 */
#include "win_api/vpn.h"

#include <gtest/gtest.h>

namespace {

using win_api::VpnEntry;

TEST(VpnName, RefusedForms) {
    // Spaces, a slash inside the name and UTF-8 letters are accepted. Empty text, the /phonebook:x
    // form, a double quote and an embedded NUL are refused.
    for (const char* ok : {"Work", "Work VPN", "a/b", "Caf\xC3\xA9"}) EXPECT_TRUE(win_api::is_valid_vpn_name(ok)) << ok;
    for (std::string bad : {std::string(), std::string("/phonebook:x"), std::string("say \"hi\""),
                            std::string("a\0b", 3)}) {
        EXPECT_FALSE(win_api::is_valid_vpn_name(bad)) << bad;
    }
}

TEST(RasNamesMatch, AsciiCaseOnlyAndBothParts) {
    EXPECT_TRUE(win_api::ras_names_match("WORK", "C:\\PBK\\RASPHONE.PBK", "work", "c:\\pbk\\rasphone.pbk"));
    // The names agree but the phonebooks differ, so there is no match: both parts must be equal.
    EXPECT_FALSE(win_api::ras_names_match("work", "C:\\a.pbk", "work", "C:\\b.pbk"));
    EXPECT_FALSE(win_api::ras_names_match("work ", "C:\\a.pbk", "work", "C:\\a.pbk"));
    // Case folding covers ASCII only: the UTF-8 capital and small E-acute differ in their bytes
    // and do not match.
    EXPECT_FALSE(win_api::ras_names_match("\xC3\x89t\xC3\xA9", "p", "\xC3\xA9t\xC3\xA9", "p"));
}

TEST(RasConnectionMatches, ByEntryNameAndPhonebookIgnoringAsciiCase) {
    // A null handle does not stop the match, which is decided here by entry name and phonebook
    // path alone.
    const win_api::RasConnection connection{nullptr, "Work VPN", "C:\\Users\\A\\rasphone.pbk"};
    struct Case {
        const char* name;
        const char* phonebook;
        bool matches;
    } cases[] = {
        {"Work VPN", "C:\\Users\\A\\rasphone.pbk", true},
        {"WORK vpn", "c:\\users\\a\\RASPHONE.PBK", true},
        {"Work VPN", "C:\\ProgramData\\rasphone.pbk", false},  // same name, other phonebook
        {"Work", "C:\\Users\\A\\rasphone.pbk", false},
        {"Work VPN ", "C:\\Users\\A\\rasphone.pbk", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win_api::ras_connection_matches(connection, c.name, c.phonebook), c.matches) << c.name << " " << c.phonebook;
}

TEST(PickVpnEntry, FoundMissingAndAmbiguous) {
    std::vector<VpnEntry> entries = {{"Work", "vpn.example.com", false, "C:\\user.pbk"},
                                     {"Home", "10.0.0.1", true, "C:\\user.pbk"},
                                     {"home", "10.0.0.2", false, "C:\\all.pbk"}};
    auto work = win_api::pick_vpn_entry(entries, "WORK");
    ASSERT_TRUE(work);
    EXPECT_EQ(work->name, "Work");
    EXPECT_EQ(win_api::pick_vpn_entry(entries, "Office").error(), "VPN profile was not found");
    // The lookup ignores ASCII case across every phonebook, so "Home" and "home" in different
    // files make the name ambiguous instead of picking one.
    EXPECT_EQ(win_api::pick_vpn_entry(entries, "Home").error(), "Multiple VPN profiles share this name");
    // Connections keep the order of the entries, so index 1 holds the Home entry's name, address
    // and flag.
    EXPECT_EQ(win_api::vpn_connections_of(entries)[1], (win_api::VpnConnection{"Home", "10.0.0.1", true}));
}

TEST(RasRecordsNeeded, RoundsUp) {
    // The byte count is divided by the record size and rounded up: 1049 bytes with 1048-byte
    // records needs 2 records, and 0 bytes needs none.
    EXPECT_EQ(win_api::ras_records_needed(1048, 1048), 1u);
    EXPECT_EQ(win_api::ras_records_needed(1049, 1048), 2u);
    EXPECT_EQ(win_api::ras_records_needed(3 * 1388, 1388), 3u);
    EXPECT_EQ(win_api::ras_records_needed(0, 1388), 0u);
}

TEST(Rasdial, ArgumentsAndOutcome) {
    VpnEntry entry{"My Work", "", false, "C:\\Users\\A B\\rasphone.pbk"};
    // The name and the /phonebook: switch are separate arguments with no quotes added, though both
    // contain spaces, and the empty second field is not passed at all.
    EXPECT_EQ(win_api::rasdial_arguments(entry),
              (std::vector<std::string>{"My Work", "/phonebook:C:\\Users\\A B\\rasphone.pbk"}));
    EXPECT_EQ(win_api::rasdial_outcome("My Work", 0).value(), "Connected to My Work");
    // A nonzero exit code is an error: 691 is shown in decimal, while 0xC000013A appears as
    // lower-case hex with a 0x prefix.
    EXPECT_EQ(win_api::rasdial_outcome("My Work", 691).error(), "VPN connection failed (exit code: 691)");
    EXPECT_EQ(win_api::rasdial_outcome("My Work", 0xC000013A).error(), "VPN connection failed (exit code: 0xc000013a)");
}

}  // namespace
