/*
 * Checks that sort_font_entries orders font entries by display name and then by file name, both
 * compared without regard to case, and that entries equal on both keys keep their incoming order.
 */
#include "win_api/fonts.h"

#include <gtest/gtest.h>

namespace {

using win_api::FontEntry;

TEST(FontSort, CaseInsensitiveByNameThenFileKeepingHiveOrderForTies) {
    std::vector<FontEntry> entries{
        {"Cambria (TrueType)", "cambria.ttc"},
        {"Arial (TrueType)", "arial.ttf"},
        {"Bahnschrift (TrueType)", "bahnschrift.ttf"},
        {"arial (TrueType)", "ARIAL2.ttf"},
        {"abadi (TrueType)", "C:\\Users\\u\\Fonts\\abadi.ttf"},
        {"Arial (TrueType)", "ARIAL.TTF"},  // same as the second in both keys: stays after it
        {"\xC3\x89lan (TrueType)", "elan.ttf"},  // É sorts by its lower-case form, after the ASCII names
    };
    // Expected order: "abadi" comes first despite its lower-case initial. All three Arial names
    // compare equal. "arial.ttf" and "ARIAL.TTF" tie on the file name as well, so they keep their
    // input order. "ARIAL2.ttf" comes after both because '.' sorts before '2'.
    win_api::sort_font_entries(entries);
    EXPECT_EQ(entries, (std::vector<FontEntry>{
                           {"abadi (TrueType)", "C:\\Users\\u\\Fonts\\abadi.ttf"},
                           {"Arial (TrueType)", "arial.ttf"},
                           {"Arial (TrueType)", "ARIAL.TTF"},
                           {"arial (TrueType)", "ARIAL2.ttf"},
                           {"Bahnschrift (TrueType)", "bahnschrift.ttf"},
                           {"Cambria (TrueType)", "cambria.ttc"},
                           {"\xC3\x89lan (TrueType)", "elan.ttf"},
                       }));
}

}  // namespace
