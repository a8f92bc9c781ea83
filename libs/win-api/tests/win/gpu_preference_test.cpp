/*
 * Tests reading and writing per-executable GPU preferences under the current user's DirectX key.
 * The fixture deletes the whole key before and after each test, so no test sees another's values.
 * stored and store read and write one REG_SZ value through the library's own registry helpers.
 */
#include "win_api/gpu_preference.h"

#include <gtest/gtest.h>

#include "win_api/reg.h"

namespace {

using win_api::GpuPreference;
using win_api::GpuPreferenceEntry;

class GpuPreferences : public ::testing::Test {
protected:
    void SetUp() override { drop_key(); }
    void TearDown() override { drop_key(); }
    static void drop_key() { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Microsoft\\DirectX\\UserGpuPreferences"); }
    static std::optional<std::string> stored(const std::string& name) {
        auto key = win_api::reg_open_existing(HKEY_CURRENT_USER, win_api::kGpuPreferencesKey, KEY_READ);
        // A missing key reads as nullopt, the same as a missing value.
        if (!key) return std::nullopt;
        return win_api::reg_get_string(*key, name);
    }
    static void store(const std::string& name, const std::string& text) {
        auto key = win_api::reg_create_key(HKEY_CURRENT_USER, win_api::kGpuPreferencesKey);
        // ASSERT_ inside a helper leaves only the helper, not the calling test.
        ASSERT_TRUE(key);
        ASSERT_TRUE(win_api::reg_set_string(*key, name, text, REG_SZ));
    }
};

// Only values carrying a GpuPreference field are expected: b.exe has none, and the REG_DWORD value
// for d.exe is skipped. c.exe's duplicate field resolves to its first value, 2, which is
// HighPerformance; a.exe's 1 is PowerSaving.
TEST_F(GpuPreferences, ListsRecognisedEntriesInRegistryOrder) {
    auto none = win_api::read_gpu_preferences();
    ASSERT_TRUE(none) << none.error();
    EXPECT_TRUE(none.value().empty());

    store("C:\\a.exe", "OtherSetting=1;GpuPreference=1;");
    store("C:\\b.exe", "SwapEffectUpgradeEnable=1;");
    store("C:\\c.exe", "GpuPreference=2;GpuPreference=0;");
    auto key = win_api::reg_open_existing(HKEY_CURRENT_USER, win_api::kGpuPreferencesKey, KEY_SET_VALUE);
    const std::uint8_t two[4] = {2, 0, 0, 0};
    ASSERT_TRUE(win_api::reg_set_value(*key, "C:\\d.exe", REG_DWORD, two));

    auto listed = win_api::read_gpu_preferences();
    ASSERT_TRUE(listed) << listed.error();
    EXPECT_EQ(listed.value(), (std::vector<GpuPreferenceEntry>{{"C:\\a.exe", GpuPreference::PowerSaving},
                                                               {"C:\\c.exe", GpuPreference::HighPerformance}}));
}

TEST_F(GpuPreferences, SetKeepsOtherSettingsAndRemoveIsQuietWhenAbsent) {
    // Removal with no key at all succeeds and creates nothing.
    EXPECT_TRUE(win_api::set_gpu_preference("C:\\x.exe", std::nullopt));
    EXPECT_FALSE(win_api::reg_open_existing(HKEY_CURRENT_USER, win_api::kGpuPreferencesKey, KEY_READ));

    ASSERT_TRUE(win_api::set_gpu_preference(" C:\\new.exe", GpuPreference::Automatic));  // key created
    EXPECT_EQ(stored(" C:\\new.exe"), "GpuPreference=0;");  // the leading blank is kept in the name

    store("C:\\a.exe", "OtherSetting=1;GpuPreference=1;");
    ASSERT_TRUE(win_api::set_gpu_preference("C:\\a.exe", GpuPreference::HighPerformance));
    // Setting rewrites the string with GpuPreference first and keeps OtherSetting, without the old
    // GpuPreference field.
    EXPECT_EQ(stored("C:\\a.exe"), "GpuPreference=2;OtherSetting=1;");

    // Removing deletes the whole value, and removing it again still succeeds.
    ASSERT_TRUE(win_api::set_gpu_preference("C:\\a.exe", std::nullopt));
    EXPECT_EQ(stored("C:\\a.exe"), std::nullopt);
    EXPECT_TRUE(win_api::set_gpu_preference("C:\\a.exe", std::nullopt));

    // A path of only blanks is refused, even though a leading blank in a real path is kept.
    auto blank = win_api::set_gpu_preference("   ", GpuPreference::PowerSaving);
    ASSERT_FALSE(blank);
    EXPECT_EQ(blank.error(), "Invalid executable path");
}

}  // namespace
