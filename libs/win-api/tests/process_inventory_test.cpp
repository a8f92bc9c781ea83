/*
 * Checks the process inventory. Executable paths are normalised, startup entries are matched to
 * running images, and each process is classified into a group. Samples are then combined into an
 * inventory with per-group memory totals and a fixed order. Tests pass process samples, service
 * maps, window sets and the Windows directory directly, so the rules run without enumerating real
 * processes.
 */
#include "win_api/process_inventory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using win_api::ProcessGroup;
using win_api::ProcessSample;
using win_api::StartupEntry;

StartupEntry startup(std::string id, std::string command, std::optional<std::string> path, bool enabled = true) {
    StartupEntry e;
    e.id = std::move(id);
    // The name is the part after the first colon, so "HKCU:Tray" gives "Tray". With no colon, find
    // returns npos, and npos + 1 wraps to 0, keeping the whole id.
    e.name = e.id.substr(e.id.find(':') + 1);
    e.command = std::move(command);
    e.executable_path = std::move(path);
    e.enabled = enabled;
    return e;
}

TEST(ProcessInventory, NormalizedPaths) {
    // Normalising trims spaces and quotes, turns slashes into backslashes and lower-cases letters,
    // non-ASCII ones included (Ä becomes ä).
    const std::pair<const char*, const char*> cases[] = {
        {" \"C:/Program Files/Tool/T.EXE\" ", "c:\\program files\\tool\\t.exe"},
        {"C:\\\xC3\x84pps\\x.exe", "c:\\\xC3\xA4pps\\x.exe"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(win_api::normalize_executable_path(in), out) << in;
    // The root is lower-cased and given a trailing backslash; no root gives none.
    EXPECT_EQ(win_api::system_root_prefix("C:\\WINDOWS"), "c:\\windows\\");
    EXPECT_EQ(win_api::system_root_prefix(std::nullopt), std::nullopt);
}

TEST(ProcessInventory, StartupMatchIsByPathAndByNameOnlyForBarePrograms) {
    const std::vector<StartupEntry> entries = {
        startup("HKCU:Tray", "\"C:/Tools/TRAY.exe\" /min", "\"C:/Tools/TRAY.exe\""),
        startup("HKCU:Helper", "helper.exe --quiet", "helper.exe"),  // not found on the search path
        startup("HKCU:Shell", "rundll32.exe a.dll,Go", "C:\\Windows\\System32\\rundll32.exe"),
        startup("HKCU:Off", "C:\\Tools\\off.exe", "C:\\Tools\\off.exe", false),
        startup("HKCU:Parsed", "\"C:\\Tools\\parsed.exe\" -x", std::nullopt),
        startup("HKCU:Broken", "\"C:\\unclosed", std::nullopt),
    };
    const auto executables = win_api::collect_startup_executables(entries);
    // Off is disabled and Broken has an unclosed quote with no path, so four entries remain.
    // Parsed has no stored path, but its command still yields one.
    ASSERT_EQ(executables.size(), 4u);  // disabled and unparsable entries drop out
    // A path match needs the full normalised image path. A name alone matches only entries whose
    // command named a bare program, such as helper.exe. So an empty image path or a copy elsewhere
    // still finds Helper, but not Tray or the system32 rundll32 host.
    struct Case {
        const char* image;
        const char* name;
        const char* id;  // nullptr: no match
    } cases[] = {
        {"c:\\tools\\tray.exe", "tray.exe", "HKCU:Tray"},
        {"d:\\elsewhere\\helper.exe", "helper.exe", "HKCU:Helper"},
        {"c:\\windows\\system32\\rundll32.exe", "rundll32.exe", "HKCU:Shell"},
        // Another copy of a shared host is not the entry's process.
        {"c:\\windows\\syswow64\\rundll32.exe", "rundll32.exe", nullptr},
        {"d:\\other\\tray.exe", "tray.exe", nullptr},
        {"c:\\tools\\off.exe", "off.exe", nullptr},
        {"c:\\tools\\parsed.exe", "parsed.exe", "HKCU:Parsed"},
        {"", "helper.exe", "HKCU:Helper"},
        {"", "tray.exe", nullptr},
    };
    for (const Case& c : cases) {
        const StartupEntry* match = win_api::find_startup_match(executables, c.image, c.name);
        if (!c.id) {
            EXPECT_EQ(match, nullptr) << c.image;
        } else {
            ASSERT_NE(match, nullptr) << c.image;
            EXPECT_EQ(match->id, c.id) << c.image;
        }
    }
}

TEST(ProcessInventory, Groups) {
    const std::optional<std::string> root = "c:\\windows\\";
    // pids 0 and 4 are core. csrss.exe is core when its image lies under the root prefix or no
    // image path is known; without a prefix, a known path cannot be checked and falls to
    // background. svchost under the root, or any process hosting services, is a service process
    // even with a window. Other processes with a window, even a dwm.exe outside the root, are
    // apps, and the rest are background.
    struct Case {
        std::uint32_t pid;
        const char* name;
        const char* image;
        const std::optional<std::string>* prefix;
        bool services, window;
        ProcessGroup group;
    } cases[] = {
        {0, "[system process]", "", &root, false, false, ProcessGroup::WindowsCore},
        {4, "system", "", &root, false, false, ProcessGroup::WindowsCore},
        {500, "csrss.exe", "c:\\windows\\system32\\csrss.exe", &root, false, false, ProcessGroup::WindowsCore},
        {501, "csrss.exe", "", &root, false, false, ProcessGroup::WindowsCore},
        {502, "dwm.exe", "d:\\fake\\dwm.exe", &root, false, true, ProcessGroup::AppsInUse},
        {503, "csrss.exe", "c:\\windows\\system32\\csrss.exe", nullptr, false, false, ProcessGroup::BackgroundAndStartup},
        {504, "csrss.exe", "", nullptr, false, false, ProcessGroup::WindowsCore},
        {600, "svchost.exe", "c:\\windows\\system32\\svchost.exe", &root, false, false, ProcessGroup::WindowsServices},
        {601, "spoolsv.exe", "c:\\windows\\system32\\spoolsv.exe", &root, true, true, ProcessGroup::WindowsServices},
        {700, "notepad.exe", "c:\\windows\\notepad.exe", &root, false, true, ProcessGroup::AppsInUse},
        {701, "tray.exe", "c:\\tools\\tray.exe", &root, false, false, ProcessGroup::BackgroundAndStartup},
    };
    // Rows without a prefix pointer use this empty root.
    static const std::optional<std::string> none;
    for (const Case& c : cases) {
        EXPECT_EQ(win_api::classify_process(c.pid, c.name, c.image, c.prefix ? *c.prefix : none, c.services, c.window),
                  c.group)
            << c.pid;
    }
}

TEST(ProcessInventory, BuiltFromSamples) {
    const std::vector<ProcessSample> samples = {
        {0, "[System Process]", "", std::nullopt},
        {4, "System", "", 0.5f},
        {812, "SVCHOST.EXE", "C:\\Windows\\System32\\svchost.exe", 20.0f},
        {900, "svchost.exe", "C:\\Windows\\System32\\svchost.exe", 20.0f},
        {1200, "tray.exe", "C:\\Tools\\tray.exe", 40.0f},
        {1300, "editor.exe", "C:\\Apps\\editor.exe", 300.0f},
        {77, "protected.exe", "", std::nullopt},
    };
    std::map<std::uint32_t, std::vector<std::string>> services = {{900, {"Dnscache", "LanmanWorkstation"}},
                                                                  {4242, {"Gone"}}};
    const std::vector<StartupEntry> startup_entries = {startup("HKCU:Tray", "C:\\Tools\\tray.exe", "C:\\Tools\\tray.exe")};
    // Windows are visible for pids 1300 and 900. Service entry 4242 has no sample and is ignored,
    // and 15.9 is passed through as total RAM.
    auto inventory = win_api::build_process_inventory(samples, services, {1300, 900}, startup_entries,
                                                      std::string("C:\\Windows"), 15.9f);
    // All seven samples count, including those with unknown memory. Both svchost samples count as
    // service hosts, even 812, whose name is upper case and which hosts no listed service. The
    // totals are core 0.5 from System (pid 0 has no figure), services 20 + 20, background 40 from
    // tray, and apps 300.
    EXPECT_EQ(inventory.process_count, 7u);
    EXPECT_EQ(inventory.service_host_count, 2u);
    EXPECT_FLOAT_EQ(inventory.total_ram_gb, 15.9f);
    EXPECT_FLOAT_EQ(inventory.core_private_mb, 0.5f);
    EXPECT_FLOAT_EQ(inventory.services_private_mb, 40.0f);
    EXPECT_FLOAT_EQ(inventory.background_private_mb, 40.0f);
    EXPECT_FLOAT_EQ(inventory.apps_private_mb, 300.0f);

    std::vector<std::uint32_t> order;
    for (const auto& p : inventory.processes) order.push_back(p.pid);
    // Larger memory first, equal memory by pid, unknown memory last by pid.
    EXPECT_EQ(order, (std::vector<std::uint32_t>{1300, 1200, 812, 900, 4, 0, 77}));

    // Index 3 in the sorted order is pid 900.
    const auto& host = inventory.processes[3];
    EXPECT_EQ(host.services, (std::vector<std::string>{"Dnscache", "LanmanWorkstation"}));
    EXPECT_EQ(host.group, ProcessGroup::WindowsServices);  // a visible window does not make it an app
    EXPECT_FALSE(host.critical);
    const auto& tray = inventory.processes[1];
    EXPECT_EQ(tray.startup_entry_id, "HKCU:Tray");
    EXPECT_EQ(tray.startup_entry_name, "Tray");
    EXPECT_EQ(tray.group, ProcessGroup::BackgroundAndStartup);
    EXPECT_EQ(tray.display_name, "tray.exe");
    // Index 5 is pid 0.
    EXPECT_TRUE(inventory.processes[5].critical);
    // pid 77, with no image or memory figure, lands in background and keeps an empty memory value.
    EXPECT_EQ(inventory.processes[6].group, ProcessGroup::BackgroundAndStartup);
    EXPECT_EQ(inventory.processes[6].private_mb, std::nullopt);
}

}  // namespace
