#pragma once
// List filters: whether an entry belongs in a narrowed list. The query is the state's list query
// trimmed and lower-cased once per view pass (`lowered_list_query`); an empty query matches all.
#include <cstdint>
#include <string>
#include <string_view>

#include "win_api/apps.h"
#include "win_api/process_inventory.h"
#include "win_api/services.h"

namespace zel_app {

struct App;

// The state's list query, trimmed of Unicode white space and lower-cased (full Unicode mapping).
std::string lowered_list_query(const App& app);

// Whether the lower-cased query occurs in the text lower-cased the same way (an empty query always).
bool matches_query(std::string_view lowered_query, std::string_view text);

// What's running: entries of the selected group whose executable name, display name, image path
// or any hosted service matches.
struct ProcessFilter {
    win_api::ProcessGroup group;
    std::string query;
    bool operator()(const win_api::ProcessEntry& entry) const;
};
ProcessFilter process_filter(win_api::ProcessGroup group, std::string lowered_query);

// Installed apps: the chip "All", or "Win32" / "MSIX" for that kind (exact), and the query in the
// display name or the publisher.
struct InstalledAppFilter {
    std::string filter;
    std::string query;
    bool operator()(const win_api::InstalledApp& app) const;
};
InstalledAppFilter installed_app_filter(const App& app, std::string lowered_query);

// Services: the chip "All" (exact), or the state text equal to the chip ignoring ASCII case, and
// the query in the service name or the display name.
struct ServiceFilter {
    std::string filter;
    std::string query;
    bool operator()(const win_api::ServiceInfo& service) const;
};
ServiceFilter service_filter(const App& app, std::string lowered_query);

}  // namespace zel_app
