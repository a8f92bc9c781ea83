/*
 * Loads the Configuration Manager entry points from cfgmgr32.dll and wraps two of them: reading
 * the NUL-separated device instance id list, and reading one text registry property of a node.
 * load binds every function before judging the result, so any number of missing functions gives
 * one failure. The property read is handed to read_device_property_text as a callback that passes
 * the buffer size in bytes in both directions.
 */
#include "win/config_manager.h"

#include "win_api/devices.h"

namespace win_api {

Result<ConfigManager> ConfigManager::load() {
    auto library = SystemLibrary::load(L"cfgmgr32.dll");
    if (!library) return fail(library.error());
    ConfigManager cm;
    const SystemLibrary& lib = cm.library.emplace(std::move(*library));
    bool all = lib.bind(cm.list_size, "CM_Get_Device_ID_List_SizeW");
    // The bind comes before the && on each line so that an earlier failure does not skip the later
    // binds.
    all = lib.bind(cm.list, "CM_Get_Device_ID_ListW") && all;
    all = lib.bind(cm.locate, "CM_Locate_DevNodeW") && all;
    all = lib.bind(cm.status, "CM_Get_DevNode_Status") && all;
    all = lib.bind(cm.registry_property, "CM_Get_DevNode_Registry_PropertyW") && all;
    lib.bind(cm.property, "CM_Get_DevNode_PropertyW");  // battery levels only; may be missing
    if (!all) return fail(missing_function_text("Configuration Manager"));
    return cm;
}

DeviceIdList read_device_id_list(const ConfigManager& cm, const wchar_t* filter, ULONG flags) {
    for (;;) {
        ULONG length = 0;
        CONFIGRET result = cm.list_size(&length, filter, flags);
        // sizing_failed lets callers tell a failed size query from a failed list call.
        if (result != CR_SUCCESS) return {result, true, {}};
        if (length == 0) return {};  // nothing to list
        // The buffer holds exactly the reported number of UTF-16 units, terminators included.
        std::u16string ids(length, u'\0');
        // A node that arrives between the two calls makes the list longer: size it again.
        result = cm.list(filter, reinterpret_cast<PWCHAR>(ids.data()), length, flags);
        if (result == CR_BUFFER_SMALL) continue;
        if (result != CR_SUCCESS) return {result, false, {}};
        return {CR_SUCCESS, false, std::move(ids)};
    }
}

std::optional<std::string> device_registry_property(const ConfigManager& cm, DEVINST devinst, ULONG property) {
    return read_device_property_text([&](char16_t* buffer, std::uint32_t& bytes) -> std::uint32_t {
        ULONG length = bytes;
        CONFIGRET result = cm.registry_property(devinst, property, nullptr, buffer, &length, 0);
        bytes = length;
        return result;
    });
}

}  // namespace win_api
