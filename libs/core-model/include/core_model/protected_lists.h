#pragma once
// What the control panel never touches: vital services (never stopped or disabled), critical
// devices (never disabled) and system environment variables (never changed or deleted).
#include <string_view>

namespace core_model {

// Names compare by the simple upper case of each character, as Windows compares them: "ı" and "ſ"
// match "I" and "S", while full-width and zero-width look-alikes stay other names.

// By service key name (not display name), trimmed, case ignored as above.
bool is_protected_service(std::string_view service_name);

// By device instance ID prefix or setup class name (either may be empty), trimmed, ASCII case
// ignored.
bool is_critical_device(std::string_view instance_id, std::string_view class_name);

// By variable name as passed (the caller trims it), case ignored as above. "Path" is protected only
// against deletion.
bool is_protected_env_var(std::string_view name, bool deleting);

}  // namespace core_model
