// The Diagnostics & Hosts tab of Firewall & Admin: Windows Search, Remote Desktop, the hosts file
// editor with its confirmed save, and the recent system errors.
#include "core_model/admin_validation.h"
#include "core_model/text.h"
#include "zel_app/kit/buttons.h"
#include "zel_app/kit/cards.h"
#include "zel_app/kit/constructors.h"
#include "zel_app/kit/gating.h"
#include "zel_app/kit/layout.h"
#include "zel_app/kit/panels.h"
#include "zel_app/kit/rows.h"
#include "zel_app/kit/tooltips.h"
#include "zel_app/pages/firewall.h"
#include "zel_app/styles.h"

namespace zel_app {

namespace {

using ui::Length;
using C = core_model::AdminCommand;

// Builds the Diagnostics & Hosts tab from a DiagnosticsReport: a two-up grid with the Windows
// Search status and the Remote Desktop control, then the hosts editor card and the recent event
// list, each wrapped in a card. diagnostics_hosts_view is the entry point. It works out once
// whether the FirewallTasks section may act and passes that to the two cards that change settings;
// the Search and event cards only open Windows tools through request_message. A hosts save is a
// confirmation message that wraps an elevated WriteHostsFile command, using this prompt text. It
// is built only when the edited text differs from the report and passes every check.
inline constexpr const char* kHostsPrompt = "Replace the Windows hosts file with this text?";

// Every tooltip in this file sits above its control, so this wrapper fixes the position in one
// place.
ui::Element tip_above(ui::Element content, std::string tip) {
    return with_tooltip(std::move(content), std::move(tip), TooltipPosition::Top);
}

// The service string from the report is both the badge text and the input to status_tone, so the
// badge colour follows whatever Windows reported.
ui::Element search_card(const App& app, const win_api::DiagnosticsReport& report) {
    return ui::column(section_header("Search Indexing", "Windows Search service (WSearch)"),
                      ui::row(status_badge(report.search_service, status_tone(report.search_service)),
                              tip_above(action_button("Open Services ↗",
                                                      request_message(app, BackendRequest::OpenInWindows{"services.msc"})),
                                        "Open Windows Services to inspect the Windows Search service."))
                          .spacing(10)
                          .align_y(ui::Alignment::Center))
        .spacing(10);
}

ui::Element remote_desktop_card(const win_api::DiagnosticsReport& report, bool can_act) {
    // An immediately invoked lambda lets both branches, the warning badge or the toggler, yield
    // the one Element that goes under the header.
    ui::Element control = [&]() -> ui::Element {
        // On an edition without Remote Desktop support the badge replaces the toggler entirely,
        // whatever can_act says.
        if (!report.remote_desktop_supported)
            return tip_above(status_badge("Windows Pro or Enterprise required", Tone::Warning),
                             "This Windows edition cannot host Remote Desktop connections.");
        ui::Toggler toggle = ui::toggler(report.remote_desktop_enabled).label("Remote Desktop [Admin]").text_size(14).size(16).spacing(12);
        // When the section may not act, no handler is attached, so the toggler shows the reported
        // state but cannot be flipped.
        if (can_act) std::move(toggle).on_toggle(remote_desktop_toggle());
        return tip_above(std::move(toggle), "Allow Remote Desktop connections to this PC with administrator approval.");
    }();
    return ui::column(section_header("Remote Desktop", "Allow other PCs to connect to this one"), std::move(control))
        .spacing(10);
}

ui::Element hosts_card(const App& app, const win_api::DiagnosticsReport& report, bool can_act) {
    // The editor text is read again on every render, so the checks below always see the current
    // edit.
    std::string text = app.hosts_editor.text();
    // Both conditions are needed: an edit typed back to exactly the file's reported content sets
    // the dirty flag but hides the badge and the save.
    bool changed = app.hosts_dirty && text != report.hosts_content;
    C write = C::WriteHostsFile{text};
    // Validation runs on every render, even with no edit, and its reason text is shown in red
    // under Save whenever no read-only reason takes precedence.
    std::optional<std::string> invalid = core_model::validate_admin_command(write);
    // A file that could not be shown exactly, or is too large to write back, is never saved from here.
    std::optional<std::string> read_only = hosts_editor_read_only_reason(app);

    // Save stays without a message unless all four conditions hold: a real change, no validation
    // error, no read-only reason and permission to act.
    std::optional<Message> save;
    if (changed && !invalid && !read_only && can_act)
        save = Message(Message::RequestConfirmation{kHostsPrompt, BackendRequest(BackendRequest::Elevated{std::move(write)})});

    ui::Row header = ui::row(ui::container(section_header("Hosts file", "Local host name mappings used by Windows"))
                                 .width(Length::fill()))
                         .spacing(8)
                         .align_y(ui::Alignment::Center);
    // The badge is pushed after the fill-width header container, so it sits at the right edge of
    // the row.
    if (changed) header.push(status_badge("Unsaved changes", Tone::Accent));

    ui::Row save_row = ui::row(tip_above(action_button("Save Hosts [Admin]", std::move(save)).style(primary_button_style),
                                         "Review and confirm replacement of the Windows hosts file."))
                           .spacing(10)
                           .align_y(ui::Alignment::Center);
    // Only one note is shown: a read-only reason wins over a validation error.
    if (read_only)
        save_row.push(ui::text(*read_only).size(12).style(warning_text_style).width(Length::fill()));
    else if (invalid)
        save_row.push(ui::text(*invalid).size(12).style(danger_text_style).width(Length::fill()));

    // The editor always sends its edit actions, even when the section may not act; only the save
    // is gated.
    return ui::column(std::move(header),
                      tip_above(ui::text_editor(app.hosts_editor)
                                    .size(13)
                                    .padding(10)
                                    .height(240)
                                    .on_action(hosts_editor_action()),
                                "Review or edit the local host name mappings used by Windows."),
                      std::move(save_row))
        .spacing(10);
}

// The match is a case-insensitive substring test, so "Critical" or "Error" become Danger, and any
// other level, such as "Warning", becomes Warning.
Tone event_tone(std::string_view level) {
    std::string lower = core_model::ascii_lower(level);
    return lower.find("critical") != std::string::npos || lower.find("error") != std::string::npos ? Tone::Danger
                                                                                                   : Tone::Warning;
}

ui::Element events_card(const App& app, const win_api::DiagnosticsReport& report) {
    ui::Column column =
        ui::column(ui::row(ui::container(section_header("Recent system errors", "Latest critical and error events"))
                               .width(Length::fill()),
                           tip_above(action_button("Open Event Viewer ↗",
                                                   request_message(app, BackendRequest::OpenInWindows{"eventvwr.msc"})),
                                     "Open the full Windows event logs."))
                       .spacing(8)
                       .align_y(ui::Alignment::Center))
            .spacing(10);
    // With no events only this line follows the header, because the loop below pushes nothing.
    if (report.recent_events.empty()) column.push(body_text("No recent system errors reported."));
    for (const auto& event : report.recent_events) {
        // A divider goes before every event, the first one included, so the first event is also
        // separated from the header row.
        column.push(divider());
        column.push(ui::column(ui::row(status_badge(event.level, event_tone(event.level)),
                                       ui::text(event.provider).font(semibold_font()),
                                       body_text("Event " + std::to_string(event.event_id)))
                                   .spacing(8)
                                   .align_y(ui::Alignment::Center),
                               body_text(event.time_created), ui::text(event.message).size(13))
                        .spacing(4));
    }
    return column;
}

}  // namespace

ui::Element diagnostics_hosts_view(const App& app, const PageSnapshot& data) {
    // Without a diagnostics report no cards are built, only the empty state.
    if (!data.diagnostics) return empty_state("Diagnostics unavailable.");
    const win_api::DiagnosticsReport& report = *data.diagnostics;
    // Permission is taken from the FirewallTasks section, and this tab uses the same gate for
    // Remote Desktop and the hosts save.
    bool can_act = section_can_act(app, Section::FirewallTasks);
    return ui::column(two_up_grid(app, card(search_card(app, report)), card(remote_desktop_card(report, can_act))),
                      card(hosts_card(app, report, can_act)), card(events_card(app, report)))
        .spacing(14);
}

}  // namespace zel_app
