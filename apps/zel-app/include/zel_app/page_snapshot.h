#pragma once
// One page's data as a load read it from Windows: a slot for every kind of page data and the texts
// of the reads that failed. Built once by `load_section`, then shared read-only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core_model/undo_journal.h"
#include "zel_app/win_records.h"

namespace zel_app {

// The face the Fonts tab draws a font's sample in, by the toolkit's font database.
struct FontDescriptor {
    std::string family;
    std::uint16_t weight = 400;  // 100 thin to 900 black
    std::uint8_t stretch = 5;    // 1 ultra-condensed to 9 ultra-expanded
    std::uint8_t style = 0;      // 0 normal, 1 italic, 2 oblique
    bool operator==(const FontDescriptor&) const = default;
};

struct PageSnapshot {
    std::optional<win_api::SystemInfo> system_info;
    std::vector<win_api::DriveInfo> drives;
    std::optional<win_api::StorageSummary> storage_summary;
    std::vector<win_api::EnvVar> user_env_vars;
    std::vector<win_api::EnvVar> system_env_vars;
    std::vector<win_api::CredentialEntry> credentials;
    std::vector<win_api::MonitorInfo> monitors;
    std::vector<win_api::GpuPreferenceEntry> gpu_preferences;
    std::vector<win_api::AudioEndpoint> audio_endpoints;
    std::vector<win_api::AudioSession> audio_sessions;
    std::vector<win_api::WifiNetwork> wifi_networks;
    std::optional<std::string> wifi_error;
    std::vector<win_api::NetworkAdapter> adapters;
    std::vector<win_api::VpnConnection> vpn_connections;
    std::optional<win_api::ProxySettings> proxy;
    std::optional<win_api::BluetoothState> bluetooth;
    std::vector<win_api::DeviceEntry> devices;
    std::optional<win_api::InputSettings> input_settings;
    std::vector<win_api::PrinterInfo> printers;
    std::vector<win_api::ControllerReading> controllers;
    std::vector<win_api::InstalledApp> installed_apps;
    std::vector<win_api::StartupEntry> startup_entries;
    std::optional<win_api::PowerStatus> power_status;
    std::vector<win_api::PowerPlan> power_plans;
    std::vector<win_api::ServiceInfo> services;
    std::vector<win_api::FirewallProfileState> firewall_profiles;
    std::vector<win_api::FirewallRule> firewall_rules;
    std::vector<win_api::ScheduledTask> scheduled_tasks;
    std::optional<win_api::DiagnosticsReport> diagnostics;
    std::optional<win_api::GamingSettings> gaming;
    std::optional<win_api::NotificationSettings> notifications;
    std::optional<win_api::MultitaskingSettings> multitasking;
    std::optional<win_api::DeveloperSettings> developer;
    std::optional<win_api::AccessibilitySettings> accessibility;
    std::vector<win_api::PrivacyPermission> privacy_permissions;
    win_api::StreamlineInspection streamline_inspection;
    win_api::ProcessInventory processes;
    std::optional<win_api::PersonalizationSettings> personalization;
    bool launcher_installed = false;
    std::vector<win_api::FontEntry> fonts;
    std::vector<std::optional<FontDescriptor>> font_families;  // one per entry of `fonts`
    std::optional<win_api::TimeLanguageSettings> time_language;
    std::vector<win_api::UpdateHistoryEntry> update_history;
    std::vector<core_model::UndoEntry> undo_entries;  // oldest first
    std::vector<std::string> errors;                  // one per failed read, in read order
};

using SharedSnapshot = std::shared_ptr<const PageSnapshot>;

// Appends an owned copy of `text` to a list of texts.
void push_text(std::vector<std::string>& list, std::string_view text);

}  // namespace zel_app
