#pragma once
// Configuration Manager entry points, loaded from System32 for the length of one operation
// (cfgmgr32 is not among Windows' known DLLs).
#include <windows.h>
#include <cfgmgr32.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "win/system_library.h"
#include "win_api/result.h"

namespace win_api {

struct ConfigManager {
    std::optional<SystemLibrary> library;  // empty for stand-in entry points
    decltype(&CM_Get_Device_ID_List_SizeW) list_size = nullptr;
    decltype(&CM_Get_Device_ID_ListW) list = nullptr;
    decltype(&CM_Locate_DevNodeW) locate = nullptr;
    decltype(&CM_Get_DevNode_Status) status = nullptr;
    decltype(&CM_Get_DevNode_Registry_PropertyW) registry_property = nullptr;
    decltype(&CM_Get_DevNode_PropertyW) property = nullptr;

    // Every entry point but `property` must be present.
    static Result<ConfigManager> load();
};

// The instance ids of all present nodes (`filter` null) or of one enumerator's present nodes,
// as one NUL-separated list; the CONFIGRET of the failing call otherwise.
struct DeviceIdList {
    CONFIGRET result = CR_SUCCESS;
    bool sizing_failed = false;  // the size query failed rather than the list call
    std::u16string ids;
};
DeviceIdList read_device_id_list(const ConfigManager& cm, const wchar_t* filter, ULONG flags);

// One text property (CM_DRP_*) of a node; nullopt when it is missing, unreadable or empty.
std::optional<std::string> device_registry_property(const ConfigManager& cm, DEVINST devinst, ULONG property);

struct DeviceEntry;

// The device list over the given entry points.
Result<std::vector<DeviceEntry>> list_devices_with(const ConfigManager& cm);

// Battery levels of the present Bluetooth device nodes by device address, from the enumerators
// "BTHENUM", "BTHLE" and "BTHHFENUM" in that order; the first node met for an address wins.
std::map<std::uint64_t, std::uint8_t> bluetooth_battery_levels(const ConfigManager& cm);

}  // namespace win_api
