// System & Gaming: Gaming, Notifications & Focus, Clipboard & Snap and Developer & Features. Each
// switch sends its whole group with one value replaced; the core reloads the tab afterwards.
#include <algorithm>
#include <string>

#include "zel_app/app.h"
#include "zel_app/kit/buttons.h"
#include "zel_app/kit/cards.h"
#include "zel_app/kit/constructors.h"
#include "zel_app/kit/filters.h"
#include "zel_app/kit/gating.h"
#include "zel_app/kit/layout.h"
#include "zel_app/kit/lists.h"
#include "zel_app/kit/panels.h"
#include "zel_app/kit/pick_lists.h"
#include "zel_app/kit/rows.h"
#include "zel_app/kit/tooltips.h"
#include "zel_app/pages.h"
#include "zel_app/pages/system.h"

namespace zel_app {

namespace {

using R = BackendRequest;
using C = core_model::AdminCommand;

// Takes the usable content width, removes `less`, adds 14 and divides by the width of one column,
// rounding down. The result is clamped to between 1 and `at_most`, so a very narrow or negative
// width still gives one column. For example, a content width of 700 with less 40 and per 214 gives
// (700 - 40 + 14) / 214 = 3.1, which is 3 columns. The +14 means a width of exactly N*per - 14
// still fits N columns.
unsigned columns_for(float width, float less, float per, unsigned at_most) {
    auto columns = static_cast<unsigned>(std::max(content_width(width) - less + 14, 0.0f) / per);
    return std::clamp(columns, 1u, at_most);
}

// When disabled, the toggler is built without `on_toggle`, so it still shows its state but sends
// nothing, and the handler is dropped.
ui::Toggler bare_switch(bool on, bool enabled, ToggleHandler handler) {
    return enabled ? ui::toggler(on).on_toggle(std::move(handler)) : ui::toggler(on);
}

// A switch with its own label beside it.
ui::Element labeled_switch(std::string label, bool on, bool enabled, ToggleHandler handler, std::string tip) {
    // The lambda captures by reference and moves `label`; that is sound because exactly one of the
    // two branches below calls it, and only once.
    auto make = [&] { return ui::toggler(on).label(std::move(label)).text_size(14).size(16).spacing(12); };
    ui::Toggler toggler = enabled ? make().on_toggle(std::move(handler)) : make();
    return with_tooltip(std::move(toggler), std::move(tip), TooltipPosition::Top);
}

// Puts the label and description on the left of a setting row and a tooltip-wrapped switch on the
// right; the `enabled` gating is the same as in bare_switch.
ui::Element setting_switch(std::string label, std::string description, bool on, bool enabled, ToggleHandler handler,
                           std::string tip) {
    return setting_row(std::move(label), std::move(description),
                       with_tooltip(bare_switch(on, enabled, std::move(handler)), std::move(tip), TooltipPosition::Top));
}

// Large semibold headline used at the top of the Notifications and Clipboard cards to state the
// current on/off status.
ui::Text status_title(std::string text) {
    return ui::text(std::move(text)).size(19).line_height(1.3f).font(semibold_font());
}

// The three Gaming switches share one `current` snapshot of what Windows reported. Note that the
// DVR switch shows `g.game_dvr` but writes the request field `game_capture`. GPU scheduling is not
// part of that group: it uses its own `hags_toggle` and carries a permanent restart warning badge.
ui::Element gaming_tab(const App& app, const win_api::GamingSettings& g, bool enabled) {
    const R::SetGamingOptions current{g.game_mode, g.game_bar, g.game_dvr};
    auto gaming_card = [](ui::Element row) { return card(ui::column(std::move(row)).spacing(10)); };
    std::vector<ui::Element> cards;
    cards.push_back(gaming_card(setting_switch("Game Mode", "Prioritize the game you are playing", g.game_mode, enabled,
                                               request_flag_toggle(current, &R::SetGamingOptions::game_mode),
                                               "Optimize Windows while a game is running.")));
    cards.push_back(gaming_card(setting_switch("Xbox Game Bar", "Overlay for capture, widgets and chat", g.game_bar,
                                               enabled, request_flag_toggle(current, &R::SetGamingOptions::game_bar),
                                               "Control access to the Xbox Game Bar overlay.")));
    cards.push_back(gaming_card(setting_switch("Background Capture (Game DVR)", "Record recent gameplay in the background",
                                               g.game_dvr, enabled,
                                               request_flag_toggle(current, &R::SetGamingOptions::game_capture),
                                               "Allow Windows to record recent gameplay in the background.")));
    cards.push_back(card(
        ui::column(setting_switch("Hardware-Accelerated GPU Scheduling", "Lets the GPU manage its own memory · Admin",
                                  g.hardware_gpu_scheduling, enabled, hags_toggle(),
                                  "Change GPU scheduling with administrator approval. Restart Windows to apply."),
                   ui::row(status_badge("Restart required after changing GPU scheduling.", Tone::Warning)))
            .spacing(10)));
    // Each card is a grid cell, and the column count comes from the `gaming` entry of
    // behavior_columns for the current window width.
    return grid(behavior_columns(app.window_width).gaming, std::move(cards), 14);
}

ui::Element notifications_tab(const App& app, const win_api::NotificationSettings& n, bool enabled) {
    // The request fields are filled by position from toasts_enabled, lock_screen_toasts and
    // do_not_disturb. So the Do Not Disturb switch below writes `notification_center` and the
    // lock-screen switch writes `lock_screen`.
    const R::SetNotificationsEnabled current{n.toasts_enabled, n.lock_screen_toasts, n.do_not_disturb};
    const BehaviorColumns columns = behavior_columns(app.window_width);
    // Do Not Disturb takes precedence over the toast flag. DND on with toasts off still reads "Do
    // Not Disturb is on", and only with DND off does the toast flag choose between on and off.
    std::string status = n.do_not_disturb   ? "Do Not Disturb is on"
                         : n.toasts_enabled ? "Notifications are on"
                                            : "Notifications are off";
    ui::Element badge = n.do_not_disturb ? status_badge("Focus", Tone::Warning) : status_badge("Normal", Tone::Success);
    std::vector<ui::Element> switches;
    switches.push_back(labeled_switch("Global Notifications", n.toasts_enabled, enabled,
                                      request_flag_toggle(current, &R::SetNotificationsEnabled::notifications),
                                      "Allow Windows to show notification banners."));
    switches.push_back(labeled_switch("Do Not Disturb", n.do_not_disturb, enabled,
                                      request_flag_toggle(current, &R::SetNotificationsEnabled::notification_center),
                                      "Quiet notification banners while Do Not Disturb is on."));
    switches.push_back(labeled_switch("Lock Screen Notifications", n.lock_screen_toasts, enabled,
                                      request_flag_toggle(current, &R::SetNotificationsEnabled::lock_screen),
                                      "Show notifications while the PC is locked."));
    ui::Element overview =
        card(ui::column(ui::row(ui::column(section_caption("Notifications"), status_title(std::move(status))).spacing(3),
                                std::move(badge))
                            .spacing(8)
                            .align_y(ui::Alignment::Center),
                        grid(columns.notification_switches, std::move(switches), 12))
                 .spacing(14),
             true);

    // Sender rows are filtered by the lowercased search text from the app. When nothing matches, a
    // single line of text replaces the grid instead of showing an empty grid.
    auto rows = notification_sender_rows(n.apps, lowered_list_query(app), enabled);
    ui::Element senders = rows.empty() ? ui::Element(body_text("No matching notification senders."))
                                       : grid(columns.senders, std::move(rows), 8);
    ui::Element per_app = card(ui::column(section_header("App notifications", "Choose which apps can notify you"),
                                          list_search_box(app, "Search apps",
                                                          "Find Windows notification senders by name or app ID."),
                                          std::move(senders))
                                   .spacing(12));
    return ui::column(std::move(overview), std::move(per_app)).spacing(14);
}

// Each Snap and clipboard-history switch goes through multitasking_toggle with the full settings
// `m` and a member pointer. The Alt+Tab picker builds its own request the same way: a copy of `m`
// with one field changed.
ui::Element clipboard_tab(const App& app, const win_api::MultitaskingSettings& m, bool enabled) {
    using M = win_api::MultitaskingSettings;
    ui::Element clipboard = card(
        ui::column(section_caption("Clipboard"), status_title(m.clipboard_history ? "History is on" : "History is off"),
                   body_text("Press Windows + V to paste from recent items."),
                   labeled_switch("Clipboard History (Win+V)", m.clipboard_history, enabled,
                                  multitasking_toggle(m, &M::clipboard_history),
                                  "Keep recent clipboard items available through Windows+V."),
                   ui::row(with_tooltip(action_button("Clear Clipboard", request_message(app, R::ClearClipboard{})),
                                        "Remove the current clipboard contents.", TooltipPosition::Top)))
            .spacing(10),
        true);
    // The option values 0 to 3 are stored directly in `alt_tab_filter`, and the current value
    // chooses the selected entry.
    std::vector<PickOption> alt_tab{{"All tabs", 0}, {"5 most recent", 1}, {"3 most recent", 2}, {"Don't show tabs", 3}};
    ui::Element layout = card(
        ui::column(section_header("Window layout and switching", "Snap and Alt+Tab behavior"),
                   labeled_switch("Snap Windows", m.snap_windows, enabled, multitasking_toggle(m, &M::snap_windows),
                                  "Arrange windows by snapping them to screen edges."),
                   labeled_switch("Snap Assist", m.snap_assist, enabled, multitasking_toggle(m, &M::snap_assist),
                                  "Suggest other windows to fill space after snapping."),
                   labeled_switch("Snap Layouts Flyout", m.snap_assist_flyout, enabled,
                                  multitasking_toggle(m, &M::snap_assist_flyout),
                                  "Show layout choices when hovering over a window’s maximize button."),
                   labeled_pick_list("Alt+Tab Browser Tabs", std::move(alt_tab), m.alt_tab_filter, enabled,
                                     "Choose how many supported browser tabs appear in Alt+Tab.",
                                     [m](const PickOption& option) {
                                         // `m` is captured by value, so the request sends every
                                         // multitasking setting as it was rendered, with only the
                                         // Alt+Tab filter replaced.
                                         M next = m;
                                         next.alt_tab_filter = option.value;
                                         return Message(Message::Request{R::SetMultitasking{next}});
                                     }))
            .spacing(12));
    return two_up_grid(app, std::move(clipboard), std::move(layout));
}

// Shows the display name as the title when there is one, otherwise the key. The key is added as a
// second line only when a display name exists, so it never appears twice.
ui::Element feature_row(const win_api::OptionalFeature& feature) {
    const bool named = !feature.display_name.empty();
    ui::Column title = ui::column(ui::text(named ? feature.display_name : feature.key)).spacing(2);
    if (named) title.push(body_text(feature.key));
    ui::Element badge = feature.enabled ? status_badge("Enabled", Tone::Success) : status_badge("Disabled", Tone::Neutral);
    return ui::row(std::move(title).width(ui::Length::fill()),
                   with_tooltip(std::move(badge), "Current Windows optional feature state.", TooltipPosition::Top))
        .spacing(8)
        .align_y(ui::Alignment::Center);
}

// Developer Mode and long paths each use a dedicated toggle. The sudo picker sends an elevated
// SetDeveloperOptions that leaves its first two fields empty and carries only the chosen sudo
// value, 0 to 3.
ui::Element developer_tab(const App& app, const win_api::DeveloperSettings& d, bool enabled) {
    std::vector<ui::Element> panels;
    panels.push_back(panel(labeled_switch("Developer Mode [Admin]", d.developer_mode, enabled, developer_mode_toggle(),
                                          "Allow Windows developer mode with administrator approval.")));
    panels.push_back(panel(labeled_switch("Win32 Long Paths (>260 chars) [Admin]", d.long_paths, enabled,
                                          long_paths_toggle(), "Allow longer paths in compatible Win32 applications.")));
    std::vector<PickOption> sudo{{"Disabled", 0}, {"New window", 1}, {"Disable input", 2}, {"Inline", 3}};
    panels.push_back(panel(labeled_pick_list(
        "Sudo for Windows [Admin]", std::move(sudo), d.sudo_mode, enabled,
        "Choose how sudo runs elevated console commands on supported Windows versions.", [](const PickOption& option) {
            return Message(Message::Request{
                R::Elevated{C::SetDeveloperOptions{std::nullopt, std::nullopt, option.value}}});
        })));
    ui::Element developer =
        card(ui::column(row_pair(section_header("Developer options", "Tools for building and testing apps"),
                                 status_badge("Admin", Tone::Warning)),
                        grid(behavior_columns(app.window_width).developer, std::move(panels), 10))
                 .spacing(12));

    // The query is lowercased once, and a feature is shown when either its key or its display name
    // matches.
    const std::string query = lowered_list_query(app);
    ui::Column features = ui::column(
        row_pair(section_header("Windows Optional Features", "Installed state of optional components"),
                 with_tooltip(action_button("Open Windows Features ↗",
                                            request_message(app, R::OpenInWindows{"OptionalFeatures.exe"})),
                              "Open Windows Features to install or remove components.", TooltipPosition::Top)),
        list_search_box(app, "Search optional features", "Filter by display name or Windows feature name."));
    bool any = false;
    // Each matching feature is preceded by a divider, which also separates the first one from the
    // search box. `any` records whether anything matched so the "no matching" line can be shown
    // otherwise.
    for (const auto& feature : d.optional_features) {
        if (!matches_query(query, feature.key) && !matches_query(query, feature.display_name)) continue;
        any = true;
        features.push(divider());
        features.push(feature_row(feature));
    }
    if (!any) features.push(body_text("No matching optional features."));
    return ui::column(std::move(developer), card(std::move(features).spacing(10))).spacing(14);
}

}  // namespace

// Rows are kept in the order of `senders`, and a sender is kept if its display name or key
// matches. The label falls back to the key when the name is empty. The toggle is always addressed
// by key, so two senders with the same name still change the right app.
std::vector<ui::Element> notification_sender_rows(const std::vector<win_api::AppNotificationSetting>& senders,
                                                  std::string_view lowered_query, bool can_change) {
    std::vector<ui::Element> rows;
    for (const auto& sender : senders) {
        if (!matches_query(lowered_query, sender.display_name) && !matches_query(lowered_query, sender.key)) continue;
        rows.push_back(panel(labeled_switch(sender.display_name.empty() ? sender.key : sender.display_name,
                                            sender.enabled, can_change, app_notifications_toggle(sender.key),
                                            "Allow notifications from this app.")));
    }
    return rows;
}

// Switches are locked while the app is busy, during a display trial, or while the currently
// selected tab is being reloaded. The last case uses the same per-tab LoadKey as the empty-state
// check in system_features_view.
bool behavior_switches_enabled(const App& app) {
    LoadKey own{LoadKind::BehaviorTab, static_cast<std::uint8_t>(app.behavior_tab)};
    return !app.busy && !app.display_trial && !app.loads_in_flight.contains(own);
}

// Gives four column counts. For a content width of 1000 they are: min(1014/314, 2) = 2,
// min(974/214, 3) = 3, min(978/294, 2) = 2 and min(978/274, 3) = 3.
BehaviorColumns behavior_columns(float window_width) {
    return BehaviorColumns{columns_for(window_width, 0, 314, 2), columns_for(window_width, 40, 214, 3),
                           columns_for(window_width, 36, 294, 2), columns_for(window_width, 36, 274, 3)};
}

ui::Element system_features_view(const App& app, const PageSnapshot* data) {
    struct TabText {
        BehaviorTab tab;
        const char* label;
        const char* description;
        const char* unavailable;
    };
    // One row per tab: its enum value, tab label, subtitle, and the text shown when that tab's
    // data group is missing.
    static constexpr TabText kTabs[] = {
        {BehaviorTab::Gaming, "Gaming", "Configure gaming performance and capture.", "Gaming settings unavailable."},
        {BehaviorTab::NotificationsFocus, "Notifications & Focus",
         "Manage alerts, Do Not Disturb and notifications by app.", "Notification settings unavailable."},
        {BehaviorTab::ClipboardSnap, "Clipboard & Snap", "Configure clipboard history and window switching.",
         "Clipboard and Snap settings unavailable."},
        {BehaviorTab::DeveloperFeatures, "Developer & Features",
         "Review developer options and optional Windows components.", "Developer settings unavailable."},
    };
    std::vector<TabEntry> tabs;
    // Starts at the first tab, so the unavailable text always has a source even if `behavior_tab`
    // matches no row.
    const TabText* shown = &kTabs[0];
    for (const auto& t : kTabs) {
        tabs.push_back(TabEntry{Message::SystemTabSelected{t.tab}, t.label, app.behavior_tab == t.tab, t.description});
        if (app.behavior_tab == t.tab) shown = &t;
    }

    // With no snapshot at all, the empty state says "reading" only if this tab's load is in
    // flight. With a snapshot, the selected tab is drawn only when its data group is present;
    // otherwise that tab's own unavailable text is shown.
    ui::Element body = [&]() -> ui::Element {
        if (!data) {
            LoadKey own{LoadKind::BehaviorTab, static_cast<std::uint8_t>(app.behavior_tab)};
            return empty_state(app.loads_in_flight.contains(own) ? kReadingSettings : kSettingsUnavailable);
        }
        const bool enabled = behavior_switches_enabled(app);
        switch (app.behavior_tab) {
            case BehaviorTab::Gaming:
                if (data->gaming) return gaming_tab(app, *data->gaming, enabled);
                break;
            case BehaviorTab::NotificationsFocus:
                if (data->notifications) return notifications_tab(app, *data->notifications, enabled);
                break;
            case BehaviorTab::ClipboardSnap:
                if (data->multitasking) return clipboard_tab(app, *data->multitasking, enabled);
                break;
            case BehaviorTab::DeveloperFeatures:
                if (data->developer) return developer_tab(app, *data->developer, enabled);
                break;
        }
        return empty_state(shown->unavailable);
    }();
    return ui::column(tab_bar(std::move(tabs)), std::move(body)).spacing(14);
}

}  // namespace zel_app
