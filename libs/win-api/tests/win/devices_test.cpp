#include "win_api/devices.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>
#include <string>

#include "core_model/protected_lists.h"
#include "core_model/text.h"
#include "win/config_manager.h"
#include "win_api/reg.h"

namespace {

TEST(DevicesWindows, ListsEveryNodeSortedWithConsistentFields) {
    auto devices = win_api::list_devices();
    // Wine's Configuration Manager lists no nodes; on Windows every field is checked.
    ASSERT_TRUE(devices) << devices.error();
    std::set<std::string> ids;
    for (std::size_t i = 0; i < devices->size(); ++i) {
        const auto& d = (*devices)[i];
        EXPECT_FALSE(d.instance_id.empty());
        EXPECT_FALSE(d.name.empty()) << d.instance_id;
        EXPECT_TRUE(ids.insert(d.instance_id).second) << d.instance_id;
        const bool known = d.status == "Started" || d.status == "Not started" || d.status == "Disabled" ||
                           d.status == "Problem code " + std::to_string(d.problem_code);
        EXPECT_TRUE(known) << d.instance_id << ": " << d.status;
        EXPECT_EQ(d.has_problem, d.status == "Disabled" || d.status.starts_with("Problem code ")) << d.instance_id;
        EXPECT_EQ(d.enabled, d.problem_code != win_api::kProblemDisabled) << d.instance_id;
        EXPECT_EQ(d.is_protected, core_model::is_critical_device(d.instance_id, d.class_name)) << d.instance_id;
        if (i > 0) {
            const auto& p = (*devices)[i - 1];
            auto key = [](const win_api::DeviceEntry& e) {
                return std::pair(core_model::to_lower(e.class_name), core_model::to_lower(e.name));
            };
            EXPECT_LE(key(p), key(d)) << p.instance_id << " / " << d.instance_id;
        }
    }
}

TEST(DevicesWindows, RegistryPropertiesOfANode) {
    auto devices = win_api::list_devices();
    ASSERT_TRUE(devices) << devices.error();
    auto cm = win_api::ConfigManager::load();
    ASSERT_TRUE(cm) << cm.error();
    for (const auto& d : *devices) {
        DEVINST devinst = 0;
        std::wstring id = win_api::to_wide(d.instance_id);
        ASSERT_EQ(cm->locate(&devinst, id.data(), CM_LOCATE_DEVNODE_NORMAL), CONFIGRET(CR_SUCCESS)) << d.instance_id;
        EXPECT_EQ(win_api::device_registry_property(*cm, devinst, CM_DRP_CLASS).value_or(""), d.class_name);
    }
}

}  // namespace

namespace {

// Stand-in Configuration Manager: a scripted set of nodes behind the real entry-point shapes.
struct Node {
    std::u16string id;
    bool locates = true;
    bool has_status = true;
    ULONG status = 0x8;
    ULONG problem = 0;
    std::map<ULONG, std::u16string> properties;
};
struct Script {
    std::vector<Node> nodes;
    std::vector<Node> arriving;  // join the list after the first size query
    CONFIGRET size_result = CR_SUCCESS;
    CONFIGRET list_result = CR_SUCCESS;
    int size_queries = 0;
};
Script* g_script = nullptr;

std::u16string id_list() {
    std::u16string list;
    for (const auto& n : g_script->nodes) list += n.id + u'\0';
    return list + u'\0';
}

CONFIGRET WINAPI fake_list_size(PULONG length, PCWSTR, ULONG) {
    if (g_script->size_result != CR_SUCCESS) return g_script->size_result;
    *length = static_cast<ULONG>(id_list().size());
    if (g_script->size_queries++ == 0)
        for (auto& n : g_script->arriving) g_script->nodes.push_back(n);
    return CR_SUCCESS;
}

CONFIGRET WINAPI fake_list(PCWSTR, PWCHAR buffer, ULONG length, ULONG) {
    if (g_script->list_result != CR_SUCCESS) return g_script->list_result;
    const std::u16string list = id_list();
    if (length < list.size()) return CR_BUFFER_SMALL;
    std::copy(list.begin(), list.end(), reinterpret_cast<char16_t*>(buffer));
    return CR_SUCCESS;
}

CONFIGRET WINAPI fake_locate(PDEVINST devinst, DEVINSTID_W id, ULONG) {
    for (std::size_t i = 0; i < g_script->nodes.size(); ++i) {
        const Node& n = g_script->nodes[i];
        if (n.id == reinterpret_cast<const char16_t*>(id) && n.locates) {
            *devinst = static_cast<DEVINST>(i + 1);
            return CR_SUCCESS;
        }
    }
    return CR_NO_SUCH_DEVNODE;
}

CONFIGRET WINAPI fake_status(PULONG status, PULONG problem, DEVINST devinst, ULONG) {
    const Node& n = g_script->nodes.at(devinst - 1);
    if (!n.has_status) return CR_NO_SUCH_DEVINST;
    *status = n.status;
    *problem = n.problem;
    return CR_SUCCESS;
}

CONFIGRET WINAPI fake_registry_property(DEVINST devinst, ULONG property, PULONG, PVOID buffer, PULONG length, ULONG) {
    const Node& n = g_script->nodes.at(devinst - 1);
    auto found = n.properties.find(property);
    if (found == n.properties.end()) return CR_NO_SUCH_VALUE;
    const ULONG needed = static_cast<ULONG>((found->second.size() + 1) * 2);
    if (*length < needed) {
        *length = needed;
        return CR_BUFFER_SMALL;
    }
    std::copy(found->second.begin(), found->second.end(), static_cast<char16_t*>(buffer));
    static_cast<char16_t*>(buffer)[found->second.size()] = u'\0';
    *length = needed;
    return CR_SUCCESS;
}

win_api::ConfigManager fake_config_manager() {
    win_api::ConfigManager cm;
    cm.list_size = fake_list_size;
    cm.list = fake_list;
    cm.locate = fake_locate;
    cm.status = fake_status;
    cm.registry_property = fake_registry_property;
    return cm;
}

std::vector<std::string> names_of(const std::vector<win_api::DeviceEntry>& list) {
    std::vector<std::string> names;
    for (const auto& d : list) names.push_back(d.name);
    return names;
}

TEST(DeviceWalk, SkipsNodesThatCannotBeReadAndSortsTheRest) {
    Script script;
    const std::u16string long_name(300, u'L');
    script.nodes = {
        {u"USB\\VID_1\\A", true, true, 0x8, 0, {{CM_DRP_FRIENDLYNAME, long_name}, {CM_DRP_CLASS, u"USB"}}},
        {u"USB\\VID_2\\GONE", false, true, 0, 0, {}},                     // left between listing and locating
        {u"USB\\VID_3\\MUTE", true, false, 0, 0, {}},               // status unreadable
        {u"SCSI\\DISK\\1", true, true, 0x8, 0, {{CM_DRP_FRIENDLYNAME, u""}, {CM_DRP_DEVICEDESC, u"Disk drive"},
                                                 {CM_DRP_CLASS, u"DiskDrive"}, {CM_DRP_MFG, u"(Standard disk drives)"}}},
        {u"SWD\\NAMELESS\\1", true, true, 0, 22, {}},
    };
    g_script = &script;
    auto devices = win_api::list_devices_with(fake_config_manager());
    ASSERT_TRUE(devices) << devices.error();
    EXPECT_EQ(names_of(*devices), (std::vector<std::string>{"SWD\\NAMELESS\\1", "Disk drive", std::string(300, 'L')}));
    const auto& nameless = (*devices)[0];
    EXPECT_EQ(nameless.class_name, "");
    EXPECT_EQ(nameless.status, "Disabled");
    EXPECT_FALSE(nameless.enabled);
    const auto& disk = (*devices)[1];
    EXPECT_EQ(disk.manufacturer, "(Standard disk drives)");
    EXPECT_EQ(disk.status, "Started");
    EXPECT_TRUE(disk.is_protected);  // disk drives are critical
    EXPECT_EQ((*devices)[2].instance_id, "USB\\VID_1\\A");
}

TEST(DeviceWalk, ListThatGrowsIsSizedAgain) {
    Script script;
    script.nodes = {{u"ROOT\\ONE\\0000", true, true, 0x8, 0, {{CM_DRP_DEVICEDESC, u"One"}}}};
    script.arriving = {{u"ROOT\\TWO\\0000", true, true, 0x8, 0, {{CM_DRP_DEVICEDESC, u"Two"}}}};
    g_script = &script;
    auto devices = win_api::list_devices_with(fake_config_manager());
    ASSERT_TRUE(devices) << devices.error();
    EXPECT_EQ(names_of(*devices), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(script.size_queries, 2);
}

TEST(DeviceWalk, ListFailuresNameTheirCall) {
    Script script;
    g_script = &script;
    script.size_result = CR_OUT_OF_MEMORY;
    EXPECT_EQ(win_api::list_devices_with(fake_config_manager()).error(), "Could not size the device list (CONFIGRET 2)");
    script.size_result = CR_SUCCESS;
    script.list_result = CR_INVALID_POINTER;
    EXPECT_EQ(win_api::list_devices_with(fake_config_manager()).error(), "Could not list devices (CONFIGRET 3)");
}

}  // namespace
