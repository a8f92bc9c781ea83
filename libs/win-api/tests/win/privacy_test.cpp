/*
 * Tests reading and writing privacy consent under a ConsentStore key built in HKEY_CURRENT_USER.
 * The fixture holds a win_test::SavedKey for the key; SetUp calls its remove() and then builds
 * capabilities with chosen Value strings and app subkeys carrying LastUsedTimeStart values of
 * several types. The tests then read them back through read_privacy_permissions, change them with
 * set_capability_access, and check the search entries built from the capabilities found.
 */
#include "win_api/privacy.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "saved_registry.h"
#include "win_api/reg.h"

namespace {

using win_api::PermissionState;

const std::wstring kStore = L"Software\\Microsoft\\Windows\\CurrentVersion\\CapabilityAccessManager\\ConsentStore";

// Writes an 8-byte REG_QWORD time, the type the reader takes for ordering apps.
void last_used(const std::wstring& app_key, std::uint64_t time) {
    win_test::set_raw(HKEY_CURRENT_USER, kStore + L"\\" + app_key, L"LastUsedTimeStart", REG_QWORD, &time, sizeof time);
}

class ConsentStoreOnWine : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the store first so what was there before cannot change the counts below.
        saved_.remove();
        win_test::set_text(HKEY_CURRENT_USER, kStore + L"\\webcam", L"Value", L"Allow");
        // Times 5, 90 and 0 give the order Newest, then cam.exe at 50, then Older; a zero time
        // leaves App.Zero out of the list.
        last_used(L"webcam\\App.Older", 5);
        last_used(L"webcam\\App.Newest", 90);
        last_used(L"webcam\\App.Zero", 0);
        const DWORD short_time = 7;
        // A REG_DWORD time is not taken, so App.Dword is left out, as is App.NeverUsed with no
        // value at all.
        win_test::set_raw(HKEY_CURRENT_USER, kStore + L"\\webcam\\App.Dword", L"LastUsedTimeStart", REG_DWORD, &short_time,
                          sizeof short_time);
        win_test::create_key(HKEY_CURRENT_USER, kStore + L"\\webcam\\App.NeverUsed");
        // '#' in a NonPackaged subkey name stands for '\', so this app reads as C:\Tools\cam.exe.
        last_used(L"webcam\\NonPackaged\\C:#Tools#cam.exe", 50);
        win_test::set_text(HKEY_CURRENT_USER, kStore + L"\\microphone", L"Value", L"Deny");
        last_used(L"microphone\\nonpackaged", 3);  // another letter case: one packaged app
        win_test::create_key(HKEY_CURRENT_USER, kStore + L"\\location");
        // The trailing space makes this "Allow " rather than "Allow", read as Unknown.
        win_test::set_text(HKEY_CURRENT_USER, kStore + L"\\gazeInput", L"Value", L"Allow ");
        const DWORD number = 1;
        // A number, not a string, also reads as Unknown.
        win_test::set_raw(HKEY_CURRENT_USER, kStore + L"\\contacts", L"Value", REG_DWORD, &number, sizeof number);
    }

    static const win_api::PrivacyPermission& find(const std::vector<win_api::PrivacyPermission>& all, const char* key) {
        // Matches on the exact key; a miss is reported with the key that was looked for.
        auto it = std::find_if(all.begin(), all.end(), [&](const auto& p) { return p.key == key; });
        EXPECT_NE(it, all.end()) << key;
        return *it;
    }

    win_test::SavedKey saved_{HKEY_CURRENT_USER, kStore};
};

TEST_F(ConsentStoreOnWine, ReadsStatesAndRecentAppsNewestFirst) {
    auto read = win_api::read_privacy_permissions();
    ASSERT_TRUE(read) << read.error();
    // Five capabilities: webcam, microphone, location, gazeInput and contacts.
    ASSERT_EQ(read->size(), 5u);

    const auto& webcam = find(*read, "webcam");
    EXPECT_EQ(webcam.state, PermissionState::Allowed);
    EXPECT_EQ(webcam.label, "Camera");
    EXPECT_EQ(webcam.apps, (std::vector<std::string>{"App.Newest", "C:\\Tools\\cam.exe", "App.Older"}));

    const auto& microphone = find(*read, "microphone");
    EXPECT_EQ(microphone.state, PermissionState::Denied);
    EXPECT_FALSE(microphone.allowed);
    EXPECT_EQ(microphone.apps, std::vector<std::string>{"nonpackaged"});

    const auto& location = find(*read, "location");
    EXPECT_EQ(location.state, PermissionState::Inherited);
    // No Value means Inherited, which still counts as allowed, as Unknown does.
    EXPECT_TRUE(location.allowed);

    EXPECT_EQ(find(*read, "gazeInput").state, PermissionState::Unknown);  // trailing blank
    EXPECT_TRUE(find(*read, "gazeInput").allowed);
    EXPECT_EQ(find(*read, "gazeInput").label, "Gaze Input");
    EXPECT_EQ(find(*read, "contacts").state, PermissionState::Unknown);  // not a string
}

TEST_F(ConsentStoreOnWine, SetsAllowOrDenyOnExistingCapabilitiesOnly) {
    ASSERT_TRUE(win_api::set_capability_access("microphone", true));
    ASSERT_TRUE(win_api::set_capability_access("location", false));
    auto read = win_api::read_privacy_permissions();
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(find(*read, "microphone").state, PermissionState::Allowed);
    EXPECT_EQ(find(*read, "location").state, PermissionState::Denied);

    // Empty keys and keys containing a backslash are refused before the registry is touched.
    for (const char* bad : {"", "webcam\\NonPackaged"}) {
        auto refused = win_api::set_capability_access(bad, true);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), "Invalid capability key");
    }
    auto missing = win_api::set_capability_access("bluetoothSync", true);
    ASSERT_FALSE(missing);
    // The missing key is named in the error and, as the next check shows, not created.
    EXPECT_EQ(missing.error(), std::string(win_api::kConsentStoreKey) + "\\bluetoothSync is missing");
    EXPECT_FALSE(win_api::reg_open_existing(HKEY_CURRENT_USER, std::string(win_api::kConsentStoreKey) + "\\bluetoothSync",
                                            KEY_READ));
}

TEST_F(ConsentStoreOnWine, SearchEntriesAddThisMachinesCapabilities) {
    auto capabilities = win_api::list_consent_capabilities();
    EXPECT_EQ(capabilities.size(), 5u);
    auto entries = win_api::privacy_search_entries();
    auto count = [&](const char* id) {
        return std::count_if(entries.begin(), entries.end(), [&](const auto& e) { return e.id == id; });
    };
    EXPECT_EQ(count("privacy.webcam"), 1);  // already in the catalogue
    EXPECT_EQ(count("privacy.gazeInput"), 1);
    EXPECT_EQ(count("privacy.contacts"), 1);
    // Camera, microphone and location have catalogue entries already; gaze input and contacts are new.
    EXPECT_EQ(entries.size(), core_model::build_settings_catalog().size() + 2);
}

TEST_F(ConsentStoreOnWine, MissingStoreFailsTheReadButNotTheSearch) {
    // Removing the store fails the read with the key named, while the search falls back to the
    // bare catalogue.
    saved_.remove();
    auto read = win_api::read_privacy_permissions();
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), std::string(win_api::kConsentStoreKey) + " is missing");
    EXPECT_TRUE(win_api::list_consent_capabilities().empty());
    EXPECT_EQ(win_api::privacy_search_entries(), core_model::build_settings_catalog());
}

}  // namespace
