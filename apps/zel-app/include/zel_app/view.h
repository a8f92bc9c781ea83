#pragma once
// The main window's view: `app_view` draws the sidebar, the header with the global search box, the
// banners, the content pane with the current section's page and the floating search results, all
// as a pure function of `App` (it never calls Windows and never changes the state).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core_model/settings_catalog.h"
#include "ui/widgets.h"
#include "zel_app/app.h"
#include "zel_app/theme.h"

namespace zel_app {

// The root element of the window, rebuilt after every update.
ui::Element app_view(const App& app);

// The same window around a page given by the caller instead of the current section's.
ui::Element window_frame(const App& app, ui::Element page);

// The panel of global search results: at most 8 rows, the first drawn selected (Enter opens it).
ui::Element search_results_view(const App& app);

// Widget identifiers of the window's regions (the search box's and the content pane's ids are
// `kGlobalSearchInput` and `kDomainContent`).
inline constexpr const char* kSidebarId = "sidebar";
inline constexpr const char* kHeaderId = "header";
inline constexpr const char* kSearchResultsId = "search-results";
inline constexpr const char* kStatusBannerId = "status-banner";
inline constexpr const char* kDisplayBannerId = "display-banner";
inline constexpr const char* kConfirmationBannerId = "confirmation-banner";

// ---- The responsive metrics every view pass computes ----------------------------------------
struct WindowMetrics {
    float content_width = 0;  // max(window width − 297, 320)
    bool compact = false;     // content width below 820: the header takes two lines
    float header_height = 0;  // 56 wide, 104 compact
};
WindowMetrics window_metrics(float window_width);

// ---- The sidebar -----------------------------------------------------------------------------
struct SidebarGroup {
    std::string_view name;
    std::span<const Section> sections;
};
std::span<const SidebarGroup> sidebar_groups();
// "Win11 {version} {edition}" once the Overview summary is loaded, "Windows 11" before.
std::string version_badge_text(const App& app);
struct StatusIndicator {
    std::string_view text;
    Tone tone;
};
// "Applying changes…", "Reading Windows…" or "Ready".
StatusIndicator sidebar_status(const App& app);
// The tracked Streamline changes and whether Windows reset one of them; none without a count.
struct StreamlineBadge {
    std::uint32_t count = 0;
    Tone tone = Tone::Accent;
};
std::optional<StreamlineBadge> streamline_badge(const App& app);

// ---- The header ------------------------------------------------------------------------------
std::string_view section_subtitle(Section section);
// "Light theme" while the window is dark, "Dark theme" while it is light.
std::string_view theme_button_label(const App& app);

// ---- Banners ---------------------------------------------------------------------------------
// "Windows reverts automatically in {}s": whole seconds to the deadline rounded up, 0 once past.
std::string trial_countdown_text(const DisplayTrial& trial, MonotonicTime now);

// ---- Search results --------------------------------------------------------------------------
// The panel's name of a page by section and group key (exact, case-sensitive), if it has one.
std::optional<std::string_view> search_page_name(Section section, std::string_view group_key);
// Where a result leads: "Opens in Windows ↗", "{section} · {page}" or the section name alone.
std::string search_destination(const core_model::SettingEntry& entry);

// ---- The content pane ------------------------------------------------------------------------
// The current section's page (or its loading placeholder), as the content pane shows it.
ui::Element section_content(const App& app);

}  // namespace zel_app
