#pragma once
// The Apps & Startup page's pure pieces: the two list filters, the labelled values of an expanded
// card and the subtitle of an app row.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/widgets.h"
#include "win_api/apps.h"

namespace zel_app {

// The apps that pass the chip filter ("All", "Win32" or "MSIX", exactly) and the lower-cased query
// in the display name or the publisher, in list order.
std::vector<const win_api::InstalledApp*> collect_installed_apps(const std::vector<win_api::InstalledApp>& apps,
                                                                 std::string_view filter, std::string_view query);
// The entries whose name or location holds the lower-cased query, in list order.
std::vector<const win_api::StartupEntry*> collect_matching_startup(const std::vector<win_api::StartupEntry>& entries,
                                                                   std::string_view query);
// Publisher and version, those that are not empty, in that order.
std::vector<std::string> collect_present_fields(const std::string& publisher, const std::string& display_version);
// A short fact: the label above the value; "Unavailable" for a missing or empty value.
ui::Element app_detail_row(std::string label, std::optional<std::string> value);
// A long, command-like value: the label above a quiet panel with the value in monospace, breaking
// anywhere in over-long words; "Unavailable" for a missing or empty value.
ui::Element app_detail_value(std::string label, std::optional<std::string> value);

// "12.3 MB" below 1024 MB, else "1.2 GB" (the badge); the facts grid always counts in megabytes.
std::string installed_size_badge_text(std::uint32_t size_kb);
std::string installed_size_megabytes(std::uint32_t size_kb);
// An information address the page offers to open: "https://" or "http://", exactly.
bool accepted_web_address(const std::optional<std::string>& address);
// Where a startup entry lives, as its details show it: the Run key's path, or the folder's code.
std::string startup_registry_location(std::string_view location);
// A Run value rather than a Startup-folder item.
bool is_run_key_location(std::string_view location);

}  // namespace zel_app
