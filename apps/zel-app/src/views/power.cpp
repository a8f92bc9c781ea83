// The Power page: the active plan and plan switching, battery and hibernation, the plan settings
// editor and the creation, list and deletion of custom plans.
#include <cmath>
#include <functional>

#include "core_model/admin_validation.h"
#include "core_model/text.h"
#include "zel_app/kit/buttons.h"
#include "zel_app/kit/cards.h"
#include "zel_app/kit/constructors.h"
#include "zel_app/kit/gating.h"
#include "zel_app/kit/layout.h"
#include "zel_app/kit/panels.h"
#include "zel_app/kit/pick_lists.h"
#include "zel_app/kit/rows.h"
#include "zel_app/kit/tooltips.h"
#include "zel_app/pages.h"
#include "zel_app/power_services.h"
#include "zel_app/styles.h"

namespace zel_app {

namespace {

using ui::Length;
using C = core_model::AdminCommand;
using PlanField = std::optional<std::uint32_t> win_api::PowerPlan::*;
using DraftField = std::optional<std::uint32_t> PowerPlanDraft::*;

// Tooltip text shared by the plan-switch button of the active plan and by the "Active" badge in
// the custom plans list, so both places say the same thing.
constexpr char kActivePlanTip[] = "Windows is currently using this power plan.";

// Card titles and large values use this semibold text at the size given, for example 20 for the
// active plan name and 16 for the card headings.
ui::Text heading(std::string text, float size) { return ui::text(std::move(text)).size(size).font(semibold_font()); }

// Every tooltip on this page goes through here, so all of them open above the control they
// describe.
ui::Element tip_above(ui::Element content, std::string tip) {
    return with_tooltip(std::move(content), std::move(tip), TooltipPosition::Top);
}

// Returns the first plan flagged active, or nullptr when none is. The pointer points into the
// caller's vector and is only valid while that vector stays alive and unchanged.
const win_api::PowerPlan* active_plan(const std::vector<win_api::PowerPlan>& plans) {
    for (const auto& plan : plans)
        if (plan.active) return &plan;
    return nullptr;
}

// ---- Status pair ----

ui::Element active_plan_card(const App& app, const std::vector<win_api::PowerPlan>& plans) {
    // With no active plan, the heading reads "No active plan" and the display and sleep timeout
    // lines are left out. The switch buttons below are still built from the whole list.
    const win_api::PowerPlan* active = active_plan(plans);
    ui::Column column = ui::column(section_caption("Active power plan"),
                                   heading(active ? active->name : "No active plan", 20))
                            .spacing(8);
    if (active) {
        // timeout_label turns seconds into text. For example, 300 gives "5 min", 0 gives "Never"
        // and a missing value gives "Unknown", so each line shows both power sources even when one
        // is not known.
        column.push(ui::column(body_text("Turn off display · Plugged in " + timeout_label(active->ac_display_timeout_sec) +
                                               " · On battery " + timeout_label(active->dc_display_timeout_sec)),
                               body_text("Sleep · Plugged in " + timeout_label(active->ac_sleep_timeout_sec) + " · On battery " +
                                               timeout_label(active->dc_sleep_timeout_sec)))
                        .spacing(2));
    }
    column.push(divider());
    column.push(body_text("Switch plan"));
    // The switch buttons are only built when at least one plan exists. An empty list gets a short
    // note instead.
    if (plans.empty())
        column.push(body_text("No power plans available"));
    else
        column.push(power_plan_card(plans, app));
    return column;
}

// No hibernate state means there is only a text line and no toggler at all. When the Power section
// cannot act, on_toggle stays an empty std::function, so the toggler is given no handler.
ui::Element hibernate_control(const App& app, std::optional<bool> enabled) {
    if (!enabled) return body_text("Hibernate status unavailable");
    std::function<ui::AnyMessage(bool)> on_toggle;
    if (section_can_act(app, Section::Power))
        on_toggle = [handler = hibernate_toggle()](bool on) { return ui::AnyMessage(handler(on)); };
    auto toggle = ui::toggler(*enabled).label("Hibernate [Admin]").text_size(14).on_toggle(std::move(on_toggle));
    return tip_above(std::move(toggle), "Enable or disable Windows hibernation with administrator approval.");
}

// Without a power status, the card shows only the two "unavailable" lines. The hibernate control
// is not built, because its state comes from the same status.
ui::Element battery_card(const App& app, const std::optional<win_api::PowerStatus>& status) {
    if (!status) {
        return ui::column(section_caption("Battery & health"), body_text("Battery information unavailable."),
                          body_text("Hibernate status unavailable"))
            .spacing(6);
    }
    // The order of these checks matters. "No battery detected" wins even if a percentage is
    // reported. Otherwise 87 gives "87% charged", and a battery without a percentage gives "Charge
    // unknown".
    std::string charge = !status->has_battery         ? std::string("No battery detected")
                         : status->battery_percent    ? std::to_string(*status->battery_percent) + "% charged"
                                                      : std::string("Charge unknown");
    ui::Column column = ui::column(section_caption("Battery & health")).spacing(9);
    // The heading fills the row, which pushes the AC badge to the right edge. The badge is green
    // only when on_ac is set.
    column.push(ui::row(heading(std::move(charge), 20).width(Length::fill()),
                        status->on_ac ? status_badge("AC power connected", Tone::Success)
                                      : status_badge("AC power disconnected", Tone::Neutral))
                    .spacing(8)
                    .align_y(ui::Alignment::Center));
    if (status->has_battery && status->battery_percent) {
        // The bar value is capped at 100 so it stays within the bar's range. A reading below 21
        // uses the Danger tone: 20 is red and 21 is green.
        unsigned percent = std::min<unsigned>(*status->battery_percent, 100);
        column.push(ui::progress_bar(0, 100, float(percent))
                        .girth(6)
                        .style(progress_bar_style_fn(percent < 21 ? Tone::Danger : Tone::Success)));
    }
    if (status->battery_health_percent) {
        unsigned health = *status->battery_health_percent;
        // Wear is 100 minus health, with any health above 100 giving 0 so the unsigned subtraction
        // cannot wrap. For example, health 85 gives "Wear 15%" and 104 gives "Wear 0%". The health
        // figure itself is shown as reported, and a value under 70 tints the badge as a warning.
        unsigned wear = health > 100 ? 0 : 100 - health;
        column.push(ui::row(ui::text("Battery Health · " + std::to_string(health) + "%").width(Length::fill()),
                            status_badge("Wear " + std::to_string(wear) + "%", health < 70 ? Tone::Warning : Tone::Neutral))
                        .spacing(8)
                        .align_y(ui::Alignment::Center));
    }
    // The capacity line needs both readings, so one known value alone shows nothing.
    if (status->full_charge_capacity_mwh && status->design_capacity_mwh)
        column.push(body_text("Full charge / design capacity · " + std::to_string(*status->full_charge_capacity_mwh) + " / " +
                              std::to_string(*status->design_capacity_mwh) + " mWh"));
    column.push(divider());
    column.push(hibernate_control(app, status->hibernate_enabled));
    return column;
}

// ---- Plan settings editor ----

struct Setting {
    // Each Setting pairs the plan field with the draft field for the same value. The editor reads
    // the current value through the first and writes edits into the draft through the second.
    PlanField plan;
    DraftField draft;
};

// A value set in the draft wins over the plan's own. For example, a draft ac sleep of 600 with a
// plan value of 1800 shows 600. A draft field left empty falls back to the plan.
std::optional<std::uint32_t> effective(const PowerPlanDraft& draft, const win_api::PowerPlan& plan, Setting s) {
    if (draft.*s.draft) return draft.*s.draft;
    return plan.*s.plan;
}

// `editable` false: the editor shows a plan its draft was not made for, so it only reads.
ui::Element timeout_pick(const std::vector<TimeoutChoice>& choices, std::optional<std::uint32_t> value,
                         const PowerPlanDraft& draft, DraftField field, bool editable) {
    // A choice of 0 seconds becomes "Never" through timeout_label, which is what the tip means by
    // Never disabling the timeout.
    constexpr const char* tip = "Choose how long Windows waits while idle. Never disables this timeout.";
    // In read-only mode the list offers only the current value, or nothing when the value is
    // unknown. It is passed false and an empty handler, so nothing can be picked.
    if (!editable) {
        std::vector<PickOption> shown;
        if (value) shown.push_back(PickOption{timeout_label(value), *value});
        return pick_list_field(std::move(shown), value, false, {}, tip);
    }
    // Labels keep the order of the choices. The index is the first choice whose seconds match the
    // value, so a duplicate entry never moves the selection.
    std::vector<std::string> labels;
    labels.reserve(choices.size());
    std::optional<std::size_t> index;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        labels.push_back(choices[i].label);
        if (!index && value && choices[i].seconds == *value) index = i;
    }
    // A value the list does not offer (3 min) is still shown as the plan has it.
    std::optional<std::string> shown;
    if (value) shown = timeout_label(value);
    // The lambda keeps its own copy of choices, so the picked index still maps to seconds after
    // this function returns. An unmatched value such as 180 has no index but still shows "3 min".
    auto list = ui::PickList(std::move(labels), std::move(shown), index,
                             [choices, handler = plan_draft_changed(draft, field)](std::size_t i) {
                                 // The handler takes an int, so the chosen seconds are narrowed to
                                 // int before they reach the draft.
                                 return ui::AnyMessage(handler(int(choices[i].seconds)));
                             })
                    .placeholder("Unknown")
                    .padding({6, 10})
                    .text_size(14)
                    .width(Length::fill());
    return tip_above(std::move(list), tip);
}

// Unknown values put the control at 100, and known ones are clamped into 5..100 for the control
// only. The label beside it shows the raw value, so 3 places the slider at 5 but reads "3%". An
// unknown value reads kNoChoice.
ui::Element processor_control(std::optional<std::uint32_t> value, const PowerPlanDraft& draft, DraftField field,
                              bool editable) {
    int position = value ? int(std::clamp<std::uint32_t>(*value, 5, 100)) : 100;
    // The lambda is called at once and picks between a read-only progress bar and a slider over
    // the same 5..100 range, so both look alike in the row.
    ui::Element control = [&]() -> ui::Element {
        if (!editable)
            return ui::progress_bar(5.0f, 100.0f, static_cast<float>(position))
                .girth(6)
                .style(progress_bar_style_fn(Tone::Accent));
        // The slider moves in whole percents, and each move sends the new percent into the draft
        // field through the handler.
        return ui::slider(5, 100, position, [handler = plan_draft_changed(draft, field)](int v) {
                   return ui::AnyMessage(handler(v));
               }).step(1).height(16);
    }();
    // The percent label sits in a fixed 44-wide box, so sliders in both columns stay the same
    // length whatever the text.
    return ui::row(tip_above(std::move(control), "Limit the maximum processor performance state between 5% and 100%."),
                   ui::container(ui::text(value ? std::to_string(*value) + "%" : std::string(kNoChoice)).font(semibold_font()))
                       .width(Length::fixed(44)))
        .spacing(8)
        .align_y(ui::Alignment::Center);
}

// Stored action values 0 to 3 map to these four labels. The list can only be changed when the plan
// is editable and the Power section can act.
ui::Element action_pick(const App& app, std::optional<std::uint32_t> value, const PowerPlanDraft& draft,
                        DraftField field, bool editable) {
    std::vector<PickOption> options{{"Do nothing", 0}, {"Sleep", 1}, {"Hibernate", 2}, {"Shut down", 3}};
    return pick_list_field(std::move(options), value, editable && section_can_act(app, Section::Power),
                           [handler = plan_draft_changed(draft, field)](const PickOption& option) {
                               return handler(int(option.value));
                           },
                           "Choose the action Windows takes in this power plan for the indicated power source.");
}

// The draft counts as dirty when it differs from a default-built draft, so any single set field is
// enough.
bool draft_dirty(const PowerPlanDraft& draft) { return !(draft == PowerPlanDraft{}); }

// The braced initialization is positional. The fields must stay in the member order of
// UpdatePowerPlanSettings, or values land in the wrong settings. Fields left empty in the draft
// stay empty in the command.
C::UpdatePowerPlanSettings settings_command(const std::string& guid, const PowerPlanDraft& d) {
    return C::UpdatePowerPlanSettings{guid,
                                      d.ac_display_timeout_sec,
                                      d.dc_display_timeout_sec,
                                      d.ac_sleep_timeout_sec,
                                      d.dc_sleep_timeout_sec,
                                      d.ac_max_cpu_percent,
                                      d.dc_max_cpu_percent,
                                      d.ac_lid_action,
                                      d.dc_lid_action,
                                      d.ac_power_button_action,
                                      d.dc_power_button_action};
}

// The card builds a plan selector, a 4/3/3 grid of AC and DC controls fed by effective() and the
// draft, a possible warning about a draft for another plan, and a footer whose save button sends
// the draft as an elevated command.
ui::Element plan_settings_card(const App& app, const PageSnapshot& data) {
    const auto& plans = data.power_plans;
    // edited_power_plan picks the plan to show. With none, the card holds only a note and no
    // editor.
    std::optional<win_api::PowerPlan> edited = edited_power_plan(app, &data);
    if (!edited) return card(ui::column(heading("Plan settings", 16), body_text("No power plans available.")).spacing(8));
    const win_api::PowerPlan& plan = *edited;
    // Edits made for another plan are kept, but neither shown over this plan's values nor added to.
    std::optional<std::string> mismatch = plan_draft_mismatch(app, plan);
    // With a mismatch, an empty draft is used in place of the stored one. Every control then shows
    // the plan's own values, and every control is built read-only.
    const bool editable = !mismatch;
    const PowerPlanDraft draft = editable ? app.power_form.plan_draft : PowerPlanDraft{};

    // The selector lists every plan by name, and picking one sends EditPlanSelected with that
    // plan's guid.
    auto selector = ui::pick_list(collect_plan_names(plans), std::optional<PlanChoice>(PlanChoice{plan.guid, plan.name}),
                                  [](const PlanChoice& c) { return c.name; },
                                  [](const PlanChoice& c) { return Message(Message::EditPlanSelected{c.guid}); })
                        .padding({6, 10})
                        .text_size(14)
                        .width(Length::fixed(220));
    auto header = ui::row(ui::column(heading("Plan settings", 16), body_text("Changes apply to the plan selected here"))
                              .spacing(2)
                              .width(Length::fill()),
                          tip_above(std::move(selector), "Select the power plan to edit. The active plan is selected by default."))
                      .spacing(12)
                      .align_y(ui::Alignment::Center);
    // The captions use the same 4/3/3 portions as power_value_pair, so "Plugged in" and "On
    // battery" sit over their columns.
    auto captions = ui::row(ui::space(Length::fill_portion(4)), section_caption("Plugged in").width(Length::fill_portion(3)),
                            section_caption("On battery").width(Length::fill_portion(3)))
                        .spacing(10);

    // Display and sleep each get their own choice list, built from their minute tables.
    auto display = power_timeout_collect(kDisplayTimeoutMinutes);
    auto sleep = power_timeout_collect(kSleepTimeoutMinutes);
    using P = win_api::PowerPlan;
    using D = PowerPlanDraft;
    // Each call builds one row with an AC and a DC picker. Every setting in it is read through
    // effective() and written through the Setting's draft field.
    auto timeouts = [&](std::string label, const std::vector<TimeoutChoice>& choices, Setting ac, Setting dc) {
        return power_value_pair(std::move(label), timeout_pick(choices, effective(draft, plan, ac), draft, ac.draft, editable),
                                timeout_pick(choices, effective(draft, plan, dc), draft, dc.draft, editable));
    };
    // The CPU settings are named here because each one is used twice: once to read the value and
    // once to pass its draft field.
    Setting ac_cpu{&P::ac_max_cpu_percent, &D::ac_max_cpu_percent}, dc_cpu{&P::dc_max_cpu_percent, &D::dc_max_cpu_percent};
    auto actions = [&](std::string label, Setting ac, Setting dc) {
        return power_value_pair(std::move(label), action_pick(app, effective(draft, plan, ac), draft, ac.draft, editable),
                                action_pick(app, effective(draft, plan, dc), draft, dc.draft, editable));
    };
    auto rows = ui::column(
                    timeouts("Turn off display", display, {&P::ac_display_timeout_sec, &D::ac_display_timeout_sec},
                             {&P::dc_display_timeout_sec, &D::dc_display_timeout_sec}),
                    timeouts("Put device to sleep", sleep, {&P::ac_sleep_timeout_sec, &D::ac_sleep_timeout_sec},
                             {&P::dc_sleep_timeout_sec, &D::dc_sleep_timeout_sec}),
                    power_value_pair("Max CPU state", processor_control(effective(draft, plan, ac_cpu), draft, ac_cpu.draft, editable),
                                     processor_control(effective(draft, plan, dc_cpu), draft, dc_cpu.draft, editable)),
                    actions("Lid close action", {&P::ac_lid_action, &D::ac_lid_action}, {&P::dc_lid_action, &D::dc_lid_action}),
                    actions("Power button action", {&P::ac_power_button_action, &D::ac_power_button_action},
                            {&P::dc_power_button_action, &D::dc_power_button_action}))
                    .spacing(12);

    // Dirty is checked on the stored draft and not the local copy. With a mismatch, the footer
    // still reports unsaved changes while the save button has no message.
    bool dirty = draft_dirty(app.power_form.plan_draft);
    std::optional<Message> save;
    // Saving needs pending edits made for this very plan. The command carries this plan's guid and
    // the draft, and goes out as an elevated request.
    if (dirty && !mismatch) save = request_message(app, BackendRequest::Elevated{settings_command(plan.guid, draft)});
    auto footer = ui::row(body_text(dirty ? "You have unsaved plan changes." : "No pending changes.").width(Length::fill()),
                          tip_above(action_button("Save plan settings [Admin]", std::move(save)),
                                    "Save edited settings for this plan with administrator approval."))
                      .spacing(10)
                      .align_y(ui::Alignment::Center);

    ui::Column column = ui::column(std::move(header), std::move(captions), panel(std::move(rows))).spacing(14);
    // The mismatch warning sits between the settings grid and the footer, right above the disabled
    // save button.
    if (mismatch) column.push(callout(Tone::Warning, ui::text(*mismatch).size(13)));
    column.push(std::move(footer));
    return card(std::move(column));
}

// ---- Custom plans ----

const win_api::PowerPlan* plan_pending_deletion(const App& app, const std::vector<win_api::PowerPlan>& plans) {
    // Only a stored guid that exactly matches a plan that is present, not built in and not active
    // yields a plan. Otherwise no confirmation is shown, though the pending guid stays set.
    const auto& pending = app.power_form.pending_plan_deletion;
    if (!pending) return nullptr;
    for (const auto& plan : plans)
        if (plan.guid == *pending && !plan.builtin && !plan.active) return &plan;
    return nullptr;
}

// The confirm message carries no guid, so the pending guid in the app state decides which plan is
// removed. Confirm needs the Power section to be able to act, while Cancel always works.
ui::Element deletion_confirmation(const App& app, const win_api::PowerPlan& plan) {
    bool can_act = section_can_act(app, Section::Power);
    auto confirm = action_button("Confirm delete [Admin]",
                                 can_act ? std::optional<Message>(Message::ConfirmPlanDeletion{}) : std::nullopt)
                       .style(danger_button_style);
    return callout(Tone::Danger,
                   ui::column(heading("Delete " + plan.name + "?", 14),
                              body_text("Windows will remove this custom plan and its settings."),
                              ui::row(tip_above(std::move(confirm),
                                                "Permanently remove this custom power plan with administrator approval."),
                                      tip_above(action_button("Cancel", Message(Message::CancelPlanDeletion{})),
                                                "Keep this power plan."))
                                  .spacing(8))
                       .spacing(6));
}

// Standard templates come first, then every non-built-in plan. new_plan_form relies on this list
// having a front element.
std::vector<PlanChoice> template_options(const std::vector<win_api::PowerPlan>& plans) {
    std::vector<PlanChoice> options = collect_plan_choices(kPlanTemplates);
    for (const auto& plan : plans)
        if (!plan.builtin) options.push_back(PlanChoice{plan.guid, plan.name});
    return options;
}

ui::Element new_plan_form(const App& app, const std::vector<win_api::PowerPlan>& plans) {
    const PowerPlanForm& form = app.power_form;
    bool can_act = section_can_act(app, Section::Power);
    std::vector<PlanChoice> options = template_options(plans);
    // The first option is the default. A stored template guid matched without regard to ASCII case
    // replaces it. A stored guid no longer in the list falls back to the first option.
    PlanChoice chosen = options.front();
    if (form.new_plan_template) {
        for (const auto& option : options)
            if (core_model::eq_ignore_ascii_case(option.guid, *form.new_plan_template)) {
                chosen = option;
                break;
            }
    }
    // Each keystroke sends NewPlanNameChanged with the full text, so the form state holds the
    // untrimmed name.
    auto name = ui::text_input("Plan name, e.g. Gaming Performance", form.new_plan_name)
                    .padding({7, 10})
                    .on_input([handler = text_message<Message::NewPlanNameChanged>()](std::string text) {
                        return ui::AnyMessage(handler(std::move(text)));
                    });
    auto templates = ui::pick_list(std::move(options), std::optional<PlanChoice>(chosen),
                                   [](const PlanChoice& c) { return c.name; },
                                   [](const PlanChoice& c) { return Message(Message::NewPlanTemplateChanged{c.guid}); })
                         .padding({6, 10})
                         .text_size(14)
                         .width(Length::fill());
    // As with hibernate, the toggler gets a handler only when the Power section can act.
    std::function<ui::AnyMessage(bool)> on_activate;
    if (can_act)
        on_activate = [handler = toggle_message<Message::ActivateNewPlanToggled>()](bool on) {
            return ui::AnyMessage(handler(on));
        };
    auto activate =
        ui::toggler(form.activate_new_plan).label("Activate after creating").text_size(14).on_toggle(std::move(on_activate));

    // The trimmed name both decides whether anything was typed and goes into the command. A name
    // of only spaces therefore counts as empty.
    std::string trimmed(core_model::trim(form.new_plan_name));
    bool typed = !trimmed.empty();
    C command = C::CreatePowerPlan{chosen.guid, std::move(trimmed), form.activate_new_plan};
    // The full command is checked by validate_admin_command. Any refusal leaves the create button
    // without a message.
    std::optional<std::string> refusal = core_model::validate_admin_command(command);
    std::optional<Message> create;
    if (!refusal) create = request_message(app, BackendRequest::Elevated{std::move(command)});

    // An empty name only leaves the button disabled; a typed one the rules refuse says why.
    ui::Column name_field = ui::column(tip_above(std::move(name), "Name the new plan using up to 80 characters.")).spacing(4);
    // Only the refusal for a typed name is shown, under the input.
    if (refusal && typed) name_field.push(refusal_text(*refusal));

    return ui::column(std::move(name_field),
                      ui::column(body_text("Base template"),
                                 tip_above(std::move(templates),
                                           "Copy settings from a standard Windows template or an existing custom plan."))
                          .spacing(4),
                      tip_above(std::move(activate), "Switch Windows to the new plan as soon as it is created."),
                      ui::row(tip_above(action_button("Create plan [Admin]", std::move(create)),
                                        "Create the named power plan using administrator approval.")))
        .spacing(10)
        .width(Length::fill());
}

// Built-in plans are skipped. An active custom plan shows a badge instead of a delete button, and
// Delete sends ReviewPlanDeletion with the plan's guid, which power_view later matches to show the
// confirmation.
ui::Element custom_plans_panel(const App& app, const std::vector<win_api::PowerPlan>& plans) {
    bool can_act = section_can_act(app, Section::Power);
    ui::Column column = ui::column(section_caption("Custom plans")).spacing(6);
    bool any = false;
    for (const auto& plan : plans) {
        if (plan.builtin) continue;
        any = true;
        ui::Element end = plan.active
                              ? tip_above(status_badge("Active", Tone::Success), kActivePlanTip)
                              : tip_above(action_button("Delete [Admin]", can_act ? std::optional<Message>(
                                                                                        Message::ReviewPlanDeletion{plan.guid})
                                                                                  : std::nullopt),
                                          "Review deletion of this inactive custom plan. Requires administrator approval.");
        column.push(ui::row(ui::text(plan.name).width(Length::fill()), std::move(end))
                        .spacing(8)
                        .align_y(ui::Alignment::Center));
    }
    // When every plan is built in, or there are none, the panel shows a placeholder line.
    if (!any) column.push(body_text("No custom plans yet."));
    return panel(std::move(column));
}

ui::Element create_plan_card(const App& app, const std::vector<win_api::PowerPlan>& plans) {
    // The column count comes from the content width. For example, 700 gives floor((700 - 36 + 14)
    // / 314) = floor(2.16) = 2 columns, while 600 gives floor(1.84) = 1, so the list then falls
    // under the form.
    float width = content_width(app.window_width);
    float fit = std::floor((width - 36 + 14) / 314);
    unsigned columns = fit >= 2 ? 2 : 1;
    std::vector<ui::Element> items;
    // The form is placed first, so in one column it sits above the custom plans list.
    items.push_back(new_plan_form(app, plans));
    items.push_back(custom_plans_panel(app, plans));
    return card(ui::column(row_pair(section_header("Create a power plan", "Start from a Windows template"),
                                    status_badge("Admin", Tone::Warning)),
                           grid(columns, std::move(items), 16))
                    .spacing(12));
}

}  // namespace

// ---- List builders ----

std::string timeout_label(std::optional<std::uint32_t> seconds) {
    // A whole number of minutes reads in minutes and anything else in seconds. For example, 120
    // gives "2 min" and 90 gives "90 sec".
    if (!seconds) return "Unknown";
    if (*seconds == 0) return "Never";
    if (*seconds % 60 == 0) return std::to_string(*seconds / 60) + " min";
    return std::to_string(*seconds) + " sec";
}

std::vector<TimeoutChoice> power_timeout_collect(std::span<const std::uint32_t> minutes) {
    std::vector<TimeoutChoice> out;
    out.reserve(minutes.size());
    for (std::uint32_t m : minutes) {
        // Minutes become seconds here, so 15 gives 900 labelled "15 min" and 0 gives 0 labelled
        // "Never".
        std::uint32_t seconds = m * 60u;
        out.push_back(TimeoutChoice{timeout_label(seconds), seconds});
    }
    return out;
}

std::vector<PlanChoice> collect_plan_choices(std::span<const PlanTemplate> templates) {
    std::vector<PlanChoice> out;
    out.reserve(templates.size());
    // The template guid and name are copied into owned strings, so the choices do not depend on
    // the template storage.
    for (const auto& t : templates) out.push_back(PlanChoice{std::string(t.guid), std::string(t.name)});
    return out;
}

std::vector<PlanChoice> collect_plan_names(const std::vector<win_api::PowerPlan>& plans) {
    std::vector<PlanChoice> out;
    out.reserve(plans.size());
    // There is one choice per plan, in the input order, which sets the order of the settings
    // selector.
    for (const auto& plan : plans) out.push_back(PlanChoice{plan.guid, plan.name});
    return out;
}

// ---- Page pieces ----

ui::Element power_plan_card(const std::vector<win_api::PowerPlan>& plans, const App& app) {
    std::vector<ui::Element> buttons;
    buttons.reserve(plans.size());
    for (const auto& plan : plans) {
        // The active plan's name is semibold. It also gets no press message, so pressing it sends
        // nothing, while every other plan sends ActivatePowerPlan with its guid.
        auto label = ui::text(plan.name).size(13).font(plan.active ? semibold_font() : ui::Font{});
        std::optional<Message> activate;
        if (!plan.active) activate = request_message(app, BackendRequest::ActivatePowerPlan{plan.guid});
        auto button = ui::button(std::move(label))
                          .padding({5, 12})
                          .style(choice_card_style_fn(plan.active))
                          .on_press_maybe(std::move(activate));
        buttons.push_back(tip_above(std::move(button), plan.active ? std::string(kActivePlanTip)
                                                                   : std::string("Activate this plan\u2019s power and sleep settings.")));
    }
    // The buttons wrap onto new lines as the width shrinks, with the same spacing across and down.
    return ui::WrappingRow(std::move(buttons)).spacing(6).line_spacing(6);
}

// The label takes 4 parts of the row and each power source 3. The captions row in the settings
// card matches this split.
ui::Element power_value_pair(std::string label, ui::Element plugged_in, ui::Element on_battery) {
    return ui::row(ui::text(std::move(label)).width(Length::fill_portion(4)),
                   ui::container(std::move(plugged_in)).width(Length::fill_portion(3)),
                   ui::container(std::move(on_battery)).width(Length::fill_portion(3)))
        .spacing(10)
        .align_y(ui::Alignment::Center);
}

// A warning is only due when the draft has edits and records a guid that differs from the shown
// plan, compared without regard to ASCII case. A clean draft never warns, so switching plans
// without edits shows nothing.
std::optional<std::string> plan_draft_mismatch(const App& app, const win_api::PowerPlan& edited) {
    const auto& drafted = app.power_form.plan_draft_guid;
    if (!draft_dirty(app.power_form.plan_draft) || !drafted) return std::nullopt;
    if (core_model::eq_ignore_ascii_case(*drafted, edited.guid)) return std::nullopt;
    return std::string(kPlanDraftForOtherPlan);
}

// The page is built top to bottom: the active plan and battery pair, then a deletion confirmation
// only while a valid plan is pending, then the settings editor, then the create card.
ui::Element power_view(const App& app, const PageSnapshot& data) {
    const auto& plans = data.power_plans;
    ui::Column page = ui::column(responsive_page(app, active_plan_card(app, plans), battery_card(app, data.power_status),
                                                 true, true))
                          .spacing(14);
    if (const win_api::PowerPlan* pending = plan_pending_deletion(app, plans))
        page.push(deletion_confirmation(app, *pending));
    page.push(plan_settings_card(app, data));
    page.push(create_plan_card(app, plans));
    return page;
}

}  // namespace zel_app
