// What the user is typing or choosing, kept until a request applies it.
#include <algorithm>

#include "update_handlers.h"
#include "zel_app/power_services.h"

namespace zel_app::handlers {

namespace {

void clear_display_choices(App& app) {
    app.display_mode_choice.reset();
    app.display_scale_choice.reset();
    app.display_rotation_choice.reset();
    app.display_brightness_choice.reset();
}

// Assigns the value and returns an empty task, so each draft handler fits on one line.
template <class Field, class Value>
ui::Task store(Field& field, Value value) {
    field = std::move(value);
    return {};
}

// A setter that only takes effect while its page can act.
template <class Field, class Value>
ui::Task store_if(App& app, Section section, Field& field, Value value) {
    // When the page can't act, the value is dropped without a message.
    if (section_can_act(app, section)) field = std::move(value);
    return {};
}

}  // namespace

ui::Task on(App& app, const Message::ComputerNameChanged& m) { return store(app.computer_name_draft, m.text); }
ui::Task on(App& app, const Message::SystemEnvNameChanged& m) { return store(app.system_env_name, m.text); }
ui::Task on(App& app, const Message::SystemEnvValueChanged& m) { return store(app.system_env_value, m.text); }
ui::Task on(App& app, const Message::UserEnvNameChanged& m) { return store(app.user_env_name, m.text); }
ui::Task on(App& app, const Message::UserEnvValueChanged& m) { return store(app.user_env_value, m.text); }
ui::Task on(App& app, const Message::StaticIpv4DraftChanged& m) {
    // operator[] creates a draft for an interface the first time it is edited.
    return store(app.static_ipv4_drafts[m.interface_index], m.draft);
}
ui::Task on(App& app, const Message::CustomDnsChanged& m) { return store(app.custom_dns_drafts[m.interface_index], m.text); }
ui::Task on(App& app, const Message::NewPlanNameChanged& m) { return store(app.power_form.new_plan_name, m.text); }
ui::Task on(App& app, const Message::NewPlanTemplateChanged& m) { return store(app.power_form.new_plan_template, m.guid); }
ui::Task on(App& app, const Message::ActivateNewPlanToggled& m) { return store(app.power_form.activate_new_plan, m.value); }

ui::Task on(App& app, const Message::EditPlanSelected& m) {
    app.power_form.edit_plan_guid = m.guid;
    // Choosing a plan to edit discards the previous draft and the plan it was tied to.
    app.power_form.plan_draft = PowerPlanDraft{};
    app.power_form.plan_draft_guid.reset();
    return {};
}

ui::Task on(App& app, const Message::PlanDraftChanged& m) {
    // The plan comes from the Power page's loaded data.
    auto plan = edited_power_plan(app, page_data_for(app, section_key(Section::Power)));
    // While the editor shows a plan the draft was not made for, it only reads (the selector starts over).
    if (plan && plan_draft_mismatch(app, *plan)) return {};
    app.power_form.plan_draft = m.draft;
    // Records which plan the draft was made for, or none if no plan is shown, so
    // plan_draft_mismatch can compare later.
    app.power_form.plan_draft_guid = plan ? std::optional<std::string>(plan->guid) : std::nullopt;
    return {};
}

ui::Task on(App& app, const Message::RegionFormatSelected& m) { return store(app.region_format_choice, m.locale); }
ui::Task on(App& app, const Message::DisplayScaleSelected& m) { return store(app.display_scale_choice, m.percent); }
ui::Task on(App& app, const Message::DisplayRotationSelected& m) { return store(app.display_rotation_choice, m.degrees); }
ui::Task on(App& app, const Message::DisplayBrightnessChanged& m) { return store(app.display_brightness_choice, m.percent); }
ui::Task on(App& app, const Message::DisplayModeSelected& m) { return store(app.display_mode_choice, m.mode); }

ui::Task on(App& app, const Message::SelectMonitor& m) {
    app.selected_monitor_id = m.id;
    // Choices made for one monitor are not carried over to another.
    clear_display_choices(app);
    return {};
}

ui::Task on(App& app, const Message::MonitorHovered& m) { return store(app.hovered_monitor, m.id); }
ui::Task on(App& app, const Message::GpuAppPathChanged& m) { return store(app.gpu_app_path, m.text); }
ui::Task on(App& app, const Message::GpuPreferenceSelected& m) { return store(app.gpu_preference_choice, m.preference); }
ui::Task on(App& app, const Message::WallpaperPathChanged& m) { return store(app.wallpaper_path, m.text); }
ui::Task on(App& app, const Message::WallpaperMonitorSelected& m) { return store(app.wallpaper_monitor, m.monitor); }
ui::Task on(App& app, const Message::WallpaperFitSelected& m) {
    // The message carries the fit as a number, which is cast to the enum here.
    return store(app.wallpaper_fit_choice, static_cast<win_api::WallpaperFit>(m.fit));
}
ui::Task on(App& app, const Message::ServiceStartTypeChosen& m) {
    // Keyed by service name, so a later choice for the same service overwrites the earlier one.
    return store(app.pending_start_types[m.service_name], m.keyword);
}
ui::Task on(App& app, const Message::VolumeDragged& m) {
    // Keyed by the pair of target and session.
    return store(app.pending_volumes[{m.target_id, m.session}], m.level);
}
ui::Task on(App& app, const Message::ToggleNewRuleForm&) { return store(app.new_rule_form_open, !app.new_rule_form_open); }
ui::Task on(App& app, const Message::TimeZoneSelected& m) { return store(app.timezone_choice, m.timezone_id); }

ui::Task on(App& app, const Message::AccessibilityDraftChanged& m) {
    return store_if(app, Section::Accessibility, app.accessibility_draft, m.settings);
}
ui::Task on(App& app, const Message::UpdatePolicyDraftChanged& m) {
    return store_if(app, Section::TimeUpdates, app.update_policy_draft, m.draft);
}
ui::Task on(App& app, const Message::SolidColorChanged& m) {
    return store_if(app, Section::Personalize, app.solid_color, std::array<std::uint8_t, 3>{m.red, m.green, m.blue});
}
ui::Task on(App& app, const Message::FirewallRuleDraftChanged& m) {
    return store_if(app, Section::FirewallTasks, app.new_rule_draft, m.draft);
}
ui::Task on(App& app, const Message::InputDraftChanged& m) {
    return store_if(app, Section::Devices, app.input_draft, m.settings);
}

ui::Task on(App& app, const Message::ProxyEnabledToggled& m) {
    // Proxy edits apply only once a draft exists, and each one marks the draft dirty.
    if (!app.proxy_draft) return {};
    app.proxy_draft->enabled = m.value;
    app.proxy_draft_dirty = true;
    return {};
}

ui::Task on(App& app, const Message::ProxyServerChanged& m) {
    if (!app.proxy_draft) return {};
    app.proxy_draft->server = m.text;
    app.proxy_draft_dirty = true;
    return {};
}

ui::Task on(App& app, const Message::ProxyBypassChanged& m) {
    if (!app.proxy_draft) return {};
    app.proxy_draft->bypass = m.text;
    app.proxy_draft_dirty = true;
    return {};
}

ui::Task on(App& app, const Message::ToggleTheme&) {
    // Flips from the effective theme, so the stored choice becomes an explicit Light or Dark.
    app.theme = effective_dark_theme(app) == ThemeChoice::Dark ? ThemeChoice::Light : ThemeChoice::Dark;
    return {};
}

ui::Task on(App& app, const Message::HostsEditorAction& m) {
    // Actions that aren't edits always reach the editor. Edits are blocked while the page can't
    // act or the editor is read-only.
    if (ui::is_edit(m.action)) {
        // A file that could not be read exactly stays as it is: the editor is read-only then.
        if (!section_can_act(app, Section::FirewallTasks) || hosts_editor_read_only_reason(app)) return {};
        if (app.pending_confirmation) {
            const auto* elevated = app.pending_confirmation->request.get_if<BackendRequest::Elevated>();
            // A confirmation waiting to write the hosts file is dropped, since the text it would
            // write has changed.
            if (elevated && elevated->command.is<core_model::AdminCommand::WriteHostsFile>())
                app.pending_confirmation.reset();
        }
        app.hosts_dirty = true;
    }
    app.hosts_editor.perform(m.action);
    return {};
}

ui::Task on(App& app, const Message::DeadzoneChanged& m) {
    app.deadzones_dirty = true;
    // Resetting these means the next failed close warns again and the next tick retries the save.
    app.deadzone_close_failure_shown = false;
    app.deadzone_retry_at.reset();  // a failed save is tried again at the next tick
    auto& config = default_deadzones(app.deadzones, m.controller_key);
    // Percent becomes a fraction, for example 30 gives 0.3. Inner zones and the trigger are capped
    // at 0.45, so 50 gives 0.45. The outer value is clamped to 0.6 to 1.0 and set for both sticks,
    // so 50 gives 0.6. An unknown field only marks the store dirty.
    float v = static_cast<float>(m.percent) / 100.0f;
    switch (m.field) {
        case 0: config.left_inner = std::min(v, 0.45f); break;
        case 1: config.right_inner = std::min(v, 0.45f); break;
        case 2: config.left_outer = config.right_outer = std::clamp(v, 0.6f, 1.0f); break;
        case 3: config.trigger_threshold = std::min(v, 0.45f); break;
        default: break;
    }
    return {};
}

}  // namespace zel_app::handlers
