#pragma once
// The hosts file write and the Windows Temp clean-up. The folder-taking forms are what the
// handlers run on the system's own folders, and what the tests run on temporary ones.
#include <string>
#include <string_view>

#include "commands.h"
#include "hosts_and_temp.h"

namespace zel_helper {

// Replaces the hosts file of the system directory.
HandlerResult replace_system_hosts_file(std::string_view content);
// Writes `content` to a new temporary file in `folder` and moves it over `folder`\hosts with one
// ReplaceFileW; every failure leaves the old file as it was and removes the temporary file.
HandlerResult write_hosts_file_in(const std::wstring& folder, std::string_view content);

// Refused while Windows Update installs; else the Windows Temp folder emptied as far as it can be.
HandlerResult clean_system_temp_folder();
// Everything below `folder` that is old enough, not in use and not behind a reparse point, removed
// by handle; the folder itself stays. `now` in file ticks.
CleanupTally delete_tree_counting(const std::wstring& folder, FileTicks now);

// Whether Windows Update is installing or uninstalling anything on this machine right now;
// nothing when the Windows Update Agent cannot say.
std::optional<bool> windows_update_installing();

}  // namespace zel_helper
