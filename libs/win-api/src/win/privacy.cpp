// The consent store of the current user.
#include "win_api/privacy.h"

#include "win_api/reg.h"

namespace win_api {
namespace {

// The app's last use when its key opens and holds a usable time.
std::optional<std::uint64_t> app_last_used(HKEY parent, std::string_view name) {
    // A failed open and a missing key both mean there is no time for this app.
    auto opened = reg_open_key(parent, name, KEY_READ);
    if (!opened || !opened.value()) return std::nullopt;
    // The time must be a REG_QWORD named LastUsedTimeStart; last_used_from_bytes decides whether
    // its bytes are usable.
    auto read = reg_query_value(*opened.value(), "LastUsedTimeStart", RRF_RT_REG_QWORD);
    if (!read.ok()) return std::nullopt;
    return last_used_from_bytes(read.data);
}

std::vector<std::string> recent_apps(HKEY capability) {
    std::vector<RecentApp> apps;
    auto names = reg_subkey_names(capability, 0xFFFFFFFFu);
    // A capability whose subkeys cannot be listed shows no recent apps.
    if (!names) return {};
    for (const auto& name : names.value()) {
        // Subkeys under NonPackaged sit one level deeper and their names pass through
        // non_packaged_app_name; every other subkey name is used as the app name.
        if (name == "NonPackaged") {
            auto opened = reg_open_key(capability, name, KEY_READ);
            if (!opened || !opened.value()) continue;
            auto programs = reg_subkey_names(*opened.value(), 0xFFFFFFFFu);
            if (!programs) continue;
            for (const auto& program : programs.value()) {
                if (auto used = app_last_used(*opened.value(), program)) {
                    apps.push_back(RecentApp{non_packaged_app_name(program), *used});
                }
            }
        } else if (auto used = app_last_used(capability, name)) {
            apps.push_back(RecentApp{name, *used});
        }
    }
    return recent_app_names(std::move(apps));
}

// For key webcam this gives kConsentStoreKey followed by a backslash and webcam.
std::string full_path(std::string_view key) { return std::string(kConsentStoreKey) + "\\" + std::string(key); }

}  // namespace

Result<std::vector<PrivacyPermission>> read_privacy_permissions() {
    auto store = reg_open_existing(HKEY_CURRENT_USER, kConsentStoreKey, KEY_READ);
    // A failure to open the store is returned as the error.
    if (!store) return Error{store.error()};
    auto names = reg_subkey_names(*store, 0xFFFFFFFFu);
    if (!names) return Error{names.error()};
    std::vector<PrivacyPermission> permissions;
    for (auto& name : names.value()) {
        // A capability key that cannot be opened is still listed, with state Unknown and no apps.
        PermissionState state = PermissionState::Unknown;
        std::vector<std::string> apps;
        auto opened = reg_open_key(*store, name, KEY_READ);
        if (opened && opened.value()) {
            const RegKey& capability = *opened.value();
            auto value = reg_query_value(capability, "Value", RRF_RT_REG_SZ);
            // The read's status goes to permission_state_from_value along with the data, not only
            // when the read succeeds.
            state = permission_state_from_value(static_cast<std::uint32_t>(value.status), value.data);
            apps = recent_apps(capability);
        }
        permissions.push_back(make_privacy_permission(std::move(name), state, std::move(apps)));
    }
    return permissions;
}

Status set_capability_access(std::string_view key, bool allow) {
    // The key is checked before it is joined into a registry path.
    if (!is_valid_capability_key(key)) return fail(kInvalidCapabilityKey);
    // Only KEY_SET_VALUE is asked for, which is enough to write Value.
    auto capability = reg_open_existing(HKEY_CURRENT_USER, full_path(key), KEY_SET_VALUE);
    if (!capability) return Error{capability.error()};
    // Value becomes the string Allow or Deny.
    return reg_set_string(*capability, "Value", allow ? "Allow" : "Deny", REG_SZ);
}

std::vector<ConsentCapability> list_consent_capabilities() {
    std::vector<ConsentCapability> capabilities;
    auto opened = reg_open_key(HKEY_CURRENT_USER, kConsentStoreKey, KEY_READ);
    // Unlike read_privacy_permissions, a store that cannot be opened or listed gives an empty
    // list, not an error.
    if (!opened || !opened.value()) return capabilities;
    auto names = reg_subkey_names(*opened.value(), 0xFFFFFFFFu);
    if (!names) return capabilities;
    for (auto& name : names.value()) {
        std::string label = capability_label(name);
        capabilities.push_back(ConsentCapability{std::move(name), std::move(label)});
    }
    return capabilities;
}

std::vector<core_model::SettingEntry> privacy_search_entries() {
    // The settings catalog is built fresh on each call and combined with the current capability
    // list.
    return privacy_search_entries_from(core_model::build_settings_catalog(), list_consent_capabilities());
}

}  // namespace win_api
