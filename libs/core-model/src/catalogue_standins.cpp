// Stand-ins for catalogue functions whose real home is not yet in the tree (see
// catalogue_standins.h). Each block compiles only while its real header is missing.
#include "core_model/catalogue_standins.h"

#include <array>
#include <string>

#include "core_model/text.h"

namespace core_model {

#ifdef QV_STANDIN_STREAMLINE_TWEAKS
namespace {
// Row index equals the numeric value of StreamlineTweakId, since every lookup below casts the id
// to an index or an index back to the id.
struct StandinTweak {
  std::string_view name;
  std::string_view key;
  bool requires_admin;
};
// The rows must stay in the order of the enum. The first eight need no admin rights and the last
// ten do.
constexpr std::array<StandinTweak, kStreamlineTweakCount> kStandinTweaks{{
    {"AdvertisingId", "advertising_id", false},
    {"TailoredExperiences", "tailored_experiences", false},
    {"StartRecommendations", "start_recommendations", false},
    {"FeedbackFrequencyNever", "feedback_never", false},
    {"LockScreenFunFacts", "lock_screen_fun_facts", false},
    {"SettingsSuggestedContent", "settings_suggested_content", false},
    {"WelcomeExperienceTips", "welcome_experience_tips", false},
    {"WebsiteLanguageOptOut", "website_language_opt_out", false},
    {"DiagnosticDataRequired", "diagnostic_data_required", true},
    {"SearchHighlights", "search_highlights", true},
    {"WidgetsPolicy", "widgets_policy", true},
    {"CeipConsolidatorTask", "ceip_consolidator_task", true},
    {"CeipUsbTask", "ceip_usb_task", true},
    {"DisablePrintSpooler", "disable_print_spooler", true},
    {"DisableWmpNetworkSharing", "disable_wmp_network_sharing", true},
    {"ManualOfflineMaps", "manual_offline_maps", true},
    {"DisableRetailDemo", "disable_retail_demo", true},
    {"DisableFaxService", "disable_fax_service", true},
}};
}  // namespace

// Indexes with no bounds check, so the id must be below kStreamlineTweakCount.
std::string_view streamline_tweak_id_name(StreamlineTweakId id) {
  return kStandinTweaks[static_cast<std::size_t>(id)].name;
}
// Linear scan with an exact, case-sensitive match: "AdvertisingId" gives id 0, while
// "advertisingid" gives nullopt.
std::optional<StreamlineTweakId> streamline_tweak_id_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kStandinTweaks.size(); ++i)
    if (kStandinTweaks[i].name == name) return static_cast<StreamlineTweakId>(i);
  return std::nullopt;
}
// Returns the id together with its admin flag. For example, id 8 ("DiagnosticDataRequired") gives
// true.
StreamlineTweakInfo tweak_info(StreamlineTweakId id) {
  return {id, kStandinTweaks[static_cast<std::size_t>(id)].requires_admin};
}
std::string_view tweak_key(StreamlineTweakId id) {
  return kStandinTweaks[static_cast<std::size_t>(id)].key;
}
#endif

#ifdef QV_STANDIN_PROTECTED_LISTS
namespace {
// Entries are lowercase because is_protected_service lowercases its input before comparing.
constexpr std::array<std::string_view, 26> kProtectedServices{
    "lsm", "bfe", "nsi", "dhcp", "rpcss", "samss", "power", "mpssvc", "keyiso", "wscsvc",
    "profsvc", "winmgmt", "cryptsvc", "plugplay", "eventlog", "dnscache", "windefend",
    "dcomlaunch", "usermanager", "tokenbroker", "rpceptmapper", "staterepository",
    "systemeventsbroker", "brokerinfrastructure", "securityhealthservice",
    "coremessagingregistrar"};
// Entries are uppercase because the instance ID is uppercased, and they match as prefixes, not
// whole IDs.
constexpr std::array<std::string_view, 5> kCriticalPrefixes{"ACPI\\", "ROOT\\SYSTEM", "ROOT\\VOLMGR",
                                                            "HTREE\\", "USB\\ROOT_HUB"};
// Lowercase, and compared whole against the lowercased class name.
constexpr std::array<std::string_view, 14> kCriticalClasses{
    "hdc", "usb", "mouse", "system", "volume", "display", "computer", "firmware", "keyboard",
    "hidclass", "processor", "diskdrive", "scsiadapter", "securitydevices"};
// Compared without regard to case and with no trimming, unlike the service and device checks.
constexpr std::array<std::string_view, 38> kProtectedVars{
    "ALLUSERSPROFILE", "APPDATA", "COMMONPROGRAMFILES", "COMMONPROGRAMFILES(X86)",
    "COMMONPROGRAMW6432", "COMSPEC", "COR_ENABLE_PROFILING", "COR_PROFILER", "COR_PROFILER_PATH",
    "COR_PROFILER_PATH_32", "COR_PROFILER_PATH_64", "CORECLR_ENABLE_PROFILING", "CORECLR_PROFILER",
    "CORECLR_PROFILER_PATH", "DOTNET_STARTUP_HOOKS", "HOMEDRIVE", "HOMEPATH", "LOCALAPPDATA",
    "NUMBER_OF_PROCESSORS", "OS", "PATHEXT", "PROCESSOR_ARCHITECTURE", "PROCESSOR_IDENTIFIER",
    "PROCESSOR_LEVEL", "PROCESSOR_REVISION", "PROGRAMDATA", "PROGRAMFILES", "PROGRAMFILES(X86)",
    "PROGRAMW6432", "PSMODULEPATH", "PUBLIC", "SYSTEMDRIVE", "SYSTEMROOT", "TEMP", "TMP",
    "USERNAME", "USERPROFILE", "WINDIR"};
}  // namespace

// The name is trimmed and lowercased, so " WinDefend " matches "windefend".
bool is_protected_service(std::string_view service_name) {
  const std::string folded = ascii_lower(trim(service_name));
  for (auto name : kProtectedServices)
    if (folded == name) return true;
  return false;
}
// The prefix test comes first: "acpi\pnp0303\4&1" becomes "ACPI\PNP0303\4&1" and matches "ACPI\".
// Otherwise the class decides, so "Keyboard" matches "keyboard".
bool is_critical_device(std::string_view instance_id, std::string_view class_name) {
  const std::string id = ascii_upper(trim(instance_id));
  for (auto prefix : kCriticalPrefixes)
    if (id.starts_with(prefix)) return true;
  const std::string cls = ascii_lower(trim(class_name));
  for (auto name : kCriticalClasses)
    if (cls == name) return true;
  return false;
}
// PATH is protected only when deleting: ("path", true) gives true, while ("Path", false) falls
// through to the list, which does not contain it, and gives false.
bool is_protected_env_var(std::string_view name, bool deleting) {
  if (deleting && eq_ignore_ascii_case(name, "path")) return true;
  for (auto protected_name : kProtectedVars)
    if (eq_ignore_ascii_case(name, protected_name)) return true;
  return false;
}
#endif

#ifdef QV_STANDIN_SHARED_RULES
// Accepts a GUID with or without braces, and drops any number of leading '{' and trailing '}'.
bool is_builtin_power_plan(std::string_view scheme_guid) {
  std::string_view text = trim(scheme_guid);
  while (!text.empty() && text.front() == '{') text.remove_prefix(1);
  while (!text.empty() && text.back() == '}') text.remove_suffix(1);
  // 36 is the length of the hyphenated 8-4-4-4-12 form; any other length cannot match and skips
  // the comparison.
  if (text.size() != 36) return false;
  // Lowercased so that GUIDs written in uppercase still match the lowercase literals.
  const std::string folded = ascii_lower(text);
  return folded == "381b4222-f694-41f0-9685-ff5bb260df2e" ||
         folded == "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c" ||
         folded == "a1841308-3541-4fab-bc81-f71556f20b4a" ||
         folded == "e9a42b02-d5df-448d-aa00-03f14749eb61";
}
#endif

}  // namespace core_model
