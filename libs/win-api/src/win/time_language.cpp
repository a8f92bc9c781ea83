// Time zone, locale, keyboard and update-policy reader, and the touch-keyboard option writer.
#include "win_api/time_language.h"

#include "win_api/date_text.h"
#include "win_api/error_text.h"
#include "win_api/reg.h"

namespace win_api {

namespace {

// The name shown comes from the zone's Display value. If the zone's subkey or its Display value is
// missing, the id itself is used.
std::string zone_display_name(HKEY zones, const std::string& id) {
    auto key = reg_open_key(zones, id, KEY_READ);
    if (!key || !key->has_value()) return id;
    auto display = reg_get_string(**key, "Display");
    return display ? *display : id;
}

// Zones are enumerated by index until ERROR_NO_MORE_ITEMS. Any other status fails the whole list
// with that Win32 text. The zone list key must exist even though each display name is optional.
Result<std::vector<TimeZoneOption>> list_time_zones() {
    auto zones = reg_open_existing(HKEY_LOCAL_MACHINE, kTimeZonesKey, KEY_READ);
    if (!zones) return fail(zones.error());
    std::vector<TimeZoneOption> list;
    for (DWORD index = 0;; ++index) {
        DYNAMIC_TIME_ZONE_INFORMATION zone{};
        DWORD status = EnumDynamicTimeZoneInformation(index, &zone);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS) return fail(win32_error_text(status));
        std::string id = wide_to_string(zone.TimeZoneKeyName, std::size(zone.TimeZoneKeyName));
        std::string display = zone_display_name(zones->get(), id);
        list.push_back({std::move(id), std::move(display)});
    }
    return list;
}

// The list is read in two calls: the first gets the count and the second fills the handles. A
// non-positive result from either call gives an empty list instead of an error.
std::vector<std::string> keyboard_layouts() {
    std::vector<std::string> layouts;
    int count = GetKeyboardLayoutList(0, nullptr);
    if (count <= 0) return layouts;
    std::vector<HKL> handles(static_cast<std::size_t>(count), nullptr);
    int got = GetKeyboardLayoutList(count, handles.data());
    if (got <= 0) return layouts;
    // The second call can return fewer layouts than the first counted, so the vector is cut to
    // what was actually filled.
    handles.resize(std::min(static_cast<std::size_t>(got), handles.size()));
    for (HKL h : handles) layouts.push_back(keyboard_layout_text(reinterpret_cast<std::uintptr_t>(h)));
    return layouts;
}

}  // namespace

// A time zone or locale failure fails the whole read, and so does a missing W32Time parameters
// key. The international and update keys are optional, and their fields stay as constructed when
// the keys are absent.
Result<TimeLanguageSettings> read_time_language() {
    DYNAMIC_TIME_ZONE_INFORMATION zone{};
    const DWORD zone_state = GetDynamicTimeZoneInformation(&zone);
    if (zone_state == TIME_ZONE_ID_INVALID) return fail("Could not read the time zone: " + last_error_text());

    wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
    if (GetUserDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH) == 0)
        return fail("Could not read the locale: " + last_error_text());

    // Only TIME_ZONE_ID_DAYLIGHT picks the daylight name. Standard and unknown both use the
    // standard name.
    const bool daylight = zone_state == TIME_ZONE_ID_DAYLIGHT;
    TimeLanguageSettings s;
    {
        // The block scope closes the W32Time key as soon as NtpServer has been read.
        auto w32time = reg_open_existing(HKEY_LOCAL_MACHINE, kW32TimeParametersKey, KEY_READ);
        if (!w32time) return fail(w32time.error());
        s.ntp_server = reg_get_string(*w32time, "NtpServer").value_or("");
    }
    s.local_time = local_time_text();
    s.timezone_id = wide_to_string(zone.TimeZoneKeyName, std::size(zone.TimeZoneKeyName));
    auto zones = list_time_zones();
    if (!zones) return fail(zones.error());
    s.time_zones = std::move(*zones);

    s.daylight_active = daylight;
    s.timezone_display = daylight ? wide_to_string(zone.DaylightName, std::size(zone.DaylightName))
                                  : wide_to_string(zone.StandardName, std::size(zone.StandardName));
    s.utc_offset_minutes = utc_offset_minutes(zone.Bias, zone.StandardBias, zone.DaylightBias, daylight);
    s.locale = wide_to_string(locale, std::size(locale));

    if (auto intl = reg_open_key(HKEY_CURRENT_USER, kInternationalKey, KEY_READ); intl && intl->has_value()) {
        s.short_date_format = reg_get_string(**intl, "sShortDate").value_or("");
        s.time_format = reg_get_string(**intl, "sTimeFormat").value_or("");
    }
    s.keyboard_layouts = keyboard_layouts();
    s.autocorrect = typing_option_on(reg_read_dword(HKEY_CURRENT_USER, kTabletTipKey, "EnableAutocorrect"));
    s.spellcheck = typing_option_on(reg_read_dword(HKEY_CURRENT_USER, kTabletTipKey, "EnableSpellchecking"));

    // A failure to open the update settings key is treated like an absent key. Active hours and
    // pause expiry are then left unset here.
    auto ux = reg_open_key(HKEY_LOCAL_MACHINE, kUpdateUxSettingsKey, KEY_READ);
    s.delivery_opt_p2p =
        delivery_optimisation_peers(reg_read_dword(HKEY_LOCAL_MACHINE, kDeliveryOptimizationConfigKey, "DODownloadMode"));
    if (ux && ux->has_value()) {
        // active_hour_or substitutes the default start or end hour for the value it is given.
        s.active_hours_start = active_hour_or(reg_get_dword(**ux, "ActiveHoursStart"), kDefaultActiveHoursStart);
        s.active_hours_end = active_hour_or(reg_get_dword(**ux, "ActiveHoursEnd"), kDefaultActiveHoursEnd);
        s.pause_updates_expiry = pause_expiry(reg_get_string(**ux, "PauseUpdatesExpiryTime"));
    }
    return s;
}

// Both values go to the one created key, in order, and the first failed write returns. Each
// value's bytes are read from the DWORD's own memory in native byte order.
Status write_typing_options(bool autocorrect, bool spellcheck) {
    auto key = reg_create_key(HKEY_CURRENT_USER, kTabletTipKey);
    if (!key) return fail(key.error());
    for (auto [name, on] : {std::pair{"EnableAutocorrect", autocorrect}, std::pair{"EnableSpellchecking", spellcheck}}) {
        const DWORD value = on ? 1 : 0;
        auto written = reg_set_value(*key, name, REG_DWORD,
                                     std::span(reinterpret_cast<const std::uint8_t*>(&value), sizeof value));
        if (!written) return written;
    }
    return Ok{};
}

}  // namespace win_api
