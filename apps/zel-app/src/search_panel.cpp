// The floating panel of global settings-search results under the header's search box.
#include "zel_app/kit/buttons.h"
#include "zel_app/kit/layout.h"
#include "zel_app/kit/tooltips.h"
#include "zel_app/styles.h"
#include "zel_app/view.h"

namespace zel_app {

using ui::Alignment;
using ui::Element;
using ui::Length;

namespace {

// Links a section and group key to the page name shown as a result's destination.
struct PageName {
    Section section;
    std::string_view group_key;
    std::string_view name;
};

// The panel's own wording, which differs in places from the pages' tab labels.
constexpr PageName kPageNames[] = {
    {Section::Overview, "env", "Environment & Credentials"},
    {Section::Overview, "storage", "Storage Cleanup"},
    {Section::Overview, "specs", "Specs & Drives"},
    {Section::Network, "vpn", "VPN"},
    {Section::Network, "wifi", "Wi-Fi"},
    {Section::Network, "proxy", "Proxy"},
    {Section::Network, "adapters", "Adapters & DNS"},
    {Section::Devices, "input", "Mouse & Touchpad"},
    {Section::Devices, "manager", "Device Manager"},
    {Section::Devices, "printers", "Printers"},
    {Section::Devices, "bluetooth", "Bluetooth"},
    {Section::Devices, "controllers", "Game Controllers"},
    {Section::Apps, "startup", "Startup"},
    {Section::Apps, "apps", "Installed Apps"},
    {Section::FirewallTasks, "tasks", "Scheduled Tasks"},
    {Section::FirewallTasks, "firewall", "Firewall"},
    {Section::FirewallTasks, "diagnostics", "Diagnostics & Hosts"},
    {Section::Behavior, "notifications", "Notifications & Focus"},
    {Section::Behavior, "clipboard", "Clipboard & Snap"},
    {Section::Behavior, "developer", "Developer & Features"},
    {Section::Behavior, "gaming", "Gaming"},
    {Section::Streamline, "running", "What's running"},
    {Section::Streamline, "changes", "Changes"},
    {Section::Streamline, "tuneup", "Tune-up"},
    {Section::Personalize, "fonts", "Fonts"},
    {Section::Personalize, "taskbar", "Taskbar"},
    {Section::Personalize, "appearance", "Appearance"},
};

// Smaller, secondary-coloured text, used for descriptions and the result count.
ui::Text secondary(std::string text) { return ui::text(std::move(text)).size(12).style(secondary_text_style); }

// Builds one clickable result: the title with an optional description on the left and a
// destination badge on the right. first marks the top hit, which gets a semibold title and the
// selected navigation style. This matches the "Enter to open" hint in the heading.
Element result_row(const App& app, const core_model::SettingEntry& entry, bool first) {
    bool external = entry.external_target.has_value();
    std::string destination = search_destination(entry);

    ui::Text title = ui::text(entry.title).font(first ? semibold_font() : ui::Font{});
    // The texts take the width the badge leaves, so the badge keeps its own.
    ui::Column texts = ui::column(std::move(title)).spacing(2).width(Length::fill());
    // Entries with an empty description show the title alone.
    if (!entry.description.empty()) texts.push(secondary(entry.description));

    // External targets get a neutral badge; in-app destinations get an accent one.
    Element badge = with_tooltip(status_badge(destination, external ? Tone::Neutral : Tone::Accent),
                                 "Open this setting at the displayed destination.", TooltipPosition::Top);
    // Opening a Windows page starts something outside the window: not while a change runs or a
    // display trial waits. The window's own pages always open.
    std::optional<Message> open;
    // open stays empty only for an external entry while app.busy or app.display_trial is set.
    // on_press_maybe then receives no message.
    if (!external || (!app.busy && !app.display_trial)) open = Message(Message::OpenSearchResult{entry});
    // The tooltip names the in-app destination, or says Windows for external targets.
    std::string tip = external ? std::string("Open this setting in Windows") : "Open " + destination;
    return with_tooltip(ui::button(ui::row(std::move(texts), std::move(badge)).spacing(10).align_y(Alignment::Center))
                            .width(Length::fill())
                            .padding({7, 10})
                            .style(nav_button_style_fn(first))
                            .on_press_maybe(std::move(open)),
                        std::move(tip), TooltipPosition::Left);
}

}  // namespace

// Linear scan in table order; the first entry matching both section and key wins. A key absent
// from the table gives nullopt, and search_destination then falls back to the bare section name.
std::optional<std::string_view> search_page_name(Section section, std::string_view group_key) {
    for (const PageName& page : kPageNames)
        if (page.section == section && page.group_key == group_key) return page.name;
    return std::nullopt;
}

// Example: an entry in Section::Network with group key "wifi" yields the section's display name, "
// · ", then "Wi-Fi". An external target returns before the section is read. An entry without a
// group key gets the section name alone.
std::string search_destination(const core_model::SettingEntry& entry) {
    if (entry.external_target) return "Opens in Windows ↗";
    std::string section(core_model::section_display_name(entry.section));
    if (entry.group_key)
        if (auto page = search_page_name(entry.section, *entry.group_key)) return section + " · " + std::string(*page);
    return section;
}

// Renders global_search_hits in their stored order. The heading reads "No matching settings", "1
// result" or, for example, "3 results". The Enter badge appears only when there is at least one
// hit.
Element search_results_view(const App& app) {
    const auto& hits = app.global_search_hits;
    std::size_t n = hits.size();
    ui::Row heading = ui::row(secondary(n == 0 ? std::string("No matching settings")
                                               : std::to_string(n) + " result" + (n == 1 ? "" : "s")))
                          .spacing(8)
                          .align_y(Alignment::Center);
    if (n > 0) heading.push(status_badge("Enter to open", Tone::Neutral));

    ui::Column rows = ui::Column().spacing(2);
    // Only index 0 is built with first set.
    for (std::size_t i = 0; i < n; ++i) rows.push(result_row(app, hits[i].entry, i == 0));

    // The scrollable shrinks to its rows, but the surrounding container caps the height at 340.
    // Longer lists therefore scroll inside the panel.
    return ui::container(ui::column(std::move(heading),
                                    ui::container(ui::scrollable(std::move(rows)).height(Length::shrink()))
                                        .max_height(340))
                             .spacing(8))
        .id(kSearchResultsId)
        .width(Length::fill())
        .padding(10)
        .style(search_panel_style);
}

}  // namespace zel_app
