/*
 * Changes machine-wide startup entries in two places: Run values in the 64-bit or 32-bit registry
 * view, and files in the common startup folder. Enabling or disabling writes a binary
 * StartupApproved value and leaves the entry itself alone. Removing deletes the Run value or the
 * file first, then the matching StartupApproved value. change_startup_entry picks the place from
 * the location text.
 */
#include "startup_commands.h"

#include "system_tool.h"
#include "win_api/apps.h"

namespace zel_helper {

using win_api::Error;

namespace {

std::string approved_path(std::string_view subkey) {
    // For example, subkey "Run32" gives the StartupApproved key path, a backslash, then Run32.
    return std::string(win_api::kStartupApprovedKeyPath) + "\\" + std::string(subkey);
}

HandlerResult change_registry_entry(MachineRegistry& registry, const StartupRegistryPlace& place, std::string_view name,
                                    StartupAction action) {
    const std::string entry(name);
    if (action == StartupAction::Remove) {
        // Removing needs only set-value access on the Run key, in the view this place names.
        auto run = registry.open_machine_key(win_api::kRunKeyPath, place.run_view | kKeySetValue);
        if (!run) return Error{run.error()};
        if (const std::uint32_t removed = (*run)->delete_value(name); removed != 0)
            return Error{"Removing startup entry " + entry + ": " + registry.error_text(removed)};
        // The entry is gone; a StartupApproved value that stays behind is harmless.
        if (auto approved = registry.open_machine_key(approved_path(place.approved_subkey), kKeyWow64_64 | kKeySetValue))
            (void)(*approved)->delete_value(name);
        return Success{};
    }
    auto run = registry.open_machine_key(win_api::kRunKeyPath, place.run_view | kKeyQueryValue);
    if (!run) return Error{run.error()};
    // The Run value must exist before a StartupApproved value is written for it, so enabling or
    // disabling an unknown name fails here with the lookup's error text.
    if (const std::uint32_t found = (*run)->check_text_value(name); found != 0)
        return Error{"Reading startup entry " + entry + ": " + registry.error_text(found)};
    // The StartupApproved key is created when missing, while the Run key is only opened.
    auto approved = registry.create_machine_key(approved_path(place.approved_subkey));
    if (!approved) return Error{"Opening StartupApproved: " + approved.error()};
    const auto bytes = win_api::startup_approved_state(action == StartupAction::Enable);
    if (auto written = write_reg_value(**approved, name, kRegBinary, bytes); !written)
        return Error{"Updating startup entry " + entry + ": " + written.error()};
    return Success{};
}

HandlerResult change_common_startup_entry(MachineRegistry& registry, StartupFolderSystem& folder,
                                          std::string_view file_name, StartupAction action) {
    // The name is checked before it is joined to the folder path.
    if (!win_api::is_valid_startup_file_name(file_name)) return Error{win_api::kInvalidStartupFileName};
    auto directory = folder.common_startup_folder();
    if (!directory) return Error{directory.error()};
    const std::string path = join_windows_path(*directory, file_name);
    // A link or a folder does not count as a regular file, so it gets the same answer as a missing
    // file.
    if (!folder.is_regular_file(path)) return Error{win_api::kStartupFileGone};
    const std::string approved = approved_path("StartupFolder");
    // Enable and disable only write the value named after the file; the file stays where it is.
    if (action != StartupAction::Remove) {
        auto key = registry.create_machine_key(approved);
        if (!key) return Error{key.error()};
        const auto bytes = win_api::startup_approved_state(action == StartupAction::Enable);
        if (auto written = write_reg_value(**key, file_name, kRegBinary, bytes); !written) return Error{written.error()};
        return Success{};
    }
    // The file is deleted first; when that fails, the registry is not touched.
    if (auto deleted = folder.delete_file(path); !deleted) return Error{deleted.error()};
    auto key = registry.open_machine_key(approved, kKeyWow64_64 | kKeySetValue);
    // A StartupApproved key that cannot be opened counts as success, because the file is already
    // deleted.
    if (!key) return Success{};
    // The file is already gone; a value that cannot be removed is still reported.
    if (auto removed = remove_reg_value(registry, **key, file_name); !removed) return Error{removed.error()};
    return Success{};
}

}  // namespace

std::optional<StartupRegistryPlace> startup_registry_place(std::string_view location) {
    if (location == "HKLM") return StartupRegistryPlace{kKeyWow64_64, "Run"};
    if (location == "HKLM32") return StartupRegistryPlace{kKeyWow64_32, "Run32"};
    return std::nullopt;
}

HandlerResult change_startup_entry(MachineRegistry& registry, StartupFolderSystem& folder, std::string_view location,
                                   std::string_view name, StartupAction action) {
    if (auto place = startup_registry_place(location)) return change_registry_entry(registry, *place, name, action);
    // CommonStartup is tried only after the two registry places; its name is a file name, not a
    // Run value name.
    if (location == "CommonStartup") return change_common_startup_entry(registry, folder, name, action);
    return Error{kInvalidMachineStartupLocation};
}

}  // namespace zel_helper
