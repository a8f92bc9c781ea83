#pragma once
// What is running: every process with its image, private memory, hosted services and the startup
// entry that launches it, in the four groups Streamline's What's running tab shows.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

}  // namespace win_api
