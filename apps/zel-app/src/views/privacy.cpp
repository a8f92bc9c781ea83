// Privacy: the consent store's capabilities as a searchable, filterable grid of Allow/Deny cards.
#include <algorithm>
#include <string>

#include "zel_app/app.h"
#include "zel_app/kit/buttons.h"
#include "zel_app/kit/cards.h"
#include "zel_app/kit/constructors.h"
#include "zel_app/kit/filters.h"
#include "zel_app/kit/layout.h"
#include "zel_app/kit/lists.h"
#include "zel_app/kit/panels.h"
#include "zel_app/kit/rows.h"
#include "zel_app/kit/tooltips.h"
#include "zel_app/pages.h"
#include "zel_app/pages/privacy.h"

namespace zel_app {

using win_api::PermissionState;
using win_api::PrivacyPermission;

// Checks the list filter first and the text query second. "Denied" keeps only Denied, "Allowed"
// also keeps Inherited, and "Recently Used" keeps only permissions with at least one listed app.
// Any other filter value, such as "All", lets every state through. A permission passes the query
// when either its label or its key matches.
bool permission_matches(const PrivacyPermission& permission, std::string_view filter, std::string_view lowered_query) {
    if (filter == "Denied" && permission.state != PermissionState::Denied) return false;
    if (filter == "Allowed" && permission.state != PermissionState::Allowed &&
        permission.state != PermissionState::Inherited)
        return false;
    if (filter == "Recently Used" && permission.apps.empty()) return false;
    return matches_query(lowered_query, permission.label) || matches_query(lowered_query, permission.key);
}

// Returns pointers into the given vector, in its order. They stay valid only while that vector is
// alive and not resized, so the caller keeps the snapshot alive for the whole render.
std::vector<const PrivacyPermission*> collect_matching_permissions(const std::vector<PrivacyPermission>& permissions,
                                                                   const App& app, std::string_view lowered_query) {
    std::vector<const PrivacyPermission*> out;
    for (const auto& permission : permissions)
        if (permission_matches(permission, app.list_filter, lowered_query)) out.push_back(&permission);
    return out;
}

std::vector<ui::Element> collect_permission_rows(const std::vector<const PrivacyPermission*>& permissions,
                                                 bool can_act) {
    std::vector<ui::Element> rows;
    // Exactly one card is built per matched permission, so reserving up front avoids any
    // reallocation.
    rows.reserve(permissions.size());
    for (const auto* permission : permissions) rows.push_back(permission_row(*permission, can_act));
    return rows;
}

// Inherited is spelled out as an allow, in line with the "Allowed" filter and the allowed count,
// which both treat it as allowed. Unknown, and any value outside the listed cases, falls out of
// the switch to the "Unknown" text.
std::string_view permission_state_text(PermissionState state) {
    switch (state) {
        case PermissionState::Allowed: return "Allowed";
        case PermissionState::Denied: return "Denied";
        case PermissionState::Inherited: return "Inherited (Allow)";
        case PermissionState::Unknown: break;
    }
    return "Unknown";
}

namespace {

// Only an explicit Allowed gets the success tone. Inherited is drawn Neutral like Unknown, even
// though it counts as allowed everywhere else.
Tone permission_state_tone(PermissionState state) {
    switch (state) {
        case PermissionState::Allowed: return Tone::Success;
        case PermissionState::Denied: return Tone::Warning;
        default: return Tone::Neutral;
    }
}

}  // namespace

// Builds one neutral badge per app name, stacked in the given order, each with the same tooltip.
// An empty list yields an empty column, which is why permission_row only calls this when apps is
// non-empty.
ui::Column usage_tooltip_rows(const std::vector<std::string>& app_names) {
    ui::Column badges;
    for (const auto& name : app_names)
        badges.push(with_tooltip(status_badge(name, Tone::Neutral),
                                 "Windows ConsentStore lists this app among recent users of this capability.",
                                 TooltipPosition::Top));
    return badges;
}

ui::Element permission_row(const PrivacyPermission& permission, bool can_act) {
    // The lambda builds a fresh toggler on each call, so the enabled and disabled branches share
    // one look. Its position and Allow/Deny label come from permission.allowed, not from the state
    // shown in the badge.
    auto toggler = [&] { return ui::toggler(permission.allowed).label(permission.allowed ? "Allow" : "Deny").text_size(14); };
    // Without a handler the switch is drawn disabled, still showing the position.
    ui::Toggler allow = can_act ? toggler().on_toggle(privacy_permission_toggle(permission.key)) : toggler();
    ui::Column body = ui::column(
                          ui::row(ui::text(permission.label).size(15).line_height(1.3f).font(semibold_font()),
                                  status_badge(std::string(permission_state_text(permission.state)),
                                               permission_state_tone(permission.state)),
                                  with_tooltip(std::move(allow),
                                               "Set this capability’s current-user permission in Windows ConsentStore.",
                                               TooltipPosition::Top))
                              .spacing(8)
                              .align_y(ui::Alignment::Center),
                          body_text(permission.description))
                          .spacing(8);
    // The usage section appears only for permissions with listed apps, the same test that the
    // "Recently Used" filter applies.
    if (!permission.apps.empty())
        body.push(ui::column(section_caption("Recently used by"), usage_tooltip_rows(permission.apps).spacing(6))
                      .spacing(6));
    return card(std::move(body));
}

unsigned privacy_columns(float window_width) {
    // Each column takes 334 units of content width, a 320-unit card plus one 14-unit gap. The
    // extra 14 covers the last column, which has no gap after it. For example, a content width of
    // 654 gives 668 / 334 = 2 columns, while 600 gives 614 / 334 = 1.
    auto columns = static_cast<unsigned>((content_width(window_width) + 14) / 334);
    // Narrow windows can give 0 columns (300 gives 314 / 334 = 0), so the count is raised to 1.
    // Wide ones are capped at 2.
    return std::clamp(columns, 1u, 2u);
}

ui::Element privacy_permissions_view(const App& app, const PageSnapshot& data) {
    const bool can_act = section_can_act(app, Section::Privacy);
    const auto& permissions = data.privacy_permissions;
    // Counts over all permissions rather than the matches, so the summary line stays the same
    // while the user searches or filters.
    auto allowed = std::count_if(permissions.begin(), permissions.end(), [](const PrivacyPermission& p) {
        return p.state == PermissionState::Allowed || p.state == PermissionState::Inherited;
    });
    auto matching = collect_matching_permissions(permissions, app, lowered_list_query(app));
    // With no matches, an empty-state message replaces the grid. The grid uses the same 14-unit
    // gap that privacy_columns allows for.
    ui::Element list = matching.empty()
                           ? empty_state("No matching permissions")
                           : grid(privacy_columns(app.window_width), collect_permission_rows(matching, can_act), 14);
    return ui::column(list_toolbar(app, "Search privacy permissions", {"All", "Allowed", "Denied", "Recently Used"}),
                      body_text(std::to_string(allowed) + " of " + std::to_string(permissions.size()) +
                                " permissions allowed"),
                      std::move(list))
        .spacing(14);
}

}  // namespace zel_app
