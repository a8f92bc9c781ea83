// Power schemes (powrprof), the battery (SetupAPI and the battery IOCTLs) and plan activation.
// powrprof and setupapi are not known DLLs, so they are loaded from System32 for each call rather
// than imported: this library also runs inside the elevated helper.
#include "win_api/power.h"

#include <windows.h>

#include "core_model/shared_rules.h"
#include "win/power_calls.h"
#include "win/system_library.h"
#include "win_api/elevated_client.h"
#include "win_api/error_text.h"
#include "win_api/handles.h"
#include "win_api/reg.h"

namespace win_api {

namespace {

// Subgroup and setting identifiers, used in pairs by read_plan_values; each setting is read from
// the subgroup it sits beside here.
constexpr GUID kVideoSubgroup = {0x7516B95F, 0xF776, 0x4464, {0x8C, 0x53, 0x06, 0x16, 0x7F, 0x40, 0xCC, 0x99}};
constexpr GUID kVideoPowerdownTimeout = {0x3C0BC021, 0xC8A8, 0x4E07, {0xA9, 0x73, 0x6B, 0x14, 0xCB, 0xCB, 0x2B, 0x7E}};
constexpr GUID kSleepSubgroup = {0x238C9FA8, 0x0AAD, 0x41ED, {0x83, 0xF4, 0x97, 0xBE, 0x24, 0x2C, 0x8F, 0x20}};
constexpr GUID kStandbyTimeout = {0x29F6C1DB, 0x86DA, 0x48C5, {0x9F, 0xDB, 0xF2, 0xB6, 0x7B, 0x1F, 0x44, 0xDA}};
constexpr GUID kProcessorSubgroup = {0x54533251, 0x82BE, 0x4824, {0x96, 0xC1, 0x47, 0xB6, 0x0B, 0x74, 0x0D, 0x00}};
constexpr GUID kProcessorThrottleMaximum = {0xBC5038F7, 0x23E0, 0x4960, {0x96, 0xDA, 0x33, 0xAB, 0xAF, 0x59, 0x35, 0xEC}};
constexpr GUID kSystemButtonSubgroup = {0x4F971E89, 0xEEBD, 0x4455, {0xA8, 0xDE, 0x9E, 0x59, 0x04, 0x0E, 0x73, 0x47}};
constexpr GUID kLidSwitchAction = {0x5CA83367, 0x6E45, 0x459F, {0xA2, 0x7B, 0x47, 0x6B, 0x1D, 0x01, 0xC9, 0x36}};
constexpr GUID kPowerButtonAction = {0x7648EFA3, 0xDD9C, 0x4E3E, {0xB5, 0x66, 0x50, 0xF9, 0x29, 0x38, 0x62, 0x80}};
// GUID_DEVICE_BATTERY, the battery device interface class.
constexpr GUID kDeviceBattery = {0x72631E54, 0x78A4, 0x11D0, {0xBC, 0xF7, 0x00, 0xAA, 0x00, 0xB7, 0xB3, 0x2A}};

// Control codes for the two DeviceIoControl calls in query_battery.
constexpr DWORD kIoctlBatteryQueryTag = 0x294040;
constexpr DWORD kIoctlBatteryQueryInformation = 0x294044;
// Upper bound on the interface indices that sum_battery_capacities_with enumerates.
constexpr DWORD kMaxBatteryDevices = 100;

// The documented shapes of the two battery IOCTL structures used here.
struct BatteryQueryInformation {
    ULONG battery_tag;
    LONG information_level;  // BatteryInformation = 0
    LONG at_rate;
};
// These size checks keep the structures matching the buffer sizes that DeviceIoControl is given,
// so a layout change fails the build instead of a query.
static_assert(sizeof(BatteryQueryInformation) == 12);
struct BatteryInformation {
    ULONG capabilities;
    UCHAR technology;
    UCHAR reserved[3];
    UCHAR chemistry[4];
    ULONG designed_capacity;
    ULONG full_charged_capacity;
    ULONG default_alert1;
    ULONG default_alert2;
    ULONG critical_bias;
    ULONG cycle_count;
};
static_assert(sizeof(BatteryInformation) == 36);

// Copies the three leading fields directly and Data4 one byte at a time; to_guid does the reverse,
// so a round trip gives back the same GUID.
PlanGuid to_plan_guid(const GUID& g) {
    PlanGuid p{g.Data1, g.Data2, g.Data3, {}};
    for (int i = 0; i < 8; ++i) p.data4[static_cast<std::size_t>(i)] = g.Data4[i];
    return p;
}

GUID to_guid(const PlanGuid& p) {
    GUID g{p.data1, p.data2, p.data3, {}};
    for (int i = 0; i < 8; ++i) g.Data4[i] = p.data4[static_cast<std::size_t>(i)];
    return g;
}

// Two calls: the first, with a null buffer, reports the size in bytes, and (size + 1) / 2 rounds
// up to whole wide characters (13 bytes gives 7 units, 14 bytes). Any failure, or a missing
// reader, gives the caller's fallback.
std::string scheme_name(const PowerSchemeApi& pp, const GUID& scheme, const std::string& fallback) {
    if (!pp.friendly_name) return fallback;
    DWORD size = 0;
    if (pp.friendly_name(nullptr, &scheme, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return fallback;
    std::vector<wchar_t> units((size + 1) / 2, L'\0');
    DWORD bytes = static_cast<DWORD>(units.size() * sizeof(wchar_t));
    if (pp.friendly_name(nullptr, &scheme, nullptr, nullptr, reinterpret_cast<UCHAR*>(units.data()), &bytes) !=
        ERROR_SUCCESS)
        return fallback;
    return wide_to_string(units.data(), units.size());
}

void read_plan_values(const PowerSchemeApi& pp, const GUID& scheme, PowerPlan& plan) {
    // The reader comes in as auto* so that the AC and DC function types both fit; a null reader or
    // a failing read leaves the optional field empty.
    auto read = [&](auto* fn, const GUID& subgroup, const GUID& setting, std::optional<std::uint32_t>& out) {
        DWORD value = 0;
        if (fn && fn(nullptr, &scheme, &subgroup, &setting, &value) == ERROR_SUCCESS) out = value;
    };
    read(pp.read_ac, kProcessorSubgroup, kProcessorThrottleMaximum, plan.ac_max_cpu_percent);
    read(pp.read_dc, kProcessorSubgroup, kProcessorThrottleMaximum, plan.dc_max_cpu_percent);
    read(pp.read_ac, kSystemButtonSubgroup, kLidSwitchAction, plan.ac_lid_action);
    read(pp.read_dc, kSystemButtonSubgroup, kLidSwitchAction, plan.dc_lid_action);
    read(pp.read_ac, kSystemButtonSubgroup, kPowerButtonAction, plan.ac_power_button_action);
    read(pp.read_dc, kSystemButtonSubgroup, kPowerButtonAction, plan.dc_power_button_action);
    read(pp.read_ac, kVideoSubgroup, kVideoPowerdownTimeout, plan.ac_display_timeout_sec);
    read(pp.read_dc, kVideoSubgroup, kVideoPowerdownTimeout, plan.dc_display_timeout_sec);
    read(pp.read_ac, kSleepSubgroup, kStandbyTimeout, plan.ac_sleep_timeout_sec);
    read(pp.read_dc, kSleepSubgroup, kStandbyTimeout, plan.dc_sleep_timeout_sec);
}

std::optional<BatteryReading> query_battery(const wchar_t* device_path) {
    OwnedHandle device(CreateFileW(device_path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!device) return std::nullopt;
    // A wait of 0 asks for the tag without waiting; a tag of 0 or a short reply means no battery
    // can be queried, and the result is nullopt.
    ULONG wait = 0;
    ULONG tag = 0;
    DWORD returned = 0;
    if (!DeviceIoControl(device.get(), kIoctlBatteryQueryTag, &wait, sizeof wait, &tag, sizeof tag, &returned,
                         nullptr) ||
        tag == 0 || returned != sizeof tag)
        return std::nullopt;
    BatteryQueryInformation query{tag, 0, 0};
    BatteryInformation info{};
    returned = 0;
    // Level 0 asks for the battery information record; a reply shorter than the full structure is
    // rejected rather than read in part.
    if (!DeviceIoControl(device.get(), kIoctlBatteryQueryInformation, &query, sizeof query, &info, sizeof info,
                         &returned, nullptr) ||
        returned < sizeof info)
        return std::nullopt;
    return BatteryReading{info.capabilities, info.designed_capacity, info.full_charged_capacity};
}

// setupapi is loaded anew for each call; a function that cannot be found stays null, and
// sum_battery_capacities_with then returns empty sums.
BatteryCapacitySums sum_battery_capacities() {
    // Without SetupAPI no battery can be examined; the rest of the status still stands.
    auto library = SystemLibrary::load(L"setupapi.dll");
    if (!library) return {};
    BatteryDeviceApi api;
    api.get_class_devs = library->function<decltype(::SetupDiGetClassDevsW)>("SetupDiGetClassDevsW");
    api.enum_interfaces = library->function<decltype(::SetupDiEnumDeviceInterfaces)>("SetupDiEnumDeviceInterfaces");
    api.interface_detail =
        library->function<decltype(::SetupDiGetDeviceInterfaceDetailW)>("SetupDiGetDeviceInterfaceDetailW");
    api.destroy_list = library->function<decltype(::SetupDiDestroyDeviceInfoList)>("SetupDiDestroyDeviceInfoList");
    api.query_battery = query_battery;
    return sum_battery_capacities_with(api);
}

}  // namespace

// Needs all four SetupAPI functions. Once the list opens, each path through the loop reaches
// destroy_list, because the loop only breaks or continues.
BatteryCapacitySums sum_battery_capacities_with(const BatteryDeviceApi& api) {
    BatteryCapacitySums sums;
    if (!api.get_class_devs || !api.enum_interfaces || !api.interface_detail || !api.destroy_list) return sums;
    HDEVINFO list = api.get_class_devs(&kDeviceBattery, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (list == INVALID_HANDLE_VALUE) return sums;
    for (DWORD index = 0; index < kMaxBatteryDevices; ++index) {
        SP_DEVICE_INTERFACE_DATA data{};
        data.cbSize = sizeof data;
        // Enumeration stops at the first index that fails, whether no interfaces are left or an
        // error occurred.
        if (!api.enum_interfaces(list, nullptr, &kDeviceBattery, index, &data)) break;
        DWORD size = 0;
        // The sizing call is made with no buffer only to learn the required size; its return is
        // ignored, and a size below 8 skips the device.
        api.interface_detail(list, &data, nullptr, 0, &size, nullptr);
        if (size < 8) continue;
        // 8-byte aligned and zero-filled; cbSize is the fixed part's size on 64-bit Windows.
        std::vector<std::uint64_t> buffer((size + 7) / 8, 0);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
        detail->cbSize = 8;
        if (!api.interface_detail(list, &data, detail, static_cast<DWORD>(buffer.size() * 8), nullptr, nullptr))
            continue;
        // Only readings that battery_counted accepts are added to the sums.
        if (auto battery = api.query_battery(detail->DevicePath); battery && battery_counted(*battery))
            sums.add(*battery);
    }
    api.destroy_list(list);
    return sums;
}

Result<std::vector<PowerPlan>> list_power_plans() {
    // powrprof is loaded for each call, as power.cpp does for every call into it.
    auto library = SystemLibrary::load(L"powrprof.dll");
    if (!library) return fail(library.error());
    PowerSchemeApi api;
    // Without these two there is no list; a missing name or value reader only leaves its fields
    // to their fallbacks, as a failing read would.
    api.get_active = library->function<decltype(::PowerGetActiveScheme)>("PowerGetActiveScheme");
    if (!api.get_active) return fail(missing_function_text("PowerGetActiveScheme"));
    api.enumerate = library->function<decltype(::PowerEnumerate)>("PowerEnumerate");
    if (!api.enumerate) return fail(missing_function_text("PowerEnumerate"));
    api.friendly_name = library->function<decltype(::PowerReadFriendlyName)>("PowerReadFriendlyName");
    api.read_ac = library->function<decltype(::PowerReadACValueIndex)>("PowerReadACValueIndex");
    api.read_dc = library->function<decltype(::PowerReadDCValueIndex)>("PowerReadDCValueIndex");
    return list_power_plans_with(api);
}

Result<std::vector<PowerPlan>> list_power_plans_with(const PowerSchemeApi& pp) {
    GUID* active_raw = nullptr;
    DWORD status = pp.get_active(nullptr, &active_raw);
    // The returned GUID is owned before the status is checked, so it is freed on every path; it is
    // copied out and released as soon as it has been read.
    LocalMemory<GUID> active_owned(active_raw);
    if (status != ERROR_SUCCESS) return fail(win32_error_text(status));
    if (!active_owned) return fail(kNoActivePowerScheme);
    const GUID active = *active_owned.get();
    active_owned.reset();

    std::vector<PowerPlan> plans;
    for (ULONG index = 0;; ++index) {
        GUID scheme{};
        // size is reset on every pass because each call to enumerate may overwrite it.
        DWORD size = sizeof scheme;
        status = pp.enumerate(nullptr, nullptr, nullptr, ACCESS_SCHEME, index, reinterpret_cast<UCHAR*>(&scheme), &size);
        if (status == ERROR_NO_MORE_ITEMS) break;
        // Any enumeration error other than the end of the list fails the whole list instead of
        // returning the plans read so far.
        if (status != ERROR_SUCCESS) return fail(win32_error_text(status));
        PowerPlan plan;
        plan.guid = power_plan_guid_text(to_plan_guid(scheme));
        // The plan's GUID text is its name whenever the friendly name cannot be read.
        plan.name = scheme_name(pp, scheme, plan.guid);
        plan.builtin = core_model::is_builtin_power_plan(plan.guid);
        plan.active = IsEqualGUID(scheme, active);
        read_plan_values(pp, scheme, plan);
        plans.push_back(std::move(plan));
    }
    return plans;
}

Result<PowerStatus> read_power_status() {
    SYSTEM_POWER_STATUS status{};
    if (!GetSystemPowerStatus(&status)) return fail(last_error_text());
    RawPowerStatus raw{status.ACLineStatus, status.BatteryFlag, status.BatteryLifePercent, status.BatteryLifeTime};
    BatteryCapacitySums sums;
    // Batteries are examined only when the system status reports one, so that machines without a
    // battery skip SetupAPI altogether.
    if (has_system_battery(raw.battery_flag)) sums = sum_battery_capacities();
    return power_status_from(raw, sums, reg_read_dword(HKEY_LOCAL_MACHINE, kPowerControlKey, "HibernateEnabled"));
}

Status activate_power_plan(std::string_view guid_text, const AdminCommandRunner& run_admin) {
    // The GUID text is checked before powrprof is loaded, so malformed input fails without loading
    // anything.
    if (!power_plan_guid_body(guid_text)) return fail(kInvalidPowerPlanGuid);
    auto library = SystemLibrary::load(L"powrprof.dll");
    if (!library) return fail(library.error());
    auto* set = library->function<decltype(::PowerSetActiveScheme)>("PowerSetActiveScheme");
    if (!set) return fail(missing_function_text("PowerSetActiveScheme"));
    // Converts the PlanGuid back to a GUID and returns the Win32 code from PowerSetActiveScheme as
    // is; activate_power_plan_with decides how this setter, the error formatter and run_admin are
    // used.
    auto set_active = [set](const PlanGuid& plan) -> std::uint32_t {
        const GUID guid = to_guid(plan);
        return set(nullptr, &guid);
    };
    return activate_power_plan_with(guid_text, set_active, [](std::uint32_t code) { return win32_error_text(code); },
                                    run_admin);
}

Status activate_power_plan(std::string_view guid_text) {
    // The default admin runner passes the command to run_admin_command and ignores every progress
    // event.
    return activate_power_plan(guid_text, [](core_model::AdminCommand command) {
        return run_admin_command(std::move(command), [](core_model::AdminEvent) {});
    });
}

}  // namespace win_api
