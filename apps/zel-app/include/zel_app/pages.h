#pragma once
// The page of each section, as the content pane calls it with the page data stored under the
// section's current load key. Overview, Network, System & Gaming and Streamline are drawn also
// when nothing is loaded (no data); Devices, Firewall & Admin and Personalize get an empty snapshot
// until their data arrives; Windows Links needs none; the other nine are called only once their
// data is loaded.
#include "ui/widgets.h"
#include "zel_app/app.h"

namespace zel_app {

ui::Element overview_view(const App& app, const PageSnapshot* data);
ui::Element display_view(const App& app, const PageSnapshot& data);
ui::Element sound_view(const App& app, const PageSnapshot& data);
ui::Element network_view(const App& app, const PageSnapshot* data);
ui::Element devices_view(const App& app, const PageSnapshot& data);
ui::Element apps_view(const App& app, const PageSnapshot& data);
ui::Element power_view(const App& app, const PageSnapshot& data);
ui::Element services_view(const App& app, const PageSnapshot& data);
ui::Element firewall_admin_view(const App& app, const PageSnapshot& data);
ui::Element system_features_view(const App& app, const PageSnapshot* data);
ui::Element accessibility_view(const App& app, const PageSnapshot& data);
ui::Element privacy_permissions_view(const App& app, const PageSnapshot& data);
// Draws the pending confirmation itself: the window shows no confirmation banner on Streamline.
ui::Element streamline_view(const App& app, const PageSnapshot* data);
ui::Element personalization_view(const App& app, const PageSnapshot& data);
ui::Element time_updates_view(const App& app, const PageSnapshot& data);
ui::Element protected_links_grid(const App& app);
ui::Element change_journal_view(const App& app, const PageSnapshot& data);

}  // namespace zel_app
