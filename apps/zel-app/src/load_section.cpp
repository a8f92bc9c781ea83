/*
 * Fills one PageSnapshot for a load kind and tab byte by calling the backend reads that key needs.
 * Each read goes through fill, so one failed read files a labelled line in snapshot.errors and
 * leaves its slot at its default, while the other reads for that key still run. A few values
 * bypass fill: the Wi-Fi list keeps its error in wifi_error, the undo journal and launcher state
 * are read directly, and font families are derived from whatever fonts were read.
 */
#include "zel_app/backend_ops.h"

#include "core_model/undo_journal.h"

namespace zel_app {

// Appends a copy of the text; the view does not need to outlive the call.
void push_text(std::vector<std::string>& list, std::string_view text) { list.emplace_back(text); }

namespace {

// Stores a read's value in its slot, or files "{label} · {error}" and leaves the slot at its default.
template <class T, class Slot>
void fill(PageSnapshot& snapshot, Result<T> read, Slot& slot, std::string_view label) {
    if (read) {
        // Moves the value out of the result instead of copying it.
        slot = std::move(read).value();
    } else {
        std::string text(label);
        // A label "Monitors" with error E is filed as "Monitors · E".
        text += " · ";
        text += read.error();
        push_text(snapshot.errors, text);
    }
}

// The inspection, with the parts it could not read (a damaged baseline store, say) among the errors.
void load_inspection(PageSnapshot& snapshot, Backend& backend) {
    fill(snapshot, backend.bridge_inspect_streamline(), snapshot.streamline_inspection, "Streamline");
    // These are errors reported inside an inspection that was read, each prefixed the same way a
    // failed read would be.
    for (const auto& error : snapshot.streamline_inspection.load_errors) push_text(snapshot.errors, "Streamline · " + error);
}

}  // namespace

// The meaning of tab depends on kind. It is cast to the matching tab enum, or compared as a raw
// number, in each case below.
PageSnapshot load_section(LoadKind kind, std::uint8_t tab, Backend& backend) {
    PageSnapshot s;
    switch (kind) {
        case LoadKind::Section:
            switch (static_cast<Section>(tab)) {
                case Section::Overview:
                    fill(s, backend.bridge_read_system_info(), s.system_info, "System summary");
                    fill(s, backend.bridge_list_drives(), s.drives, "Storage drives");
                    break;
                case Section::Display:
                    fill(s, backend.bridge_list_monitors(), s.monitors, "Monitors");
                    fill(s, backend.bridge_read_gpu_preferences(), s.gpu_preferences, "App GPU preferences");
                    break;
                case Section::Audio:
                    fill(s, backend.bridge_list_audio_endpoints(), s.audio_endpoints, "Audio devices");
                    fill(s, backend.bridge_list_audio_sessions(), s.audio_sessions, "Audio sessions");
                    break;
                case Section::Apps:
                    fill(s, backend.bridge_list_installed_apps(), s.installed_apps, "Installed apps");
                    fill(s, backend.bridge_list_startup_entries(), s.startup_entries, "Startup entries");
                    break;
                case Section::Power:
                    fill(s, backend.bridge_read_power_status(), s.power_status, "Battery");
                    // Runs only when the battery read succeeded. A report of hibernation off is
                    // replaced by the backend's own hibernate_allowed answer, while a report of on
                    // is kept.
                    if (s.power_status && !s.power_status->hibernate_enabled)
                        s.power_status->hibernate_enabled = backend.hibernate_allowed();
                    fill(s, backend.bridge_list_power_plans(), s.power_plans, "Power plans");
                    break;
                case Section::Services:
                    fill(s, backend.bridge_list_services(), s.services, "Services");
                    break;
                case Section::Accessibility:
                    fill(s, backend.bridge_read_accessibility(), s.accessibility, "Accessibility");
                    break;
                case Section::Privacy:
                    fill(s, backend.bridge_read_privacy_permissions(), s.privacy_permissions, "Privacy");
                    break;
                case Section::Streamline:
                    load_inspection(s, backend);
                    break;
                case Section::Personalize:
                    // Set whether or not the personalization read below succeeds.
                    s.launcher_installed = backend.launcher_restore_state_present();
                    fill(s, backend.bridge_read_personalization(), s.personalization, "Personalization");
                    break;
                case Section::TimeUpdates:
                    fill(s, backend.bridge_read_time_language(), s.time_language, "Time and region");
                    fill(s, backend.bridge_read_update_history(), s.update_history, "Update history");
                    break;
                case Section::History:
                    // Loaded outside fill, so a journal that cannot be read adds nothing to
                    // errors.
                    s.undo_entries = core_model::load_undo_journal(backend.undo_history_path(), backend.file_system());
                    break;
                // These sections load nothing under the Section kind; their data comes through the
                // tab kinds below.
                case Section::Network:
                case Section::Devices:
                case Section::FirewallTasks:
                case Section::Behavior:
                case Section::WindowsLinks:
                    break;
            }
            break;
        case LoadKind::NetworkTab:
            switch (static_cast<NetworkTab>(tab)) {
                // The failure goes to wifi_error instead of errors, so it is not joined into the
                // status text that PageLoaded builds from errors.
                case NetworkTab::WiFi: {
                    auto networks = backend.bridge_list_wifi_networks();
                    if (networks) s.wifi_networks = std::move(networks).value();
                    else s.wifi_error = networks.error();
                    break;
                }
                case NetworkTab::AdaptersDns:
                    fill(s, backend.bridge_list_network_adapters(), s.adapters, "Adapters");
                    break;
                case NetworkTab::Vpn:
                    fill(s, backend.bridge_list_vpn_connections(), s.vpn_connections, "VPN");
                    break;
                case NetworkTab::Proxy:
                    fill(s, backend.bridge_read_proxy_settings(), s.proxy, "Proxy");
                    break;
            }
            break;
        case LoadKind::DevicesTab:
            switch (static_cast<DevicesTab>(tab)) {
                case DevicesTab::Bluetooth:
                    fill(s, backend.bridge_read_bluetooth(), s.bluetooth, "Bluetooth");
                    break;
                case DevicesTab::DeviceManager:
                    fill(s, backend.bridge_list_devices(), s.devices, "Devices");
                    break;
                case DevicesTab::MouseTouchpad:
                    fill(s, backend.read_input_settings(), s.input_settings, "Input settings");
                    break;
                case DevicesTab::Printers:
                    fill(s, backend.bridge_list_printers(), s.printers, "Printers");
                    break;
                case DevicesTab::GameControllers:
                    fill(s, backend.bridge_list_game_controllers(), s.controllers, "Game controllers");
                    break;
            }
            break;
        case LoadKind::FirewallTasksTab:
            // Tab 0 is the firewall, tab 1 is scheduled tasks, and any other value loads
            // diagnostics.
            if (tab == 0) {
                fill(s, backend.bridge_read_firewall_profiles(), s.firewall_profiles, "Firewall profiles");
                fill(s, backend.bridge_list_firewall_rules(), s.firewall_rules, "Firewall rules");
            } else if (tab == 1) {
                fill(s, backend.bridge_list_scheduled_tasks(), s.scheduled_tasks, "Scheduled tasks");
            } else {
                fill(s, backend.bridge_collect_diagnostics(), s.diagnostics, "Diagnostics");
            }
            break;
        case LoadKind::PersonalizeFonts:
            fill(s, backend.bridge_list_fonts(), s.fonts, "Fonts");
            // Runs even when the font read failed, in which case it gets the default fonts slot.
            s.font_families = backend.load_font_families(s.fonts);
            break;
        case LoadKind::OverviewTab:
            // Tab 0 loads nothing here. Tab 1 loads the storage summary, and every other value
            // loads the environment variables and credentials.
            if (tab == 0) break;
            if (tab == 1) {
                fill(s, backend.bridge_read_storage_summary(), s.storage_summary, "Storage cleanup");
                break;
            }
            fill(s, backend.read_user_env_vars(), s.user_env_vars, "User environment variables");
            fill(s, backend.read_system_env_vars(), s.system_env_vars, "System environment variables");
            fill(s, backend.bridge_list_credentials(), s.credentials, "Credential Manager");
            break;
        case LoadKind::BehaviorTab:
            switch (static_cast<BehaviorTab>(tab)) {
                case BehaviorTab::NotificationsFocus:
                    fill(s, backend.bridge_read_notification_settings(), s.notifications, "Notifications");
                    break;
                case BehaviorTab::ClipboardSnap:
                    fill(s, backend.bridge_read_multitasking_settings(), s.multitasking, "Clipboard and Snap");
                    break;
                case BehaviorTab::DeveloperFeatures:
                    fill(s, backend.bridge_list_optional_features(), s.developer, "Developer settings");
                    break;
                // Gaming also serves any tab value that matches no other case.
                case BehaviorTab::Gaming:
                default:
                    fill(s, backend.read_gaming_settings(), s.gaming, "Gaming");
                    break;
            }
            break;
        case LoadKind::StreamlineTab:
            // Tab 1 is the process inventory. Every other tab, including Changes, loads the
            // inspection under the key stored_load_key maps them to.
            if (tab == 1) fill(s, backend.bridge_snapshot_processes(), s.processes, "Process inventory");
            else load_inspection(s, backend);
            break;
    }
    return s;
}

}  // namespace zel_app
