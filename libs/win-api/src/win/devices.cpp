/*
 * Lists every present device node through the Configuration Manager entry points: the full
 * instance id list is read, each id is located and its status read, and a node that fails either
 * step is dropped. Names, class and manufacturer come from registry properties, and the entries
 * are sorted before they are returned.
 */
#include "win_api/devices.h"

#include <windows.h>
#include <cfgmgr32.h>

#include "win/config_manager.h"
#include "win_api/reg.h"

namespace win_api {

Result<std::vector<DeviceEntry>> list_devices() {
    auto cm = ConfigManager::load();
    if (!cm) return fail(cm.error());
    return list_devices_with(*cm);
}

Result<std::vector<DeviceEntry>> list_devices_with(const ConfigManager& cm) {
    DeviceIdList list = read_device_id_list(cm, nullptr, 0);
    if (list.result != CR_SUCCESS) {
        const std::string code = std::to_string(list.result);
        // The two CONFIGRET failures get different texts so the size query can be told from the
        // list call.
        if (list.sizing_failed) return fail("Could not size the device list (CONFIGRET " + code + ")");
        return fail("Could not list devices (CONFIGRET " + code + ")");
    }
    std::vector<DeviceEntry> devices;
    for (const std::u16string& id : split_nul_list(list.ids)) {
        DEVINST devinst = 0;
        if (cm.locate(&devinst, reinterpret_cast<DEVINSTID_W>(const_cast<char16_t*>(id.c_str())),
                       CM_LOCATE_DEVNODE_NORMAL) != CR_SUCCESS)
            continue;
        ULONG status = 0, problem = 0;
        if (cm.status(&status, &problem, devinst, 0) != CR_SUCCESS) continue;
        DeviceNodeFacts facts;
        facts.instance_id = wide_to_string(id);
        facts.friendly_name = device_registry_property(cm, devinst, CM_DRP_FRIENDLYNAME);
        // The device description is only a fallback, fetched when the friendly name is missing.
        if (!facts.friendly_name) facts.description = device_registry_property(cm, devinst, CM_DRP_DEVICEDESC);
        facts.class_name = device_registry_property(cm, devinst, CM_DRP_CLASS);
        facts.manufacturer = device_registry_property(cm, devinst, CM_DRP_MFG);
        facts.status_bits = status;
        facts.problem = problem;
        devices.push_back(make_device_entry(std::move(facts)));
    }
    sort_devices(devices);
    return devices;
}

}  // namespace win_api
