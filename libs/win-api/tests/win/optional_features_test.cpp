/*
 * Drives list_optional_features through registry keys. The fixture's SavedKey members are built at
 * fixture construction, before SetUp removes four of those keys and the LongPathsEnabled value, so
 * each test starts with none of them. package() adds one servicing package key with an optional
 * CurrentState. The tests cover listed features, the package fallback when no listed feature is
 * usable, and the developer settings.
 */
#include "win_api/optional_features.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "saved_registry.h"

namespace {

using win_api::OptionalFeature;
using win_test::SavedKey;

const std::wstring kFeatures = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\OptionalFeatures";
const std::wstring kPackages = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Component Based Servicing\\Packages";

class OptionalFeaturesOnWine : public ::testing::Test {
protected:
    void SetUp() override {
        features_.remove();
        packages_.remove();
        unlock_.remove();
        sudo_.remove();
        // Only the value is deleted; the FileSystem key itself is left in place.
        win_test::delete_value(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\FileSystem", L"LongPathsEnabled");
    }
    static void package(const std::wstring& name, std::optional<DWORD> state) {
        win_test::create_key(HKEY_LOCAL_MACHINE, kPackages + L"\\" + name);
        // Without a state the key exists but has no CurrentState, which covers packages that carry
        // no state.
        if (state) win_test::set_dword(HKEY_LOCAL_MACHINE, kPackages + L"\\" + name, L"CurrentState", *state);
    }

    SavedKey features_{HKEY_LOCAL_MACHINE, kFeatures};
    SavedKey packages_{HKEY_LOCAL_MACHINE, kPackages};
    SavedKey unlock_{HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\AppModelUnlock"};
    SavedKey sudo_{HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Sudo"};
    SavedKey file_system_{HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\FileSystem"};
};

TEST_F(OptionalFeaturesOnWine, ListedFeaturesWinOverThePackages) {
    win_test::set_dword(HKEY_LOCAL_MACHINE, kFeatures + L"\\Alpha", L"Enabled", 0);
    // Beta shows that State 112 alone marks a feature on; here Alpha's Enabled 0 is expected to
    // decide it as off.
    win_test::set_dword(HKEY_LOCAL_MACHINE, kFeatures + L"\\Alpha", L"State", 112);  // "Enabled" wins
    win_test::set_dword(HKEY_LOCAL_MACHINE, kFeatures + L"\\Beta", L"State", 112);
    win_test::set_text(HKEY_LOCAL_MACHINE, kFeatures + L"\\Beta", L"DisplayName", L"Beta feature");
    win_test::create_key(HKEY_LOCAL_MACHINE, kFeatures + L"\\Gamma");  // neither value: left out
    package(L"Microsoft-Hyper-V-ClientEdition-Package~31bf~amd64~~1", 112);

    auto read = win_api::list_optional_features();
    ASSERT_TRUE(read) << read.error();
    // Sorted by key because the test does not rely on the order in which listed features come
    // back.
    auto features = read->optional_features;
    std::sort(features.begin(), features.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    // Alpha has no DisplayName, so its key also serves as its display name. The Hyper-V package
    // adds nothing while listed features exist.
    EXPECT_EQ(features, (std::vector<OptionalFeature>{{"Alpha", "Alpha", false}, {"Beta", "Beta feature", true}}));
}

TEST_F(OptionalFeaturesOnWine, PackagesStandInWhenNoFeatureIsListed) {
    // A feature key with no values counts as no listed feature, which lets the package fallback
    // run.
    win_test::create_key(HKEY_LOCAL_MACHINE, kFeatures + L"\\Unreadable");
    package(L"Microsoft-Hyper-V-ClientEdition-Package~31bf~amd64~~1", 5);
    package(L"Microsoft-Hyper-V-ClientEdition-Package~31bf~amd64~en-US~1", 112);
    package(L"Microsoft-Windows-Lxss-Optional-Package", 5);
    package(L"Microsoft-Windows-Containers-DisposableClientVM-Package~31bf", std::nullopt);
    package(L"Microsoft-Windows-VirtualMachinePlatform-Package-Extra~31bf", 112);

    auto read = win_api::list_optional_features();
    ASSERT_TRUE(read) << read.error();
    // Expected: WSL off from the Lxss package with state 5, and Hyper-V on because one of its two
    // package keys has state 112. The package without a state and the VirtualMachinePlatform
    // "-Extra" name produce nothing.
    EXPECT_EQ(read->optional_features, (std::vector<OptionalFeature>{
                                           {"Microsoft-Windows-Subsystem-Linux", "Windows Subsystem for Linux", false},
                                           {"Microsoft-Hyper-V-All", "Hyper-V", true},
                                       }));

    // With no packages and only the empty feature key, the list is empty but the read still
    // succeeds.
    packages_.remove();
    read = win_api::list_optional_features();
    ASSERT_TRUE(read) << read.error();
    EXPECT_TRUE(read->optional_features.empty());
}

TEST_F(OptionalFeaturesOnWine, DeveloperSettings) {
    auto off = win_api::list_optional_features();
    ASSERT_TRUE(off) << off.error();
    EXPECT_FALSE(off->developer_mode);
    EXPECT_FALSE(off->long_paths);
    // All three settings are off or 0 when none of their values exist.
    EXPECT_EQ(off->sudo_mode, 0u);

    win_test::set_dword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\AppModelUnlock",
                        L"AllowDevelopmentWithoutDevLicense", 1);
    win_test::set_dword(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\FileSystem", L"LongPathsEnabled", 1);
    win_test::set_dword(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Sudo", L"Enabled", 7);
    auto on = win_api::list_optional_features();
    ASSERT_TRUE(on) << on.error();
    EXPECT_TRUE(on->developer_mode);
    EXPECT_TRUE(on->long_paths);
    // A stored 7 is expected to come back as 3.
    EXPECT_EQ(on->sudo_mode, 3u);
}

}  // namespace
