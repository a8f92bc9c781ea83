#pragma once
// What the control panel never touches: vital services (never stopped or disabled), critical
// devices (never disabled) and system environment variables (never changed or deleted).
#include <string_view>

namespace core_model {

// By service key name (not display name), trimmed, ASCII case ignored.
bool is_protected_service(std::string_view service_name);

// By device instance ID prefix or setup class name (either may be empty), trimmed, ASCII case
// ignored.
bool is_critical_device(std::string_view instance_id, std::string_view class_name);

// By variable name as passed (the caller trims it), ASCII case ignored. "Path" is protected only
// against deletion.
bool is_protected_env_var(std::string_view name, bool deleting);

}  // namespace core_model
