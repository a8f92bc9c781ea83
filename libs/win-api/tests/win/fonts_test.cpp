/*
 * Checks the font list against the per-user Fonts key. The key is removed first, so the first list
 * holds only machine fonts. Two string values and one binary value are then written, and the
 * second list must grow by exactly two, leave the binary entry out, and stay sorted
 * case-insensitively by name and then file.
 */
#include "win_api/fonts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core_model/text.h"
#include "saved_registry.h"

namespace {

const std::wstring kFonts = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

TEST(FontsOnWine, UserFontsJoinTheMachineFontsSortedAndStringsOnly) {
    win_test::SavedKey user(HKEY_CURRENT_USER, kFonts);
    user.remove();
    auto machine_only = win_api::list_fonts();
    ASSERT_TRUE(machine_only) << machine_only.error();  // no per-user key: no error

    win_test::set_text(HKEY_CURRENT_USER, kFonts, L"Quorvane Test (TrueType)", L"C:\\Users\\me\\Fonts\\qv.ttf");
    win_test::set_text(HKEY_CURRENT_USER, kFonts, L"aaa quorvane (TrueType)", L"aaa.ttf");
    // The binary value has a font-like name, but only string values are expected to be listed.
    const BYTE binary[] = {1, 2, 3};
    win_test::set_raw(HKEY_CURRENT_USER, kFonts, L"Quorvane Binary", REG_BINARY, binary, sizeof binary);

    auto listed = win_api::list_fonts();
    ASSERT_TRUE(listed) << listed.error();
    EXPECT_EQ(listed->size(), machine_only->size() + 2);
    auto find = [&](const char* name) {
        return std::find_if(listed->begin(), listed->end(), [&](const auto& f) { return f.name == name; });
    };
    ASSERT_NE(find("Quorvane Test (TrueType)"), listed->end());
    EXPECT_EQ(find("Quorvane Test (TrueType)")->file, "C:\\Users\\me\\Fonts\\qv.ttf");
    EXPECT_EQ(find("Quorvane Binary"), listed->end());
    EXPECT_TRUE(std::is_sorted(listed->begin(), listed->end(), [](const auto& a, const auto& b) {
        return std::pair(core_model::to_lower(a.name), core_model::to_lower(a.file)) <
               std::pair(core_model::to_lower(b.name), core_model::to_lower(b.file));
    }));
}

}  // namespace
