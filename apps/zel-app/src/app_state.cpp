// Boot, the title and the queries over `App` that the update function and the views share.
#include <algorithm>

#include "core_model/shared_rules.h"
#include "core_model/text.h"
#include "zel_app/app.h"
#include "zel_app/backend_ops.h"

namespace zel_app {

// Reads the controller deadzone store first; when it fails, the error text is kept and also shown
// as the flagged status line, and the app starts with an empty deadzone map. It then queues loads
// for the Overview tab in effect and the Streamline Tune-up tab, plus opening the start route when
// given. The returned batch is the caller's to run: `create` itself starts nothing.
std::pair<App, ui::Task> App::create(BackendHandle backend, std::optional<std::string> start_route) {
    App app;
    app.backend_handle = std::move(backend);
    Backend& b = *app.backend_handle;
    auto deadzones = core_model::read_deadzone_store(b.controller_deadzones_path(), b.file_system());
    if (auto* map = std::get_if<core_model::DeadzoneMap>(&deadzones)) {
        app.deadzones = std::move(*map);
    } else {
        app.deadzone_store_error = std::get<std::string>(deadzones);
        app.status = StatusLine{app.deadzone_store_error, true};
    }
    app.settings_index = b.privacy_search_entries();

    std::vector<ui::Task> tasks;
    // The key follows `app.overview_tab`, so this loads whichever Overview tab the fresh state
    // holds, not always Specs & drives.
    LoadKey overview = section_load_key(app, Section::Overview);
    tasks.push_back(request_section_data(app, overview.kind, overview.tab, false));
    tasks.push_back(request_section_data(app, LoadKind::StreamlineTab, tab_byte(StreamlineTab::TuneUp), false));
    if (start_route) tasks.push_back(open_setting_by_id(app, *start_route));
    return {std::move(app), ui::Task::batch(std::move(tasks))};
}

// For example, a section named "Display" gives "Display · Control Panel".
std::string App::title() const { return std::string(core_model::section_display_name(section)) + " · Control Panel"; }

// An explicit Light or Dark choice wins. Following Windows reads the apps-light flag only from the
// snapshot stored under the Overview section key, and falls back to Dark until that snapshot holds
// system info.
ThemeChoice effective_dark_theme(const App& app) {
    if (app.theme != ThemeChoice::FollowWindows) return app.theme;
    const PageSnapshot* overview = page_data_for(app, section_key(Section::Overview));
    if (overview && overview->system_info) return overview->system_info->apps_light ? ThemeChoice::Light : ThemeChoice::Dark;
    return ThemeChoice::Dark;
}

// Tabbed sections key their load by the current tab's byte. Overview's Specs & drives tab shares
// the plain section key, and Personalize uses the fonts key only on its Fonts tab, so its other
// tabs share one snapshot.
LoadKey section_load_key(const App& app, Section section) {
    switch (section) {
        case Section::Overview:
            if (app.overview_tab == OverviewTab::SpecsDrives) return section_key(Section::Overview);
            return {LoadKind::OverviewTab, tab_byte(app.overview_tab)};
        case Section::Network: return {LoadKind::NetworkTab, tab_byte(app.network_tab)};
        case Section::Devices: return {LoadKind::DevicesTab, tab_byte(app.devices_tab)};
        case Section::FirewallTasks: return {LoadKind::FirewallTasksTab, tab_byte(app.firewall_tab)};
        case Section::Behavior: return {LoadKind::BehaviorTab, tab_byte(app.behavior_tab)};
        case Section::Streamline: return {LoadKind::StreamlineTab, tab_byte(app.streamline_tab)};
        case Section::Personalize:
            if (app.personalize_tab == PersonalizeTab::Fonts) return fonts_key();
            return section_key(Section::Personalize);
        default: return section_key(section);
    }
}

const PageSnapshot* page_data_for(const App& app, LoadKey key) {
    // The key is passed through `stored_load_key` before lookup, the same normalisation the
    // in-flight checks use. A key never loaded gives null.
    auto found = app.page_data.find(stored_load_key(key));
    return found == app.page_data.end() ? nullptr : found->second.get();
}

const PageSnapshot* section_page_data(const App& app, Section section) {
    return page_data_for(app, section_load_key(app, section));
}

bool section_load_in_flight(const App& app) {
    return app.loads_in_flight.contains(stored_load_key(section_load_key(app, app.section)));
}

// The first three checks block every section: the app is busy, this section's own load is pending,
// or a display trial is running. Then some sections also wait for the History load, and Display
// waits while a rollback is pending.
bool section_can_act(const App& app, Section section) {
    if (app.busy) return false;
    if (app.loads_in_flight.contains(stored_load_key(section_load_key(app, section)))) return false;
    if (app.display_trial) return false;
    switch (section) {
        case Section::TimeUpdates:
        case Section::WindowsLinks:
        case Section::History: return true;
        case Section::Devices:
        case Section::Apps:
        case Section::Power:
        case Section::Privacy:
        case Section::Personalize: return !app.loads_in_flight.contains(section_key(Section::History));
        case Section::Display: return !app.display_rollback;
        default: return true;
    }
}

// Selection order: the monitor whose id matches the stored one, else the primary, else the first
// listed. A stale id therefore falls back rather than failing. The result is a copy of the entry.
std::optional<win_api::MonitorInfo> selected_monitor(const App& app) {
    const PageSnapshot* display = page_data_for(app, section_key(Section::Display));
    if (!display || display->monitors.empty()) return std::nullopt;
    const auto& monitors = display->monitors;
    if (app.selected_monitor_id) {
        for (const auto& monitor : monitors)
            if (monitor.id == *app.selected_monitor_id) return monitor;
    }
    for (const auto& monitor : monitors)
        if (monitor.is_primary) return monitor;
    return monitors.front();
}

// Picks a plan the same way: the plan being edited by GUID, else the active plan, else the first
// loaded.
std::optional<win_api::PowerPlan> edited_power_plan(const App& app, const PageSnapshot* power_data) {
    if (!power_data || power_data->power_plans.empty()) return std::nullopt;
    const auto& plans = power_data->power_plans;
    if (app.power_form.edit_plan_guid) {
        for (const auto& plan : plans)
            if (plan.guid == *app.power_form.edit_plan_guid) return plan;
    }
    for (const auto& plan : plans)
        if (plan.active) return plan;
    return plans.front();
}

const win_api::StreamlineInspection* streamline_page_data(const App& app) {
    const PageSnapshot* data = page_data_for(app, streamline_inspection_key());
    return data ? &data->streamline_inspection : nullptr;
}

// True only on Streamline's What's Running tab, and never while busy or during a display trial.
bool running_refresh_due(const App& app) {
    return app.section == Section::Streamline && app.streamline_tab == StreamlineTab::WhatsRunning && !app.busy &&
           !app.display_trial;
}

core_model::ControllerDeadzoneConfig& default_deadzones(core_model::DeadzoneMap& deadzones, const std::string& key) {
    // `try_emplace` leaves an existing entry untouched, so the defaults below apply only to a key
    // seen for the first time.
    auto [entry, inserted] = deadzones.try_emplace(key);
    if (inserted) entry->second = core_model::ControllerDeadzoneConfig{0.24f, 0.98f, 0.26f, 0.98f, 0.12f};
    return entry->second;
}

// Counts only custom plans that are not active, so a built-in or active plan with this GUID
// reports false.
bool power_plan_exists(std::string_view guid, const std::vector<win_api::PowerPlan>& plans) {
    return std::any_of(plans.begin(), plans.end(),
                       [&](const auto& plan) { return plan.guid == guid && !plan.active && !plan.builtin; });
}

core_model::FirewallRuleSelector firewall_rule_selector(const win_api::FirewallRule& rule) {
    return {rule.name, rule.direction, rule.protocol, rule.local_ports, rule.application};
}

// Rules match when all five selector fields are equal: name, direction, protocol, local ports and
// application.
bool firewall_rule_exists(const core_model::FirewallRuleSelector& selector, const std::vector<win_api::FirewallRule>& rules) {
    return std::any_of(rules.begin(), rules.end(), [&](const auto& rule) { return firewall_rule_selector(rule) == selector; });
}

std::optional<std::string> hosts_editor_read_only_reason(const App& app) {
    const PageSnapshot* data = page_data_for(app, {LoadKind::FirewallTasksTab, tab_byte(FirewallTasksTab::DiagnosticsHosts)});
    // No reason while the diagnostics are not loaded. A lossy decode is reported before the size
    // limit when both hold.
    if (!data || !data->diagnostics) return std::nullopt;
    if (!data->diagnostics->hosts_decoded_losslessly)
        return std::string(
            "The hosts file holds text that cannot be shown exactly, so it is read-only here to keep it intact.");
    if (data->diagnostics->hosts_over_write_limit)
        return std::string("The hosts file is larger than 64 KB, so it is read-only here.");
    return std::nullopt;
}

}  // namespace zel_app
