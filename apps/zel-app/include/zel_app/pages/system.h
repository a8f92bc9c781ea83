#pragma once
// The System & Gaming page's pieces.
#include <string_view>
#include <vector>

#include "ui/widgets.h"
#include "win_api/system_features.h"

namespace zel_app {

struct App;

// One panel with the sender's switch for each sender whose display name or key holds the
// lower-cased query, in list order; switches inert unless `can_change`.
std::vector<ui::Element> notification_sender_rows(const std::vector<win_api::AppNotificationSetting>& senders,
                                                  std::string_view lowered_query, bool can_change);

// Switches and pick lists of the shown tab can be used: no change running, the tab's own load not
// in flight, no display trial pending.
bool behavior_switches_enabled(const App& app);

// Grid columns of the tabs for a window width: the gaming cards (at most 2), the notification
// switches (3), the senders (2) and the developer panels (3).
struct BehaviorColumns {
    unsigned gaming = 1;
    unsigned notification_switches = 1;
    unsigned senders = 1;
    unsigned developer = 1;
    bool operator==(const BehaviorColumns&) const = default;
};
BehaviorColumns behavior_columns(float window_width);

}  // namespace zel_app
