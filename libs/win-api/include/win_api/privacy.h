#pragma once
// The current user's app permissions in the capability consent store: states, recent users,
// Allow/Deny, the capability labels and the settings-search entries one per capability.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core_model/settings_catalog.h"
#include "win_api/result.h"

namespace win_api {

enum class PermissionState : std::uint8_t {
    Allowed = 0,    // "Value" reads "Allow"
    Denied = 1,     // "Value" reads "Deny"
    Inherited = 2,  // no "Value": the machine default applies
    Unknown = 3,    // anything else, or the capability key could not be read
};

struct PrivacyPermission {
    std::string key;  // the capability key as the registry enumerates it
    std::string label;
    std::string description;
    std::vector<std::string> apps;  // recent users, most recent first
    bool allowed = true;            // every state but Denied
    PermissionState state = PermissionState::Unknown;
    bool operator==(const PrivacyPermission&) const = default;
};

// A capability key with its label.
struct ConsentCapability {
    std::string key;
    std::string label;
    bool operator==(const ConsentCapability&) const = default;
};

// One app's recorded last use of a capability.
struct RecentApp {
    std::string name;
    std::uint64_t last_used = 0;
};

inline constexpr char kConsentStoreKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\CapabilityAccessManager\\ConsentStore";
inline constexpr char kInvalidCapabilityKey[] = "Invalid capability key";

// A short English label: six fixed names, else the key spelled out with a space before each
// ASCII capital after the first character, whose full upper case starts the label.
std::string capability_label(std::string_view key);
// The state from reading "Value" as REG_SZ: the Win32 status of the read and its bytes.
PermissionState permission_state_from_value(std::uint32_t read_status, std::span<const std::uint8_t> data);
// "LastUsedTimeStart": exactly 8 bytes, little-endian, not 0.
std::optional<std::uint64_t> last_used_from_bytes(std::span<const std::uint8_t> data);
// A desktop program's subkey under "NonPackaged" spells its path with "#" for "\".
std::string non_packaged_app_name(std::string_view subkey);
// Most recent first; equal times keep their order.
std::vector<std::string> recent_app_names(std::vector<RecentApp> apps);
PrivacyPermission make_privacy_permission(std::string key, PermissionState state, std::vector<std::string> apps);
// Non-empty, without "\" and NUL.
bool is_valid_capability_key(std::string_view key);
// The catalogue with one "privacy.{key}" entry appended per capability whose id it does not
// hold yet (ids compared ignoring ASCII case).
std::vector<core_model::SettingEntry> privacy_search_entries_from(std::vector<core_model::SettingEntry> catalog,
                                                                  const std::vector<ConsentCapability>& capabilities);

#ifdef _WIN32
Result<std::vector<PrivacyPermission>> read_privacy_permissions();
// Writes "Allow" or "Deny"; never creates a capability key.
Status set_capability_access(std::string_view key, bool allow);
// Empty on any failure.
std::vector<ConsentCapability> list_consent_capabilities();
// The settings catalogue with this machine's consent-store capabilities added.
std::vector<core_model::SettingEntry> privacy_search_entries();
#endif

}  // namespace win_api
