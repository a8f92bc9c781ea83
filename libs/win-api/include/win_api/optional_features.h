#pragma once
// Windows optional features and the developer settings of the Developer & Features tab.
#include <cstdint>
#include <string>
#include <vector>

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

}  // namespace win_api
