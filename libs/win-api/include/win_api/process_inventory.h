#pragma once
// What is running: every process with its image, private memory, hosted services and the startup
// entry that launches it, in the four groups Streamline's What's running tab shows.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "win_api/apps.h"
#include "win_api/result.h"

namespace win_api {

enum class ProcessGroup : std::uint8_t {
    WindowsCore = 0,
    WindowsServices = 1,
    BackgroundAndStartup = 2,
    AppsInUse = 3,
};

struct ProcessEntry {
    std::string name;          // the executable file name as Windows spells it
    std::string display_name;  // the row label
    std::string image_path;    // empty when Windows does not give it
    std::vector<std::string> services;
    std::optional<std::string> startup_entry_id;
    std::optional<std::string> startup_entry_name;  // present exactly when the id is
    std::optional<float> private_mb;
    std::uint32_t pid = 0;
    bool critical = false;  // exactly the Windows core processes
    ProcessGroup group = ProcessGroup::BackgroundAndStartup;

    bool operator==(const ProcessEntry&) const = default;
};

struct ProcessInventory {
    std::vector<ProcessEntry> processes;  // largest private memory first
    std::uint64_t process_count = 0;
    std::uint64_t service_host_count = 0;  // processes named svchost.exe
    float total_ram_gb = 0.0f;
    float core_private_mb = 0.0f;
    float services_private_mb = 0.0f;
    float background_private_mb = 0.0f;
    float apps_private_mb = 0.0f;

    bool operator==(const ProcessInventory&) const = default;
};

// "Windows core", "Windows services", "Background & startup apps", "Apps you're using".
std::string_view process_group_label(ProcessGroup group);

// The comparison form of a program path: trimmed, unquoted, "/" as "\", lower-cased.
std::string normalize_executable_path(std::string_view path);
// The normalised program an entry starts, with the entry; none when its command cannot be split.
std::optional<std::pair<std::string, StartupEntry>> match_process_startup(const StartupEntry& entry);
// The pairs of the enabled entries, in list order.
std::vector<std::pair<std::string, StartupEntry>> collect_startup_executables(const std::vector<StartupEntry>& entries);
// The entry that starts a process: the first whose program is the process's image; failing that,
// the first whose program is a bare file name equal to the process's name. An entry whose program
// sits in some folder never matches another file of the same name, so a shared host (rundll32.exe
// and the like) is not tied to an unrelated entry.
const StartupEntry* find_startup_match(const std::vector<std::pair<std::string, StartupEntry>>& executables,
                                       std::string_view normalized_image_path, std::string_view lookup_name);

// "{normalised SystemRoot}\" when the variable is set.
std::optional<std::string> system_root_prefix(const std::optional<std::string>& system_root);

// What the snapshot says of one process.
struct ProcessSample {
    std::uint32_t pid = 0;
    std::string name;
    std::string image_path;
    std::optional<float> private_mb;
};

// The group of a process by the first rule that applies; Windows core is the critical group.
ProcessGroup classify_process(std::uint32_t pid, std::string_view lookup_name, std::string_view normalized_image_path,
                              const std::optional<std::string>& root_prefix, bool hosts_services,
                              bool has_visible_window);
// Known memory first, larger first; then smaller process id first.
void sort_process_entries(std::vector<ProcessEntry>& entries);

// Everything but the Windows calls: names, matches, services, groups, sums and order.
ProcessInventory build_process_inventory(const std::vector<ProcessSample>& samples,
                                         std::map<std::uint32_t, std::vector<std::string>> services,
                                         const std::unordered_set<std::uint32_t>& visible_window_pids,
                                         const std::vector<StartupEntry>& startup_entries,
                                         const std::optional<std::string>& system_root, float total_ram_gb);

#ifdef _WIN32
Result<ProcessInventory> snapshot_processes();
// EnumWindows callback: the process ids of visible top-level windows with a title, into the
// std::unordered_set<std::uint32_t> passed as the parameter.
BOOL CALLBACK visible_window_proc(HWND window, LPARAM pids);
#endif

}  // namespace win_api
