#pragma once
// The Privacy page's pieces: the list filter, the permission cards and the recent-use badges.
#include <string>
#include <string_view>
#include <vector>

#include "ui/widgets.h"
#include "win_api/privacy.h"

namespace zel_app {

struct App;

// The chip test ("Allowed" keeps allowed and inherited, "Denied" denied, "Recently Used" those with
// recent users, any other label all; labels compared exactly) and the lower-cased query in the
// label or the key.
bool permission_matches(const win_api::PrivacyPermission& permission, std::string_view filter,
                        std::string_view lowered_query);
// The permissions that pass with the state's list filter, in list order.
std::vector<const win_api::PrivacyPermission*> collect_matching_permissions(
    const std::vector<win_api::PrivacyPermission>& permissions, const App& app, std::string_view lowered_query);
// One card per permission, in order.
std::vector<ui::Element> collect_permission_rows(const std::vector<const win_api::PrivacyPermission*>& permissions,
                                                 bool can_act);
// The card: label, state badge and the Allow/Deny switch (disabled unless the page can act), the
// description, and the recent users when there are any.
ui::Element permission_row(const win_api::PrivacyPermission& permission, bool can_act);
// One neutral badge per app name, in order, each with the same tooltip; the caller sets the spacing.
ui::Column usage_tooltip_rows(const std::vector<std::string>& app_names);

// "Allowed", "Denied", "Inherited (Allow)" or "Unknown".
std::string_view permission_state_text(win_api::PermissionState state);
// Columns of permission cards for a window width: 2 from 951 on, else 1.
unsigned privacy_columns(float window_width);

}  // namespace zel_app
