#pragma once
// Machine-wide startup entries: switched through their StartupApproved values, removed with the
// Run value or the file itself. Over the registry seam and a seam for the common startup folder.
#include <string>
#include <string_view>

#include "commands.h"
#include "machine_registry.h"
#include "win_api/result.h"

namespace zel_helper {

inline constexpr char kInvalidMachineStartupLocation[] = "Invalid machine startup location";

// The common (all users) startup folder and its files.
class StartupFolderSystem {
public:
    virtual ~StartupFolderSystem() = default;
    virtual win_api::Result<std::string> common_startup_folder() = 0;
    // A regular file, read without following a link (a link or a folder is not one).
    virtual bool is_regular_file(const std::string& path) = 0;
    // The file error text on failure.
    virtual win_api::Status delete_file(const std::string& path) = 0;
};

// Where a registry location keeps its entries and its StartupApproved values.
struct StartupRegistryPlace {
    std::uint32_t run_view = 0;         // the registry view of the Run key
    std::string_view approved_subkey;   // under StartupApproved, always in the 64-bit view
};
// "HKLM" and "HKLM32" (exactly); none for the folder and for anything else.
std::optional<StartupRegistryPlace> startup_registry_place(std::string_view location);

HandlerResult change_startup_entry(MachineRegistry& registry, StartupFolderSystem& folder, std::string_view location,
                                   std::string_view name, StartupAction action);

}  // namespace zel_helper
