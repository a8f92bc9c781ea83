// Consent-store decisions: labels, states, recent-use order and the search entries.
#include "win_api/privacy.h"

#include <algorithm>

#include "core_model/privacy_text.h"
#include "core_model/text.h"
#include "win_api/reg.h"

namespace win_api {
namespace {

// The status value that permission_state_from_value maps to Inherited.
constexpr std::uint32_t kFileNotFound = 2;  // ERROR_FILE_NOT_FOUND

}  // namespace

std::string capability_label(std::string_view key) {
    struct Fixed {
        std::string_view key;
        std::string_view label;
    };
    static constexpr Fixed kFixed[] = {
        {"webcam", "Camera"},
        {"location", "Location"},
        {"microphone", "Microphone"},
        {"bluetoothSync", "Bluetooth sync"},
        {"broadFileSystemAccess", "File system"},
        {"userAccountInformation", "Account info"},
    };
    // Table keys match only with exact case, so "Webcam" falls through to the generated label.
    for (const auto& fixed : kFixed) {
        if (fixed.key == key) return std::string(fixed.label);
    }
    std::string label;
    std::size_t pos = 0;
    bool first = true;
    // Upper-cases the first character and puts a space before each later ASCII capital. For
    // example, "graphicsCapture" gives "Graphics Capture". Non-ASCII capitals get no space.
    while (pos < key.size()) {
        std::size_t start = pos;
        char32_t c = core_model::decode_utf8_at(key, pos);
        if (first) {
            std::string one;
            core_model::append_utf8(one, c);
            label += core_model::to_upper(one);
            first = false;
            // continue skips appending the original first character, since its upper-cased form
            // was already added.
            continue;
        }
        if (c >= U'A' && c <= U'Z') label += ' ';
        label.append(key.substr(start, pos - start));
    }
    return label;
}

PermissionState permission_state_from_value(std::uint32_t read_status, std::span<const std::uint8_t> data) {
    // A missing value means Inherited and any other read error means Unknown. The data must be
    // "allow" or "deny" in any ASCII case; any other text gives Unknown.
    if (read_status == kFileNotFound) return PermissionState::Inherited;
    if (read_status != 0) return PermissionState::Unknown;
    std::string text = core_model::ascii_lower(reg_string_from_bytes(data));
    if (text == "allow") return PermissionState::Allowed;
    if (text == "deny") return PermissionState::Denied;
    return PermissionState::Unknown;
}

std::optional<std::uint64_t> last_used_from_bytes(std::span<const std::uint8_t> data) {
    if (data.size() != 8) return std::nullopt;
    std::uint64_t value = 0;
    // Assembles exactly 8 bytes little-endian. Any other size, or a value of zero, gives nullopt.
    for (std::size_t i = 0; i < 8; ++i) value |= std::uint64_t(data[i]) << (8 * i);
    if (value == 0) return std::nullopt;
    return value;
}

std::string non_packaged_app_name(std::string_view subkey) {
    std::string name(subkey);
    // Every '#' in the subkey becomes a backslash.
    std::replace(name.begin(), name.end(), '#', '\\');
    return name;
}

std::vector<std::string> recent_app_names(std::vector<RecentApp> apps) {
    // Sorts newest first by the largest last_used. The sort is stable, so ties keep their input
    // order.
    std::stable_sort(apps.begin(), apps.end(),
                     [](const RecentApp& a, const RecentApp& b) { return a.last_used > b.last_used; });
    std::vector<std::string> names;
    names.reserve(apps.size());
    for (auto& app : apps) names.push_back(std::move(app.name));
    return names;
}

PrivacyPermission make_privacy_permission(std::string key, PermissionState state, std::vector<std::string> apps) {
    PrivacyPermission permission;
    permission.label = capability_label(key);
    permission.description = std::string(core_model::privacy_capability_description(key));
    // key is moved only after capability_label and privacy_capability_description have read it.
    // Moving it earlier would leave them an empty key.
    permission.key = std::move(key);
    permission.apps = std::move(apps);
    // Only Denied gives false. Inherited and Unknown both count as allowed.
    permission.allowed = state != PermissionState::Denied;
    permission.state = state;
    return permission;
}

bool is_valid_capability_key(std::string_view key) {
    // A key is valid only when it is non-empty and contains no backslash and no NUL.
    return !key.empty() && key.find('\\') == std::string_view::npos && key.find('\0') == std::string_view::npos;
}

std::vector<core_model::SettingEntry> privacy_search_entries_from(std::vector<core_model::SettingEntry> catalog,
                                                                  const std::vector<ConsentCapability>& capabilities) {
    for (const auto& capability : capabilities) {
        std::string id = "privacy." + capability.key;
        // The search covers entries added by earlier loop turns too. So a capability whose key
        // matches another one ignoring ASCII case adds no second entry.
        bool known = std::any_of(catalog.begin(), catalog.end(), [&](const core_model::SettingEntry& entry) {
            return core_model::eq_ignore_ascii_case(entry.id, id);
        });
        if (known) continue;
        core_model::SettingEntry entry;
        entry.id = std::move(id);
        entry.title = "Privacy: " + capability.label;
        entry.description = std::string(core_model::privacy_capability_description(capability.key));
        entry.keywords = {capability.key, "app permissions"};
        entry.privacy_capability = capability.key;
        entry.requires_admin = false;
        entry.section = core_model::Section::Privacy;
        catalog.push_back(std::move(entry));
    }
    return catalog;
}

}  // namespace win_api
