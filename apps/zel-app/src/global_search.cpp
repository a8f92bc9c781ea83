// The header's global search, opening a setting, settings routes, the Streamline preview and the
// shared list state.
#include <algorithm>

#include "core_model/text.h"
#include "update_handlers.h"
#include "zel_app/kit/lists.h"
#include "zel_app/streamline_preview.h"

namespace zel_app {

namespace {

// The most hits the header search keeps. The merge below stops at this count, and its first rank
// limit is twice this, 16.
constexpr std::size_t kMaxSearchHits = 8;

// Builds one search entry from a page's live data and appends it to the list. Fields it does not
// set keep the defaults of core_model::SettingEntry.
void make_dynamic_entry(std::vector<core_model::SettingEntry>& list, std::string id, std::string title,
                        std::string description, Section section, std::optional<std::string> group_key,
                        std::optional<std::string> capability, std::vector<std::string> keywords) {
    core_model::SettingEntry entry;
    entry.id = std::move(id);
    entry.title = std::move(title);
    entry.description = std::move(description);
    entry.keywords = std::move(keywords);
    entry.group_key = std::move(group_key);
    entry.privacy_capability = std::move(capability);
    entry.section = section;
    list.push_back(std::move(entry));
}

// The pages the dynamic entries come from, in table order.
std::vector<SharedSnapshot> entry_sources(const App& app) {
    // Holds one slot per page that dynamic_entries reads, in the same order. A page not loaded yet
    // gives a null slot, so when it arrives later the vector changes and the entry cache is
    // rebuilt.
    std::vector<SharedSnapshot> sources;
    for (LoadKey key : {LoadKey{LoadKind::NetworkTab, tab_byte(NetworkTab::WiFi)}, section_key(Section::Privacy),
                        section_key(Section::Power), section_key(Section::Apps), section_key(Section::Services)}) {
        auto found = app.page_data.find(key);
        sources.push_back(found == app.page_data.end() ? nullptr : found->second);
    }
    return sources;
}

// Turns the loaded Wi-Fi, Privacy, Power, Apps and Services pages into search entries, and a page
// with no data adds nothing. The privacy, apps and services entries carry a key in
// privacy_capability, which open_catalogue_entry copies into the list query so the opened page is
// filtered to that item.
std::vector<core_model::SettingEntry> dynamic_entries(const App& app) {
    std::vector<core_model::SettingEntry> list;
    if (const PageSnapshot* wifi = page_data_for(app, {LoadKind::NetworkTab, tab_byte(NetworkTab::WiFi)})) {
        for (const auto& network : wifi->wifi_networks) {
            // A network with an empty SSID would give an entry with no title, so it is left out.
            // Two networks with the same SSID give the same id, and the merge keeps only the
            // first.
            if (network.ssid.empty()) continue;
            // For example, a connected network at 82% reads "Connected · 82%".
            std::string description = std::string(network.connected ? "Connected" : "Available Wi-Fi") + " · " +
                                      std::to_string(network.signal_quality) + "%";
            make_dynamic_entry(list, "wifi.ssid." + network.ssid, network.ssid, std::move(description), Section::Network,
                               "wifi", std::nullopt, {});
        }
    }
    if (const PageSnapshot* privacy = page_data_for(app, section_key(Section::Privacy))) {
        for (const auto& permission : privacy->privacy_permissions)
            make_dynamic_entry(list, "privacy." + permission.key, permission.label, permission.description,
                               Section::Privacy, std::nullopt, permission.key, {permission.key, "privacy"});
    }
    if (const PageSnapshot* power = page_data_for(app, section_key(Section::Power))) {
        for (const auto& plan : power->power_plans)
            make_dynamic_entry(list, "power.plan." + plan.guid, plan.name, plan.active ? "Active power plan" : "Power plan",
                               Section::Power, std::nullopt, std::nullopt, {});
    }
    if (const PageSnapshot* apps = page_data_for(app, section_key(Section::Apps))) {
        for (const auto& installed : apps->installed_apps)
            make_dynamic_entry(list, "apps.installed." + installed.id, installed.display_name, installed.publisher,
                               Section::Apps, "apps", installed.display_name, {});
    }
    if (const PageSnapshot* services = page_data_for(app, section_key(Section::Services))) {
        for (const auto& service : services->services)
            make_dynamic_entry(list, "services." + service.service_name, service.display_name, service.state,
                               Section::Services, std::nullopt, service.service_name, {service.service_name});
    }
    return list;
}

// Ranking order of the search: score, then title bytes; `a` comes first on a full tie because it
// stands earlier in the combined list.
bool ranks_before(std::int32_t a_score, const std::string& a_title, std::int32_t b_score, const std::string& b_title) {
    // For example, with scores of 90 and 90 and titles "Bluetooth" and "Audio", "Audio" ranks
    // first because 'A' sorts below 'B'.
    if (a_score != b_score) return a_score > b_score;
    return a_title <= b_title;
}

// Picks the tab that a catalogue entry's group_key points to within its section. A missing or
// unknown group falls back to the last branch, so Network with "vpn" gives Vpn and with no group
// gives WiFi. Sections not in the switch keep their tabs.
void set_tab_from_group(App& app, Section section, const std::optional<std::string>& group) {
    auto is = [&](const char* key) { return group && *group == key; };
    switch (section) {
        case Section::Overview:
            app.overview_tab = is("storage") ? OverviewTab::StorageCleanup
                               : is("env")   ? OverviewTab::EnvironmentCredentials
                                             : OverviewTab::SpecsDrives;
            break;
        case Section::Network:
            app.network_tab = is("adapters") ? NetworkTab::AdaptersDns
                              : is("vpn")    ? NetworkTab::Vpn
                              : is("proxy")  ? NetworkTab::Proxy
                                             : NetworkTab::WiFi;
            break;
        case Section::Devices:
            app.devices_tab = is("bluetooth")     ? DevicesTab::Bluetooth
                              : is("input")       ? DevicesTab::MouseTouchpad
                              : is("printers")    ? DevicesTab::Printers
                              : is("controllers") ? DevicesTab::GameControllers
                                                  : DevicesTab::DeviceManager;
            break;
        case Section::Apps: app.apps_tab = is("startup") ? AppsTab::StartupManager : AppsTab::InstalledApps; break;
        case Section::FirewallTasks:
            app.firewall_tab = is("tasks")         ? FirewallTasksTab::ScheduledTasks
                               : is("diagnostics") ? FirewallTasksTab::DiagnosticsHosts
                                                   : FirewallTasksTab::Firewall;
            break;
        case Section::Behavior:
            app.behavior_tab = is("notifications") ? BehaviorTab::NotificationsFocus
                               : is("clipboard")   ? BehaviorTab::ClipboardSnap
                               : is("developer")   ? BehaviorTab::DeveloperFeatures
                                                   : BehaviorTab::Gaming;
            break;
        case Section::Streamline:
            app.streamline_tab = is("running")   ? StreamlineTab::WhatsRunning
                                 : is("changes") ? StreamlineTab::Changes
                                                 : StreamlineTab::TuneUp;
            break;
        case Section::Personalize:
            app.personalize_tab = is("taskbar") ? PersonalizeTab::TaskbarEffects
                                  : is("fonts") ? PersonalizeTab::Fonts
                                                : PersonalizeTab::AppearanceWallpaper;
            break;
        default: break;
    }
}

}  // namespace

// Returns the top hits for the current query, drawn from the static settings index and the
// page-derived entries together. A query that is blank after trimming gives no hits.
std::vector<core_model::SearchHit> dynamic_search_entries(const App& app) {
    if (core_model::trim(app.global_search_query).empty()) return {};
    auto sources = entry_sources(app);
    // page_entries_cache is written here through a const App. Its entries are rebuilt only when
    // some source snapshot pointer differs from the ones they were built from, so typing alone
    // reuses them.
    auto& cache = app.page_entries_cache;
    if (sources != cache.sources) {
        cache.entries = dynamic_entries(app);
        cache.sources = std::move(sources);
    }
    // Ranking the index and the page entries apart and merging them gives the order of ranking the
    // combined list, without copying the index on every keystroke; only the kept hits are copied.
    // Each list is ranked only as far as the merge needs: its best `limit` hits cover the 8 kept
    // unless repeated ids use one of them up, and then both are ranked further.
    const auto& index = app.settings_index;
    const auto& extra = app.page_entries_cache.entries;
    std::vector<core_model::SearchHit> kept;
    // Each pass widens the limit fourfold (16, 64, 256 and so on) until a merge finishes without
    // running off the end of a list that was cut at the limit.
    for (std::size_t limit = 2 * kMaxSearchHits;; limit *= 4) {
        auto index_ranked = core_model::rank_settings(index, app.global_search_query, limit);
        auto extra_ranked = core_model::rank_settings(extra, app.global_search_query, limit);
        // A list is used up when the merge has taken every hit it returned and it returned exactly
        // limit, so more hits might rank next. A shorter list already holds all its hits, and
        // running it out is fine.
        const auto used_up = [limit](std::size_t at, const auto& ranked) {
            return at == ranked.size() && ranked.size() == limit;  // hits may remain beyond the limit
        };
        kept.clear();
        std::size_t i = 0, j = 0;
        bool complete = true;
        while (kept.size() < kMaxSearchHits && (i < index_ranked.size() || j < extra_ranked.size())) {
            if (used_up(i, index_ranked) || used_up(j, extra_ranked)) {
                complete = false;
                break;
            }
            // Takes from the index when the page list is exhausted, or when the index head ranks
            // before the page head. Ties go to the index because it stands first in the combined
            // list.
            bool take_index = j >= extra_ranked.size() ||
                              (i < index_ranked.size() &&
                               ranks_before(index_ranked[i].score, index[index_ranked[i].index].title,
                                            extra_ranked[j].score, extra[extra_ranked[j].index].title));
            const core_model::SettingEntry& entry =
                take_index ? index[index_ranked[i].index] : extra[extra_ranked[j].index];
            std::int32_t score = take_index ? index_ranked[i++].score : extra_ranked[j++].score;
            // An id that is already kept is skipped, for example a page entry sharing an id with
            // an index entry. Each skip consumes a ranked hit, which is how duplicates can use up
            // a list and force a wider pass.
            bool seen = std::any_of(kept.begin(), kept.end(), [&](const auto& hit) { return hit.entry.id == entry.id; });
            if (!seen) kept.push_back(core_model::SearchHit{entry, score});
        }
        if (complete) return kept;
    }
}

// Opens a search hit. An entry with an external target is sent as an OpenInWindows change; any
// other entry navigates inside the app, choosing the tab, resetting list state and filtering the
// list.
ui::Task open_catalogue_entry(App& app, core_model::SettingEntry entry) {
    if (entry.external_target) {
        // While a change runs or a display trial is pending, nothing opens and the query is kept.
        if (app.busy || app.display_trial) return {};
        app.global_search_query.clear();
        return begin_change(app, BackendRequest::OpenInWindows{*entry.external_target});
    }
    clear_transient_state(app);
    set_tab_from_group(app, entry.section, entry.group_key);
    // Tweak entries expand their tweak's details: the id, minus its 17-character
    // "streamline.tweak." prefix, is matched against each tweak's key.
    if (entry.section == Section::Streamline && entry.id.starts_with("streamline.tweak.")) {
        std::string_view key = std::string_view(entry.id).substr(17);
        for (auto id : core_model::all_streamline_tweak_ids())
            if (core_model::tweak_key(id) == key) app.expanded_tweaks.insert(static_cast<std::uint8_t>(id));
    }
    // Filter, page and pending confirmations are reset, so the opened page starts with its full
    // list and no half-finished uninstall, startup removal or rule deletion.
    app.list_filter = kListFilterAll;
    app.list_page = 0;
    app.pending_uninstall.reset();
    app.pending_startup_removal.reset();
    app.pending_rule_deletion.reset();
    Section shown_before = app.section;
    ui::Task navigated = navigate_to_section(app, entry.section);
    // This is set after navigating, so when the call returns the list query holds the entry's
    // capability key, or is empty for entries without one.
    app.list_query = entry.privacy_capability.value_or("");
    // When the entry's section is already shown, a snap to the top is batched with the navigation
    // task.
    if (entry.section == shown_before) return ui::Task::batch({std::move(navigated), handlers::snap_to_top()});
    return navigated;
}

// Opens a catalogue setting by id, looking only in settings_index and not in the page-derived
// entries. A busy app or an unknown id sets an error status and returns no task.
ui::Task open_setting_by_id(App& app, std::string_view id) {
    if (app.busy || app.display_trial) {
        handlers::set_status(app, kFinishCurrentChange, true);
        return {};
    }
    for (const auto& entry : app.settings_index)
        if (entry.id == id) return open_catalogue_entry(app, entry);
    handlers::set_status(app, kSettingUnavailable, true);
    return {};
}

namespace handlers {

// Hits are recomputed on every change of text and stored for the header to show.
ui::Task on(App& app, const Message::GlobalSearchChanged& m) {
    app.global_search_query = m.text;
    app.global_search_hits = dynamic_search_entries(app);
    return {};
}

// Opens the best hit for the current query, recomputed rather than read from global_search_hits.
// With no hits, nothing happens.
ui::Task on(App& app, const Message::GlobalSearchSubmitted&) {
    auto hits = dynamic_search_entries(app);
    if (hits.empty()) return {};
    return open_catalogue_entry(app, std::move(hits.front().entry));
}

ui::Task on(App& app, const Message::ClearGlobalSearch&) {
    app.global_search_query.clear();
    app.global_search_hits.clear();
    return {};
}

ui::Task on(App& app, const Message::OpenSearchResult& m) { return open_catalogue_entry(app, m.entry); }

ui::Task on(App& app, const Message::OpenSettingRoute& m) {
    // The window restore-and-focus task is batched in even when open_setting_by_id returns no
    // task.
    return ui::Task::batch({ui::Task::restore_and_focus_window(), open_setting_by_id(app, m.id)});
}

ui::Task on(App&, const Message::FocusGlobalSearch&) { return ui::Task::focus_input(kGlobalSearchInput); }

ui::Task on(App& app, const Message::ListSearchChanged& m) {
    app.list_query = m.text;
    // Goes back to page 0, since the old page number may lie past the end of the newly filtered
    // list.
    app.list_page = 0;
    return {};
}

ui::Task on(App& app, const Message::ListFilterSelected& m) {
    app.list_filter = m.label;
    // A new filter can shorten the list, so paging starts again from the first page.
    app.list_page = 0;
    return {};
}

ui::Task on(App& app, const Message::PageSelected& m) {
    app.list_page = m.page;
    // Back to where the list starts, which for a list below other cards is not the page's top.
    return ui::Task::scroll_to_start(kPagedListStart);
}

// Pressing the expanded app's key collapses it, and any other key moves the single expansion to
// that app.
ui::Task on(App& app, const Message::ToggleAppDetails& m) {
    if (app.expanded_app == m.key) app.expanded_app.reset();
    else app.expanded_app = m.key;
    return {};
}

ui::Task on(App& app, const Message::ToggleStartupDetails& m) {
    if (app.expanded_startup_entry == m.key) app.expanded_startup_entry.reset();
    else app.expanded_startup_entry = m.key;
    return {};
}

ui::Task on(App& app, const Message::WindowWidthChanged& m) {
    app.window_width = m.width;
    return {};
}

// ---- Streamline preview and lists ----

ui::Task on(App& app, const Message::PreviewPreset& m) {
    const auto* inspection = streamline_page_data(app);
    const auto* preset = streamline_preset(m.preset);
    if (!inspection || !preset) return {};
    // Only the plan's admin need is kept; the plan is computed again when the preview is applied.
    PresetPlan plan = compute_preset_preview(*inspection, preset->tweaks);
    app.preset_preview = PresetPreview{m.preset, false, plan.needs_admin};
    return {};
}

ui::Task on(App& app, const Message::ClosePreview&) {
    app.preset_preview.reset();
    return {};
}

ui::Task on(App& app, const Message::TogglePreviewDetails&) {
    if (app.preset_preview) app.preset_preview->show_details = !app.preset_preview->show_details;
    return {};
}

ui::Task on(App& app, const Message::PreviewRestorePointToggled& m) {
    if (app.preset_preview) app.preset_preview->restore_point_first = m.value;
    return {};
}

ui::Task on(App& app, const Message::ApplyPreview&) {
    // Applies only from the TuneUp tab of Streamline, and only while that section may act.
    if (app.section != Section::Streamline || app.streamline_tab != StreamlineTab::TuneUp ||
        !section_can_act(app, Section::Streamline))
        return {};
    auto preview = app.preset_preview;
    // The preview closes before the remaining checks, so a missing page, an unknown preset or an
    // empty plan still closes it.
    app.preset_preview.reset();
    const auto* inspection = streamline_page_data(app);
    if (!preview || !inspection) return {};
    const auto* preset = streamline_preset(preview->preset);
    if (!preset) return {};
    // The plan is recomputed from the page data as it is now, not reused from the preview.
    PresetPlan plan = compute_preset_preview(*inspection, preset->tweaks);
    if (plan.tweaks.empty()) return {};
    return begin_change(app, BackendRequest::ApplyStreamline{std::move(plan.tweaks), preview->restore_point_first});
}

ui::Task on(App& app, const Message::ToggleTweakDetails& m) {
    auto id = static_cast<std::uint8_t>(m.tweak);
    // erase returns 0 when the id was absent, and only then is the id inserted, so each press
    // flips membership.
    if (!app.expanded_tweaks.erase(id)) app.expanded_tweaks.insert(id);
    return {};
}

// A group is collapsed while it is listed, so toggling removes the group if present and appends it
// otherwise.
ui::Task on(App& app, const Message::ToggleRunningGroup& m) {
    auto& groups = app.collapsed_running_groups;
    auto found = std::find(groups.begin(), groups.end(), m.group);
    if (found != groups.end()) groups.erase(found);
    else groups.push_back(m.group);
    return {};
}

ui::Task on(App& app, const Message::ToggleRunningGroupAll& m) {
    auto& groups = app.expanded_running_groups;
    // This only adds: once shown in full, a group stays that way, and a repeat press adds no
    // duplicate.
    if (std::find(groups.begin(), groups.end(), m.group) == groups.end()) groups.push_back(m.group);
    return {};
}

}  // namespace handlers

}  // namespace zel_app
