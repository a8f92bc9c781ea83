#pragma once
// The fixed set of Streamline tweaks (ads, suggestions, diagnostics, legacy tasks and services) and
// the consumer apps the Streamline page offers to remove.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace core_model {

// Numbered in declaration order; that order is also the sort order of stored tweak maps.
enum class StreamlineTweakId : std::uint8_t {
    AdvertisingId,
    TailoredExperiences,
    StartRecommendations,
    FeedbackFrequencyNever,
    LockScreenFunFacts,
    SettingsSuggestedContent,
    WelcomeExperienceTips,
    WebsiteLanguageOptOut,
    DiagnosticDataRequired,
    SearchHighlights,
    WidgetsPolicy,
    CeipConsolidatorTask,
    CeipUsbTask,
    DisablePrintSpooler,
    DisableWmpNetworkSharing,
    ManualOfflineMaps,
    DisableRetailDemo,
    DisableFaxService,
};

inline constexpr std::size_t kStreamlineTweakCount = 18;

// Every id in number order.
std::array<StreamlineTweakId, kStreamlineTweakCount> all_streamline_tweak_ids();

// The variant name ("AdvertisingId"): how stored files and elevated requests write a tweak.
std::string_view streamline_tweak_id_name(StreamlineTweakId id);
// The id whose variant name equals `name` exactly, if any.
std::optional<StreamlineTweakId> streamline_tweak_id_from_name(std::string_view name);

enum class StreamlineTweakCategory : std::uint8_t {
    AdsAndSuggestions,
    DiagnosticsAndFeedback,
    SearchAndWidgets,
    BackgroundFeatures,
};

// The group heading ("Ads & suggestions"), also a search keyword of the tweak's entry.
std::string_view streamline_category_label(StreamlineTweakCategory category);

struct StreamlineTweakInfo {
    StreamlineTweakId id;
    StreamlineTweakCategory category;
    std::string_view title;
    std::string_view description;
    std::string_view impact;  // what the user loses
    // The exact change: location, then " = " (registry values) or " -> " (tasks and services), then
    // the value after the change.
    std::string_view action;
    std::optional<std::string_view> settings_uri;  // "ms-settings:" page; none for tasks and services
    bool feature_trade_off;
    bool requires_admin;  // machine-wide: carried out by the elevation helper
    bool requires_sign_out;
    bool requires_restart;
    bool requires_pro;  // a policy Windows 11 Home ignores
};

// The 18 rows in display order (grouped by category; not the id order).
std::vector<StreamlineTweakInfo> catalog();
// A copy of the row of `id`.
StreamlineTweakInfo tweak_info(StreamlineTweakId id);
// The short text key of a tweak ("feedback_never" for FeedbackFrequencyNever).
std::string_view tweak_key(StreamlineTweakId id);

// Where a tweak's one Windows setting lives.
enum class StreamlineSettingKind : std::uint8_t { RegistryDword, ScheduledTask, Service };

struct StreamlineSetting {
    StreamlineSettingKind kind;
    // Machine-wide: registry values under HKEY_LOCAL_MACHINE, read and written in the 64-bit view;
    // the per-user values live under HKEY_CURRENT_USER.
    bool machine_wide;
    std::string_view path;  // the registry key under its root, or the task folder; empty for a service
    std::string_view name;  // the value name, task name or service name
};

// The folder of the two scheduled-task tweaks.
inline constexpr std::string_view streamline_task_folder =
    "\\Microsoft\\Windows\\Customer Experience Improvement Program";

StreamlineSetting streamline_setting(StreamlineTweakId id);

struct RemovableApp {
    std::string_view package_family;
    std::string_view display_name;
    std::string_view description;  // what removing it means
    std::string_view store_link;   // Microsoft Store page, for reinstalling
};

// The four consumer apps offered for removal, in display order.
std::vector<RemovableApp> removable_apps();

}  // namespace core_model
