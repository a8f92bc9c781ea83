/*
 * Provides the predicates for the process, installed app and service lists. Each filter holds a
 * chip value and a query lowered once by the caller, for example through lowered_list_query.
 * matches_query does the case-insensitive substring test that every filter uses.
 */
#include "zel_app/kit/filters.h"

#include <algorithm>

#include "core_model/text.h"
#include "zel_app/app.h"

namespace zel_app {

namespace {

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string lowered_list_query(const App& app) { return core_model::to_lower(core_model::trim(app.list_query)); }

// The query must already be lowered. An empty query matches everything.
bool matches_query(std::string_view lowered_query, std::string_view text) {
    if (lowered_query.empty()) return true;
    // The full lower case of ASCII text is its ASCII lower case: compare in place, without a copy.
    if (is_ascii(text)) {
        auto equal = [](char t, char q) { return core_model::ascii_lower(t) == q; };
        return std::search(text.begin(), text.end(), lowered_query.begin(), lowered_query.end(), equal) != text.end();
    }
    // Non-ASCII text is lowered in full, in a copy, before the search.
    return core_model::to_lower(text).find(lowered_query) != std::string::npos;
}

bool ProcessFilter::operator()(const win_api::ProcessEntry& entry) const {
    // The group must match. Then the query may hit the name, display name, image path or any
    // service name.
    if (entry.group != group) return false;
    if (matches_query(query, entry.name) || matches_query(query, entry.display_name) ||
        matches_query(query, entry.image_path))
        return true;
    return std::any_of(entry.services.begin(), entry.services.end(),
                       [&](const std::string& service) { return matches_query(query, service); });
}

ProcessFilter process_filter(win_api::ProcessGroup group, std::string lowered_query) {
    return ProcessFilter{group, std::move(lowered_query)};
}

bool InstalledAppFilter::operator()(const win_api::InstalledApp& app) const {
    // Only the "all" chip, "Win32" and "MSIX" can pass; any other chip value matches no app.
    bool chip = filter == kListFilterAll || (filter == "Win32" && app.kind == win_api::AppKind::Win32) ||
                (filter == "MSIX" && app.kind == win_api::AppKind::Msix);
    return chip && (matches_query(query, app.display_name) || matches_query(query, app.publisher));
}

InstalledAppFilter installed_app_filter(const App& app, std::string lowered_query) {
    return InstalledAppFilter{app.list_filter, std::move(lowered_query)};
}

bool ServiceFilter::operator()(const win_api::ServiceInfo& service) const {
    // The chip is compared to the service state ignoring ASCII case.
    bool chip = filter == kListFilterAll || core_model::eq_ignore_ascii_case(service.state, filter);
    return chip && (matches_query(query, service.service_name) || matches_query(query, service.display_name));
}

ServiceFilter service_filter(const App& app, std::string lowered_query) {
    return ServiceFilter{app.list_filter, std::move(lowered_query)};
}

}  // namespace zel_app
