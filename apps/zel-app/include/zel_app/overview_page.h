#pragma once
// The Overview page's tabs and the pieces they are built from, apart for the page tests.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/widgets.h"
#include "zel_app/app.h"

namespace zel_app {

// ---- Specs & Drives ----------------------------------------------------------------------------
// The window width less the sidebar, its rule, the pane's padding and a scrollbar, at least 320.
float overview_content_width(const App& app);
// Cards of at least `min_card_width` side by side: one or two columns.
unsigned overview_grid_columns(const App& app, float min_card_width);
ui::Element specs_drives_tab(const App& app, const PageSnapshot& data);
ui::Element drive_capacity_card(const win_api::DriveInfo& drive);
// "Windows 10" read as "Windows 11" (first occurrence only) from build 22000 on.
std::string overview_product_name(const win_api::SystemInfo& info);
// "{}d {}h {}m".
std::string uptime_text(std::uint64_t seconds);
// Used memory in percent of the total, at most 100; 0 without a total.
float memory_percent(const win_api::SystemInfo& info);
// The "Save name [Admin]" message: none when the name is unchanged (ASCII case ignored), refused
// by the validator, or the section cannot act.
std::optional<Message> rename_computer_message(const App& app, const win_api::SystemInfo& info);

// ---- Storage Cleanup ---------------------------------------------------------------------------
ui::Element storage_cleanup_tab(const App& app, const PageSnapshot* data);
ui::Element cleanup_item_row(std::string title, std::string size, std::string description, ui::Element action);
// "{} MB" up to 1023, else "{:.1} GB".
std::string reclaimable_text(std::uint64_t megabytes);

// ---- Disk usage --------------------------------------------------------------------------------
ui::Element disk_usage_view(const App& app);
ui::Element scan_file_row(const DiskCleanupState& state, const win_api::ScannedFile& file);
ui::Element folder_total_row(const DiskCleanupState& state, const win_api::FolderUsage& folder,
                             std::uint64_t total_bytes);
// The last component of the path, or the whole path as shown when it has none (a drive root).
std::string scan_entry_name(std::string_view path);
// The folder above a scan root, as a path to scan; none for a drive or share root.
std::optional<std::string> scan_parent_folder(std::string_view root);

// ---- Environment & Credentials -----------------------------------------------------------------
ui::Element environment_credentials_tab(const App& app, const PageSnapshot& data);
std::optional<Message> save_user_env_message(const App& app);
std::optional<Message> save_system_env_message(const App& app);
std::optional<Message> remove_user_env_message(const App& app, const win_api::EnvVar& var);
std::optional<Message> remove_system_env_message(const App& app, const win_api::EnvVar& var);
std::optional<Message> delete_credential_message(const App& app, const win_api::CredentialEntry& entry);
// The credentials whose target, user name or type matches the lowered list query, in list order.
std::vector<const win_api::CredentialEntry*> collect_matching_credentials(
    const std::vector<win_api::CredentialEntry>& credentials, std::string_view lowered_query);

}  // namespace zel_app
