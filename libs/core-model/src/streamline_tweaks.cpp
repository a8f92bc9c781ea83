/*
 * Holds the fixed per-tweak data: serialized names, catalog display entries and the underlying
 * system setting each tweak changes, plus a list of removable apps. Name and setting lookups cast
 * the id to an array index, so kTweakNames and kSettings must follow the enum's numbering.
 * kCatalog is in display order instead and is searched by id. The static_asserts check only table
 * lengths against kStreamlineTweakCount.
 */
#include "core_model/streamline_tweaks.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace core_model {

namespace {

// variant is the name used in the baseline JSON and in error messages; key is the separate
// identifier that tweak_key returns.
struct TweakNames {
    std::string_view variant;
    std::string_view key;
};

// Indexed by the id's number. The keys are their own table: they are not derived from the names.
constexpr TweakNames kTweakNames[] = {
    {"AdvertisingId", "advertising_id"},
    {"TailoredExperiences", "tailored_experiences"},
    {"StartRecommendations", "start_recommendations"},
    {"FeedbackFrequencyNever", "feedback_never"},
    {"LockScreenFunFacts", "lock_screen_fun_facts"},
    {"SettingsSuggestedContent", "settings_suggested_content"},
    {"WelcomeExperienceTips", "welcome_experience_tips"},
    {"WebsiteLanguageOptOut", "website_language_opt_out"},
    {"DiagnosticDataRequired", "diagnostic_data_required"},
    {"SearchHighlights", "search_highlights"},
    {"WidgetsPolicy", "widgets_policy"},
    {"CeipConsolidatorTask", "ceip_consolidator_task"},
    {"CeipUsbTask", "ceip_usb_task"},
    {"DisablePrintSpooler", "disable_print_spooler"},
    {"DisableWmpNetworkSharing", "disable_wmp_network_sharing"},
    {"ManualOfflineMaps", "manual_offline_maps"},
    {"DisableRetailDemo", "disable_retail_demo"},
    {"DisableFaxService", "disable_fax_service"},
};

// A count check only: swapping two rows still compiles, but it silently attaches names to the
// wrong ids and breaks reading existing baseline files.
static_assert(std::size(kTweakNames) == kStreamlineTweakCount);

// Display order: grouped by category. Flags: feature_trade_off, requires_admin, requires_sign_out,
// requires_restart, requires_pro.
constexpr StreamlineTweakInfo kCatalog[] = {
    {StreamlineTweakId::AdvertisingId, StreamlineTweakCategory::AdsAndSuggestions,
     "Prevent apps from using Windows advertising ID",
     "Stops Windows apps from using your per-user advertising ID for cross-app ad personalization.",
     "Nothing functional. Re-enabling generates a new ID; does not block browser cookies or web ads.",
     "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\AdvertisingInfo\\Enabled = 0",
     "ms-settings:privacy-general", false, false, false, false, false},
    {StreamlineTweakId::TailoredExperiences, StreamlineTweakCategory::AdsAndSuggestions,
     "Turn off tailored experiences with diagnostic data",
     "Stops Windows from using diagnostic data to show personalized tips, ads and product recommendations.",
     "Nothing. Windows tips will be generic instead of personalized.",
     "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Privacy\\TailoredExperiencesWithDiagnosticDataEnabled = 0",
     "ms-settings:privacy-feedback", false, false, false, false, false},
    {StreamlineTweakId::StartRecommendations, StreamlineTweakCategory::AdsAndSuggestions,
     "Hide Start menu tips, shortcuts & app promotions",
     "Turns off promoted app tips and recommendations in the Start menu.",
     "Nothing. Your pinned apps and recent files remain unaffected.",
     "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced\\Start_IrisRecommendations = 0",
     "ms-settings:personalization-start", false, false, false, false, false},
    {StreamlineTweakId::SettingsSuggestedContent, StreamlineTweakCategory::AdsAndSuggestions,
     "Hide suggested content inside Windows Settings",
     "Turns off promotional cards and suggested content banners in the Settings app.",
     "Nothing. All Settings controls remain unchanged.",
     "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager\\SubscribedContent-338393Enabled = 0",
     "ms-settings:privacy-general", false, false, false, false, false},
    {StreamlineTweakId::WelcomeExperienceTips, StreamlineTweakCategory::AdsAndSuggestions,
     "Turn off post-update welcome & 'finish setting up' prompts",
     "Suppresses the Windows Welcome Experience and post-update 'finish setting up your device' nag screens.",
     "Nothing. You won't see full-screen prompts after updates.",
     "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager\\SubscribedContent-310093Enabled = 0",
     "ms-settings:notifications", false, false, false, false, false},
    {StreamlineTweakId::LockScreenFunFacts, StreamlineTweakCategory::AdsAndSuggestions,
     "Hide lock screen tips & fun facts",
     "Removes text tips, trivia and promotional overlays from the lock screen.",
     "Nothing. Your lock screen image stays untouched.",
     "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager\\SubscribedContent-338387Enabled = 0",
     "ms-settings:lockscreen", false, false, false, false, false},
    {StreamlineTweakId::WebsiteLanguageOptOut, StreamlineTweakCategory::AdsAndSuggestions,
     "Stop websites from reading local language list",
     "Opts out of letting websites inspect your Windows language list to serve targeted regional content.",
     "Some sites may fall back to default English instead of your secondary Windows languages.",
     "HKCU\\Control Panel\\International\\User Profile\\HttpAcceptLanguageOptOut = 1",
     "ms-settings:privacy-general", false, false, false, false, false},
    {StreamlineTweakId::FeedbackFrequencyNever, StreamlineTweakCategory::DiagnosticsAndFeedback,
     "Set Windows feedback prompts to Never",
     "Stops Windows from popping up 'How likely are you to recommend Windows?' feedback surveys.",
     "Nothing. You can still open Feedback Hub manually.",
     "HKCU\\Software\\Microsoft\\Siuf\\Rules\\NumberOfSIUFInPeriod = 0",
     "ms-settings:privacy-feedback", false, false, false, false, false},
    {StreamlineTweakId::DiagnosticDataRequired, StreamlineTweakCategory::DiagnosticsAndFeedback,
     "Limit Windows diagnostic data to Required (Level 1)",
     "Sets device diagnostic policy to Required only (no optional browsing/app-usage telemetry).",
     "Lowest supported level on Home & Pro is Required (1); Off (0) is Enterprise/Education only.",
     "HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\DataCollection\\AllowTelemetry = 1",
     "ms-settings:privacy-feedback", true, true, false, false, true},
    {StreamlineTweakId::CeipConsolidatorTask, StreamlineTweakCategory::DiagnosticsAndFeedback,
     "Disable legacy CEIP Consolidator scheduled task",
     "Disables the Windows Customer Experience Improvement Program consolidation job.",
     "No impact on normal desktop features; only affects legacy CEIP reporting.",
     "Task \\Microsoft\\Windows\\Customer Experience Improvement Program\\Consolidator -> Disabled",
     std::nullopt, true, true, false, false, false},
    {StreamlineTweakId::CeipUsbTask, StreamlineTweakCategory::DiagnosticsAndFeedback,
     "Disable legacy USB CEIP scheduled task",
     "Disables the USB Customer Experience Improvement Program reporting job.",
     "No impact on USB devices; only stops legacy USB CEIP reporting.",
     "Task \\Microsoft\\Windows\\Customer Experience Improvement Program\\UsbCeip -> Disabled",
     std::nullopt, true, true, false, false, false},
    {StreamlineTweakId::SearchHighlights, StreamlineTweakCategory::SearchAndWidgets,
     "Disable Search Highlights illustrations (Pro+ policy)",
     "Turns off daily Search Highlights artwork and featured web cards in the taskbar search box.",
     "Search box stays plain; note this does not guarantee Start queries stay offline.",
     "HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\Windows Search\\EnableDynamicContentInWSB = 0",
     "ms-settings:search-permissions", true, true, true, false, true},
    {StreamlineTweakId::WidgetsPolicy, StreamlineTweakCategory::SearchAndWidgets,
     "Disable Widgets board via policy (Pro+ policy)",
     "Applies the Windows News & Interests / Widgets machine policy.",
     "Removes the taskbar Widgets news & weather feed. On Home, hide Widgets in Taskbar settings.",
     "HKLM\\SOFTWARE\\Policies\\Microsoft\\Dsh\\AllowNewsAndInterests = 0",
     "ms-settings:taskbar", true, true, true, false, true},
    {StreamlineTweakId::ManualOfflineMaps, StreamlineTweakCategory::BackgroundFeatures,
     "Set Downloaded Maps Manager (MapsBroker) to Manual",
     "Changes MapsBroker from Automatic to Manual so it only runs if an app requests offline maps.",
     "Background updates for downloaded offline maps stop unless started on demand.",
     "Service MapsBroker -> Manual",
     std::nullopt, true, true, false, false, false},
    {StreamlineTweakId::DisableWmpNetworkSharing, StreamlineTweakCategory::BackgroundFeatures,
     "Disable Windows Media Player Network Sharing",
     "Disables legacy DLNA media library sharing (WMPNetworkSvc).",
     "Other devices on your LAN can't stream from legacy Windows Media Player. Local playback still works.",
     "Service WMPNetworkSvc -> Disabled",
     std::nullopt, true, true, false, false, false},
    {StreamlineTweakId::DisableRetailDemo, StreamlineTweakCategory::BackgroundFeatures,
     "Disable Retail Demo Service",
     "Prevents store-display Retail Demo mode (RetailDemo) from ever activating on a personal PC.",
     "Nothing on a personal PC (only used by retail store display units).",
     "Service RetailDemo -> Disabled",
     std::nullopt, false, true, false, false, false},
    {StreamlineTweakId::DisableFaxService, StreamlineTweakCategory::BackgroundFeatures,
     "Disable legacy Windows Fax Service",
     "Disables the legacy Fax service when present on this machine.",
     "Cannot send or receive analog faxes through Windows Fax and Scan.",
     "Service Fax -> Disabled",
     std::nullopt, true, true, false, false, false},
    {StreamlineTweakId::DisablePrintSpooler, StreamlineTweakCategory::BackgroundFeatures,
     "Disable Print Spooler (only if you never print)",
     "Disables the Print Spooler service (refuses if any print jobs are currently queued).",
     "Breaks ALL local/network printing AND Microsoft Print to PDF / XPS virtual printers.",
     "Service Spooler -> Disabled",
     std::nullopt, true, true, false, false, false},
};

// Length alone is checked here. A row repeating one id while omitting another passes, and
// tweak_info then aborts for the missing id.
static_assert(std::size(kCatalog) == kStreamlineTweakCount);

// Three per-user values share this key, so each row names only its value.
constexpr std::string_view kContentDelivery = "Software\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager";
using Kind = StreamlineSettingKind;

// Indexed by the id's number.
constexpr StreamlineSetting kSettings[] = {
    {Kind::RegistryDword, false, "Software\\Microsoft\\Windows\\CurrentVersion\\AdvertisingInfo", "Enabled"},
    {Kind::RegistryDword, false, "Software\\Microsoft\\Windows\\CurrentVersion\\Privacy",
     "TailoredExperiencesWithDiagnosticDataEnabled"},
    {Kind::RegistryDword, false, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced",
     "Start_IrisRecommendations"},
    {Kind::RegistryDword, false, "Software\\Microsoft\\Siuf\\Rules", "NumberOfSIUFInPeriod"},
    {Kind::RegistryDword, false, kContentDelivery, "SubscribedContent-338387Enabled"},
    {Kind::RegistryDword, false, kContentDelivery, "SubscribedContent-338393Enabled"},
    {Kind::RegistryDword, false, kContentDelivery, "SubscribedContent-310093Enabled"},
    {Kind::RegistryDword, false, "Control Panel\\International\\User Profile", "HttpAcceptLanguageOptOut"},
    {Kind::RegistryDword, true, "SOFTWARE\\Policies\\Microsoft\\Windows\\DataCollection", "AllowTelemetry"},
    {Kind::RegistryDword, true, "SOFTWARE\\Policies\\Microsoft\\Windows\\Windows Search",
     "EnableDynamicContentInWSB"},
    {Kind::RegistryDword, true, "SOFTWARE\\Policies\\Microsoft\\Dsh", "AllowNewsAndInterests"},
    {Kind::ScheduledTask, true, streamline_task_folder, "Consolidator"},
    {Kind::ScheduledTask, true, streamline_task_folder, "UsbCeip"},
    {Kind::Service, true, "", "Spooler"},
    {Kind::Service, true, "", "WMPNetworkSvc"},
    {Kind::Service, true, "", "MapsBroker"},
    {Kind::Service, true, "", "RetailDemo"},
    {Kind::Service, true, "", "Fax"},
};

// Each row holds the kind, whether the setting is machine-wide (HKLM rather than HKCU), a path,
// and a name. Services leave the path empty and use the service name, and tasks use the task
// folder. Only RegistryDword rows produce a registry location for the undo export.
static_assert(std::size(kSettings) == kStreamlineTweakCount);

}  // namespace

// Lists ids in numeric order 0..count-1, which is table order, not the catalog's display order.
std::array<StreamlineTweakId, kStreamlineTweakCount> all_streamline_tweak_ids() {
    std::array<StreamlineTweakId, kStreamlineTweakCount> ids{};
    for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<StreamlineTweakId>(i);
    return ids;
}

std::string_view streamline_tweak_id_name(StreamlineTweakId id) {
    // Indexes without a bounds check, so the id must be a declared enumerator.
    return kTweakNames[static_cast<std::size_t>(id)].variant;
}

// Exact, case-sensitive match against variant names only; e.g. "advertising_id" (a key) returns
// nullopt.
std::optional<StreamlineTweakId> streamline_tweak_id_from_name(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kTweakNames); ++i) {
        if (kTweakNames[i].variant == name) return static_cast<StreamlineTweakId>(i);
    }
    return std::nullopt;
}

// Reads the key from the same row as the variant name; the key is stored, not computed from the
// name.
std::string_view tweak_key(StreamlineTweakId id) { return kTweakNames[static_cast<std::size_t>(id)].key; }

// Returns the row by value.
StreamlineSetting streamline_setting(StreamlineTweakId id) { return kSettings[static_cast<std::size_t>(id)]; }

std::string_view streamline_category_label(StreamlineTweakCategory category) {
    switch (category) {
        case StreamlineTweakCategory::AdsAndSuggestions: return "Ads & suggestions";
        case StreamlineTweakCategory::DiagnosticsAndFeedback: return "Diagnostics & feedback";
        case StreamlineTweakCategory::SearchAndWidgets: return "Search & Widgets";
        case StreamlineTweakCategory::BackgroundFeatures: return "Unused background features";
    }
    // Reached only for a value outside the four enumerators, and then gives an empty view.
    return {};
}

// Copies the table, keeping display order grouped by category.
std::vector<StreamlineTweakInfo> catalog() { return {std::begin(kCatalog), std::end(kCatalog)}; }

StreamlineTweakInfo tweak_info(StreamlineTweakId id) {
    // Linear search, since kCatalog is not indexed by id.
    for (const StreamlineTweakInfo& info : kCatalog) {
        if (info.id == id) return info;
    }
    // Unreachable with the table above; a gap is a build mistake, not a run-time condition.
    std::fputs("every StreamlineTweakId exists in catalog()\n", stderr);
    // Ends the process rather than return an invalid entry.
    std::abort();
}

// Builds a fresh list on each call. Each entry gives a package identifier, a display name, a note
// on what removal loses, and a store URI for reinstalling.
std::vector<RemovableApp> removable_apps() {
    return {
        {"Microsoft.BingNews_8wekyb3d8bbwe", "Microsoft News",
         "Removes the standalone News app. Widgets and Start feeds have separate components.",
         "ms-windows-store://pdp/?ProductId=9WZDNCRFHVFW"},
        {"Microsoft.BingWeather_8wekyb3d8bbwe", "MSN Weather",
         "Removes the standalone Weather app and its saved cities.",
         "ms-windows-store://pdp/?ProductId=9WZDNCRFJ3Q2"},
        {"Microsoft.MicrosoftSolitaireCollection_8wekyb3d8bbwe", "Microsoft Solitaire Collection",
         "Removes the preinstalled Solitaire game. Local unsynced progress may be lost.",
         "ms-windows-store://pdp/?ProductId=9WZDNCRFHWD2"},
        {"Clipchamp.Clipchamp_yxz26nhyzhsrt", "Microsoft Clipchamp",
         "Removes the video editor. Check that local projects or cached media are backed up first.",
         "ms-windows-store://pdp/?ProductId=9P1J8S7CCWWT"},
    };
}

}  // namespace core_model
