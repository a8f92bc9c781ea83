// Which section and tab are shown, and keeping the shown page's data current.
#include <algorithm>

#include "core_model/text.h"
#include "update_handlers.h"
#include "zel_app/backend_ops.h"
#include "zel_app/jobs.h"
#include "zel_app/streamline_preview.h"

namespace zel_app {

namespace {

// Two empty selections match. When both are present, only the monitor id is compared, so a changed
// mode on the same monitor still counts as the same.
bool same_monitor(const std::optional<win_api::MonitorInfo>& a, const std::optional<win_api::MonitorInfo>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || a->id == b->id;
}

// The pages' own review prompts name an item of the data they were opened from: when fresh data
// no longer holds that item as shown, Confirm would act on something the user never reviewed.
void recheck_review_prompts(App& app, LoadKey key, const PageSnapshot& data) {
    // Uninstall and startup removal prompts both read from the Apps section load.
    if (key == section_key(Section::Apps)) {
        if (app.pending_uninstall) {
            const win_api::InstalledApp& shown = *app.pending_uninstall;
            auto same = std::find_if(data.installed_apps.begin(), data.installed_apps.end(),
                                     [&](const auto& fresh) { return same_uninstall_target(shown, fresh); });
            std::optional<win_api::InstalledApp> rebuilt;
            // The prompt is rebuilt from the fresh entry. If no fresh app matches, rebuilt stays
            // empty and the prompt closes.
            if (same != data.installed_apps.end()) select_uninstall_target(rebuilt, *same);
            app.pending_uninstall = std::move(rebuilt);
        }
        if (app.pending_startup_removal) {
            const win_api::StartupEntry& shown = *app.pending_startup_removal;
            // Both id and command must match. A matching entry replaces the shown one, so the
            // prompt shows the fresh data.
            auto same = std::find_if(data.startup_entries.begin(), data.startup_entries.end(), [&](const auto& fresh) {
                return fresh.id == shown.id && fresh.command == shown.command;
            });
            if (same == data.startup_entries.end()) app.pending_startup_removal.reset();
            else app.pending_startup_removal = *same;
        }
    }
    // A deletion prompt survives a Firewall reload only while its rule is still listed. The same
    // holds for a plan deletion after a Power reload.
    if (key == LoadKey{LoadKind::FirewallTasksTab, tab_byte(FirewallTasksTab::Firewall)} && app.pending_rule_deletion &&
        !firewall_rule_exists(*app.pending_rule_deletion, data.firewall_rules))
        app.pending_rule_deletion.reset();
    if (key == section_key(Section::Power) && app.power_form.pending_plan_deletion &&
        !power_plan_exists(*app.power_form.pending_plan_deletion, data.power_plans))
        app.power_form.pending_plan_deletion.reset();
}

// Restoring all tracked settings still means the same settings, or removing an app still finds it
// installed.
bool streamline_prompt_still_holds(const BackendRequest& request, const win_api::StreamlineInspection& inspection) {
    // A revert prompt holds only when the tracked tweak ids still compare equal to the ones it
    // listed.
    if (const auto* revert = request.get_if<BackendRequest::RevertStreamline>())
        return tracked_tweak_ids(inspection) == revert->tweaks;
    if (const auto* removal = request.get_if<BackendRequest::RemoveAppPackage>()) {
        // A removal prompt holds only while some package of that family is known to be installed.
        // Any other request type returns false, and its prompt is dropped.
        return std::any_of(inspection.packages.begin(), inspection.packages.end(), [&](const auto& package) {
            return package.package_family == removal->package_id && package.installed_known && package.installed;
        });
    }
    return false;
}

}  // namespace

// Matches a service's start type text to a pending keyword. For example, "Automatic (Delayed
// Start)" matches "auto", and any other unrecognised text matches only an empty keyword.
bool start_type_keyword(std::string_view text, std::string_view keyword) {
    if (text.size() >= 9 && text.starts_with("Automatic")) return keyword == "auto";
    if (text == "Disabled") return keyword == "disabled";
    if (text == "Manual") return keyword == "manual";
    return keyword.empty();
}

// Starts a load unless one is already in flight under the same stored key. Each new load gets the
// next load_generation, which PageLoaded later checks to drop stale results. The job receives the
// requested key to decide what to read and the stored key to file the results under.
ui::Task request_section_data(App& app, LoadKind kind, std::uint8_t tab, bool wifi_scan) {
    LoadKey requested{kind, tab};
    LoadKey stored = stored_load_key(requested);
    if (app.loads_in_flight.contains(stored)) return {};
    ++app.load_generation;
    app.loads_in_flight[stored] = app.load_generation;
    // Bumping these generations before Audio or game controller data reloads starts a fresh meter
    // or poll cycle. The controller readings are also cleared.
    if (stored == section_key(Section::Audio)) {
        ++app.sound_meter_generation;
    } else if (stored == LoadKey{LoadKind::DevicesTab, tab_byte(DevicesTab::GameControllers)}) {
        ++app.controller_poll_generation;
        app.controller_readings.reset();
    }
    return job_scan_and_load(app.backend_handle, requested, wifi_scan, app.load_generation, stored);
}

ui::Task reload_section(App& app, Section section) {
    LoadKey key = section_load_key(app, section);
    // Forgetting the in-flight entry makes the request below always start. An older load still
    // running then fails the generation check in PageLoaded and is ignored.
    app.loads_in_flight.erase(stored_load_key(key));
    return request_section_data(app, key.kind, key.tab, false);
}

// Always reloads the Overview section key directly, whatever Overview tab is selected, with the
// same in-flight bookkeeping as request_section_data.
ui::Task reload_overview_summary(App& app) {
    LoadKey key = section_key(Section::Overview);
    app.loads_in_flight.erase(key);
    ++app.load_generation;
    app.loads_in_flight[key] = app.load_generation;
    return job_scan_and_load(app.backend_handle, key, false, app.load_generation, key);
}

// Closes the one-off prompts and previews, and forgets any revealed Wi-Fi password, before the
// page changes underneath them.
void clear_transient_state(App& app) {
    app.pending_confirmation.reset();
    app.preset_preview.reset();
    app.revealed_wifi_password.reset();
    app.wifi_password_reveal_pending = false;
}

// The same section always yields the same id, which is the target of the scroll-into-view task
// below.
std::string sidebar_item_id(Section section) {
    return "nav-" + std::string(core_model::section_variant_name(section));
}

// Choosing the current section refreshes it. Choosing a different one closes every prompt and list
// state first, then refreshes, scrolls to the top and reveals the sidebar button.
ui::Task navigate_to_section(App& app, Section target) {
    app.global_search_query.clear();
    // While busy, opening History neither refreshes nor reloads anything.
    bool history_while_busy = target == Section::History && app.busy;
    // However the section was chosen, its sidebar button is brought into view.
    ui::Task reveal = ui::Task::scroll_into_view(sidebar_item_id(target));
    if (target == app.section)
        return history_while_busy ? std::move(reveal) : ui::Task::batch({handlers::refresh_section(app), std::move(reveal)});
    clear_transient_state(app);
    app.section = target;
    app.hovered_monitor.reset();
    handlers::reset_list_state(app);
    app.pending_uninstall.reset();
    app.pending_startup_removal.reset();
    app.pending_rule_deletion.reset();
    app.power_form.pending_plan_deletion.reset();
    app.restart_confirmation_open = false;
    std::vector<ui::Task> tasks;
    if (!history_while_busy) tasks.push_back(handlers::refresh_section(app));
    tasks.push_back(handlers::snap_to_top());
    tasks.push_back(std::move(reveal));
    return ui::Task::batch(std::move(tasks));
}

namespace handlers {

// Streamline reloads every time. Other sections load only when there is no cached page data, and
// otherwise just load wallpaper thumbnails for the data already held.
ui::Task refresh_section(App& app) {
    LoadKey key = section_load_key(app, app.section);
    if (app.section == Section::Streamline || !section_page_data(app, app.section))
        return request_section_data(app, key.kind, key.tab, false);
    return load_wallpaper_thumbnails(app);
}

ui::Task request_section_load(App& app, Section section) {
    LoadKey key = section_load_key(app, section);
    return request_section_data(app, key.kind, key.tab, false);
}

namespace {

// Stores the new tab before refresh_section runs, so the refresh uses the load key of the new tab.
template <class Tab>
ui::Task switch_tab(App& app, Tab& field, Tab tab, bool clear_transient, bool reset_list) {
    if (clear_transient) clear_transient_state(app);
    field = tab;
    if (reset_list) reset_list_state(app);
    return ui::Task::batch({refresh_section(app), snap_to_top()});
}

}  // namespace

ui::Task on(App& app, const Message::NavigateTo& m) { return navigate_to_section(app, m.section); }

// The query is set after navigating, so the list state resets done while navigating cannot clear
// it. If navigating already started the Services load, the explicit request does nothing, because
// an in-flight key is skipped.
ui::Task on(App& app, const Message::OpenServicesFiltered& m) {
    reset_list_state(app);
    ui::Task navigated = navigate_to_section(app, Section::Services);
    app.list_query = m.name;
    ui::Task load = request_section_data(app, LoadKind::Section, static_cast<std::uint8_t>(Section::Services), false);
    return ui::Task::batch({std::move(navigated), std::move(load)});
}

// The Network tab keeps the list search and paging, while the other tab switches below reset them.
ui::Task on(App& app, const Message::NetworkTabSelected& m) { return switch_tab(app, app.network_tab, m.tab, true, false); }
ui::Task on(App& app, const Message::OverviewTabSelected& m) { return switch_tab(app, app.overview_tab, m.tab, true, true); }
ui::Task on(App& app, const Message::SystemTabSelected& m) { return switch_tab(app, app.behavior_tab, m.tab, true, true); }
ui::Task on(App& app, const Message::DevicesTabSelected& m) { return switch_tab(app, app.devices_tab, m.tab, true, true); }

// A rule deletion prompt belongs to the firewall tab shown, so it closes before the switch.
ui::Task on(App& app, const Message::FirewallTabSelected& m) {
    clear_transient_state(app);
    app.pending_rule_deletion.reset();
    return switch_tab(app, app.firewall_tab, m.tab, false, true);
}

ui::Task on(App& app, const Message::PersonalizeTabSelected& m) {
    return switch_tab(app, app.personalize_tab, m.tab, false, true);
}

// Always requests a load, unlike refresh_section, which would skip a tab whose data is cached.
// Both Streamline tabs end up under the inspection key, except tab 1.
ui::Task on(App& app, const Message::StreamlineTabSelected& m) {
    clear_transient_state(app);
    reset_list_state(app);
    app.streamline_tab = m.tab;
    return ui::Task::batch({request_section_data(app, LoadKind::StreamlineTab, tab_byte(m.tab), false), snap_to_top()});
}

// Both Apps tabs read from the one Apps section load, so switching tabs loads nothing.
ui::Task on(App& app, const Message::AppsTabSelected& m) {
    app.apps_tab = m.tab;
    reset_list_state(app);
    app.pending_uninstall.reset();
    app.pending_startup_removal.reset();
    return snap_to_top();
}

// Ignored while busy. The current page reloads, and the Overview summary reloads as well unless it
// is the current page.
ui::Task on(App& app, const Message::Refresh&) {
    if (app.busy) return {};
    clear_transient_state(app);
    std::vector<ui::Task> tasks;
    tasks.push_back(request_section_load(app, app.section));
    if (!(section_load_key(app, app.section) == section_key(Section::Overview)))
        tasks.push_back(reload_overview_summary(app));
    return ui::Task::batch(std::move(tasks));
}

// Scans only while the Wi-Fi tab is shown and the Network section can act.
ui::Task on(App& app, const Message::ScanWifiNetworks&) {
    if (app.section != Section::Network || app.network_tab != NetworkTab::WiFi || !section_can_act(app, Section::Network))
        return {};
    return request_section_data(app, LoadKind::NetworkTab, tab_byte(NetworkTab::WiFi), true);
}

// Applies a finished load to the app state. Stale or duplicate results are dropped, and a failed
// load becomes an error status. Then prompts that relied on the replaced data are rechecked,
// drafts the user has not edited are refreshed, and the snapshot is stored under its stored key.
ui::Task on(App& app, const Message::PageLoaded& m) {
    const PageLoad& load = m.load;
    LoadKey key = stored_load_key(load.key);
    auto in_flight = app.loads_in_flight.find(key);
    // For example, a load stamped 5 that arrives after a reload stamped 7 finds 7 in flight and is
    // discarded.
    if (in_flight == app.loads_in_flight.end() || in_flight->second != load.generation) return {};
    app.loads_in_flight.erase(in_flight);
    if (!load.result) {
        set_status(app, load.result.error(), true);
        return {};
    }
    const SharedSnapshot& snapshot = load.result.value();
    // A confirmation was worded from the data this snapshot replaces: it no longer says what Confirm
    // does. Streamline's are checked against the new data instead, since the page reloads whenever
    // its sidebar item is pressed.
    if (app.pending_confirmation && stored_load_key(app.pending_confirmation->key) == key) {
        // Only a Streamline inspection can keep its prompt; every other key's prompt closes on
        // fresh data.
        bool holds = key == streamline_inspection_key() &&
                     streamline_prompt_still_holds(app.pending_confirmation->request, snapshot->streamline_inspection);
        if (!holds) app.pending_confirmation.reset();
    }
    recheck_review_prompts(app, key, *snapshot);
    // The hosts editor and the proxy draft are replaced only while the user has no unsaved edits
    // in them.
    if (snapshot->diagnostics && !app.hosts_dirty) app.hosts_editor = ui::EditorContent(snapshot->diagnostics->hosts_content);
    if (key == LoadKey{LoadKind::NetworkTab, tab_byte(NetworkTab::Proxy)} && !app.proxy_draft_dirty)
        app.proxy_draft = snapshot->proxy;
    // Read errors appear in the status only when the load is for the page being shown. They are
    // joined one per line.
    if (!snapshot->errors.empty() && key == stored_load_key(section_load_key(app, app.section))) {
        std::string text;
        for (const auto& error : snapshot->errors) {
            if (!text.empty()) text += '\n';
            text += error;
        }
        set_status(app, std::move(text), true);
    }
    Section section = load_key_section(key);
    // The selected monitor is compared before and after storing, so pending display choices reset
    // only when the selection changed. This branch stores the snapshot itself and loads no
    // thumbnails.
    if (section == Section::Display && key == section_key(Section::Display)) {
        auto before = selected_monitor(app);
        app.page_data[key] = snapshot;
        if (!same_monitor(before, selected_monitor(app))) {
            app.display_mode_choice.reset();
            app.display_scale_choice.reset();
            app.display_rotation_choice.reset();
            app.display_brightness_choice.reset();
        }
        return {};
    }
    // The Power plan draft stays bound to its plan whatever the reload shows: the editor says when
    // that is another plan, and only the plan selector or a finished Power change clears it.
    if (key == section_key(Section::Services)) {
        for (const auto& service : snapshot->services) {
            auto pending = app.pending_start_types.find(service.service_name);
            // A pending start type is dropped once the service reports that type. For example,
            // "Disabled" with "disabled" clears it, while a still-differing type keeps it pending.
            if (pending != app.pending_start_types.end() && start_type_keyword(service.start_type, pending->second))
                app.pending_start_types.erase(pending);
        }
    }
    // Every other key is stored here, then any wallpaper thumbnails the new data needs are
    // requested.
    app.page_data[key] = snapshot;
    return load_wallpaper_thumbnails(app);
}

}  // namespace handlers

}  // namespace zel_app
