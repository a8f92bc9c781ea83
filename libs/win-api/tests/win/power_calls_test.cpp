// The power readers driven by scripted powrprof and SetupAPI functions: Wine's powrprof has no
// active scheme and no value readers, and Wine lists no batteries, so the readers' own rules are
// shown here.
#include "win/power_calls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// kBalanced is what the scripted active-scheme call reports by default, and the listing test
// expects it marked builtin; kMine is a scheme that the test expects marked as neither active nor
// builtin.
constexpr GUID kBalanced = {0x381B4222, 0xF694, 0x41F0, {0x96, 0x85, 0xFF, 0x5B, 0xB2, 0x60, 0xDF, 0x2E}};
constexpr GUID kMine = {0x12345678, 0x9ABC, 0xDEF0, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}};
// The scripted value readers compare each requested setting with these two; any other setting
// reads 60 on AC and 30 on DC.
constexpr GUID kVideoPowerdownTimeout = {0x3C0BC021, 0xC8A8, 0x4E07, {0xA9, 0x73, 0x6B, 0x14, 0xCB, 0xCB, 0x2B, 0x7E}};
constexpr GUID kProcessorThrottleMaximum = {0xBC5038F7, 0x23E0, 0x4960, {0x96, 0xDA, 0x33, 0xAB, 0xAF, 0x59, 0x35, 0xEC}};

// What the scripted powrprof answers.
struct Script {
    DWORD active_status = ERROR_SUCCESS;
    // With give_active false the out pointer is left untouched while the call still returns
    // active_status.
    bool give_active = true;
    GUID active = kBalanced;
    std::vector<GUID> schemes;
    // The default 1000 lies beyond any scheme list used here, so enumeration only fails when a
    // test sets a lower index.
    ULONG fail_at = 1000;  // PowerEnumerate index that fails
    std::map<ULONG, std::wstring> names;  // by the scheme's Data1; absent names fail to read
    DWORD ac_cpu = 100;
    DWORD dc_cpu = 70;
    bool dc_display_fails = false;
    // Every enumeration call records its accessor, so the test can check the reader only asks for
    // schemes.
    std::vector<POWER_DATA_ACCESSOR> access_seen;
};
// Global because the scripted functions are plain function pointers with no context argument; each
// test starts by assigning a fresh Script.
Script g;

// Hands out the scheme in a LocalAlloc block, the allocation the real active-scheme call returns.
DWORD WINAPI get_active(HKEY, GUID** out) {
    if (g.give_active) {
        *out = static_cast<GUID*>(LocalAlloc(LPTR, sizeof(GUID)));
        **out = g.active;
    }
    return g.active_status;
}

// The checks run in order: the failing index first, then the end of the list, then the buffer
// size. With two schemes, index 2 ends the walk with ERROR_NO_MORE_ITEMS; fail_at 1 fails the
// second call after the first succeeded.
DWORD WINAPI enumerate(HKEY, const GUID*, const GUID*, POWER_DATA_ACCESSOR access, ULONG index, UCHAR* buffer,
                       DWORD* size) {
    g.access_seen.push_back(access);
    if (index == g.fail_at) return ERROR_INVALID_PARAMETER;
    if (index >= g.schemes.size()) return ERROR_NO_MORE_ITEMS;
    if (*size < sizeof(GUID)) return ERROR_MORE_DATA;
    std::memcpy(buffer, &g.schemes[index], sizeof(GUID));
    return ERROR_SUCCESS;
}

// Follows the two-call size protocol: a null buffer only reports the size, including the
// terminator, so "Balanced" needs (8 + 1) * 2 = 18 bytes.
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

// The order must match the members of PowerSchemeApi, which later tests null out by name.
win_api::PowerSchemeApi full_api() { return {get_active, enumerate, friendly_name, read_ac, read_dc}; }

TEST(PowerSchemeListing, SchemesWithNamesValuesAndFlagsInEnumerationOrder) {
    g = Script{};
    g.schemes = {kMine, kBalanced};
    g.names = {{kBalanced.Data1, L"Balanced"}};  // the user's plan has no readable name
    g.dc_display_fails = true;
    auto plans = win_api::list_power_plans_with(full_api());
    ASSERT_TRUE(plans) << plans.error();
    ASSERT_EQ(plans->size(), 2u);
    const auto& mine = (*plans)[0];
    EXPECT_EQ(mine.guid, "12345678-9ABC-DEF0-1234-56789ABCDEF0");
    // With no readable name, the name falls back to the GUID text, written in upper case without
    // braces.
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
    // Every enumeration call must have asked for schemes only.
    for (auto access : g.access_seen) EXPECT_EQ(access, ACCESS_SCHEME);
}

TEST(PowerSchemeListing, MissingReadersLeaveFallbacks) {
    g = Script{};
    g.schemes = {kBalanced};
    g.names = {{kBalanced.Data1, L"Balanced"}};
    auto api = full_api();
    // Null function pointers count as missing readers: the name falls back to the GUID and the
    // values stay empty, yet the listing still succeeds.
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
    // A success status with no scheme returned is treated as a failure with its own message.
    g.give_active = false;
    auto plans = win_api::list_power_plans_with(full_api());
    ASSERT_FALSE(plans);
    EXPECT_EQ(plans.error(), "Windows returned no active power scheme");

    g = Script{};
    g.active_status = ERROR_ACCESS_DENIED;
    plans = win_api::list_power_plans_with(full_api());
    ASSERT_FALSE(plans);
    // The Win32 status appears in the message in HRESULT form, here for ERROR_ACCESS_DENIED.
    EXPECT_NE(plans.error().find("(0x80070005)"), std::string::npos) << plans.error();

    g = Script{};
    g.schemes = {kBalanced, kMine};
    // The second enumeration call fails with ERROR_INVALID_PARAMETER, so the whole listing fails
    // even though the first scheme was read.
    g.fail_at = 1;  // schemes already read are dropped
    plans = win_api::list_power_plans_with(full_api());
    ASSERT_FALSE(plans);
    EXPECT_NE(plans.error().find("(0x80070057)"), std::string::npos) << plans.error();

    g = Script{};
    // No schemes at all is a successful, empty list.
    plans = win_api::list_power_plans_with(full_api());
    ASSERT_TRUE(plans);
    EXPECT_TRUE(plans->empty());
}

// Scripted battery devices.
struct Device {
    std::wstring path;
    // detail_fails makes the filled detail call fail; tiny_size makes the size query report 6
    // bytes; the test expects neither device to be queried.
    bool detail_fails = false;
    bool tiny_size = false;
};
struct Batteries {
    bool list_fails = false;
    std::size_t count = 0;  // interfaces offered; beyond `devices` they repeat the last one
    std::vector<Device> devices;
    std::map<std::wstring, win_api::BatteryReading> readings;
    GUID class_asked{};
    DWORD flags_asked = 0;
    // cb_sizes records the cbSize passed in each filled detail call, queried records each battery
    // path asked for in order, and destroyed counts releases of the scripted list.
    std::vector<DWORD> cb_sizes;
    std::vector<std::wstring> queried;
    int destroyed = 0;
};
Batteries b;
// A made-up handle that only the scripted functions recognise.
const HDEVINFO kList = reinterpret_cast<HDEVINFO>(0x1234);

HDEVINFO WINAPI get_class_devs(const GUID* klass, PCWSTR, HWND, DWORD flags) {
    b.class_asked = *klass;
    b.flags_asked = flags;
    return b.list_fails ? INVALID_HANDLE_VALUE : kList;
}

// Indexes past the scripted devices reuse the last one, so a large count can be offered with one
// device.
const Device& device_at(ULONG_PTR index) { return b.devices[std::min<std::size_t>(index, b.devices.size() - 1)]; }

// The interface index is stored in Reserved so the detail call can find the matching device.
BOOL WINAPI enum_interfaces(HDEVINFO list, PSP_DEVINFO_DATA, const GUID*, DWORD index, PSP_DEVICE_INTERFACE_DATA data) {
    if (list != kList || index >= b.count) return FALSE;
    data->Reserved = index;
    return TRUE;
}

// Follows the two-call detail protocol: a null buffer reports the needed size and fails with
// ERROR_INSUFFICIENT_BUFFER. The size is the DevicePath offset plus the path and its terminator,
// so a 9-character path adds 20 bytes.
BOOL WINAPI interface_detail(HDEVINFO, PSP_DEVICE_INTERFACE_DATA data, PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail,
                             DWORD size, PDWORD needed, PSP_DEVINFO_DATA) {
    const Device& d = device_at(data->Reserved);
    const DWORD bytes = static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) +
                                           (d.path.size() + 1) * sizeof(wchar_t));
    if (!detail) {
        if (needed) *needed = d.tiny_size ? 6 : bytes;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    b.cb_sizes.push_back(detail->cbSize);
    if (d.detail_fails || size < bytes) return FALSE;
    std::memcpy(detail->DevicePath, d.path.c_str(), (d.path.size() + 1) * sizeof(wchar_t));
    return TRUE;
}

// Only releases of the scripted list are counted, so the tests can check it is released once.
BOOL WINAPI destroy_list(HDEVINFO list) {
    if (list == kList) ++b.destroyed;
    return TRUE;
}

// The fifth member reads one battery by device path, recording the path and giving nullopt for
// paths with no reading.
win_api::BatteryDeviceApi battery_api() {
    return {get_class_devs, enum_interfaces, interface_detail, destroy_list,
            [](const wchar_t* path) -> std::optional<win_api::BatteryReading> {
                b.queried.push_back(path);
                auto found = b.readings.find(path);
                if (found == b.readings.end()) return std::nullopt;
                return found->second;
            }};
}

constexpr GUID kDeviceBattery = {0x72631E54, 0x78A4, 0x11D0, {0xBC, 0xF7, 0x00, 0xAA, 0x00, 0xB7, 0xB3, 0x2A}};
// The tests expect a reading to be summed when its first field is exactly this flag; the readings
// with 0 and with an extra bit are both left out.
constexpr std::uint32_t kSystem = 0x80000000u;

TEST(BatteryDevices, CountedBatteriesSummedOthersSkipped) {
    b = Batteries{};
    b.devices = {{L"\\\\?\\bat#1"}, {L"\\\\?\\ups"}, {L"\\\\?\\gone", true}, {L"\\\\?\\tiny", false, true},
                 {L"\\\\?\\relative"}, {L"\\\\?\\silent"}, {L"\\\\?\\bat#2"}};
    b.count = b.devices.size();
    b.readings = {{L"\\\\?\\bat#1", {kSystem, 50000, 45000}},
                  {L"\\\\?\\ups", {0, 90000, 90000}},
                  {L"\\\\?\\relative", {kSystem | 0x40000000u, 100, 100}},
                  {L"\\\\?\\bat#2", {kSystem, 40000, 30000}}};
    // Only bat#1 and bat#2 count: design 50000 + 40000 = 90000 and full 45000 + 30000 = 75000, and
    // 75000 / 90000 is 83.3 percent, reported as 83.
    auto sums = win_api::sum_battery_capacities_with(battery_api());
    EXPECT_EQ(sums.design, 90000u);
    EXPECT_EQ(sums.full, 75000u);
    EXPECT_EQ(win_api::battery_health_percent(sums.design, sums.full), 83);
    EXPECT_TRUE(IsEqualGUID(b.class_asked, kDeviceBattery));
    EXPECT_EQ(b.flags_asked, 0x12u);
    // The failing and tiny-size devices are never queried, while the device with no reading is
    // queried and then left out.
    EXPECT_EQ(b.queried, (std::vector<std::wstring>{L"\\\\?\\bat#1", L"\\\\?\\ups", L"\\\\?\\relative",
                                                      L"\\\\?\\silent", L"\\\\?\\bat#2"}));
    // Every filled detail call must set cbSize to 8.
    for (DWORD cb : b.cb_sizes) EXPECT_EQ(cb, 8u);
    EXPECT_EQ(b.destroyed, 1);
}

TEST(BatteryDevices, AtMostAHundredDevicesAndNothingWithoutAList) {
    b = Batteries{};
    b.devices = {{L"\\\\?\\bat"}};
    // Of 250 offered interfaces only 100 are queried, so the single scripted battery is summed 100
    // times: 100 * 1000 = 100000.
    b.count = 250;
    b.readings = {{L"\\\\?\\bat", {kSystem, 1000, 900}}};
    auto sums = win_api::sum_battery_capacities_with(battery_api());
    EXPECT_EQ(b.queried.size(), 100u);
    EXPECT_EQ(sums.design, 100000u);
    EXPECT_EQ(b.destroyed, 1);

    b = Batteries{};
    b.list_fails = true;
    // When the device list cannot be obtained the sums are zero and nothing is released.
    sums = win_api::sum_battery_capacities_with(battery_api());
    EXPECT_EQ(sums.design, 0u);
    EXPECT_EQ(sums.full, 0u);
    EXPECT_EQ(b.destroyed, 0);
}

}  // namespace
