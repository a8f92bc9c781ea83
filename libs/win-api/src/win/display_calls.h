#pragma once
// Display declarations the platform headers lack, from their documented shapes: the packets
// exchanged with DisplayConfigGetDeviceInfo / DisplayConfigSetDeviceInfo (including the two
// undeclared scale requests), and the monitor-configuration entry points loaded from dxva2.dll.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "win_api/display.h"

namespace win_api::display_calls {

struct DeviceInfoHeader {
    std::int32_t type;
    std::uint32_t size;
    std::uint32_t adapter_luid_low;
    std::int32_t adapter_luid_high;
    std::uint32_t id;  // source or target id
};
static_assert(sizeof(DeviceInfoHeader) == 20);
static_assert(sizeof(DeviceInfoHeader) == sizeof(DISPLAYCONFIG_DEVICE_INFO_HEADER));

inline constexpr std::int32_t kGetSourceName = 1;
inline constexpr std::int32_t kGetTargetName = 2;
inline constexpr std::int32_t kGetAdvancedColorInfo = 9;
inline constexpr std::int32_t kGetAdvancedColorInfo2 = 15;
inline constexpr std::int32_t kGetDpiScale = -3;
inline constexpr std::int32_t kSetDpiScale = -4;

struct SourceNamePacket {
    DeviceInfoHeader header;
    wchar_t gdi_device_name[32];
};
static_assert(sizeof(SourceNamePacket) == 84);

struct TargetNamePacket {
    DeviceInfoHeader header;
    std::uint32_t flags;
    std::uint32_t output_technology;
    std::uint16_t edid_manufacture_id;
    std::uint16_t edid_product_code_id;
    std::uint32_t connector_instance;
    wchar_t monitor_friendly_device_name[64];
    wchar_t monitor_device_path[128];
};
static_assert(sizeof(TargetNamePacket) == 420);
static_assert(offsetof(TargetNamePacket, monitor_friendly_device_name) == 36);

struct AdvancedColorInfoPacket {
    DeviceInfoHeader header;
    std::uint32_t flags;  // bit 0 supported, bit 1 enabled
    std::uint32_t color_encoding;
    std::uint32_t bits_per_color_channel;
};
static_assert(sizeof(AdvancedColorInfoPacket) == 32);

struct AdvancedColorInfo2Packet {
    DeviceInfoHeader header;
    std::uint32_t flags;  // bit 4 HDR supported, bit 5 HDR switched on by the user
    std::uint32_t color_encoding;
    std::uint32_t bits_per_color_channel;
    std::uint32_t active_color_mode;
};
static_assert(sizeof(AdvancedColorInfo2Packet) == 36);
static_assert(offsetof(AdvancedColorInfo2Packet, active_color_mode) == 32);

struct GetDpiScalePacket {
    DeviceInfoHeader header;
    std::int32_t minimum;
    std::int32_t current;
    std::int32_t maximum;
};
static_assert(sizeof(GetDpiScalePacket) == 32);

// Set-DPI-scale, set-advanced-colour-state and set-HDR-state: one 32-bit field after the header.
struct SetValuePacket {
    DeviceInfoHeader header;
    std::uint32_t value;
};
static_assert(sizeof(SetValuePacket) == 24);

// Where the platform headers do declare a request, its layout is the same as ours.
static_assert(sizeof(SourceNamePacket) == sizeof(DISPLAYCONFIG_SOURCE_DEVICE_NAME));
static_assert(sizeof(TargetNamePacket) == sizeof(DISPLAYCONFIG_TARGET_DEVICE_NAME));
static_assert(offsetof(TargetNamePacket, monitor_friendly_device_name) ==
              offsetof(DISPLAYCONFIG_TARGET_DEVICE_NAME, monitorFriendlyDeviceName));
static_assert(sizeof(AdvancedColorInfoPacket) == sizeof(DISPLAYCONFIG_GET_ADVANCED_COLOR_INFO));

// The records QueryDisplayConfig fills and the snapshot stores word by word.
static_assert(sizeof(DISPLAYCONFIG_PATH_INFO) == sizeof(SnapshotPath));
static_assert(sizeof(DISPLAYCONFIG_MODE_INFO) == sizeof(CcdModeWords));
static_assert(sizeof(DEVMODEW) == 220);
static_assert(sizeof(DISPLAY_DEVICEW) == 840);
static_assert(sizeof(MONITORINFO) == 40);
static_assert(sizeof(MONITORINFOEXW) == 104);
static_assert(sizeof(PhysicalMonitorRecord) == 264);

// Fills the header of a zero-filled packet.
template <class Packet>
Packet packet(std::int32_t type, std::uint32_t luid_low, std::int32_t luid_high, std::uint32_t id) {
    Packet p{};
    p.header = DeviceInfoHeader{type, static_cast<std::uint32_t>(sizeof(Packet)), luid_low, luid_high, id};
    return p;
}

// DisplayConfigGetDeviceInfo / DisplayConfigSetDeviceInfo over one of our packets; the Win32
// status code (0 on success).
template <class Packet>
LONG get_device_info(Packet& p) {
    return DisplayConfigGetDeviceInfo(reinterpret_cast<DISPLAYCONFIG_DEVICE_INFO_HEADER*>(&p));
}
template <class Packet>
LONG set_device_info(Packet& p) {
    return DisplayConfigSetDeviceInfo(reinterpret_cast<DISPLAYCONFIG_DEVICE_INFO_HEADER*>(&p));
}

// dxva2.dll's monitor configuration entry points.
using GetNumberOfPhysicalMonitorsFn = BOOL WINAPI(HMONITOR, DWORD*);
using GetPhysicalMonitorsFn = BOOL WINAPI(HMONITOR, DWORD, PhysicalMonitorRecord*);
using DestroyPhysicalMonitorsFn = BOOL WINAPI(DWORD, PhysicalMonitorRecord*);
using GetMonitorBrightnessFn = BOOL WINAPI(HANDLE, DWORD*, DWORD*, DWORD*);
using SetMonitorBrightnessFn = BOOL WINAPI(HANDLE, DWORD);
// shcore.dll: the monitor's scale as a percentage.
using GetScaleFactorForMonitorFn = HRESULT WINAPI(HMONITOR, int*);

// A zero-filled DEVMODEW of the size every display call here uses.
inline DEVMODEW empty_devmode() {
    DEVMODEW mode{};
    mode.dmSize = sizeof(DEVMODEW);
    mode.dmDriverExtra = 0;
    return mode;
}

// The display's current settings (ENUM_CURRENT_SETTINGS); none when Windows reports none.
inline std::optional<DEVMODEW> current_devmode(const std::wstring& device) {
    DEVMODEW mode = empty_devmode();
    if (!EnumDisplaySettingsExW(device.c_str(), ENUM_CURRENT_SETTINGS, &mode, 0)) return std::nullopt;
    return mode;
}

// ChangeDisplaySettingsExW with CDS_TEST and, when the test passes, with the final flags.
inline Status test_then_change(const std::wstring& device, DEVMODEW& mode, DWORD final_flags) {
    LONG result = ChangeDisplaySettingsExW(device.c_str(), &mode, nullptr, CDS_TEST, nullptr);
    if (result == DISP_CHANGE_SUCCESSFUL) {
        result = ChangeDisplaySettingsExW(device.c_str(), &mode, nullptr, final_flags, nullptr);
    }
    if (result != DISP_CHANGE_SUCCESSFUL) return fail(change_display_settings_text(result));
    return Ok{};
}

}  // namespace win_api::display_calls
