// The Apps & Startup page: the installed desktop programs and app packages with their details,
// maintenance actions and a reviewed uninstall; the programs Windows starts at sign-in with their
// switch, folder and a reviewed removal.
#include <cstdio>

#include "zel_app/apps_startup.h"
#include "zel_app/kit/buttons.h"
#include "zel_app/kit/constructors.h"
#include "zel_app/kit/filters.h"
#include "zel_app/kit/gating.h"
#include "zel_app/kit/layout.h"
#include "zel_app/kit/lists.h"
#include "zel_app/kit/panels.h"
#include "zel_app/kit/rows.h"
#include "zel_app/kit/tooltips.h"
#include "zel_app/pages.h"
#include "zel_app/styles.h"

namespace zel_app {

using ui::Element;
using ui::Length;
using win_api::AppKind;
using win_api::InstalledApp;
using win_api::StartupEntry;

namespace {

// The details of a card sit beside their actions from this raw window width on.
constexpr float kDetailsBesideActions = 995.0f;
// Placeholder that present_or_unavailable returns, so a detail row shows this word instead of
// being blank.
constexpr const char* kUnavailable = "Unavailable";
// Tooltip on the confirm button of every confirmation_card; the same text serves both the
// uninstall and the startup-removal confirmations.
constexpr const char* kConfirmTip = "Run the action shown above and record it in Undo History.";
// Tooltip on the Cancel button of every confirmation_card.
constexpr const char* kCancelTip = "Close this confirmation without making changes.";

// An empty string counts as missing, the same as nullopt: nullopt → "Unavailable", "" →
// "Unavailable", "1.2" → "1.2".
std::string present_or_unavailable(const std::optional<std::string>& value) {
    return value && !value->empty() ? *value : std::string(kUnavailable);
}

// Every badge and button tip on this page goes through here, so all of them open above their
// control.
Element tip_above(Element content, std::string tip) {
    return with_tooltip(std::move(content), std::move(tip), TooltipPosition::Top);
}

// Pushed where an optional badge or button is left out, so the row or column still gets an element
// in that position.
Element nothing() { return ui::Space(Length::fixed(0), Length::fixed(0)); }

// Used for commands, paths and package names. WordOrGlyph wrapping lets a long unbroken string
// break between glyphs instead of running past the card edge.
ui::Text monospace_text(std::string text) {
    return ui::text(std::move(text))
        .font(ui::Font{"", ui::FontWeight::Normal, true})
        .size(12)
        .line_height(1.3f)
        .wrapping(ui::Wrapping::WordOrGlyph);
}

// Semibold title shared by the installed-app and startup summary rows.
ui::Text card_title(std::string text) { return ui::text(std::move(text)).font(semibold_font()).line_height(1.3f); }

// Only AppKind::Msix is labelled "MSIX"; every other kind is labelled "Win32".
std::string_view kind_label(AppKind kind) { return kind == AppKind::Msix ? "MSIX" : "Win32"; }

// A separator goes only between fields, never before the first one: {"A", "1.2"} → "A · 1.2",
// {"1.2"} → "1.2", {} → "". Callers pass fields that collect_present_fields has already filtered,
// so no empty field adds a stray separator.
std::string join_fields(const std::vector<std::string>& fields) {
    std::string out;
    for (const auto& field : fields) {
        if (!out.empty()) out += " · ";
        out += field;
    }
    return out;
}

std::string one_decimal(double value, const char* unit) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %s", value, unit);
    return text;
}

// The confirmation of a destructive action: what it acts on, the exact target, and the two buttons.
Element confirmation_card(std::string title, std::string kind_text, std::string target, std::optional<Message> confirm,
                          std::string confirm_label, Message cancel) {
    // A danger callout stacks the title, the kind text and the target in a monospace panel above
    // the two buttons. confirm is passed to action_button as given, possibly empty, while Cancel
    // always carries its message, so the card can be dismissed even when the action is not
    // allowed.
    return callout(Tone::Danger,
                   ui::column(ui::text(std::move(title)).font(semibold_font()).size(15).line_height(1.3f),
                              body_text(std::move(kind_text)), panel(monospace_text(std::move(target))),
                              ui::row(tip_above(action_button(std::move(confirm_label), std::move(confirm)), kConfirmTip),
                                      tip_above(action_button("Cancel", std::move(cancel)), kCancelTip))
                                  .spacing(8))
                       .spacing(8));
}

// Both pager rows around the cards, with an optional notice above them.
template <class T, class Card>
Element paged_list(const App& app, const std::vector<const T*>& rows, std::optional<std::string> empty_notice, Card card) {
    // Both the head and the pager receive the full row count. Only the rows from window.begin up
    // to window.end become cards.
    PageWindow window = page_window(rows.size(), app.list_page);
    ui::Column list = ui::column().spacing(8).width(Length::fill());
    // The notice appears only for an empty list when one was given. The installed-apps tab passes
    // none, and the head and pager still render below the notice.
    if (rows.empty() && empty_notice) list.push(empty_state(std::move(*empty_notice)));
    list.push(paged_list_head(rows.size(), window.page, window.pages));
    // rows holds pointers into the snapshot's vectors, so each card is built from the snapshot's
    // own entry.
    for (std::size_t i = window.begin; i < window.end; ++i) list.push(card(*rows[i]));
    list.push(pager_row(rows.size(), window.page, window.pages));
    return list;
}

// ---- Installed apps ---------------------------------------------------------------------------

std::optional<Message> review_uninstall(const InstalledApp& app, bool can_act) {
    // Review is offered only when the Apps section may act and the app has a registered uninstall
    // target. Otherwise the Uninstall button gets no message.
    if (!can_act || !app.uninstall_target) return std::nullopt;
    return Message(Message::ReviewUninstall{app});
}

// Used by both the summary row and the details actions, so both apply the same review rule.
Element uninstall_button(const InstalledApp& app, bool can_act) {
    return tip_above(action_button("Uninstall", review_uninstall(app, can_act)),
                     "Review the registered uninstall target before continuing.");
}

// The title column fills the spare width and pushes the badges and buttons to the right. The row
// then gets the size badge or a spacer, the kind badge, then Protected or Uninstall, then the
// Details toggle.
Element app_summary(const InstalledApp& installed, bool expanded, bool can_act) {
    ui::Row row = ui::row(ui::column(card_title(installed.display_name),
                                     body_text(join_fields(collect_present_fields(installed.publisher,
                                                                                  installed.display_version))))
                              .spacing(2)
                              .width(Length::fill()))
                      .spacing(8)
                      .align_y(ui::Alignment::Center);
    // If the app reports no estimated size, a zero-size spacer takes the badge's place.
    if (installed.estimated_size_kb)
        row.push(tip_above(status_badge(installed_size_badge_text(*installed.estimated_size_kb), Tone::Neutral),
                           "Installed size reported by the app."));
    else
        row.push(nothing());
    row.push(tip_above(status_badge(std::string(kind_label(installed.kind)), Tone::Accent),
                       installed.kind == AppKind::Msix ? "Windows app package." : "Traditional desktop program."));
    // A protected app shows a badge instead of the Uninstall button, so its summary never offers a
    // review.
    if (installed.is_protected)
        row.push(tip_above(status_badge("Protected", Tone::Neutral), "Windows protects this package from uninstall."));
    else
        row.push(uninstall_button(installed, can_act));
    // The message carries the app id. installed_apps_tab compares that id with app.expanded_app to
    // decide whether this card is expanded.
    row.push(tip_above(action_button(expanded ? "Hide details" : "Details", Message(Message::ToggleAppDetails{installed.id})),
                       "Show or hide installation information and available actions."));
    return row;
}

Element app_details(const App& app, const InstalledApp& installed, bool can_act) {
    // Layout is chosen from the raw window width. At 1000 the facts use two grid columns and sit
    // beside the actions; at 900 they use one column and the actions stack below.
    const bool wide = app.window_width >= kDetailsBesideActions;
    std::vector<Element> facts;
    facts.push_back(app_detail_row("Publisher", installed.publisher));
    facts.push_back(app_detail_row("Version", installed.display_version));
    facts.push_back(app_detail_row("Kind", std::string(kind_label(installed.kind))));
    // Always shown in megabytes here, for example 2048 KB → "2.0 MB". The summary badge switches
    // to gigabytes instead.
    facts.push_back(app_detail_row("Size", installed.estimated_size_kb
                                               ? std::optional(installed_size_megabytes(*installed.estimated_size_kb))
                                               : std::nullopt));
    facts.push_back(app_detail_row("Install date", installed.install_date));
    // This row shows any stored string. Only addresses that accepted_web_address accepts also get
    // the Open Website button.
    facts.push_back(app_detail_row("Info URL", installed.url_info_about));
    Element facts_grid = grid(wide ? 2 : 1, std::move(facts), 10);

    ui::Column actions = ui::column(section_caption("Actions")).spacing(6);
    // Each action slot gets either its button or a spacer, so the column keeps four entries after
    // the caption.
    if (installed.install_location)
        actions.push(tip_above(action_button("Open Install Folder",
                                             request_message(app, BackendRequest::OpenFileLocation{*installed.install_location})),
                               "Open the registered installation folder in File Explorer."));
    else
        actions.push(nothing());
    if (installed.modify_path)
        actions.push(tip_above(action_button("Modify / Repair", request_message(app, BackendRequest::ModifyApp{installed})),
                               "Launch the maintenance command registered by this app."));
    else
        actions.push(nothing());
    // accepted_web_address returns false for nullopt, so the dereference below runs only when an
    // address exists.
    if (accepted_web_address(installed.url_info_about))
        actions.push(tip_above(action_button("Open Website ↗",
                                             request_message(app, BackendRequest::OpenWebsite{*installed.url_info_about})),
                               "Open the app’s information URL in the default browser."));
    else
        actions.push(nothing());
    // A protected app gets a "Protected" button with no message in place of Uninstall.
    if (installed.is_protected)
        actions.push(tip_above(action_button("Protected", std::nullopt), "Windows protects this package from uninstall."));
    else
        actions.push(uninstall_button(installed, can_act));

    // When wide, the facts take three parts of the width and the actions take one; otherwise the
    // facts stack above the actions.
    Element overview = wide ? Element(ui::row(ui::container(std::move(facts_grid)).width(Length::fill_portion(3)),
                                              ui::container(std::move(actions)).width(Length::fill_portion(1)))
                                          .spacing(16))
                            : Element(ui::column(std::move(facts_grid), std::move(actions)).spacing(12));
    // Long values always sit below the overview at full width, whatever the layout. The last label
    // follows the kind, because for MSIX the uninstall target holds the package full name.
    return ui::container(ui::column(std::move(overview), app_detail_value("Install location", installed.install_location),
                                    app_detail_value("Modify command", installed.modify_path),
                                    app_detail_value(installed.kind == AppKind::Msix ? "Package full name" : "Uninstall command",
                                                     installed.uninstall_target))
                             .spacing(10))
        .padding({10, 0, 0, 0});
}

Element installed_apps_tab(const App& app, const PageSnapshot& data, const std::string& query, bool can_act) {
    ui::Column page = ui::column().spacing(14).width(Length::fill());
    // The target check guards the dereference of uninstall_target below. A pending app without a
    // target shows no confirmation.
    if (app.pending_uninstall && app.pending_uninstall->uninstall_target) {
        const InstalledApp& pending = *app.pending_uninstall;
        page.push(confirmation_card("Uninstall " + pending.display_name + "?",
                                    pending.kind == AppKind::Msix ? "MSIX package full name" : "Win32 uninstall command",
                                    *pending.uninstall_target,
                                    can_act ? std::optional(Message(Message::ConfirmUninstall{})) : std::nullopt,
                                    "Confirm uninstall", Message(Message::CancelUninstall{})));
    }
    // The filter names offered here are the values app.list_filter can take, and
    // collect_installed_apps passes that value on to InstalledAppFilter.
    page.push(list_toolbar(app, "Search installed apps", {"All", "Win32", "MSIX"}));
    // The pointers point into data.installed_apps and keep the snapshot's order.
    auto rows = collect_installed_apps(data.installed_apps, app.list_filter, query);
    page.push(paged_list(app, rows, std::nullopt, [&](const InstalledApp& installed) {
        // app.expanded_app holds a single id, so at most one installed-app card is expanded at a
        // time.
        const bool expanded = app.expanded_app && *app.expanded_app == installed.id;
        ui::Column body = ui::column(app_summary(installed, expanded, can_act)).spacing(12);
        if (expanded) body.push(app_details(app, installed, can_act));
        return section_card(std::move(body));
    }));
    return page;
}

// ---- Startup manager --------------------------------------------------------------------------

// What the removal acts on: a Run value, or a file in a Startup folder.
std::string startup_kind_text(const StartupEntry& entry) {
    // A Run-key location gives "<location> Registry Run entry", for example "HKCU Registry Run
    // entry". "CommonStartup" gives the all-users folder text, and any other location gives the
    // plain folder text.
    if (is_run_key_location(entry.location)) return entry.location + " Registry Run entry";
    return entry.location == "CommonStartup" ? "Startup-folder item of all users" : "Startup-folder item";
}

// Uses the same Run-key check as startup_kind_text, so the tooltip and the confirmation describe
// the same kind of target.
std::string remove_tip(const StartupEntry& entry) {
    return is_run_key_location(entry.location) ? "Review removal of the Registry Run entry."
                                               : "Review removal of the Startup-folder item.";
}

// The location line is ellipsized to stay on one line. Machine-wide entries get the Admin badge,
// and other entries a spacer.
Element startup_summary(const StartupEntry& entry, bool expanded) {
    return ui::row(ui::column(card_title(entry.name), body_text(entry.location).ellipsis()).spacing(2).width(Length::fill()),
                   status_badge(entry.enabled ? "Enabled" : "Disabled", entry.enabled ? Tone::Success : Tone::Neutral),
                   entry.machine_wide ? tip_above(status_badge("Admin", Tone::Warning),
                                                  "This machine-wide HKLM entry requires administrator approval.")
                                      : nothing(),
                   tip_above(action_button(expanded ? "Hide details" : "Details",
                                           Message(Message::ToggleStartupDetails{entry.id})),
                             "Show or hide the startup command, executable status, and controls."))
        .spacing(8)
        .align_y(ui::Alignment::Center);
}

Element startup_details(const App& app, const StartupEntry& entry, bool can_act) {
    // Without permission to act, the toggler is built with no on_toggle handler. startup_toggle
    // receives the entry id and name.
    ui::Toggler toggle = can_act ? ui::toggler(entry.enabled).label("Enabled").on_toggle(startup_toggle(entry.id, entry.name))
                                 : ui::toggler(entry.enabled).label("Enabled");
    Element switch_row =
        ui::row(tip_above(std::move(toggle), "Control whether this entry launches at sign-in."), ui::horizontal_space(),
                tip_above(status_badge(entry.executable_found ? "Executable found" : "Missing on disk",
                                       entry.executable_found ? Tone::Success : Tone::Danger),
                          "Whether Windows could resolve the startup executable to an existing file."))
            .spacing(8)
            .align_y(ui::Alignment::Center);

    Element values = ui::column(app_detail_value("Command line", entry.command),
                                app_detail_value("Registry location", startup_registry_location(entry.location)),
                                app_detail_value("Executable path", entry.executable_path))
                         .spacing(10);
    std::vector<Element> buttons;
    // The folder button appears only when a path was resolved and the file exists; otherwise a
    // spacer is used.
    if (entry.executable_path && entry.executable_found)
        buttons.push_back(tip_above(
            action_button("Open File Location", request_message(app, BackendRequest::OpenFileLocation{*entry.executable_path})),
            "Select the resolved executable in File Explorer."));
    else
        buttons.push_back(nothing());
    // Remove always appears, but it carries the review message only when the section may act.
    buttons.push_back(tip_above(
        action_button("Remove", can_act ? std::optional(Message(Message::ReviewStartupRemoval{entry})) : std::nullopt),
        remove_tip(entry)));
    // A wrapping row moves the buttons onto new lines when the actions column is too narrow for
    // both.
    Element actions = ui::WrappingRow(std::move(buttons)).spacing(8).line_spacing(8);

    const bool wide = app.window_width >= kDetailsBesideActions;
    // Same switch point as the app details, but here the values take three parts of the width and
    // the actions two.
    Element overview = wide ? Element(ui::row(ui::container(std::move(values)).width(Length::fill_portion(3)),
                                              ui::container(std::move(actions)).width(Length::fill_portion(2)))
                                          .spacing(16))
                            : Element(ui::column(std::move(values), std::move(actions)).spacing(10));
    return ui::column(std::move(switch_row), std::move(overview)).spacing(10);
}

Element startup_tab(const App& app, const PageSnapshot& data, const std::string& query, bool can_act) {
    ui::Column page = ui::column().spacing(14).width(Length::fill());
    // The confirmation's target is the entry's command line, the value the removal acts on.
    if (app.pending_startup_removal) {
        const StartupEntry& pending = *app.pending_startup_removal;
        page.push(confirmation_card("Remove " + pending.name + " from startup?", startup_kind_text(pending), pending.command,
                                    can_act ? std::optional(Message(Message::ConfirmStartupRemoval{})) : std::nullopt,
                                    "Confirm removal", Message(Message::CancelStartupRemoval{})));
    }
    // The startup list has no filter choices, so an empty list of names is passed.
    page.push(list_toolbar(app, "Find startup items", std::initializer_list<std::string_view>{}));
    auto rows = collect_matching_startup(data.startup_entries, query);
    // Unlike the installed-apps list, this list passes a notice, so an empty result says that
    // nothing matched.
    page.push(paged_list(app, rows, std::string("No matching startup items"), [&](const StartupEntry& entry) {
        // app.expanded_startup_entry holds a single id, so at most one startup card is open.
        const bool expanded = app.expanded_startup_entry && *app.expanded_startup_entry == entry.id;
        ui::Column body = ui::column(startup_summary(entry, expanded)).spacing(12);
        if (expanded) body.push(startup_details(app, entry, can_act));
        return section_card(std::move(body));
    }));
    return page;
}

}  // namespace

// The filter is built once from copies of the filter and query. The output holds pointers into
// apps in their original order, so apps must outlive the result.
std::vector<const InstalledApp*> collect_installed_apps(const std::vector<InstalledApp>& apps, std::string_view filter,
                                                        std::string_view query) {
    const InstalledAppFilter passes{std::string(filter), std::string(query)};
    std::vector<const InstalledApp*> out;
    for (const auto& installed : apps)
        if (passes(installed)) out.push_back(&installed);
    return out;
}

// An entry is kept when the query matches its name or its location. apps_view supplies a query
// that lowered_list_query has already lowered.
std::vector<const StartupEntry*> collect_matching_startup(const std::vector<StartupEntry>& entries, std::string_view query) {
    std::vector<const StartupEntry*> out;
    for (const auto& entry : entries)
        if (matches_query(query, entry.name) || matches_query(query, entry.location)) out.push_back(&entry);
    return out;
}

// Keeps the publisher, then the version, dropping empty ones: ("", "1.0") → {"1.0"}, ("A", "") →
// {"A"}.
std::vector<std::string> collect_present_fields(const std::string& publisher, const std::string& display_version) {
    std::vector<std::string> out;
    for (const std::string* field : {&publisher, &display_version})
        if (!field->empty()) out.push_back(*field);
    return out;
}

// A plain label above the value, with a missing or empty value shown as "Unavailable"; used in the
// facts grid.
Element app_detail_row(std::string label, std::optional<std::string> value) {
    return ui::column(body_text(std::move(label)).line_height(1.3f),
                      ui::text(present_or_unavailable(value)).line_height(1.3f).wrapping(ui::Wrapping::WordOrGlyph))
        .spacing(2);
}

// Same label-and-fallback rule as app_detail_row, but the value sits in a monospace panel for long
// commands and paths.
Element app_detail_value(std::string label, std::optional<std::string> value) {
    return ui::column(body_text(std::move(label)), panel(monospace_text(present_or_unavailable(value)))).spacing(4);
}

// Divides by 1024, so 1536 KB → "1.5 MB".
std::string installed_size_megabytes(std::uint32_t size_kb) { return one_decimal(size_kb / 1024.0, "MB"); }

// Values under 1024 MB stay in MB and larger ones switch to GB: 512000 KB → "500.0 MB", while
// 2097152 KB is 2048 MB → "2.0 GB".
std::string installed_size_badge_text(std::uint32_t size_kb) {
    const double megabytes = size_kb / 1024.0;
    return megabytes < 1024.0 ? one_decimal(megabytes, "MB") : one_decimal(megabytes / 1024.0, "GB");
}

bool accepted_web_address(const std::optional<std::string>& address) {
    return address && (address->starts_with("https://") || address->starts_with("http://"));
}

// Exactly three location codes count as Run keys; every other location is treated as a
// Startup-folder item.
bool is_run_key_location(std::string_view location) {
    return location == "HKCU" || location == "HKLM" || location == "HKLM32";
}

// Each Run-key code is expanded to its full key path, with HKLM32 mapped to the WOW6432Node path.
// Any other location is returned unchanged, for example "CommonStartup".
std::string startup_registry_location(std::string_view location) {
    if (location == "HKCU") return "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    if (location == "HKLM") return "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    if (location == "HKLM32") return "HKLM\\Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
    return std::string(location);
}

// The query is lowered once and the permission is checked once, then both are shared by whichever
// tab is drawn. Any tab value other than StartupManager draws the installed-apps tab.
Element apps_view(const App& app, const PageSnapshot& data) {
    std::vector<TabEntry> tabs;
    tabs.push_back(TabEntry{Message(Message::AppsTabSelected{AppsTab::InstalledApps}), "Installed apps",
                            app.apps_tab == AppsTab::InstalledApps,
                            "Browse installed desktop programs and Windows packages."});
    tabs.push_back(TabEntry{Message(Message::AppsTabSelected{AppsTab::StartupManager}), "Startup manager",
                            app.apps_tab == AppsTab::StartupManager, "Manage Registry Run entries that launch at sign-in."});
    const std::string query = lowered_list_query(app);
    const bool can_act = section_can_act(app, Section::Apps);
    Element tab = app.apps_tab == AppsTab::StartupManager ? startup_tab(app, data, query, can_act)
                                                          : installed_apps_tab(app, data, query, can_act);
    return ui::column(tab_bar(std::move(tabs)), std::move(tab)).spacing(14).width(Length::fill());
}

}  // namespace zel_app
