// What the gaming, notification and multitasking values mean.
#include "win_api/system_features.h"

namespace win_api {

// Only a stored 2 counts, and a missing value compares unequal to 2, so it yields false.
bool gpu_scheduling_from(std::optional<std::uint32_t> hw_sch_mode) { return hw_sch_mode == 2u; }

// Only a stored 0 turns this on, and a missing value means off.
bool do_not_disturb_from(std::optional<std::uint32_t> toasts_enabled_setting) { return toasts_enabled_setting == 0u; }

bool snap_windows_from(const std::optional<std::string>& window_arrangement_active) {
    // A missing value compares unequal to "0", so snapping defaults to on.
    return window_arrangement_active != "0";
}

// Values 0 to 2 pass through, and missing or larger values become 3.
std::uint32_t alt_tab_filter_from(std::optional<std::uint32_t> value) { return value && *value < 3 ? *value : 3; }

bool is_valid_notification_app_id(std::string_view key) {
    // The explicit length of three makes the embedded NUL one of the rejected characters,
    // alongside both slashes.
    return !key.empty() && key.find_first_of(std::string_view("\0/\\", 3)) == std::string_view::npos;
}

AppNotificationSetting app_notification_from(std::string key, std::optional<std::string> display_name,
                                             std::optional<std::uint32_t> enabled) {
    AppNotificationSetting app;
    // The fallback copies key before key is moved on the next line, so this order must stay.
    app.display_name = display_name ? std::move(*display_name) : key;
    app.key = std::move(key);
    // A missing value means enabled, and only a stored 0 disables.
    app.enabled = !enabled || *enabled != 0;
    return app;
}

Status check_multitasking_settings(const MultitaskingSettings& settings) {
    if (settings.alt_tab_filter > 3) return fail(kAltTabFilterRange);
    return Ok{};
}

}  // namespace win_api
