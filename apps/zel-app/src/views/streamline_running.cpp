// Streamline's What's running tab: private memory by group, the service-host note, the search box
// and the processes in four collapsible groups.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "streamline_parts.h"
#include "zel_app/kit/buttons.h"
#include "zel_app/kit/cards.h"
#include "zel_app/kit/filters.h"
#include "zel_app/kit/gating.h"
#include "zel_app/kit/layout.h"
#include "zel_app/kit/lists.h"
#include "zel_app/kit/panels.h"
#include "zel_app/kit/rows.h"
#include "zel_app/kit/tooltips.h"
#include "zel_app/styles.h"

namespace zel_app {

namespace {

using Group = win_api::ProcessGroup;
using R = BackendRequest;

// Each expanded group shows at most this many rows until its "Show all" button is pressed.
constexpr std::size_t kRowsPerGroup = 40;

struct GroupInfo {
    Group group;
    Tone tone;
    // A pointer to a member of the inventory, so one table entry can read that group's
    // private-memory total with inventory.*sum.
    float win_api::ProcessInventory::*sum;
};

// This order drives the segments of the memory bar, the legend badges and the group cards alike.
constexpr GroupInfo kGroups[] = {
    {Group::AppsInUse, Tone::Accent, &win_api::ProcessInventory::apps_private_mb},
    {Group::BackgroundAndStartup, Tone::Success, &win_api::ProcessInventory::background_private_mb},
    {Group::WindowsServices, Tone::Warning, &win_api::ProcessInventory::services_private_mb},
    {Group::WindowsCore, Tone::Neutral, &win_api::ProcessInventory::core_private_mb},
};

// Collapsed and expanded groups are stored as the uint8 values of the enum. Lookup is a linear
// scan over that small list.
bool listed(const std::vector<std::uint8_t>& groups, Group group) {
    return std::find(groups.begin(), groups.end(), static_cast<std::uint8_t>(group)) != groups.end();
}

// Puts the separator only between names. An empty list gives an empty string.
std::string joined(const std::vector<std::string>& names, std::string_view separator) {
    std::string out;
    for (const auto& name : names) {
        if (!out.empty()) out += separator;
        out += name;
    }
    return out;
}

ui::Element process_row(const App& app, const win_api::ProcessEntry& entry) {
    // Builds a line such as "name · PID 42 · 12.5 private MB". When no private size was read, the
    // line ends in "Protected" instead.
    std::string description = entry.name + " · PID " + std::to_string(entry.pid) + " · " +
                              (entry.private_mb ? fixed_decimals(*entry.private_mb, 1) + " private MB" : "Protected");
    // Only service hosts list their hosted services, for example " · Spooler, Themes".
    if (entry.group == Group::WindowsServices && !entry.services.empty())
        description += " · " + joined(entry.services, ", ");
    std::optional<ui::Element> control;
    // The group picks the single control on the row, if there is one. Core processes get a badge
    // only. Apps in use get no control at all.
    switch (entry.group) {
        case Group::WindowsCore: control = status_badge("Protected core", Tone::Neutral); break;
        case Group::WindowsServices:
            if (!entry.services.empty())
                control = action_button("Open in Services →", Message(Message::OpenServicesFiltered{entry.services.front()}));
            break;
        case Group::BackgroundAndStartup:
            if (entry.startup_entry_id) {
                // Falls back to the process's display name when the startup entry has no name of
                // its own.
                const std::string name = entry.startup_entry_name.value_or(entry.display_name);
                // The tip names the entry the button disables, so a shared program is never a guess.
                control = with_tooltip(action_button("Don't start at sign-in",
                                                     request_message(app, R::SetStartupEnabled{*entry.startup_entry_id,
                                                                                               name, false})),
                                       "Stops the startup entry \u201c" + name + "\u201d from starting at sign-in.",
                                       TooltipPosition::Top);
            }
            break;
        case Group::AppsInUse: break;
    }
    return section_card(setting_row(entry.display_name, std::move(description), std::move(control)));
}

ui::Element group_card(const App& app, const win_api::ProcessInventory& inventory, Group group,
                       const std::string& query) {
    // Collects pointers to every process that matches the group and the lowered query. The header
    // count is taken from this list, so it reflects the filter.
    const ProcessFilter filter = process_filter(group, query);
    std::vector<const win_api::ProcessEntry*> matching;
    for (const auto& entry : inventory.processes)
        if (filter(entry)) matching.push_back(&entry);
    const bool collapsed = listed(app.collapsed_running_groups, group);
    // The toggle messages carry the group as its raw byte, the same form stored in the collapsed
    // and expanded lists.
    const auto byte = static_cast<std::uint8_t>(group);

    ui::Column content = ui::column(action_button(std::string(collapsed ? "▸" : "▾") + " " +
                                                      std::string(win_api::process_group_label(group)) + " (" +
                                                      std::to_string(matching.size()) + ")",
                                                  Message(Message::ToggleRunningGroup{byte}))
                                        .style(ghost_button_style));
    if (!collapsed) {
        // An expanded group shows every match. Otherwise at most kRowsPerGroup are shown, for
        // example 40 of 95.
        const std::size_t shown =
            listed(app.expanded_running_groups, group) ? matching.size() : std::min(matching.size(), kRowsPerGroup);
        for (std::size_t i = 0; i < shown; ++i) content.push(process_row(app, *matching[i]));
        // A collapsed group shows only its header. An open group shows either the empty message
        // or, when rows were cut, a "Show all (N)" button.
        if (matching.empty())
            content.push(body_text("No matching processes"));
        else if (shown < matching.size())
            content.push(action_button("Show all (" + std::to_string(matching.size()) + ")",
                                       Message(Message::ToggleRunningGroupAll{byte})));
    }
    return card(std::move(content).spacing(8));
}

}  // namespace

ui::Element streamline_running_view(const App& app, const win_api::ProcessInventory& inventory) {
    // The total is the sum, in MB, of the four group totals. It is used for the bar shares and for
    // the GB figure.
    double total = 0;
    for (const GroupInfo& g : kGroups) total += inventory.*g.sum;

    std::optional<Message> refresh;
    // Refresh is offered only when no change is running and no display trial is pending.
    if (!app.busy && !app.display_trial) refresh = Message(Message::StreamlineRunningRefresh{});

    ui::Row bar = ui::row().spacing(2).width(ui::Length::fill());
    std::vector<ui::Element> legend;
    for (const GroupInfo& g : kGroups) {
        const float sum = inventory.*g.sum;
        // Groups with no memory get no bar segment but still keep their legend badge.
        if (sum > 0 && total > 0) {
            // The share is scaled to parts per ten thousand and rounded. For example, 300 of 1200
            // MB gives 2500. Clamping to [1, 65535] keeps a tiny nonzero group as a sliver and
            // bounds the fill portion.
            const double share = std::clamp(std::round(sum / total * 10000.0), 1.0, 65535.0);
            bar.push(ui::container(ui::space())
                         .width(ui::Length::fill_portion(static_cast<unsigned>(share)))
                         .height(ui::Length::fixed(10))
                         .style(tone_block_style_fn(g.tone)));
        }
        // The legend count covers every process in the group, with no search filter applied.
        const auto count = std::count_if(inventory.processes.begin(), inventory.processes.end(),
                                         [&](const auto& p) { return p.group == g.group; });
        legend.push_back(status_badge(std::string(win_api::process_group_label(g.group)) + " · " +
                                          fixed_decimals(sum, 0) + " private MB · " + std::to_string(count),
                                      g.tone));
    }

    // The total is shown in GB, so 3072 MB becomes "3.00 GB attributed private RAM". A host count
    // of 1 uses the singular "Service Host".
    ui::Element summary =
        card(ui::column(row_pair(ui::text("Processes & private memory").size(16).font(semibold_font()),
                                 action_button("Refresh", std::move(refresh))),
                        ui::text(std::to_string(inventory.process_count) + " processes · " +
                                 std::to_string(inventory.service_host_count) +
                                 (inventory.service_host_count == 1 ? " Service Host · " : " Service Hosts · ") +
                                 fixed_decimals(total / 1024.0, 2) + " GB attributed private RAM"),
                        std::move(bar), ui::WrappingRow(std::move(legend)).spacing(8).line_spacing(8))
                 .spacing(12),
             true);

    ui::Column page =
        ui::column(std::move(summary),
                   callout(Tone::Accent,
                           ui::text("This PC has " + fixed_decimals(inventory.total_ram_gb, 1) +
                                    " GB RAM. On PCs with more than 3.5 GB RAM, Windows 11 intentionally runs many "
                                    "services in separate svchost.exe processes. This is normal and helps keep a "
                                    "failure in one service from affecting others.")
                               .width(ui::Length::fill())),
                   list_search_box(app, "Search processes, paths or hosted services",
                                   "Filter by program name, image path or hosted service."))
            .spacing(14)
            .width(ui::Length::fill());
    // The query is lowered once and shared by all four group cards.
    const std::string query = lowered_list_query(app);
    for (const GroupInfo& g : kGroups) page.push(group_card(app, inventory, g.group, query));
    return page;
}

}  // namespace zel_app
