// Optional features (or the servicing-package fallback) and the developer settings.
#include "win_api/optional_features.h"

#include "win_api/reg.h"

namespace win_api {

// Gives nullopt when the package key cannot be opened or does not exist. Otherwise it gives the
// CurrentState DWORD, which may itself be absent.
std::optional<std::uint32_t> read_package_current_state(HKEY packages, std::string_view package) {
    auto opened = reg_open_key(packages, package, KEY_READ);
    if (!opened || !opened.value()) return std::nullopt;
    return reg_get_dword(*opened.value(), "CurrentState");
}

namespace {

// A missing or unopenable root key gives an empty list rather than an error, which makes
// list_optional_features try the servicing packages. At most kMaxOptionalFeatures subkeys are
// listed.
Result<std::vector<OptionalFeature>> listed_features() {
    std::vector<OptionalFeature> features;
    auto opened = reg_open_key(HKEY_LOCAL_MACHINE, kOptionalFeaturesKey, KEY_READ);
    if (!opened || !opened.value()) return features;
    const RegKey& root = *opened.value();
    auto names = reg_subkey_names(root, kMaxOptionalFeatures);
    if (!names) return Error{names.error()};
    for (auto& name : names.value()) {
        auto feature = reg_open_key(root, name, KEY_READ);
        // A feature subkey that cannot be opened is skipped, not treated as an error.
        if (!feature || !feature.value()) continue;
        const RegKey& key = *feature.value();
        auto state = feature_state_from(reg_get_dword(key, "Enabled"), reg_get_dword(key, "State"));
        // Features whose Enabled and State values give no state are left out.
        if (!state) continue;
        auto display_name = reg_get_string(key, "DisplayName");
        // The subkey name is copied because it also serves as the display name when DisplayName is
        // absent.
        features.push_back(OptionalFeature{name, display_name ? std::move(*display_name) : name,
                                           feature_state_enabled(*state)});
    }
    return features;
}

// The callback captures packages by reference and reads each CurrentState only when
// match_fallback_features asks for it, while the key is still open.
Result<std::vector<OptionalFeature>> packaged_features() {
    auto opened = reg_open_key(HKEY_LOCAL_MACHINE, kServicingPackagesKey, KEY_READ);
    if (!opened || !opened.value()) return std::vector<OptionalFeature>{};
    const RegKey& packages = *opened.value();
    auto names = reg_subkey_names(packages, kMaxServicingPackages);
    if (!names) return Error{names.error()};
    return match_fallback_features(names.value(), [&](std::string_view package) {
        return read_package_current_state(packages, package);
    });
}

}  // namespace

Result<DeveloperSettings> list_optional_features() {
    auto features = listed_features();
    if (!features) return Error{features.error()};
    DeveloperSettings settings;
    settings.optional_features = std::move(features.value());
    // The servicing-package fallback is used only when the optional-features key gave no entries
    // at all.
    if (settings.optional_features.empty()) {
        auto fallback = packaged_features();
        if (!fallback) return Error{fallback.error()};
        settings.optional_features = std::move(fallback.value());
    }
    // Each setting is read on its own. A missing value goes to the helper as is, and the helper
    // decides what it means.
    settings.developer_mode = on_when_nonzero(
        reg_read_dword(HKEY_LOCAL_MACHINE, kAppModelUnlockKey, "AllowDevelopmentWithoutDevLicense"));
    settings.long_paths = on_when_nonzero(reg_read_dword(HKEY_LOCAL_MACHINE, kFileSystemKey, "LongPathsEnabled"));
    settings.sudo_mode = sudo_mode_from(reg_read_dword(HKEY_LOCAL_MACHINE, kSudoKey, "Enabled"));
    return settings;
}

}  // namespace win_api
