#pragma once
// The current user's app permissions in the capability consent store.
#include <cstdint>
#include <string>
#include <vector>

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

}  // namespace win_api
