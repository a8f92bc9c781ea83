// The Time & Updates page: Windows Update with its installation progress and restart prompt, the
// clock and time zone, language and typing, the update policy form and the update history.
#include <cstdio>
#include <string>
#include <vector>

#include "core_model/admin_validation.h"
#include "time_updates_views.h"
#include "page_helpers.h"
#include "zel_app/kit/buttons.h"
#include "zel_app/kit/cards.h"
#include "zel_app/kit/constructors.h"
#include "zel_app/kit/gating.h"
#include "zel_app/kit/layout.h"
#include "zel_app/kit/panels.h"
#include "zel_app/kit/rows.h"
#include "zel_app/kit/tooltips.h"
#include "zel_app/pages.h"
#include "zel_app/styles.h"

namespace zel_app {

using ui::Element;
using ui::Length;
using C = core_model::AdminCommand;

namespace {

// Wraps an admin command in an Elevated backend request and passes it through request_message,
// which decides whether the button gets a message at all.
std::optional<Message> elevated(const App& app, C command) {
    return request_message(app, BackendRequest::Elevated{std::move(command)});
}

// ---- Windows Update -------------------------------------------------------------------------------

std::string update_state_line(const App& app) {
    // Checked in priority order: a running install, then a running scan, then no scan yet, then a
    // failed scan. Only after a successful scan does the presence of updates choose between the
    // last two lines.
    if (app.update_install.running) return "Installing updates…";
    if (app.update_scan_running) return "Checking for updates…";
    if (!app.update_scan) return "Check for the latest updates";
    if (!*app.update_scan) return "Update check failed";
    return app.update_scan->value().updates.empty() ? "You're up to date" : "Updates available";
}

// Before the first progress report arrives, only a "starting" line is shown. After that, the text
// shows the raw percent, while the bar clamps it to 100. For example, a reported 104 reads "104%"
// with a full bar.
Element install_progress(const UpdateInstall& install) {
    auto body = ui::column(ui::text("Windows Update progress").font(semibold_font())).spacing(8);
    if (!install.progress) {
        body.push(body_text("Starting Windows Update…"));
        return panel(std::move(body));
    }
    const auto& p = *install.progress;
    body.push(ui::row(ui::text(p.phase).width(Length::fill()),
                      ui::text(std::to_string(p.percent) + "%").font(semibold_font()))
                  .spacing(8));
    body.push(ui::progress_bar(0, 100, static_cast<float>(std::min<std::uint32_t>(p.percent, 100)))
                  .style(progress_bar_style_fn(Tone::Accent)));
    if (!p.current_title.empty())
        body.push(body_text(p.current_title + " (" + std::to_string(p.current_index) + " / " +
                            std::to_string(p.total_count) + ")"));
    // The byte line appears only when a total is known, so it never shows "0.0 / 0.0 MB".
    if (p.bytes_total != 0) body.push(body_text(megabytes_line(p.bytes_done, p.bytes_total)));
    return panel(std::move(body));
}

Element check_outcome(const App& app) {
    // Precondition: `app.update_scan` must hold a result. The caller checks this before calling,
    // and this function only tells a success from a failure.
    const auto& scan = *app.update_scan;
    if (!scan) return ui::text("Update check failed · " + scan.error()).size(13).style(danger_text_style);
    const auto& result = scan.value();
    auto title = ui::row(ui::text("Pending updates").font(semibold_font())).spacing(8);
    // "Install all" is offered only when the scan found updates. Each listed update also gets its
    // own install button through pending_update_row.
    if (!result.updates.empty())
        title.push(tip_above(action_button("Install all pending [Admin]", elevated(app, C::InstallWindowsUpdates{}))
                                 .style(primary_button_style),
                             "Download and install all pending Windows software updates. Requires administrator approval."));
    auto body = ui::column(std::move(title)).spacing(8);
    if (!result.checked_at.empty()) body.push(body_text("Last checked " + result.checked_at));
    for (const auto& update : result.updates) {
        body.push(divider());
        body.push(pending_update_row(app, update, true));
    }
    if (result.updates.empty()) body.push(body_text("No pending updates found"));
    return panel(std::move(body));
}

Element windows_update_panel(const App& app) {
    // Check, Restart and Confirm restart all get messages only when no scan or install is running
    // and the section may act. Otherwise they render without a message.
    bool idle = windows_update_idle(app);
    bool can_act = section_can_act(app, Section::TimeUpdates);
    std::optional<Message> restart;
    if (idle && can_act) restart = Message::AskRestart{};

    auto page = ui::column(ui::row(ui::column(section_caption("Windows Update"),
                                              ui::text(update_state_line(app)).size(19).line_height(1.3f).font(semibold_font()))
                                       .spacing(3)))
                    .spacing(14);
    std::optional<Message> check;
    if (idle && can_act) check = Message::CheckForUpdates{};
    // Wraps rather than squeezing a button when the panel is narrow.
    std::vector<Element> buttons;
    // While a scan runs, the label changes and `check` stays empty because the page is not idle,
    // so the button cannot start a second scan.
    buttons.push_back(tip_above(action_button(app.update_scan_running ? "Checking for updates…" : "Check for updates",
                                               std::move(check))
                                     .style(primary_button_style),
                                 "Scan for pending updates through Windows Update. The scan does not install updates."));
    buttons.push_back(tip_above(action_button("Open Windows Update ↗",
                                               request_message(app, BackendRequest::OpenInWindows{"ms-settings:windowsupdate"})),
                                 "Open Windows Settings to install updates and manage restart or servicing options."));
    // The plain Restart button is left out when Windows already needs a reboot. In that case the
    // same `restart` message moves into the warning callout below instead.
    if (!app.reboot_required)
        buttons.push_back(tip_above(action_button("Restart PC [Admin]", restart).style(danger_ghost_button_style),
                                    "Review and confirm a Windows restart. Requires administrator approval."));
    page.push(ui::WrappingRow(std::move(buttons)).spacing(8).line_spacing(8));
    if (app.update_install.running) page.push(install_progress(app.update_install));
    if (app.reboot_required) {
        page.push(callout(Tone::Warning,
                          ui::WrappingRow(ui::elements(ui::text("Restart required to finish updates").font(semibold_font()),
                                                       tip_above(action_button("Restart PC now [Admin]", restart)
                                                                     .style(danger_ghost_button_style),
                                                                 "Review the restart that Windows Update requires. Save "
                                                                 "your work first.")))
                              .spacing(8)
                              .line_spacing(8)));
    }
    // Restart is a two-step flow: AskRestart is sent from either Restart button, and this callout
    // appears only while `restart_confirmation_open` is set. Cancel is always active, but Confirm
    // is gated like the other actions.
    if (app.restart_confirmation_open) {
        std::optional<Message> confirm;
        if (idle && can_act) confirm = Message::ConfirmRestart{};
        page.push(callout(
            Tone::Danger,
            ui::column(ui::text("Restart this PC?").font(semibold_font()),
                       body_text("Save your work and close any open applications before restarting Windows."),
                       ui::row(tip_above(action_button("Confirm restart", std::move(confirm)).style(danger_button_style),
                                         "Restart Windows after administrator approval."),
                               tip_above(action_button("Cancel", Message::CancelRestart{}),
                                         "Close this confirmation and keep Windows running."))
                           .spacing(8))
                .spacing(6)));
    }
    // The last scan result is hidden during a scan or install, and is shown only once a scan
    // result exists.
    if (idle && app.update_scan) page.push(check_outcome(app));
    return page;
}

// ---- Clock and time zone --------------------------------------------------------------------------

Element clock_panel(const App& app, const PageSnapshot& data) {
    auto panel_body = ui::column(section_caption("Clock & timezone")).spacing(10);
    // The Sync button is built first so it is offered even when no time and region data was read.
    auto sync = tip_above(action_button("Sync clock now [Admin]", elevated(app, C::SyncSystemTime{})),
                          "Ask the Windows Time service to synchronize with its configured source. Windows requires "
                          "administrator approval.");
    if (!data.time_language) {
        panel_body.push(body_text("Time and region information unavailable"));
        panel_body.push(ui::row(std::move(sync)));
        return panel_body;
    }
    const auto& t = *data.time_language;
    panel_body.push(tip_above(ui::text(t.local_time).size(22).line_height(1.3f).font(semibold_font()),
                              "Local clock when these settings were read. Refresh to read it again."));
    panel_body.push(body_text(timezone_line(t)));
    panel_body.push(tip_above(body_text("Locale " + (t.locale.empty() ? std::string("—") : t.locale) + " · NTP server " +
                                        (t.ntp_server.empty() ? std::string("—") : t.ntp_server)),
                              "Windows locale for regional formats and the configured Network Time Protocol server."));

    // This is a full copy of the zone list. The pick list handler below takes ownership of it,
    // while `labels`, `index` and the selected name are taken from it first.
    std::vector<win_api::TimeZoneOption> zones = collect_timezone_names(t.time_zones);
    // A pending user choice takes precedence over the timezone Windows reports, and the first zone
    // with that id becomes the selection. If the id is not in the list, nothing is selected and
    // Set timezone stays inert.
    const std::string& wanted = app.timezone_choice ? *app.timezone_choice : t.timezone_id;
    std::optional<std::size_t> index;
    std::vector<std::string> labels;
    labels.reserve(zones.size());
    for (std::size_t i = 0; i < zones.size(); ++i) {
        labels.push_back(zones[i].display_name);
        if (!index && zones[i].timezone_id == wanted) index = i;
    }
    std::optional<std::string> shown;
    std::optional<Message> apply;
    if (index) {
        shown = zones[*index].display_name;
        // Apply is offered only when the selected zone differs from the current one, so picking
        // the zone already in use leaves the button inert.
        if (zones[*index].timezone_id != t.timezone_id) apply = elevated(app, C::SetTimeZone{zones[*index].timezone_id});
    }
    // The list shows display names; the id travels in the message.
    auto pick = ui::PickList(std::move(labels), std::move(shown), index,
                             [ids = std::move(zones)](std::size_t i) {
                                 // The picker passes back only an index, and the captured list
                                 // turns it into the timezone id sent with TimeZoneSelected.
                                 return ui::AnyMessage(Message(Message::TimeZoneSelected{ids[i].timezone_id}));
                             })
                    .placeholder("Select timezone")
                    .padding({6, 10})
                    .text_size(14)
                    .width(Length::fill());
    panel_body.push(tip_above(std::move(pick), "Choose a Windows timezone for this PC."));
    panel_body.push(ui::row(tip_above(action_button("Set timezone [Admin]", std::move(apply)).style(primary_button_style),
                                      "Apply this timezone to Windows with administrator approval."),
                            std::move(sync))
                        .spacing(8));
    return panel_body;
}

Element update_history(const App& app, const PageSnapshot& data) {
    auto block = ui::column(section_header("Update history", "Recently installed Windows updates")).spacing(14);
    // An empty history is reported as "unavailable" only when one of the snapshot errors begins
    // with "Update history". Otherwise the list is assumed to be truly empty.
    if (data.update_history.empty()) {
        bool failed = false;
        for (const auto& error : data.errors)
            if (error.size() >= 14 && error.starts_with("Update history")) failed = true;
        block.push(empty_state(failed ? "Update history unavailable" : "No update history reported"));
        return block;
    }
    auto rows = ui::column().spacing(8);
    // Dividers go between entries, never before the first one.
    bool first = true;
    for (const auto& entry : data.update_history) {
        if (!first) rows.push(divider());
        first = false;
        rows.push(pending_update_row(app, entry, false));
    }
    block.push(card(std::move(rows)));
    return block;
}

// ---- Language, typing and update policy ------------------------------------------------------------

Element language_panel(const App& app, const win_api::TimeLanguageSettings& t, bool edit) {
    std::string keyboards;
    // Joins the layouts as "A, B, C". With no layouts, the line ends with an empty value.
    for (const auto& layout : t.keyboard_layouts) {
        if (!keyboards.empty()) keyboards += ", ";
        keyboards += layout;
    }
    using OnToggle = std::function<ui::AnyMessage(bool)>;
    // Both typing switches start from the same reported pair. The spellcheck switch writes the
    // request field `spell_checking`. When editing is not allowed, each toggler gets an empty
    // std::function instead of a request.
    BackendRequest::SetTypingOption typing{t.autocorrect, t.spellcheck};
    auto toggle = [&](const char* label, bool on, bool BackendRequest::SetTypingOption::*field, const char* tip) {
        return tip_above(ui::toggler(on).label(label).on_toggle(edit ? OnToggle(request_flag_toggle(typing, field)) : OnToggle()),
                         tip);
    };
    return ui::column(section_header("Language & Typing", "Regional formats and spelling"),
                      ui::column(ui::text("Locale · " + t.locale).font(semibold_font()),
                                 body_text("Short date · " + t.short_date_format + "   Time · " + t.time_format),
                                 body_text("Keyboards · " + keyboards))
                          .spacing(3),
                      divider(),
                      toggle("Autocorrect", t.autocorrect, &BackendRequest::SetTypingOption::autocorrect,
                             "Automatically correct misspelled words in supported Windows text fields."),
                      toggle("Highlight Misspelled", t.spellcheck, &BackendRequest::SetTypingOption::spell_checking,
                             "Underline misspelled words in supported Windows text fields."),
                      ui::row(tip_above(action_button("Open Language & Region ↗",
                                                      request_message(app, BackendRequest::OpenInWindows{
                                                                               "ms-settings:regionlanguage"})),
                                        "Manage Windows display language, region and keyboards.")))
        .spacing(12);
}

// The handler keeps a copy of the draft as rendered, sets the single chosen optional field to the
// picked value, and sends the whole draft back as UpdatePolicyDraftChanged.
PickHandler draft_field(UpdatePolicyDraft draft, std::optional<std::uint32_t> UpdatePolicyDraft::*field) {
    return [draft, field](const PickOption& option) {
        UpdatePolicyDraft next = draft;
        next.*field = option.value;
        return Message(Message::UpdatePolicyDraftChanged{next});
    };
}

Element policy_panel(const App& app, const win_api::TimeLanguageSettings& t, bool edit) {
    // With no draft, every field starts empty. Each hour picker and the P2P switch then show what
    // Windows reports, while the Pause picker shows only the draft's own value.
    UpdatePolicyDraft draft = app.update_policy_draft.value_or(UpdatePolicyDraft{});
    auto hours = collect_hour_labels(0, 23);
    auto hour_pickers =
        ui::row(labeled_pick_list("Active Hours Start", hours, draft.active_hours_start.value_or(t.active_hours_start), edit,
                                  "Choose when active hours start in local time.",
                                  draft_field(draft, &UpdatePolicyDraft::active_hours_start)),
                labeled_pick_list("Active Hours End", hours, draft.active_hours_end.value_or(t.active_hours_end), edit,
                                  "Choose when active hours end in local time.",
                                  draft_field(draft, &UpdatePolicyDraft::active_hours_end)))
            .spacing(10);
    using OnToggle = std::function<ui::AnyMessage(bool)>;
    auto p2p = tip_above(ui::toggler(draft.delivery_opt_p2p.value_or(t.delivery_opt_p2p))
                             .label("Delivery Optimization P2P")
                             .on_toggle(edit ? OnToggle(update_policy_p2p_toggled(draft)) : OnToggle()),
                         "Allow Delivery Optimization to exchange update content with peers.");

    // No command exists until some draft field is set. If it exists, it is checked by the shared
    // admin validator. Save is active only with a command, no refusal, and editing allowed. For
    // example, an untouched draft keeps Save inert.
    std::optional<C> command = update_policy_command(draft, t);
    std::optional<std::string> refusal;
    if (command) refusal = core_model::validate_admin_command(*command);
    std::optional<Message> save;
    if (command && !refusal && edit) save = elevated(app, *command);

    auto body = ui::column(row_pair(section_header("Update Policy", "Active hours, pausing and delivery"),
                                    status_badge("Admin", Tone::Warning)),
                           std::move(hour_pickers),
                           labeled_pick_list("Pause Updates", collect_pause_options(), draft.pause_days, edit,
                                             "Choose how long to pause updates, or resume updates now.",
                                             draft_field(draft, &UpdatePolicyDraft::pause_days)),
                           body_text(t.pause_updates_expiry ? "Reported pause end · " + *t.pause_updates_expiry
                                                            : std::string("Windows reports no pause date.")),
                           std::move(p2p))
                    .spacing(12);
    // Active hours Windows would ignore are never sent: the reason stands above the button.
    if (refusal) body.push(refusal_text(*refusal));
    body.push(ui::row(tip_above(action_button("Save Update Policy [Admin]", std::move(save)).style(primary_button_style),
                                "Save the selected Windows Update policy changes with administrator approval.")));
    return body;
}

}  // namespace

// Idle means neither an update install nor an update scan is running. This gates both the Windows
// Update actions and the policy and typing edits.
bool windows_update_idle(const App& app) { return !app.update_install.running && !app.update_scan_running; }

std::string megabytes_line(std::uint64_t done, std::uint64_t total) {
    char text[96];
    // Uses decimal megabytes with one decimal place. For example, done 52,428,800 and total
    // 104,857,600 bytes give "52.4 / 104.9 MB".
    std::snprintf(text, sizeof text, "%.1f / %.1f MB", static_cast<double>(done) / 1e6, static_cast<double>(total) / 1e6);
    return text;
}

std::string timezone_line(const win_api::TimeLanguageSettings& t) {
    // The magnitude is taken in 64 bits before dividing, so a negative offset gives positive hours
    // and minutes. For example, -330 minutes becomes "UTC-05:30" and 60 becomes "UTC+01:00".
    std::int64_t offset = t.utc_offset_minutes;
    std::int64_t magnitude = offset < 0 ? -offset : offset;
    char text[32];
    std::snprintf(text, sizeof text, "UTC%c%02lld:%02lld", offset < 0 ? '-' : '+', static_cast<long long>(magnitude / 60),
                  static_cast<long long>(magnitude % 60));
    return t.timezone_display + " · " + text + " · DST " + (t.daylight_active ? "active" : "inactive");
}

std::vector<win_api::TimeZoneOption> collect_timezone_names(const std::vector<win_api::TimeZoneOption>& zones) {
    return std::vector<win_api::TimeZoneOption>(zones.begin(), zones.end());
}

std::vector<PickOption> collect_hour_labels(std::uint32_t first, std::uint32_t last) {
    std::vector<PickOption> options;
    // Reserves one slot per hour from first to last inclusive, for example 24 for 0 to 23.
    // fold_hour_labels fills the slots in.
    if (first <= last) options.reserve(static_cast<std::size_t>(last - first) + 1);
    fold_hour_labels(first, last, options);
    return options;
}

std::vector<PickOption> collect_pause_options() {
    // Values are days, and 0 is the "resume now" choice, not an empty selection.
    return {{"Resume (0 days)", 0}, {"1 week (7 days)", 7}, {"2 weeks (14 days)", 14}, {"5 weeks (35 days)", 35}};
}

std::optional<C> update_policy_command(const UpdatePolicyDraft& draft, const win_api::TimeLanguageSettings& t) {
    // A draft equal to an empty draft produces no command at all, which is what keeps Save inert
    // before any edit.
    if (draft == UpdatePolicyDraft{}) return std::nullopt;
    C::SetUpdatePolicy command;
    // Once either hour was edited the two travel as a pair, the other from what Windows reports.
    if (draft.active_hours_start || draft.active_hours_end) {
        command.active_hours_start = draft.active_hours_start.value_or(t.active_hours_start);
        command.active_hours_end = draft.active_hours_end.value_or(t.active_hours_end);
    }
    // Pause days and P2P are passed on as optionals, so fields left empty in the draft stay empty
    // in the command.
    command.pause_days = draft.pause_days;
    command.delivery_opt_p2p = draft.delivery_opt_p2p;
    return C{command};
}

Element pending_update_row(const App& app, const win_api::PendingUpdate& update, bool pending) {
    // The detail line starts with the KB articles, or a dash. Pending updates then add their size
    // in MB; history entries add their date, or a dash when the date is missing or empty.
    std::string detail = joined_or_dash(update.kb_articles) + " · ";
    if (pending) detail += std::to_string(update.size_mb) + " MB";
    else detail += update.date && !update.date->empty() ? *update.date : std::string("—");
    auto row = ui::row(ui::column(ui::text(update.title), body_text(std::move(detail))).spacing(2).width(Length::fill()))
                   .spacing(8)
                   .align_y(ui::Alignment::Center);
    if (update.is_mandatory)
        row.push(tip_above(status_badge("Mandatory", Tone::Warning), "Windows Update marks this update as mandatory."));
    // A pending update gets an elevated install for its own update id. A history entry shows only
    // its installed state.
    if (pending) {
        row.push(tip_above(action_button("Install [Admin]", elevated(app, C::InstallWindowsUpdates{{update.update_id}})),
                           "Download and install this update with administrator approval."));
    } else {
        row.push(update.is_installed ? status_badge("Installed", Tone::Success) : status_badge("Not installed", Tone::Neutral));
    }
    return row;
}

std::pair<Element, Element> language_policy_panels(const App& app, const win_api::TimeLanguageSettings& settings) {
    // Both panels share one edit flag: idle Windows Update and permission for the Time & Updates
    // section.
    bool edit = windows_update_idle(app) && section_can_act(app, Section::TimeUpdates);
    return {language_panel(app, settings, edit), policy_panel(app, settings, edit)};
}

Element time_updates_view(const App& app, const PageSnapshot& data) {
    // The first row pairs Windows Update with the clock. Language and policy are added only when
    // time and region data exists, and update history is always last.
    auto page = ui::column(responsive_page(app, windows_update_panel(app), clock_panel(app, data), true, false)).spacing(14);
    if (data.time_language) {
        auto [language, policy] = language_policy_panels(app, *data.time_language);
        page.push(responsive_page(app, std::move(language), std::move(policy)));
    }
    page.push(update_history(app, data));
    return page;
}

}  // namespace zel_app
