// Portable half of the process inventory: path comparison, startup matching, grouping, sums and
// order. The Windows half only gathers the samples.
#include "win_api/process_inventory.h"

#include <algorithm>
#include <array>

#include "core_model/text.h"

namespace win_api {

namespace {

// These are lower-case names compared with lookup_name. The array size must equal the number of
// names listed.
constexpr std::array<std::string_view, 12> kCoreNames = {
    "registry",     "smss.exe",      "csrss.exe",     "lsass.exe",       "lsaiso.exe",          "wininit.exe",
    "services.exe", "winlogon.exe",  "secure system", "fontdrvhost.exe", "memory compression", "dwm.exe",
};

// The text after the last "\", or the whole text.
std::string_view last_component(std::string_view path) {
    // Only backslash is searched for. Callers pass normalized paths, in which forward slashes were
    // already converted.
    const std::size_t slash = path.rfind('\\');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// No folder and no drive in front of the file name.
bool is_bare_normalized(std::string_view path) { return path.find_first_of("\\:") == std::string_view::npos; }

// Returns a reference to the sum field for the group, so the caller adds to it in place. The last
// return covers values outside the enumerators.
float& group_sum(ProcessInventory& inventory, ProcessGroup group) {
    switch (group) {
        case ProcessGroup::WindowsCore: return inventory.core_private_mb;
        case ProcessGroup::WindowsServices: return inventory.services_private_mb;
        case ProcessGroup::BackgroundAndStartup: return inventory.background_private_mb;
        case ProcessGroup::AppsInUse: return inventory.apps_private_mb;
    }
    return inventory.background_private_mb;
}

}  // namespace

std::string_view process_group_label(ProcessGroup group) {
    switch (group) {
        case ProcessGroup::WindowsCore: return "Windows core";
        case ProcessGroup::WindowsServices: return "Windows services";
        case ProcessGroup::BackgroundAndStartup: return "Background & startup apps";
        case ProcessGroup::AppsInUse: return "Apps you're using";
    }
    return "Background & startup apps";
}

// Trims the text and strips any number of quotes from both ends. It then turns '/' into '\' and
// lower-cases the result. For example, " \"C:/Apps/X.EXE\" " gives "c:\apps\x.exe".
std::string normalize_executable_path(std::string_view path) {
    std::string_view text = core_model::trim(path);
    while (!text.empty() && text.front() == '"') text.remove_prefix(1);
    while (!text.empty() && text.back() == '"') text.remove_suffix(1);
    std::string out(text);
    std::replace(out.begin(), out.end(), '/', '\\');
    return core_model::to_lower(out);
}

// An explicit executable path is preferred over the program parsed from the command line. When
// neither is available, the entry gives nullopt.
std::optional<std::pair<std::string, StartupEntry>> match_process_startup(const StartupEntry& entry) {
    std::optional<std::string> program = entry.executable_path;
    if (!program) program = startup_command_program(entry.command);
    if (!program) return std::nullopt;
    return std::make_pair(normalize_executable_path(*program), entry);
}

std::vector<std::pair<std::string, StartupEntry>> collect_startup_executables(
    const std::vector<StartupEntry>& entries) {
    std::vector<std::pair<std::string, StartupEntry>> pairs;
    for (const StartupEntry& entry : entries) {
        // Disabled entries never match a process. The order of the remaining entries is kept.
        if (!entry.enabled) continue;
        if (auto pair = match_process_startup(entry)) pairs.push_back(std::move(*pair));
    }
    return pairs;
}

const StartupEntry* find_startup_match(const std::vector<std::pair<std::string, StartupEntry>>& executables,
                                       std::string_view normalized_image_path, std::string_view lookup_name) {
    // A full path match is tried first, across all entries. Only when none is found are entries
    // whose path is a bare file name compared with the lookup name.
    if (!normalized_image_path.empty()) {
        for (const auto& [path, entry] : executables) {
            if (path == normalized_image_path) return &entry;
        }
    }
    for (const auto& [path, entry] : executables) {
        if (is_bare_normalized(path) && last_component(path) == lookup_name) return &entry;
    }
    return nullptr;
}

std::optional<std::string> system_root_prefix(const std::optional<std::string>& system_root) {
    if (!system_root) return std::nullopt;
    // The trailing backslash stops "c:\windows" from matching a path under "c:\windowsapps".
    return normalize_executable_path(*system_root) + "\\";
}

ProcessGroup classify_process(std::uint32_t pid, std::string_view lookup_name, std::string_view normalized_image_path,
                              const std::optional<std::string>& root_prefix, bool hosts_services,
                              bool has_visible_window) {
    // Pid 0 or the name "system" is always core. A core name counts as core only when the image
    // path is empty or lies under the system root, so a file with the same name elsewhere falls
    // through. After that come services, visible windows and, last, background.
    if (pid == 0 || lookup_name == "system") return ProcessGroup::WindowsCore;
    if (std::find(kCoreNames.begin(), kCoreNames.end(), lookup_name) != kCoreNames.end()) {
        const bool in_system_root =
            root_prefix && normalized_image_path.substr(0, root_prefix->size()) == *root_prefix;
        if (normalized_image_path.empty() || in_system_root) return ProcessGroup::WindowsCore;
    }
    if (lookup_name == "svchost.exe" || hosts_services) return ProcessGroup::WindowsServices;
    if (has_visible_window) return ProcessGroup::AppsInUse;
    return ProcessGroup::BackgroundAndStartup;
}

void sort_process_entries(std::vector<ProcessEntry>& entries) {
    // Entries that have private memory come first, largest first. Ties, and all entries without a
    // value, are ordered by ascending pid.
    std::stable_sort(entries.begin(), entries.end(), [](const ProcessEntry& a, const ProcessEntry& b) {
        if (a.private_mb.has_value() != b.private_mb.has_value()) return a.private_mb.has_value();
        if (a.private_mb && *a.private_mb != *b.private_mb) return *a.private_mb > *b.private_mb;
        return a.pid < b.pid;
    });
}

ProcessInventory build_process_inventory(const std::vector<ProcessSample>& samples,
                                         std::map<std::uint32_t, std::vector<std::string>> services,
                                         const std::unordered_set<std::uint32_t>& visible_window_pids,
                                         const std::vector<StartupEntry>& startup_entries,
                                         const std::optional<std::string>& system_root, float total_ram_gb) {
    ProcessInventory inventory;
    inventory.total_ram_gb = total_ram_gb;
    // The startup paths and the root prefix are computed once and reused for every sample.
    const auto executables = collect_startup_executables(startup_entries);
    const auto root_prefix = system_root_prefix(system_root);
    inventory.processes.reserve(samples.size());
    for (const ProcessSample& sample : samples) {
        ProcessEntry entry;
        entry.name = sample.name;
        entry.display_name = sample.name;
        entry.image_path = sample.image_path;
        entry.private_mb = sample.private_mb;
        entry.pid = sample.pid;
        const std::string lookup_name = core_model::ascii_lower(sample.name);
        // An empty image path stays empty. find_startup_match then skips its path stage, and
        // classify_process treats the path as unknown.
        const std::string normalized = sample.image_path.empty() ? std::string() : normalize_executable_path(sample.image_path);
        if (const StartupEntry* match = find_startup_match(executables, normalized, lookup_name)) {
            entry.startup_entry_id = match->id;
            entry.startup_entry_name = match->name;
        }
        // services is taken by value so that its lists can be moved out. The erase leaves nothing
        // for a later sample with the same pid.
        if (auto hosted = services.find(sample.pid); hosted != services.end()) {
            entry.services = std::move(hosted->second);
            services.erase(hosted);
        }
        // Counts every svchost.exe sample, whatever group it ends up in.
        if (lookup_name == "svchost.exe") ++inventory.service_host_count;
        entry.group = classify_process(sample.pid, lookup_name, normalized, root_prefix, !entry.services.empty(),
                                       visible_window_pids.count(sample.pid) != 0);
        entry.critical = entry.group == ProcessGroup::WindowsCore;
        // A missing private-memory value adds 0 to its group's sum.
        group_sum(inventory, entry.group) += entry.private_mb.value_or(0.0f);
        inventory.processes.push_back(std::move(entry));
    }
    // The count is taken before sorting. Sorting does not change it.
    inventory.process_count = inventory.processes.size();
    sort_process_entries(inventory.processes);
    return inventory;
}

}  // namespace win_api
