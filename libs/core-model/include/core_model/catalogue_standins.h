#pragma once
// The few catalogue facts that request checking needs (tweak ids and keys, which tweaks need
// administrator rights, the protected services, devices, variables and built-in power plans).
// The shared catalogue headers provide them; until they are part of the tree these stand-ins, with
// the same declarations, keep the elevated-request code building. Each block switches itself off
// as soon as its real header exists.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#if __has_include("core_model/streamline_tweaks.h")
#include "core_model/streamline_tweaks.h"
#else
#define QV_STANDIN_STREAMLINE_TWEAKS 1
namespace core_model {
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
std::string_view streamline_tweak_id_name(StreamlineTweakId id);
std::optional<StreamlineTweakId> streamline_tweak_id_from_name(std::string_view name);
struct StreamlineTweakInfo {
  StreamlineTweakId id;
  bool requires_admin;
};
StreamlineTweakInfo tweak_info(StreamlineTweakId id);
std::string_view tweak_key(StreamlineTweakId id);
}  // namespace core_model
#endif

#if __has_include("core_model/protected_lists.h")
#include "core_model/protected_lists.h"
#else
#define QV_STANDIN_PROTECTED_LISTS 1
namespace core_model {
bool is_protected_service(std::string_view service_name);
bool is_critical_device(std::string_view instance_id, std::string_view class_name);
bool is_protected_env_var(std::string_view name, bool deleting);
}  // namespace core_model
#endif

#if __has_include("core_model/shared_rules.h")
#include "core_model/shared_rules.h"
#else
#define QV_STANDIN_SHARED_RULES 1
namespace core_model {
bool is_builtin_power_plan(std::string_view scheme_guid);
}  // namespace core_model
#endif
