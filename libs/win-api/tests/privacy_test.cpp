/*
 * Checks the privacy helpers: labels for capability keys, consent values stored as UTF-16LE
 * registry data, permission records, and last-use times with the ordering of recently used apps.
 * It also covers validation of capability keys and the search entries added for capabilities the
 * settings catalogue lacks. Registry data is built in memory by utf16le, so each case controls the
 * exact bytes and terminator.
 */
#include "win_api/privacy.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core_model/privacy_text.h"

namespace {

using win_api::PermissionState;

// Emits each UTF-16 unit low byte first, then appends a two-byte zero terminator unless terminate
// is false.
std::vector<std::uint8_t> utf16le(std::u16string_view text, bool terminate = true) {
    std::vector<std::uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    if (terminate) bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

// Six keys have fixed names, matched case-sensitively. Any other key has its first letter
// upper-cased and a space put before each ASCII capital, so "systemAIModels" gives "System A I
// Models". A digit, as in "radios2Go", starts no word.
TEST(CapabilityLabel, FixedNamesThenSpelledOutKeys) {
    struct Case {
        const char* key;
        const char* label;
    };
    const Case cases[] = {
        {"webcam", "Camera"},
        {"location", "Location"},
        {"microphone", "Microphone"},
        {"bluetoothSync", "Bluetooth sync"},
        {"broadFileSystemAccess", "File system"},
        {"userAccountInformation", "Account info"},
        {"Webcam", "Webcam"},  // fixed names are case-sensitive
        {"appDiagnostics", "App Diagnostics"},
        {"graphicsCaptureProgrammatic", "Graphics Capture Programmatic"},
        {"systemAIModels", "System A I Models"},
        {"radios2Go", "Radios2 Go"},
        {"\xC3\x9F" "ender", "SSender"},     // ß upper-cases to two letters
        {"a\xC3\x89t\xC3\xA9", "A\xC3\x89t\xC3\xA9"},  // a non-ASCII capital gets no space
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(win_api::capability_label(c.key), c.label) << c.key;
}

TEST(ConsentState, ValueTextIsComparedWholeIgnoringAsciiCase) {
    struct Case {
        std::uint32_t status;
        std::vector<std::uint8_t> data;
        PermissionState expected;
    };
    // With status 0, text equal to Allow or Deny in any ASCII case decides the state, and extra
    // spaces or other words give Unknown. A missing terminator still reads. A missing value
    // (status 2) means Inherited, and any other status gives Unknown.
    const Case cases[] = {
        {0, utf16le(u"Allow"), PermissionState::Allowed},
        {0, utf16le(u"ALLOW"), PermissionState::Allowed},
        {0, utf16le(u"deny"), PermissionState::Denied},
        {0, utf16le(u"Allow "), PermissionState::Unknown},
        {0, utf16le(u" Allow"), PermissionState::Unknown},
        {0, utf16le(u"Prompt"), PermissionState::Unknown},
        {0, utf16le(u"Deny", false), PermissionState::Denied},       // no terminator
        {0, [] { auto b = utf16le(u"Allow\0junk"); return b; }(), PermissionState::Allowed},
        {2, {}, PermissionState::Inherited},  // ERROR_FILE_NOT_FOUND
        {13, {}, PermissionState::Unknown},   // ERROR_INVALID_DATA, e.g. another type
        {5, {}, PermissionState::Unknown},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(win_api::permission_state_from_value(cases[i].status, cases[i].data), cases[i].expected) << i;
    }
}

// Every state but Denied leaves allowed true, so Inherited and Unknown still count as allowed. The
// label and description follow from the key.
TEST(ConsentState, OnlyDeniedCountsAsNotAllowed) {
    for (auto state : {PermissionState::Allowed, PermissionState::Denied, PermissionState::Inherited,
                       PermissionState::Unknown}) {
        auto permission = win_api::make_privacy_permission("webcam", state, {"app"});
        EXPECT_EQ(permission.allowed, state != PermissionState::Denied);
        EXPECT_EQ(permission.state, state);
        EXPECT_EQ(permission.label, "Camera");
        EXPECT_EQ(permission.description, core_model::privacy_capability_description("webcam"));
        EXPECT_EQ(permission.apps, std::vector<std::string>{"app"});
    }
}

TEST(RecentApps, LastUseMustBeEightNonZeroBytes) {
    const std::uint8_t time[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The eight bytes are read little-endian with the first byte lowest, giving
    // 0x0807060504030201.
    EXPECT_EQ(win_api::last_used_from_bytes(time), 0x0807060504030201ull);
    const std::uint8_t zero[8] = {};
    // All-zero bytes mean no recorded use, and fewer than eight bytes are refused.
    EXPECT_EQ(win_api::last_used_from_bytes(zero), std::nullopt);
    EXPECT_EQ(win_api::last_used_from_bytes(std::span(time, 4)), std::nullopt);
    EXPECT_EQ(win_api::last_used_from_bytes({}), std::nullopt);
}

TEST(RecentApps, NewestFirstWithTiesInEnumerationOrder) {
    // Times sort newest first, and the two entries at 50 keep their input order.
    auto names = win_api::recent_app_names({{"old", 10}, {"tie-a", 50}, {"newest", 0xFFFFFFFFFFFFFFFFull},
                                            {"tie-b", 50}, {"middle", 30}});
    EXPECT_EQ(names, (std::vector<std::string>{"newest", "tie-a", "tie-b", "middle", "old"}));
    // Each '#' in a stored non-packaged name becomes a backslash.
    EXPECT_EQ(win_api::non_packaged_app_name("C:#Program Files#App#app.exe"), "C:\\Program Files\\App\\app.exe");
}

TEST(CapabilityKey, RefusesEmptyBackslashAndNul) {
    EXPECT_TRUE(win_api::is_valid_capability_key("webcam"));
    // A forward slash is allowed; only emptiness, a backslash or an embedded NUL make a key
    // invalid.
    EXPECT_TRUE(win_api::is_valid_capability_key("a/b"));
    EXPECT_FALSE(win_api::is_valid_capability_key(""));
    EXPECT_FALSE(win_api::is_valid_capability_key("webcam\\NonPackaged"));
    EXPECT_FALSE(win_api::is_valid_capability_key(std::string_view("web\0cam", 7)));
}

// A capability already covered is skipped whatever its case, so "WEBCAM" adds nothing. "GAZEINPUT"
// repeats gazeInput, so only the first spelling and its label are kept. That leaves two additions,
// appended after the unchanged catalogue in input order.
TEST(PrivacySearchEntries, AddsOneEntryPerNewCapability) {
    auto catalog = core_model::build_settings_catalog();
    const std::size_t fixed = catalog.size();
    auto entries = win_api::privacy_search_entries_from(catalog, {
                                                                     {"WEBCAM", "WEBCAM"},  // the camera is already there
                                                                     {"gazeInput", "Gaze Input"},
                                                                     {"GAZEINPUT", "G A Z E I N P U T"},  // same id, other case
                                                                     {"contacts", "Contacts"},
                                                                 });
    ASSERT_EQ(entries.size(), fixed + 2);
    EXPECT_TRUE(std::equal(catalog.begin(), catalog.end(), entries.begin()));  // the catalogue comes first, unchanged

    const auto& gaze = entries[fixed];
    // An added entry takes the id "privacy." plus the key, a title from the label, the key and
    // "app permissions" as keywords, and the Privacy section.
    EXPECT_EQ(gaze.id, "privacy.gazeInput");
    EXPECT_EQ(gaze.title, "Privacy: Gaze Input");
    EXPECT_EQ(gaze.description, core_model::privacy_capability_description("gazeInput"));
    EXPECT_EQ(gaze.keywords, (std::vector<std::string>{"gazeInput", "app permissions"}));
    EXPECT_EQ(gaze.group_key, std::nullopt);
    EXPECT_EQ(gaze.privacy_capability, "gazeInput");
    EXPECT_EQ(gaze.external_target, std::nullopt);
    EXPECT_FALSE(gaze.requires_admin);
    EXPECT_EQ(gaze.section, core_model::Section::Privacy);
    EXPECT_EQ(entries[fixed + 1].id, "privacy.contacts");

    // With no capabilities, the catalogue comes back as is.
    EXPECT_EQ(win_api::privacy_search_entries_from(catalog, {}), catalog);
}

}  // namespace
