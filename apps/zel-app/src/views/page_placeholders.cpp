// Sections whose pages are not written yet show their title and one line. A page replaces its
// placeholder below with its own view.
#include "zel_app/kit/layout.h"
#include "zel_app/kit/panels.h"
#include "zel_app/pages.h"

namespace zel_app {

ui::Element page_placeholder(Section section) {
    return ui::column(section_header(std::string(core_model::section_display_name(section)), ""),
                      body_text("This page is not available in this build yet."))
        .spacing(8);
}

ui::Element overview_view(const App&, const PageSnapshot*) { return page_placeholder(Section::Overview); }

ui::Element display_view(const App&, const PageSnapshot&) { return page_placeholder(Section::Display); }

ui::Element sound_view(const App&, const PageSnapshot&) { return page_placeholder(Section::Audio); }

ui::Element network_view(const App&, const PageSnapshot*) { return page_placeholder(Section::Network); }

ui::Element devices_view(const App&, const PageSnapshot&) { return page_placeholder(Section::Devices); }

ui::Element apps_view(const App&, const PageSnapshot&) { return page_placeholder(Section::Apps); }

ui::Element power_view(const App&, const PageSnapshot&) { return page_placeholder(Section::Power); }

ui::Element services_view(const App&, const PageSnapshot&) { return page_placeholder(Section::Services); }

ui::Element firewall_admin_view(const App&, const PageSnapshot&) { return page_placeholder(Section::FirewallTasks); }

ui::Element system_features_view(const App&, const PageSnapshot*) { return page_placeholder(Section::Behavior); }

ui::Element accessibility_view(const App&, const PageSnapshot&) { return page_placeholder(Section::Accessibility); }

ui::Element privacy_permissions_view(const App&, const PageSnapshot&) { return page_placeholder(Section::Privacy); }

ui::Element personalization_view(const App&, const PageSnapshot&) { return page_placeholder(Section::Personalize); }

ui::Element time_updates_view(const App&, const PageSnapshot&) { return page_placeholder(Section::TimeUpdates); }

ui::Element protected_links_grid(const App&) { return page_placeholder(Section::WindowsLinks); }

ui::Element change_journal_view(const App&, const PageSnapshot&) { return page_placeholder(Section::History); }

}  // namespace zel_app
