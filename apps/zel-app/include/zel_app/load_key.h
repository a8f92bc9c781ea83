#pragma once
// Which page data a load fetches: the tab enumerations of the tabbed sections and the key that
// names one page's data in the page-data and loads-in-flight maps.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "core_model/section.h"

namespace zel_app {

using core_model::Section;

enum class OverviewTab : std::uint8_t { SpecsDrives = 0, StorageCleanup = 1, EnvironmentCredentials = 2 };
enum class NetworkTab : std::uint8_t { WiFi = 0, AdaptersDns = 1, Vpn = 2, Proxy = 3 };
enum class DevicesTab : std::uint8_t {
    Bluetooth = 0,
    DeviceManager = 1,
    MouseTouchpad = 2,
    Printers = 3,
    GameControllers = 4,
};
enum class AppsTab : std::uint8_t { InstalledApps = 0, StartupManager = 1 };
enum class FirewallTasksTab : std::uint8_t { Firewall = 0, ScheduledTasks = 1, DiagnosticsHosts = 2 };
enum class BehaviorTab : std::uint8_t {
    Gaming = 0,
    NotificationsFocus = 1,
    ClipboardSnap = 2,
    DeveloperFeatures = 3,
};
enum class StreamlineTab : std::uint8_t { TuneUp = 0, WhatsRunning = 1, Changes = 2 };
enum class PersonalizeTab : std::uint8_t { AppearanceWallpaper = 0, TaskbarEffects = 1, Fonts = 2 };

enum class LoadKind : std::uint8_t {
    Section = 0,
    NetworkTab = 1,
    DevicesTab = 2,
    FirewallTasksTab = 3,
    PersonalizeFonts = 4,  // carries no tab: keys built for the Fonts tab hold 13 (Personalize)
    OverviewTab = 5,
    BehaviorTab = 6,
    StreamlineTab = 7,
};

struct LoadKey {
    LoadKind kind = LoadKind::Section;
    std::uint8_t tab = 0;

    friend bool operator==(const LoadKey& a, const LoadKey& b) {
        if (a.kind != b.kind) return false;
        return a.kind == LoadKind::PersonalizeFonts || a.tab == b.tab;
    }
};

struct LoadKeyHash {
    std::size_t operator()(const LoadKey& key) const {
        std::size_t tab = key.kind == LoadKind::PersonalizeFonts ? 0 : key.tab;
        return (static_cast<std::size_t>(key.kind) << 8) | tab;
    }
};

inline constexpr std::uint8_t tab_byte(auto tab) { return static_cast<std::uint8_t>(tab); }

inline LoadKey section_key(Section section) { return {LoadKind::Section, static_cast<std::uint8_t>(section)}; }
inline LoadKey fonts_key() { return {LoadKind::PersonalizeFonts, static_cast<std::uint8_t>(Section::Personalize)}; }
inline LoadKey streamline_inspection_key() { return {LoadKind::StreamlineTab, tab_byte(StreamlineTab::TuneUp)}; }

// The Changes tab has no data of its own: it is stored and looked up under the inspection's key.
LoadKey stored_load_key(LoadKey key);
// The section whose page a key's data belongs to.
Section load_key_section(LoadKey key);

}  // namespace zel_app
