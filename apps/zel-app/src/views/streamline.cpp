// The Streamline page: its frame (tabs, loading and error states) and the Changes tab.
#include <cstdio>
#include <string>
#include <vector>

#include "streamline_parts.h"
#include "zel_app/streamline_preview.h"
#include "zel_app/kit/buttons.h"
#include "zel_app/kit/cards.h"
#include "zel_app/kit/gating.h"
#include "zel_app/kit/layout.h"
#include "zel_app/kit/panels.h"
#include "zel_app/kit/rows.h"
#include "zel_app/pages.h"

namespace zel_app {

namespace {

using TweakStatus = win_api::StreamlineTweakStatus;
using R = BackendRequest;

// Puts a newline between lines but none after the last one. An empty vector gives an empty string.
std::string joined_lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) {
        if (!out.empty()) out += '\n';
        out += line;
    }
    return out;
}

ui::Element heading(std::string text) { return ui::text(std::move(text)).size(16).font(semibold_font()); }

// ---- Changes ------------------------------------------------------------------------------------

std::vector<const win_api::StreamlineTweakState*> collect_tracked_changes(const win_api::StreamlineInspection& inspection) {
    // The list keeps only the states that have a baseline, meaning Streamline recorded the value
    // before its change. The pointers point into inspection.tweaks, so they are valid only while
    // that inspection is alive and unchanged.
    std::vector<const win_api::StreamlineTweakState*> tracked;
    for (const auto& state : inspection.tweaks)
        if (state.baseline) tracked.push_back(&state);
    return tracked;
}

// Singular and plural follow the count. With 1 the text reads "1 tracked setting … applied it …
// reverted it". With 3 it reads "3 tracked settings … applied them … reverted them".
std::string drift_notice(std::uint32_t count) {
    const bool one = count == 1;
    const char* pronoun = one ? "it" : "them";
    return std::to_string(count) + " tracked setting" + (one ? "" : "s") + " changed since Streamline applied " +
           pronoun + ". Windows Update or another tool may have reverted " + pronoun + ".";
}

// Revert is always offered. Reapply and "Keep Windows' value" are added only when Windows reset
// the setting.
ui::Element tracked_row(const App& app, const win_api::StreamlineTweakState& state) {
    auto info = core_model::tweak_info(state.tweak_id);
    ui::Row actions =
        ui::row(action_button("Revert", request_message(app, R::RevertStreamline{{state.tweak_id}}))).spacing(8);
    if (state.status == TweakStatus::ResetByWindows) {
        actions.push(action_button(info.requires_admin ? "Reapply [Admin]" : "Reapply",
                                   request_message(app, R::ApplyStreamline{{state.tweak_id}, false})));
        actions.push(action_button("Keep Windows' value", request_message(app, R::KeepWindowsValue{state.tweak_id})));
    }
    // state.baseline is dereferenced without a check, so callers must pass states that have a
    // baseline. collect_tracked_changes only yields such states.
    return ui::column(row_pair(ui::text(std::string(info.title)).font(semibold_font()), tweak_status_badge(&state)),
                      body_text(state.baseline->original_label + " → " + state.current_label), std::move(actions))
        .spacing(7)
        .width(ui::Length::fill());
}

}  // namespace

std::string fixed_decimals(double value, int places) {
    char buffer[64];
    // "%.*f" takes the precision from places. For example, (3.14159, 2) gives "3.14" and (1536.0,
    // 0) gives "1536".
    std::snprintf(buffer, sizeof buffer, "%.*f", places, value);
    return buffer;
}

ui::Element tweak_status_badge(const win_api::StreamlineTweakState* state) {
    // A null state, an Unreadable status and any status the switch does not list all end in the
    // same "Unavailable" badge.
    if (!state) return status_badge("Unavailable", Tone::Neutral);
    switch (state->status) {
        case TweakStatus::Unchanged: return status_badge("Unchanged", Tone::Neutral);
        case TweakStatus::Streamlined: return status_badge("Streamlined", Tone::Success);
        case TweakStatus::ResetByWindows: return status_badge("Reset by Windows", Tone::Warning);
        case TweakStatus::NotPresent: return status_badge("Not present", Tone::Neutral);
        case TweakStatus::ProEnterpriseOnly: return status_badge("Pro/Enterprise only", Tone::Neutral);
        case TweakStatus::Unreadable: break;
    }
    return status_badge("Unavailable", Tone::Neutral);
}

ui::Element inline_confirmation(const App& app, const PendingConfirmation& pending) {
    // Confirm needs no running change, no display trial, and no inspection load in flight. Cancel
    // always gets its message, so the prompt can be dismissed at any time.
    const bool can_confirm =
        !app.busy && !app.display_trial && !app.loads_in_flight.contains(streamline_inspection_key());
    std::optional<Message> confirm;
    if (can_confirm) confirm = Message(Message::ConfirmPending{});
    return callout(Tone::Warning,
                   ui::column(ui::text(pending.prompt).wrapping(ui::Wrapping::WordOrGlyph).width(ui::Length::fill()),
                              ui::row(action_button("Confirm", std::move(confirm)),
                                      action_button("Cancel", Message(Message::CancelPending{})))
                                  .spacing(8))
                       .spacing(8));
}

ui::Element streamline_changes_view(const App& app, const win_api::StreamlineInspection& inspection) {
    auto tracked = collect_tracked_changes(inspection);

    std::optional<Message> restore_all;
    // Restore-all asks for confirmation before it reverts anything. The prompt counts the tracked
    // states, while the request's ids come from tracked_tweak_ids(inspection).
    if (!tracked.empty() && section_can_act(app, Section::Streamline)) {
        restore_all = Message(Message::RequestConfirmation{
            "Restore the original values for " + std::to_string(tracked.size()) + " tracked settings?",
            R::RevertStreamline{tracked_tweak_ids(inspection)}});
    }
    ui::Column safety =
        ui::column(heading("Safety & Restore"),
                   ui::row(action_button("Create System Restore point [Admin]",
                                         request_message(app, R::Elevated{core_model::AdminCommand::CreateSystemRestorePoint{
                                                                  "Quorvane Manual Restore Point"}})),
                           action_button("Export undo .reg", request_message(app, R::ExportStreamlineUndo{})),
                           action_button("Restore all Streamline changes", std::move(restore_all)))
                       .spacing(8))
            .spacing(10);
    // Only a pending revert shows its confirmation on this tab. A pending package removal is shown
    // beside its package on the Tune-up tab instead.
    if (app.pending_confirmation && app.pending_confirmation->request.is<R::RevertStreamline>())
        safety.push(inline_confirmation(app, *app.pending_confirmation));

    ui::Column page = ui::column(card(std::move(safety))).spacing(14);
    // The drift callout appears only when the inspection found settings that were reset since they
    // were applied.
    if (inspection.reset_count > 0) page.push(callout(Tone::Warning, ui::text(drift_notice(inspection.reset_count))));

    ui::Column list = ui::column(heading("Tracked changes")).spacing(10);
    // Each tracked row is preceded by a divider, including the first one under the heading.
    if (tracked.empty()) {
        list.push(body_text("No Streamline changes are tracked yet."));
    } else {
        for (const auto* state : tracked) {
            list.push(divider());
            list.push(tracked_row(app, *state));
        }
    }
    page.push(card(std::move(list)));
    return page;
}

// ---- The page frame -------------------------------------------------------------------------------

std::vector<TabEntry> streamline_tab_buttons(const App& app) {
    std::string changes = "Changes";
    // The count is read from the cached inspection page data, not from the data the view was
    // given. This lets the tab label show it while any tab is open. A zero count keeps the plain
    // label.
    if (const PageSnapshot* inspected = page_data_for(app, streamline_inspection_key())) {
        if (auto count = inspected->streamline_inspection.tracked_count; count != 0)
            changes = "Changes (" + std::to_string(count) + ")";
    }
    struct Tab {
        StreamlineTab tab;
        std::string label;
        const char* tip;
    };
    // The array order fixes the left-to-right order of the tabs. Only the Changes label changes at
    // run time.
    const Tab tabs[] = {
        {StreamlineTab::TuneUp, "Tune-up", "Preview presets and manage individual settings."},
        {StreamlineTab::WhatsRunning, "What's running", "Inspect processes and their private memory."},
        {StreamlineTab::Changes, std::move(changes), "Review or restore tracked settings."},
    };
    std::vector<TabEntry> entries;
    for (const Tab& tab : tabs)
        entries.push_back(TabEntry{Message::StreamlineTabSelected{tab.tab}, tab.label, app.streamline_tab == tab.tab, tab.tip});
    return entries;
}

ui::Element streamline_view(const App& app, const PageSnapshot* data) {
    ui::Column page = ui::column(tab_bar(streamline_tab_buttons(app))).spacing(14).width(ui::Length::fill());
    // With no page data, the message tells a read still in progress apart from a failed or absent
    // one.
    if (!data) {
        page.push(empty_state(section_load_in_flight(app) ? kReadingSettings : kStreamlineUnavailable));
        return page;
    }
    const bool running = app.streamline_tab == StreamlineTab::WhatsRunning;
    // If the errors leave nothing to show, either because the What's running tab is selected or
    // because no tweak states were read, they replace the content. Otherwise a danger callout sits
    // above the tab.
    if (!data->errors.empty()) {
        // A part of the inspection that could not be read (the baseline store, the package query)
        // comes beside the tweak states: the tabs that show them stay usable under the notice.
        if (running || data->streamline_inspection.tweaks.empty()) {
            page.push(empty_state(joined_lines(data->errors)));
            return page;
        }
        page.push(callout(Tone::Danger, ui::text(joined_lines(data->errors)).wrapping(ui::Wrapping::WordOrGlyph)));
    }
    switch (app.streamline_tab) {
        case StreamlineTab::TuneUp: page.push(streamline_tuneup_view(app, data->streamline_inspection)); break;
        case StreamlineTab::WhatsRunning: page.push(streamline_running_view(app, data->processes)); break;
        // Changes, along with any tab value not listed above, falls to the Changes view.
        default: page.push(streamline_changes_view(app, data->streamline_inspection)); break;
    }
    return page;
}

}  // namespace zel_app
