// Streamline's Tune-up tab: the preset cards, the Pre-Apply Preview, every tweak by category, the
// optional consumer apps and what Streamline leaves alone.
#include <string>
#include <vector>

#include "streamline_parts.h"
#include "zel_app/kit/buttons.h"
#include "zel_app/kit/cards.h"
#include "zel_app/kit/constructors.h"
#include "zel_app/kit/gating.h"
#include "zel_app/kit/layout.h"
#include "zel_app/kit/panels.h"
#include "zel_app/kit/rows.h"
#include "zel_app/streamline_preview.h"
#include "zel_app/styles.h"

namespace zel_app {

namespace {

using TweakStatus = win_api::StreamlineTweakStatus;
using Category = core_model::StreamlineTweakCategory;
using R = BackendRequest;

// The same heading style as the Changes tab uses. This copy is local to this file.
ui::Element heading(std::string text) { return ui::text(std::move(text)).size(16).font(semibold_font()); }

ui::Font monospace_font() { return ui::Font{"", ui::FontWeight::Normal, true}; }

// Used for the tweak details and for the before-to-after lines. WordOrGlyph wrapping lets long
// unbroken paths break inside the fill width.
ui::Element code_panel(std::string text) {
    return panel(ui::text(std::move(text))
                     .font(monospace_font())
                     .size(13)
                     .line_height(1.3f)
                     .wrapping(ui::Wrapping::WordOrGlyph)
                     .width(ui::Length::fill()));
}

// Only presets 0, 1 and 2 have descriptions. Any other index gives an empty string.
const char* preset_description(std::uint8_t preset) {
    switch (preset) {
        case 0: return "No features removed. Fewer ads, suggestions and prompts.";
        case 1:
            return "Adds diagnostic limits, legacy CEIP tasks and policy controls where your Windows edition supports them.";
        case 2:
            return "Trims legacy optional services (MapsBroker, RetailDemo, WMP sharing). Never touches printing unless "
                   "you opt in.";
        default: return "";
    }
}

// The one action of a tweak row, if its status gives one.
std::optional<ui::Element> tweak_action(const App& app, const core_model::StreamlineTweakInfo& info,
                                        const win_api::StreamlineTweakState* state) {
    // A tweak without a state gets no action. Both Unchanged and ResetByWindows offer Apply,
    // marked [Admin] when the tweak needs it. Streamlined offers Revert only when a baseline
    // exists to restore. ProEnterpriseOnly offers a link only when the tweak has a settings URI.
    // NotPresent and Unreadable give no action.
    if (!state) return std::nullopt;
    switch (state->status) {
        case TweakStatus::Unchanged:
        case TweakStatus::ResetByWindows:
            return action_button(info.requires_admin ? "Apply [Admin]" : "Apply",
                                 request_message(app, R::ApplyStreamline{{info.id}, false}));
        case TweakStatus::Streamlined:
            if (!state->baseline) return std::nullopt;
            return action_button("Revert", request_message(app, R::RevertStreamline{{info.id}}));
        case TweakStatus::ProEnterpriseOnly:
            if (!info.settings_uri) return std::nullopt;
            return action_button("Open in Windows Settings ↗",
                                 request_message(app, R::OpenSettingsPage{std::string(*info.settings_uri)}));
        case TweakStatus::NotPresent:
        case TweakStatus::Unreadable: break;
    }
    return std::nullopt;
}

ui::Element tweak_row(const App& app, const core_model::StreamlineTweakInfo& info,
                      const win_api::StreamlineInspection& inspection) {
    // The state can be null when the inspection has no entry for this tweak. The badge, the action
    // and the details all handle that case.
    const win_api::StreamlineTweakState* state = find_tweak_state(inspection, info.id);
    // The expanded-details set is keyed by the tweak id cast to uint8.
    const bool expanded = app.expanded_tweaks.contains(static_cast<std::uint8_t>(info.id));

    ui::Row right = ui::row(tweak_status_badge(state)).spacing(6).align_y(ui::Alignment::Center);
    if (auto action = tweak_action(app, info, state)) right.push(std::move(*action));
    ui::Element top = ui::row(ui::column(ui::text(std::string(info.title)).font(semibold_font()),
                                         body_text(std::string(info.description)),
                                         body_text("What you lose: " + std::string(info.impact)))
                                  .spacing(3)
                                  .width(ui::Length::fill()),
                              std::move(right))
                          .spacing(12);

    // Each row shows exactly one of "Feature trade-off" or "Safe", followed by a badge for each
    // requirement.
    ui::Row flags = ui::row(info.feature_trade_off ? status_badge("Feature trade-off", Tone::Warning)
                                                   : status_badge("Safe", Tone::Neutral))
                        .spacing(6)
                        .align_y(ui::Alignment::Center);
    if (info.requires_admin) flags.push(status_badge("Admin", Tone::Neutral));
    if (info.requires_sign_out) flags.push(status_badge("Sign-out", Tone::Neutral));
    if (info.requires_restart) flags.push(status_badge("Restart", Tone::Neutral));
    flags.push(action_button(expanded ? "Hide details" : "Details", Message(Message::ToggleTweakDetails{info.id})));

    ui::Column row = ui::column(std::move(top), std::move(flags)).spacing(6).width(ui::Length::fill());
    // Opened details show the tweak's action text and its current value. That value reads
    // "Unavailable" when the tweak has no state.
    if (expanded)
        row.push(code_panel(std::string(info.action) + "\nCurrent: " + (state ? state->current_label : "Unavailable")));
    return row;
}

ui::Element category_card(const App& app, Category category, const std::vector<core_model::StreamlineTweakInfo>& entries,
                          const win_api::StreamlineInspection& inspection) {
    ui::Column content = ui::column(heading(std::string(core_model::streamline_category_label(category))));
    // Each card scans the whole catalog and keeps only its own category, so the catalog is walked
    // once per category.
    for (const auto& info : entries) {
        if (info.category != category) continue;
        content.push(divider());
        content.push(tweak_row(app, info, inspection));
    }
    return card(std::move(content).spacing(10));
}

ui::Element untouched_card() {
    return card(ui::column(heading("What Streamline deliberately doesn't do"),
                           ui::text("• Windows Defender & Tamper Protection\n• Windows Update\n• Search Indexing "
                                    "(WSearch)\n• Xbox & Gaming services\n• Microsoft Store\n• Edge & UCPD default "
                                    "associations\n• Core OS services (DiagTrack, SysMain, WerSvc)")
                               .size(14)
                               .line_height(1.3f),
                           action_button("Manage Camera, Mic & Location in Privacy →",
                                         Message(Message::NavigateTo{Section::Privacy})))
                    .spacing(10));
}

bool preview_shows(const App& app, std::uint8_t preset) {
    // True only when a preview is open for this very preset. This drives the card's selected
    // style.
    return app.preset_preview && app.preset_preview->preset == preset;
}

}  // namespace

std::string preset_status_line(std::uint8_t preset, const win_api::StreamlineInspection& inspection) {
    // An unknown preset gives an empty line. The check for "Already applied" comes before the
    // skipped summary, so a fully applied preset never lists skips. Otherwise a preset of 10
    // tweaks with 7 planned reads "7 changes · " followed by the summary, or "7 changes available"
    // when the summary is empty.
    const StreamlinePreset* table = streamline_preset(preset);
    if (!table) return "";
    PresetPlan plan = compute_preset_preview(inspection, table->tweaks);
    std::string skipped = skipped_summary(plan);
    if (plan.already_streamlined == table->tweaks.size()) return "Already applied";
    if (!skipped.empty()) return std::to_string(plan.tweaks.size()) + " changes · " + skipped;
    return std::to_string(plan.tweaks.size()) + " changes available";
}

ui::Element preset_summary_card(std::uint8_t preset, const win_api::StreamlineInspection& inspection, const App& app) {
    const StreamlinePreset* table = streamline_preset(preset);
    // An unknown preset still gets a card, but with an empty name and empty status text.
    std::string name = table ? std::string(table->name) : std::string();
    ui::Element content = ui::column(ui::text(std::move(name)).size(16).font(semibold_font()).line_height(1.3f),
                                      body_text(preset_description(preset)),
                                      ui::text(preset_status_line(preset, inspection)).size(13).line_height(1.3f))
                              .spacing(8)
                              .width(ui::Length::fill());
    // The whole card is the button. Pressing it opens this preset's preview, and the selected
    // style follows preview_shows.
    return ui::button(std::move(content))
        .padding(14)
        .width(ui::Length::fill())
        .style(choice_card_style_fn(preview_shows(app, preset)))
        .on_press(Message(Message::PreviewPreset{preset}));
}

std::vector<ui::Element> collect_preset_cards(const std::vector<std::uint8_t>& presets,
                                              const win_api::StreamlineInspection& inspection, const App& app) {
    std::vector<ui::Element> cards;
    // Reserving the full count up front avoids regrowth, since exactly one card is pushed per
    // index.
    cards.reserve(presets.size());
    for (std::uint8_t preset : presets) cards.push_back(preset_summary_card(preset, inspection, app));
    return cards;
}

ui::Element pre_apply_preview_panel(const App& app, const PresetPreview& preview,
                                    const win_api::StreamlineInspection& inspection) {
    const StreamlinePreset* table = streamline_preset(preview.preset);
    // A preview for an unknown preset renders as an empty column.
    if (!table) return ui::column();
    const PresetPlan plan = compute_preset_preview(inspection, table->tweaks);
    // Everything in the preset that did not make it into the plan counts as skipped. For example,
    // 10 tweaks with 7 planned gives "7 changes to apply · 3 skipped".
    const std::size_t skipped = table->tweaks.size() - plan.tweaks.size();
    const std::string summary = skipped_summary(plan);
    // Apply, and the restore-point checkbox, need both a section that can act and at least one
    // planned change.
    const bool can_apply = section_can_act(app, Section::Streamline) && !plan.tweaks.empty();

    ui::Column content = ui::column(section_caption("Pre-Apply Preview"),
                                    ui::text(std::string(table->name)).size(16).font(semibold_font()),
                                    ui::text(std::to_string(plan.tweaks.size()) + " changes to apply · " +
                                             std::to_string(skipped) + " skipped"));
    if (!summary.empty()) content.push(body_text(summary));
    // Lists each planned tweak with its title and description. The "What you lose" line is added
    // only for tweaks that carry a feature trade-off.
    for (auto id : plan.tweaks) {
        auto info = core_model::tweak_info(id);
        ui::Column block = ui::column(ui::text(std::string(info.title) + " — " + std::string(info.description))
                                          .size(14)
                                          .line_height(1.3f)
                                          .width(ui::Length::fill()))
                               .spacing(3);
        if (info.feature_trade_off) block.push(ui::text("What you lose: " + std::string(info.impact)).size(13));
        content.push(std::move(block));
    }
    // The details toggle appears only when there is something to apply. The change lines are
    // separated by a blank line.
    if (!plan.tweaks.empty()) {
        content.push(action_button(preview.show_details ? "Hide exact before -> after details"
                                                        : "Show exact before -> after details",
                                   Message(Message::TogglePreviewDetails{})));
        if (preview.show_details) {
            std::string lines;
            for (const auto& line : preview_change_lines(plan.tweaks, inspection)) {
                if (!lines.empty()) lines += "\n\n";
                lines += line;
            }
            content.push(code_panel(std::move(lines)));
        }
    }
    ui::Checkbox restore =
        ui::checkbox("Create System Restore point first [Admin]", preview.restore_point_first).size(16).spacing(8);
    // Set in place: assigning the setter's result back to the same widget would move it onto itself.
    if (can_apply) (void)std::move(restore).on_toggle(toggle_message<Message::PreviewRestorePointToggled>());
    content.push(std::move(restore));
    if (plan.needs_admin) content.push(body_text("Elevated settings are applied together in one administrator prompt."));
    // Elevated tweaks share one prompt, but asking for a restore point first adds a second,
    // separate prompt.
    if (plan.needs_admin && preview.restore_point_first)
        content.push(body_text("The restore point uses a separate administrator prompt."));

    // The Apply label is marked [Admin] when any planned tweak needs elevation or when a restore
    // point is requested.
    const bool admin = plan.needs_admin || preview.restore_point_first;
    std::optional<Message> apply;
    if (can_apply) apply = Message(Message::ApplyPreview{});
    content.push(ui::row(action_button("Apply " + std::to_string(plan.tweaks.size()) + " changes" + (admin ? " [Admin]" : ""),
                                       std::move(apply))
                             .style(primary_button_style),
                         action_button("Cancel", Message(Message::ClosePreview{})))
                     .spacing(8));
    return card(std::move(content).spacing(9));
}

ui::Element consumer_apps_card(const App& app, const win_api::StreamlineInspection& inspection) {
    ui::Column content =
        ui::column(heading("Optional consumer apps"),
                   body_text("One-way removal for the current user — reinstall anytime from Microsoft Store. Separate "
                             "from reversible presets."))
            .spacing(10);
    const bool can_act = section_can_act(app, Section::Streamline);
    // Each package gets a row whose controls depend on what the package query knew about it.
    for (const auto& package : inspection.packages) {
        ui::Row control = ui::row().spacing(8).align_y(ui::Alignment::Center);
        if (!package.installed_known) {
            // The package query failed: neither offer a removal nor claim the app is gone.
            control.push(status_badge("Unknown", Tone::Neutral));
            control.push(action_button("Remove", std::nullopt));
        } else if (package.installed) {
            control.push(status_badge("Installed", Tone::Success));
            std::optional<Message> remove;
            if (can_act)
                remove = Message(Message::RequestConfirmation{package.description, R::RemoveAppPackage{package.package_family}});
            control.push(action_button("Remove", std::move(remove)));
        } else {
            control.push(status_badge("Not installed", Tone::Neutral));
            control.push(action_button("Reinstall in Store ↗", request_message(app, R::OpenSettingsPage{package.store_link})));
        }
        content.push(setting_row(package.display_name, std::nullopt, ui::Element(std::move(control))));
        // A pending removal shows its Confirm and Cancel panel directly under the matching
        // package's row, matched by package family.
        if (app.pending_confirmation) {
            const auto* removal = app.pending_confirmation->request.get_if<R::RemoveAppPackage>();
            if (removal && removal->package_id == package.package_family)
                content.push(inline_confirmation(app, *app.pending_confirmation));
        }
    }
    return card(std::move(content));
}

ui::Element streamline_tuneup_view(const App& app, const win_api::StreamlineInspection& inspection) {
    // Wide windows put presets 0–2 side by side in three columns. Narrow windows stack them in a
    // single column.
    ui::Column page = ui::column(grid(two_columns(app.window_width) ? 3 : 1,
                                      collect_preset_cards({0, 1, 2}, inspection, app), 14))
                          .spacing(14)
                          .width(ui::Length::fill());
    // An open preview appears between the preset cards and the tweak categories.
    if (app.preset_preview) page.push(pre_apply_preview_panel(app, *app.preset_preview, inspection));
    // The catalog is fetched once and shared by all four category cards, which are laid out in the
    // order of this list.
    const auto entries = core_model::catalog();
    for (Category category : {Category::AdsAndSuggestions, Category::DiagnosticsAndFeedback, Category::SearchAndWidgets,
                              Category::BackgroundFeatures})
        page.push(category_card(app, category, entries, inspection));
    page.push(consumer_apps_card(app, inspection));
    page.push(untouched_card());
    return page;
}

}  // namespace zel_app
