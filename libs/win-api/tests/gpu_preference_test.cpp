/*
 * Tests the text and value helpers behind the GPU preference setting. Parsing reads a
 * semicolon-separated settings string. Composing rewrites that string with a new preference in
 * front. Other helpers map a stored byte to a preference and accept or reject an executable path.
 */
#include "win_api/gpu_preference.h"

#include <gtest/gtest.h>

namespace {

using win_api::GpuPreference;

// Matching is exact and case-sensitive, so a lower-case key or a leading space is not recognised.
// An entry whose value is not 0, 1 or 2 is skipped, which lets a later valid entry still win, as
// in the "=3" then "=2" case.
TEST(ParseGpuPreferenceText, FirstRecognisedSettingWins) {
    struct Case {
        const char* text;
        std::optional<GpuPreference> want;
    } cases[] = {
        {"GpuPreference=0;", GpuPreference::Automatic},
        {"OtherSetting=1;GpuPreference=1;", GpuPreference::PowerSaving},
        {"GpuPreference=2;GpuPreference=0;", GpuPreference::HighPerformance},
        {";;GpuPreference=1", GpuPreference::PowerSaving},
        {"GpuPreference=3;GpuPreference=2;", GpuPreference::HighPerformance},
        {"GpuPreference=3;", std::nullopt},
        {"gpupreference=1;", std::nullopt},
        {"GpuPreference=12;", std::nullopt},
        {" GpuPreference=1;", std::nullopt},
        {"SwapEffectUpgradeEnable=1;", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(win_api::parse_gpu_preference_text(c.text), c.want) << c.text;
}

// Every old GpuPreference entry is dropped, including one with an unparsable value. Empty segments
// vanish, and each kept entry ends with a semicolon, so ";A=1;;B=2" becomes
// "GpuPreference=0;A=1;B=2;".
TEST(ComposeGpuPreferenceText, KeepsOtherSettingsAfterThePreference) {
    struct Case {
        const char* old_text;
        GpuPreference pref;
        const char* want;
    } cases[] = {
        {"OtherSetting=1;GpuPreference=1;", GpuPreference::HighPerformance, "GpuPreference=2;OtherSetting=1;"},
        {"GpuPreference=2;GpuPreference=0;", GpuPreference::Automatic, "GpuPreference=0;"},
        {"", GpuPreference::PowerSaving, "GpuPreference=1;"},
        {";A=1;;B=2", GpuPreference::Automatic, "GpuPreference=0;A=1;B=2;"},
        {"GpuPreference=garbage;C=3;", GpuPreference::PowerSaving, "GpuPreference=1;C=3;"},
    };
    for (const auto& c : cases) EXPECT_EQ(win_api::compose_gpu_preference_text(c.old_text, c.pref), c.want) << c.old_text;
}

// Only a byte naming a known preference maps to one. Any other byte, such as 3 or 255, yields
// nullopt, which the test name ties to removing the setting.
TEST(GpuPreferenceFromByte, OtherBytesMeanRemoval) {
    EXPECT_EQ(win_api::gpu_preference_from_byte(0), GpuPreference::Automatic);
    EXPECT_EQ(win_api::gpu_preference_from_byte(2), GpuPreference::HighPerformance);
    EXPECT_EQ(win_api::gpu_preference_from_byte(3), std::nullopt);
    EXPECT_EQ(win_api::gpu_preference_from_byte(255), std::nullopt);
}

// A path is rejected when it is empty, when it holds only white space (the ideographic space
// counts), or when it contains an embedded NUL. White space before real text is accepted.
TEST(IsValidExecutablePath, NeedsSomethingButWhiteSpace) {
    EXPECT_TRUE(win_api::is_valid_executable_path("C:\\Games\\game.exe"));
    EXPECT_TRUE(win_api::is_valid_executable_path(" C:\\lead.exe"));
    EXPECT_FALSE(win_api::is_valid_executable_path(""));
    EXPECT_FALSE(win_api::is_valid_executable_path("   "));
    EXPECT_FALSE(win_api::is_valid_executable_path("\xE3\x80\x80\t"));  // ideographic space, tab
    EXPECT_FALSE(win_api::is_valid_executable_path(std::string("a\0b", 3)));
}

}  // namespace
