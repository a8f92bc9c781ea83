/*
 * Maps each Section value to three fixed texts: a variant name, a display name and a one-line
 * description. All three live in one table whose row order must follow the enum's values. The
 * three public getters share a private lookup that uses the value directly as the row index. A
 * compile-time check ties the table's length to the number of sections.
 */
#include "core_model/section.h"

#include <cstddef>
#include <iterator>

namespace core_model {

namespace {

// One row per section; the variant and display texts differ for some sections, e.g. Audio shows as
// "Sound" and FirewallTasks as "Firewall & Admin".
struct SectionText {
    // Appended to "panel." by the settings catalogue to build the section's entry id, e.g.
    // "panel.TimeUpdates", so changing it changes that id.
    std::string_view variant;
    std::string_view display;
    // Reused unchanged as the description of the section's panel entry in the catalogue.
    std::string_view description;
};

// Indexed by the section's value.
constexpr SectionText kSectionTexts[] = {
    {"Overview", "Overview",
     "Hardware specs, storage cleanup, rename PC, environment variables, and Credential Manager"},
    {"Display", "Display",
     "Monitors, resolution, refresh rate, DPI scaling, rotation, primary, topology, brightness, HDR, and per-app GPU preferences"},
    {"Audio", "Sound",
     "Default & communications audio devices, enable/disable endpoints, live peak meters, and per-app mixer"},
    {"Network", "Network",
     "Wi-Fi scan/connect/passwords/forget, Adapters & Static IP/DNS, VPN connections, and System Proxy"},
    {"Devices", "Devices",
     "Bluetooth, Device Manager, mouse/touchpad/keyboard/AutoPlay, printers, and game controller deadzone/drift tester"},
    {"Apps", "Apps & Startup",
     "Inspect, modify, or uninstall Win32 & MSIX apps and manage Registry & Startup folder programs"},
    {"Power", "Power",
     "Power plans, create/delete/tune timers, lid & button actions, Hibernate, CPU limits, and battery wear health"},
    {"Services", "Services",
     "Inspect, start, stop, and change startup type for Windows background services"},
    {"FirewallTasks", "Firewall & Admin",
     "Windows Firewall profiles/rules, Scheduled Tasks, Hosts file, Search Indexing, Event Logs, and Remote Desktop"},
    {"Behavior", "System & Gaming",
     "Gaming (Game Mode/Game Bar/DVR/HAGS), Notifications & Do Not Disturb, Clipboard & Snap, Developer & Optional Features"},
    {"Accessibility", "Accessibility",
     "Text size, mouse pointer size, always-visible scrollbars, mono audio, Sticky/Filter/Toggle keys, and vision tools"},
    {"Privacy", "Privacy",
     "All Windows app permissions with plain-English descriptions and recent access history"},
    {"Streamline", "Streamline",
     "Turn down ads, suggestions and background activity; inspect live processes and revert any change"},
    {"Personalize", "Personalize",
     "Wallpaper thumbnails, solid background, accent, taskbar, Start menu, Lock screen, animations, and fonts"},
    {"TimeUpdates", "Time & Updates",
     "Clock, timezone picker, language/keyboards, NTP sync, active hours/pause, live-progress Windows Update, and restart"},
    {"WindowsLinks", "Windows Links",
     "Direct links to OS-locked settings and Windows specialist tools"},
    {"History", "Undo History",
     "Review and roll back recorded changes made through this control panel"},
};

// Catches a section added to or removed from the full list without a matching row. It cannot catch
// rows in the wrong order, which would silently give a section another section's texts.
static_assert(std::size(kSectionTexts) == kAllSections.size());

// No range check: the Section value must be one of the listed ones, because its integer value
// indexes the table directly.
const SectionText& texts_of(Section section) { return kSectionTexts[static_cast<std::size_t>(section)]; }

}  // namespace

std::string_view section_variant_name(Section section) { return texts_of(section).variant; }

std::string_view section_display_name(Section section) { return texts_of(section).display; }

std::string_view section_description(Section section) { return texts_of(section).description; }

}  // namespace core_model
