#pragma once
// Windows optional features and the developer settings (Developer Mode, long paths, Sudo) of the
// Developer & Features tab. Read only: the elevated helper changes the developer settings.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif
#include "win_api/result.h"
#include "win_api/setting_values.h"

namespace win_api {

struct OptionalFeature {
    std::string key;           // the Windows feature name
    std::string display_name;  // "DisplayName", else the key
    bool enabled = false;      // installed and turned on
    bool operator==(const OptionalFeature&) const = default;
};

struct DeveloperSettings {
    std::vector<OptionalFeature> optional_features;
    std::uint32_t sudo_mode = 0;  // 0 disabled, 1 new window, 2 input disabled, 3 inline
    bool developer_mode = false;
    bool long_paths = false;
    bool operator==(const DeveloperSettings&) const = default;
};

inline constexpr char kOptionalFeaturesKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\OptionalFeatures";
inline constexpr char kServicingPackagesKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Component Based Servicing\\Packages";
inline constexpr char kAppModelUnlockKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\AppModelUnlock";
inline constexpr char kFileSystemKey[] = "SYSTEM\\CurrentControlSet\\Control\\FileSystem";
inline constexpr char kSudoKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Sudo";
inline constexpr std::uint32_t kMaxOptionalFeatures = 60;
inline constexpr std::uint32_t kMaxServicingPackages = 8000;
// The servicing state of an installed package.
inline constexpr std::uint32_t kPackageInstalled = 112;

// One feature looked for among the servicing packages when Windows lists no optional feature.
struct FallbackFeature {
    std::string_view key;
    std::string_view display_name;
    std::string_view package_prefix;
};
std::span<const FallbackFeature> fallback_features();

// "Enabled" when it is a four-byte value, else "State"; nothing when neither is.
std::optional<std::uint32_t> feature_state_from(std::optional<std::uint32_t> enabled, std::optional<std::uint32_t> state);
// 1 or 112.
bool feature_state_enabled(std::uint32_t state);
// The package name's part before its first "~" equals the prefix exactly.
bool package_belongs_to(std::string_view package, std::string_view prefix);
// The fallback rows present among the packages (enumeration order): a row is listed when one of
// its packages has a readable state, enabled when any of them is installed. `current_state`
// reads one package's "CurrentState".
std::vector<OptionalFeature> match_fallback_features(
    const std::vector<std::string>& packages,
    const std::function<std::optional<std::uint32_t>(std::string_view)>& current_state);
// Missing reads as 0; 3 and above as 3.
std::uint32_t sudo_mode_from(std::optional<std::uint32_t> value);

#ifdef _WIN32
Result<DeveloperSettings> list_optional_features();
// "CurrentState" of one servicing package below the open packages key; nothing when the
// package's key cannot be opened or the value is not a four-byte REG_DWORD.
std::optional<std::uint32_t> read_package_current_state(HKEY packages, std::string_view package);
#endif

}  // namespace win_api
