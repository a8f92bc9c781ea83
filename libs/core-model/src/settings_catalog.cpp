/*
 * Builds the flat list of searchable setting entries. It adds hand-written entries for panel
 * features, one entry per explained privacy capability, one per section panel, one per streamline
 * tweak and one per Windows link, appended in that order. Every helper appends to the same vector,
 * so the call order in build_settings_catalog fixes each entry's position. The search ranking
 * falls back on that position when scores and titles are equal. The fixed entries go through
 * new_setting_entry; the generated ones fill a SettingEntry field by field and leave unset fields
 * at their defaults.
 */
#include "core_model/settings_catalog.h"

#include "core_model/privacy_text.h"
#include "core_model/streamline_tweaks.h"
#include "core_model/text.h"
#include "core_model/windows_links.h"

namespace core_model {

namespace {

// Capabilities explained in the catalogue, as Windows spells them.
struct PrivacyEntry {
    // Spelled as Windows spells the capability, mixed case included. It becomes the id suffix, is
    // passed to privacy_capability_description, and is stored unchanged in privacy_capability.
    std::string_view capability;
    // Used as the entry title and, lower-cased whole, as one of its keywords.
    std::string_view title;
};

// Eight capabilities, each giving one entry; e.g. {"webcam", ...} yields id "privacy.webcam" with
// keywords "webcam", "privacy: camera access" and "privacy".
constexpr PrivacyEntry kPrivacyEntries[] = {
    {"activity", "Privacy: Activity & Motion History"},
    {"webcam", "Privacy: Camera Access"},
    {"microphone", "Privacy: Microphone Access"},
    {"location", "Privacy: Location Access"},
    {"systemAIModels", "Privacy: System AI Models"},
    {"broadFileSystemAccess", "Privacy: Broad File System Access"},
    {"appDiagnostics", "Privacy: App Diagnostics"},
    {"graphicsCaptureProgrammatic", "Privacy: Screen Capture Access"},
};

// Appends 38 entries, one per add call, in the listed order; requires_admin is true for six of
// them: network adapters, services, the three firewall entries and the developer entry.
void add_fixed_entries(std::vector<SettingEntry>& out) {
    // Wraps new_setting_entry so each entry reads as one call; keywords arrive as an initializer
    // list of literals, which new_setting_entry copies into owned strings.
    const auto add = [&out](std::string_view id, std::string_view title, std::string_view description,
                            Section section, std::optional<std::string_view> group_key,
                            std::initializer_list<std::string_view> keywords, bool requires_admin) {
        out.push_back(new_setting_entry(id, title, description, section, group_key, keywords, requires_admin));
    };
    // Keywords are matched by the search besides title and description, so spelling variants such
    // as "wi-fi" and "wlan" and related terms go here.
    add("network.wifi", "Wi-Fi, Saved Passwords & Wireless Networks",
        "View current Wi-Fi, scan, connect, disconnect, reveal password, or forget profile",
        Section::Network, "wifi", {"wifi", "wi-fi", "wireless", "wlan", "ssid", "internet", "connect", "signal", "wifi password", "forget wifi"}, false);
    // One of the six fixed entries marked requires_admin.
    add("network.adapters", "Network Adapters, Static IPv4 & DNS",
        "IPv4 DHCP/Static IP, Cloudflare/Google/Custom DNS, adapter toggle, flush DNS",
        Section::Network, "adapters", {"ethernet", "adapter", "nic", "ip", "ipv4", "static ip", "dns", "dhcp", "mac", "1.1.1.1", "flush dns"}, true);
    add("network.vpn", "VPN Connections",
        "Inspect, connect, and disconnect Windows RAS VPN profiles",
        Section::Network, "vpn", {"vpn", "ras", "tunnel", "remote network"}, false);
    add("network.proxy", "System Proxy Settings",
        "Manual proxy server address, port, and bypass list",
        Section::Network, "proxy", {"proxy", "http proxy", "pac", "bypass"}, false);
    add("overview.system", "System Specs, Rename PC & Storage Drives",
        "CPU, RAM, Windows build/edition, rename computer, drives",
        Section::Overview, "specs", {"specs", "cpu", "ram", "memory", "rename pc", "computer name", "drives", "disk space", "uptime", "about"}, false);
    add("overview.cleanup", "Storage Cleanup, Disk Usage Explorer & Recycle Bin",
        "Scan drives or folders for largest files, folder sizes, old temp files, and safe Recycle Bin cleanup",
        Section::Overview, "storage", {"storage", "cleanup", "clearspace", "disk usage", "largest files", "folder sizes", "temp", "recycle bin", "storage sense", "free space", "clean"}, false);
    add("overview.credentials", "Environment Variables & Credential Manager",
        "Edit User/System environment variables and manage saved Windows credentials",
        Section::Overview, "env", {"env", "environment variables", "path", "credentials", "credential manager", "vault", "passwords"}, false);
    // This entry and the others passing std::nullopt get no group key: the display, audio, power,
    // services, accessibility, privacy consent, time and history entries.
    add("display.resolution", "Display Resolution, Refresh Rate & Rotation",
        "Monitor layout, Hz, orientation, primary display, and 15-second safe revert",
        Section::Display, std::nullopt, {"monitor", "display", "screen", "hz", "refresh", "resolution", "4k", "144hz", "rotation", "portrait", "landscape", "primary"}, false);
    add("display.scale_hdr", "Display Scale (DPI), HDR, Brightness & Topology",
        "DPI scaling, 24H2/26H2 HDR, DDC/CI brightness, Extend/Duplicate, per-app GPU",
        Section::Display, std::nullopt, {"dpi", "scale", "scaling", "hdr", "brightness", "extend", "duplicate", "clone", "topology", "gpu", "graphics"}, false);
    add("audio.devices", "Sound Output, Input, Comms & Per-App Volume Mixer",
        "Default & communications audio devices, enable/disable endpoints, live VU meters",
        Section::Audio, std::nullopt, {"sound", "audio", "speaker", "speakers", "headphone", "headphones", "mic", "microphone", "volume", "mixer", "mute", "communications"}, false);
    add("devices.bluetooth", "Bluetooth Radio & Paired Devices",
        "Toggle Bluetooth radio, view paired devices and battery, remove devices",
        Section::Devices, "bluetooth", {"bluetooth", "bt", "wireless headphones", "paired devices", "earbuds"}, false);
    add("devices.manager", "Device Manager (Plug and Play)",
        "Search hardware devices, problem codes, enable/disable peripherals",
        Section::Devices, "manager", {"device", "device manager", "driver", "hardware", "usb", "pnp"}, false);
    add("devices.input", "Mouse, Touchpad, Keyboard & AutoPlay",
        "Pointer speed, acceleration, touchpad tap/scroll, key repeat, AutoPlay",
        Section::Devices, "input", {"mouse", "touchpad", "keyboard", "scroll", "pointer", "sensitivity", "autoplay", "tap to click"}, false);
    add("devices.printers", "Printers & Print Queues",
        "Inspect installed printers, active print jobs, and set default printer",
        Section::Devices, "printers", {"printer", "printers", "print", "spooler", "queue"}, false);
    add("devices.controllers", "Game Controllers, Deadzone & Drift Tester",
        "Live XInput/HID axes, triggers, buttons, rumble, and 2D deadzone visualizer",
        Section::Devices, "controllers", {"controller", "controllers", "gamepad", "joystick", "xbox", "deadzone", "drift", "rumble", "stick"}, false);
    add("apps.installed", "Installed Apps (Details, Modify & Uninstall)",
        "Inspect, open install folder, modify, or uninstall Win32 & MSIX apps",
        Section::Apps, "apps", {"apps", "applications", "uninstall", "remove app", "programs", "msix", "modify", "repair"}, false);
    add("apps.startup", "Startup Manager (Registry & Startup Folders)",
        "Toggle, inspect executable path, or remove programs launched at sign-in",
        Section::Apps, "startup", {"startup", "boot", "autostart", "sign in", "login items", "startup folder"}, false);
    add("power.plans", "Power Plans, Lid Actions, Hibernate & Battery Health",
        "Select/create/delete plans, display/sleep timers, lid/button actions, CPU max %, wear %",
        Section::Power, std::nullopt, {"power", "power plan", "create plan", "battery", "battery health", "wear", "sleep", "hibernate", "lid", "power button", "cpu max"}, false);
    add("services.scm", "Windows Services Manager",
        "Start, stop, and change startup type for background Windows services",
        Section::Services, std::nullopt, {"service", "services", "scm", "daemon", "background", "startup type"}, true);
    add("firewall.profiles", "Windows Defender Firewall & Editable Rules",
        "Toggle Domain/Private/Public profiles and create, enable, disable, or delete rules",
        Section::FirewallTasks, "firewall", {"firewall", "ports", "rules", "inbound", "outbound", "block", "allow"}, true);
    add("firewall.tasks", "Scheduled Tasks",
        "Browse, enable, disable, and run Windows Task Scheduler jobs",
        Section::FirewallTasks, "tasks", {"scheduled task", "scheduled tasks", "task scheduler", "cron", "run task"}, true);
    add("firewall.diagnostics", "Hosts File, Search Indexing, Event Logs & Remote Desktop",
        "Edit Windows hosts file, inspect recent system errors, indexing status, and RDP",
        Section::FirewallTasks, "diagnostics", {"hosts", "hosts file", "indexing", "search index", "event log", "errors", "rdp", "remote desktop"}, true);
    add("behavior.gaming", "Gaming: Game Mode, Game Bar, Game DVR & HAGS",
        "Toggle Game Mode, Xbox Game Bar, background capture, and GPU scheduling",
        Section::Behavior, "gaming", {"gaming", "game mode", "game bar", "xbox", "game dvr", "hags", "gpu scheduling"}, false);
    add("behavior.notifications", "Notifications & Do Not Disturb",
        "Global notifications, Do Not Disturb, lock screen notifications, per-app mute",
        Section::Behavior, "notifications", {"notifications", "do not disturb", "dnd", "focus", "quiet hours", "alerts", "toast"}, false);
    add("behavior.clipboard", "Clipboard History & Window Snapping",
        "Win+V clipboard history, clear clipboard, Snap Windows, Snap Assist, Alt+Tab tabs",
        Section::Behavior, "clipboard", {"clipboard", "clipboard history", "snap", "snap assist", "multitasking", "alt tab"}, false);
    add("behavior.developer", "Developer Mode, Long Paths, Sudo & Optional Features",
        "Enable Developer Mode, Win32 Long Paths (>260 chars), Sudo for Windows, Optional Features",
        Section::Behavior, "developer", {"developer", "developer mode", "long paths", "sudo", "optional features", "wsl"}, true);
    add("accessibility.all", "Accessibility: Text Size, Cursor, Scrollbars, Mono Audio & Keys",
        "Text scaling, pointer size, always-visible scrollbars, mono audio, Sticky/Filter/Toggle keys",
        Section::Accessibility, std::nullopt, {"accessibility", "ease of access", "text size", "cursor size", "pointer size", "scrollbars", "mono audio", "sticky keys", "filter keys", "color filter"}, false);
    // A general privacy entry; the per-capability entries use ids "privacy.<capability>", so no
    // capability may be named "consent" or the ids would collide.
    add("privacy.consent", "Privacy & App Permissions",
        "All Windows ConsentStore app permissions with plain-English explanations",
        Section::Privacy, std::nullopt, {"privacy", "permissions", "consent", "telemetry"}, false);
    // Its group key "tuneup" is the one add_streamline_entries gives every tweak entry, so all
    // tweak entries share a group with this one.
    add("streamline.tuneup", "Streamline: Tune-up & Privacy Presets",
        "Turn down ads, suggestions, diagnostics, and unused legacy background features",
        Section::Streamline, "tuneup", {"streamline", "debloat", "telemetry", "ads", "advertising id", "suggestions", "tailored experiences", "ceip", "clipchamp", "solitaire", "widgets"}, false);
    add("streamline.running", "Streamline: What's Running (svchost & Processes)",
        "See what is running, why svchost splits services, and memory by group",
        Section::Streamline, "running", {"svchost", "processes", "whats running", "what's running", "background processes", "memory usage", "too many processes", "task manager"}, false);
    add("streamline.changes", "Streamline: Changes, Restore Point & Undo Export",
        "Review or revert Streamline changes, detect Windows resets, and export undo .reg",
        Section::Streamline, "changes", {"restore point", "system restore", "streamline changes", "undo reg", "revert streamline", "windows reset"}, false);
    add("personalize.wallpaper", "Desktop Wallpaper Thumbnails, Solid Color & Dark Mode",
        "Wallpaper gallery, browse image, per-monitor fit style, solid color, dark/light mode, accent",
        Section::Personalize, "appearance", {"wallpaper", "background", "thumbnail", "thumbnails", "solid color", "dark mode", "light mode", "theme", "accent", "color"}, false);
    // Shares the "taskbar" group key with the next entry, so two fixed entries carry the same
    // group.
    add("personalize.launcher", "Quorvane Search",
        "Enable Win-key search or restore the Microsoft taskbar search box",
        Section::Personalize, "taskbar", {"launcher", "windows key", "local search", "restore microsoft search", "quorvane"}, false);
    add("personalize.taskbar", "Taskbar, Start Menu, Lock Screen & Visual Effects",
        "Auto-hide, End Task, clock seconds, search box, Start layout, animations, classic menu",
        Section::Personalize, "taskbar", {"taskbar", "auto hide", "autohide", "end task", "seconds", "clock seconds", "search box", "start menu", "lock screen", "animations", "hidden files", "file extensions", "context menu"}, false);
    add("personalize.fonts", "Installed Fonts & Typeface Previews",
        "Search and preview installed Windows system and user fonts",
        Section::Personalize, "fonts", {"font", "fonts", "typography", "typeface"}, false);
    add("time.region", "Time, Timezone, Language, Keyboards & NTP Sync",
        "System clock, timezone picker, keyboard layouts, autocorrect, NTP sync",
        Section::TimeUpdates, std::nullopt, {"time", "clock", "date", "timezone", "time zone", "ntp", "region", "locale", "language", "keyboard layout", "autocorrect", "spellcheck"}, false);
    add("time.updates", "Windows Update (Check, Install Progress, Active Hours & Pause)",
        "Scan & install updates with live progress bar, active hours, pause updates, restart",
        Section::TimeUpdates, std::nullopt, {"windows update", "update", "updates", "patch", "kb", "active hours", "pause updates", "delivery optimization", "restart", "reboot"}, false);
    add("history.undo", "Recent Changes & Undo Log",
        "Review and roll back setting modifications made in this panel",
        Section::History, std::nullopt, {"undo", "rollback", "history", "changes", "revert"}, false);
}

// Built field by field rather than through new_setting_entry because these entries also set
// privacy_capability; group_key stays unset and requires_admin keeps its default.
void add_privacy_entries(std::vector<SettingEntry>& out) {
    for (const PrivacyEntry& row : kPrivacyEntries) {
        SettingEntry entry;
        entry.id = "privacy." + std::string(row.capability);
        entry.title = row.title;
        // The description comes from the capability name, so each name here must be one that
        // privacy_capability_description explains.
        entry.description = privacy_capability_description(row.capability);
        entry.keywords = {ascii_lower(row.capability), ascii_lower(row.title), "privacy"};
        entry.privacy_capability = std::string(row.capability);
        entry.section = Section::Privacy;
        out.push_back(std::move(entry));
    }
}

// One entry per section in kAllSections order, with id "panel." plus the variant name, e.g.
// "panel.Network", and the section table's description.
void add_section_entries(std::vector<SettingEntry>& out) {
    for (Section section : kAllSections) {
        SettingEntry entry;
        entry.id = "panel." + std::string(section_variant_name(section));
        entry.description = section_description(section);
        entry.section = section;
        // Only the Overview panel gets its own title and keywords; every other panel entry has no
        // keywords and is found by its display name and description alone.
        if (section == Section::Overview) {
            entry.title = "Quorvane Control Panel";
            entry.keywords = {"quorvane", "control panel", "overview"};
        } else {
            // The display name, e.g. "Apps & Startup" for Apps, not the variant name used in the
            // id.
            entry.title = section_display_name(section);
        }
        out.push_back(std::move(entry));
    }
}

// One entry per streamline tweak in catalog() order. The id is "streamline.tweak." plus tweak_key
// of the tweak's id, and that key also becomes a keyword beside the category label.
void add_streamline_entries(std::vector<SettingEntry>& out) {
    for (const StreamlineTweakInfo& tweak : catalog()) {
        const std::string_view key = tweak_key(tweak.id);
        SettingEntry entry;
        entry.id = "streamline.tweak." + std::string(key);
        entry.title = tweak.title;
        entry.description = tweak.description;
        entry.keywords = {std::string(streamline_category_label(tweak.category)), std::string(key)};
        entry.group_key = "tuneup";
        // Copied per tweak instead of fixed, unlike the other generated entries, which keep the
        // default.
        entry.requires_admin = tweak.requires_admin;
        entry.section = Section::Streamline;
        out.push_back(std::move(entry));
    }
}

// One entry per Windows link. Among the helpers here only this one sets external_target, and it
// uses the link's id as given with no prefix.
void add_link_entries(std::vector<SettingEntry>& out) {
    for (const WindowsLink& link : windows_links()) {
        SettingEntry entry;
        // Nothing here checks for duplicates, so a link id must differ from every fixed and
        // generated id.
        entry.id = link.id;
        entry.title = link.title;
        // "\xE2\x80\x94" is an em dash (U+2014) in UTF-8.
        entry.description = "Opens in Windows \xE2\x80\x94 " + std::string(link.reason);
        entry.keywords.assign(link.keywords.begin(), link.keywords.end());
        entry.external_target = std::string(link.target);
        entry.section = Section::WindowsLinks;
        out.push_back(std::move(entry));
    }
}

}  // namespace

// Copies every view into owned strings, so literals or short-lived views may be passed in.
// group_key is written only when present; otherwise the field keeps its default.
SettingEntry new_setting_entry(std::string_view id, std::string_view title, std::string_view description,
                               Section section, std::optional<std::string_view> group_key,
                               std::initializer_list<std::string_view> keywords, bool requires_admin) {
    SettingEntry entry;
    entry.id = id;
    entry.title = title;
    entry.description = description;
    entry.keywords.assign(keywords.begin(), keywords.end());
    if (group_key) entry.group_key = std::string(*group_key);
    entry.requires_admin = requires_admin;
    entry.section = section;
    return entry;
}

// Each call rebuilds the whole list, and the order of the add calls is the catalogue order.
std::vector<SettingEntry> build_settings_catalog() {
    std::vector<SettingEntry> out;
    // A capacity hint only. The 38 fixed, 8 privacy and 17 section entries make 63, which leaves
    // 44 places for streamline and link entries; going past 107 only costs a reallocation.
    out.reserve(107);
    add_fixed_entries(out);
    add_privacy_entries(out);
    add_section_entries(out);
    add_streamline_entries(out);
    add_link_entries(out);
    return out;
}

}  // namespace core_model
