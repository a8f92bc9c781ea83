// The scheme listing driven by scripted powrprof functions: Wine's powrprof has no active scheme
// and no value readers, so the listing's own rules are shown here.
#include "win/power_schemes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The scheme the script reports as active unless a test changes it; the first test expects the
// listing to mark it builtin, so the listing has to recognise this GUID itself.
constexpr GUID kBalanced = {0x381B4222, 0xF694, 0x41F0, {0x96, 0x85, 0xFF, 0x5B, 0xB2, 0x60, 0xDF, 0x2E}};
// A scheme the listing must not treat as builtin; its Data1 differs from kBalanced's, which the
// name map keyed by Data1 depends on.
constexpr GUID kMine = {0x12345678, 0x9ABC, 0xDEF0, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}};
// read_dc fails only for this setting when dc_display_fails is set, and the test then expects
// dc_display_timeout_sec to be empty, so the listing reads the DC display timeout under this GUID.
constexpr GUID kVideoPowerdownTimeout = {0x3C0BC021, 0xC8A8, 0x4E07, {0xA9, 0x73, 0x6B, 0x14, 0xCB, 0xCB, 0x2B, 0x7E}};
// Both readers answer ac_cpu or dc_cpu for this setting and a fixed 60 or 30 for any other, so
// only the max CPU percent fields come from these script values.
constexpr GUID kProcessorThrottleMaximum = {0xBC5038F7, 0x23E0, 0x4960, {0x96, 0xDA, 0x33, 0xAB, 0xAF, 0x59, 0x35, 0xEC}};

// What the scripted powrprof answers.
struct Script {
    // Returned whether or not a GUID was handed out, so a failing status can be scripted on its
    // own.
    DWORD active_status = ERROR_SUCCESS;
    // When false, *out is left untouched while active_status, success by default, is still
    // returned: the case of success with no scheme.
    bool give_active = true;
    GUID active = kBalanced;
    std::vector<GUID> schemes;
    // 1000 is beyond any scheme count used here, so by default the walk ends with
    // ERROR_NO_MORE_ITEMS instead.
    ULONG fail_at = 1000;  // PowerEnumerate index that fails
    std::map<ULONG, std::wstring> names;  // by the scheme's Data1; absent names fail to read
    DWORD ac_cpu = 100;
    DWORD dc_cpu = 70;
    bool dc_display_fails = false;
    // Every access value enumerate received, checked after the listing in the first test.
    std::vector<POWER_DATA_ACCESSOR> access_seen;
};
// The one script all fakes read; plain WINAPI function pointers carry no state, so each test
// starts by assigning Script{} to clear what the last test left.
Script g;

// Allocates the GUID with LocalAlloc, as the real call hands out memory.
DWORD WINAPI get_active(HKEY, GUID** out) {
    if (g.give_active) {
        *out = static_cast<GUID*>(LocalAlloc(LPTR, sizeof(GUID)));
        **out = g.active;
    }
    return g.active_status;
}

DWORD WINAPI enumerate(HKEY, const GUID*, const GUID*, POWER_DATA_ACCESSOR access, ULONG index, UCHAR* buffer,
                       DWORD* size) {
    g.access_seen.push_back(access);
    // The scripted failure is checked before the end of the list, so it can be placed at an index
    // that holds a scheme.
    if (index == g.fail_at) return ERROR_INVALID_PARAMETER;
    if (index >= g.schemes.size()) return ERROR_NO_MORE_ITEMS;
    // A buffer smaller than one GUID gets ERROR_MORE_DATA without *size being updated.
    if (*size < sizeof(GUID)) return ERROR_MORE_DATA;
    std::memcpy(buffer, &g.schemes[index], sizeof(GUID));
    return ERROR_SUCCESS;
}

// Two-phase: a null buffer only reports the size in bytes with the terminator, e.g. L"Balanced"
// gives (8 + 1) * 2 = 18 where wchar_t is 2 bytes; a second call copies the text.
DWORD WINAPI friendly_name(HKEY, const GUID* scheme, const GUID*, const GUID*, UCHAR* buffer, DWORD* size) {
    auto found = g.names.find(scheme->Data1);
    if (found == g.names.end()) return ERROR_FILE_NOT_FOUND;
    const DWORD bytes = static_cast<DWORD>((found->second.size() + 1) * sizeof(wchar_t));
    if (!buffer) {
        *size = bytes;
        return ERROR_SUCCESS;
    }
    if (*size < bytes) return ERROR_MORE_DATA;
    std::memcpy(buffer, found->second.c_str(), bytes);
    return ERROR_SUCCESS;
}

DWORD WINAPI read_ac(HKEY, const GUID*, const GUID*, const GUID* setting, DWORD* value) {
    *value = IsEqualGUID(*setting, kProcessorThrottleMaximum) ? g.ac_cpu : 60;
    return ERROR_SUCCESS;
}

DWORD WINAPI read_dc(HKEY, const GUID*, const GUID*, const GUID* setting, DWORD* value) {
    if (g.dc_display_fails && IsEqualGUID(*setting, kVideoPowerdownTimeout)) return ERROR_FILE_NOT_FOUND;
    *value = IsEqualGUID(*setting, kProcessorThrottleMaximum) ? g.dc_cpu : 30;
    return ERROR_SUCCESS;
}

// The values follow PowerSchemeApi's member order; the second test clears friendly_name, read_ac
// and read_dc by name.
win_api::PowerSchemeApi full_api() { return {get_active, enumerate, friendly_name, read_ac, read_dc}; }

TEST(PowerSchemeListing, SchemesWithNamesValuesAndFlagsInEnumerationOrder) {
    g = Script{};
    // kMine first: the result keeps enumeration order rather than sorting or putting the active
    // scheme first.
    g.schemes = {kMine, kBalanced};
    g.names = {{kBalanced.Data1, L"Balanced"}};  // the user's plan has no readable name
    g.dc_display_fails = true;
    auto plans = win_api::list_power_plans_with(full_api());
    ASSERT_TRUE(plans) << plans.error();
    ASSERT_EQ(plans->size(), 2u);
    const auto& mine = (*plans)[0];
    // GUIDs come out uppercase without braces, with Data4 split into two bytes and six.
    EXPECT_EQ(mine.guid, "12345678-9ABC-DEF0-1234-56789ABCDEF0");
    // A scheme whose name fails to read is named by its GUID string.
    EXPECT_EQ(mine.name, mine.guid);
    EXPECT_FALSE(mine.active);
    EXPECT_FALSE(mine.builtin);
    const auto& balanced = (*plans)[1];
    EXPECT_EQ(balanced.guid, "381B4222-F694-41F0-9685-FF5BB260DF2E");
    EXPECT_EQ(balanced.name, "Balanced");
    EXPECT_TRUE(balanced.active);
    EXPECT_TRUE(balanced.builtin);
    EXPECT_EQ(balanced.ac_max_cpu_percent, 100u);
    EXPECT_EQ(balanced.dc_max_cpu_percent, 70u);
    EXPECT_EQ(balanced.ac_display_timeout_sec, 60u);
    EXPECT_EQ(balanced.dc_display_timeout_sec, std::nullopt);  // its read failed; the other nine stand
    EXPECT_EQ(balanced.dc_sleep_timeout_sec, 30u);
    EXPECT_EQ(balanced.ac_lid_action, 60u);
    EXPECT_EQ(balanced.dc_power_button_action, 30u);
    // Every enumerate call, including the one that ends the walk, must ask for ACCESS_SCHEME.
    for (auto access : g.access_seen) EXPECT_EQ(access, ACCESS_SCHEME);
}

TEST(PowerSchemeListing, MissingReadersLeaveFallbacks) {
    g = Script{};
    g.schemes = {kBalanced};
    g.names = {{kBalanced.Data1, L"Balanced"}};
    auto api = full_api();
    // Null readers are skipped, not called: the name falls back to the GUID and every value stays
    // empty.
    api.friendly_name = nullptr;
    api.read_ac = nullptr;
    api.read_dc = nullptr;
    auto plans = win_api::list_power_plans_with(api);
    ASSERT_TRUE(plans) << plans.error();
    ASSERT_EQ(plans->size(), 1u);
    EXPECT_EQ((*plans)[0].name, "381B4222-F694-41F0-9685-FF5BB260DF2E");
    EXPECT_EQ((*plans)[0].ac_max_cpu_percent, std::nullopt);
    EXPECT_EQ((*plans)[0].dc_sleep_timeout_sec, std::nullopt);
}

TEST(PowerSchemeListing, FailuresOfTheActiveSchemeOrTheEnumeration) {
    g = Script{};
    g.schemes = {kBalanced, kMine};
    // Status is ERROR_SUCCESS but no GUID comes back, which gets its own sentence instead of a
    // code.
    g.give_active = false;
    auto plans = win_api::list_power_plans_with(full_api());
    ASSERT_FALSE(plans);
    EXPECT_EQ(plans.error(), "Windows returned no active power scheme");

    g = Script{};
    g.active_status = ERROR_ACCESS_DENIED;
    plans = win_api::list_power_plans_with(full_api());
    ASSERT_FALSE(plans);
    // ERROR_ACCESS_DENIED (5) is shown as the HRESULT 0x80070000 | 5.
    EXPECT_NE(plans.error().find("(0x80070005)"), std::string::npos) << plans.error();

    g = Script{};
    g.schemes = {kBalanced, kMine};
    // ERROR_INVALID_PARAMETER (87, 0x57) at index 1 fails the whole listing after index 0
    // succeeded.
    g.fail_at = 1;  // schemes already read are dropped
    plans = win_api::list_power_plans_with(full_api());
    ASSERT_FALSE(plans);
    EXPECT_NE(plans.error().find("(0x80070057)"), std::string::npos) << plans.error();

    g = Script{};
    // No schemes: index 0 already answers ERROR_NO_MORE_ITEMS, which gives an empty list, not an
    // error.
    plans = win_api::list_power_plans_with(full_api());
    ASSERT_TRUE(plans);
    EXPECT_TRUE(plans->empty());
}

}  // namespace
