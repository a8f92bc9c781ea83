// Optional-feature states and the servicing-package fallback.
#include "win_api/optional_features.h"

#include <algorithm>

namespace win_api {

// Each row holds a feature key, a display name and the package prefix that package_belongs_to
// compares against. The array is static, so the span returned stays valid after the call.
std::span<const FallbackFeature> fallback_features() {
    static constexpr FallbackFeature kRows[] = {
        {"Microsoft-Windows-Subsystem-Linux", "Windows Subsystem for Linux", "Microsoft-Windows-Lxss-Optional-Package"},
        {"VirtualMachinePlatform", "Virtual Machine Platform", "Microsoft-Windows-VirtualMachinePlatform-Package"},
        {"Microsoft-Hyper-V-All", "Hyper-V", "Microsoft-Hyper-V-ClientEdition-Package"},
        {"Containers-DisposableClientVM", "Windows Sandbox", "Microsoft-Windows-Containers-DisposableClientVM-Package"},
        {"IIS-WebServerRole", "Internet Information Services", "Microsoft-Windows-IIS-WebServer-AddOn-Package"},
    };
    return kRows;
}

std::optional<std::uint32_t> feature_state_from(std::optional<std::uint32_t> enabled, std::optional<std::uint32_t> state) {
    // A present enabled value wins even when it is 0. state is used only when enabled is absent.
    return enabled ? enabled : state;
}

// A state counts as enabled when it is 1 or kPackageInstalled.
bool feature_state_enabled(std::uint32_t state) { return state == 1 || state == kPackageInstalled; }

bool package_belongs_to(std::string_view package, std::string_view prefix) {
    // Compares exactly the part before the first '~', or the whole name when there is no '~'. So
    // "A~x~y" belongs to prefix "A", but "A-Extra~x" does not.
    return package.substr(0, package.find('~')) == prefix;
}

// Walks the fallback rows in table order. A row is reported when any of its packages has a known
// state. It is installed when one of them reports kPackageInstalled, which also ends the scan for
// that row. Rows with no package in a known state are left out of the result.
std::vector<OptionalFeature> match_fallback_features(
    const std::vector<std::string>& packages,
    const std::function<std::optional<std::uint32_t>(std::string_view)>& current_state) {
    std::vector<OptionalFeature> features;
    for (const auto& row : fallback_features()) {
        bool found = false;
        bool installed = false;
        for (const auto& package : packages) {
            if (!package_belongs_to(package, row.package_prefix)) continue;
            auto state = current_state(package);
            if (!state) continue;
            found = true;
            if (*state == kPackageInstalled) {
                installed = true;
                break;
            }
        }
        if (found) features.push_back(OptionalFeature{std::string(row.key), std::string(row.display_name), installed});
    }
    return features;
}

// A missing value gives 0, and values above 3 are clamped to 3, so 7 gives 3.
std::uint32_t sudo_mode_from(std::optional<std::uint32_t> value) { return value ? std::min<std::uint32_t>(*value, 3) : 0; }

}  // namespace win_api
