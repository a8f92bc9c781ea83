#pragma once
// What the Time & Updates section shows about the clock, region and typing, with the Windows
// Update policy values its policy panel edits; and the writer of the two touch-keyboard options.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "win_api/result.h"

namespace win_api {

struct TimeZoneOption {
    std::string timezone_id;
    std::string display_name;
    bool operator==(const TimeZoneOption&) const = default;
};

struct TimeLanguageSettings {
    std::string local_time;
    std::string timezone_id;
    std::string timezone_display;
    std::int32_t utc_offset_minutes = 0;
    bool daylight_active = false;
    std::vector<TimeZoneOption> time_zones;
    std::string ntp_server;
    std::string locale;
    std::string short_date_format;
    std::string time_format;
    std::vector<std::string> keyboard_layouts;
    bool autocorrect = true;
    bool spellcheck = true;
    std::uint32_t active_hours_start = 8;
    std::uint32_t active_hours_end = 17;
    std::optional<std::string> pause_updates_expiry;
    bool delivery_opt_p2p = false;
};

inline constexpr char kW32TimeParametersKey[] = "SYSTEM\\CurrentControlSet\\Services\\W32Time\\Parameters";
inline constexpr char kTimeZonesKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones";
inline constexpr char kInternationalKey[] = "Control Panel\\International";
inline constexpr char kTabletTipKey[] = "Software\\Microsoft\\TabletTip\\1.7";
inline constexpr char kUpdateUxSettingsKey[] = "SOFTWARE\\Microsoft\\WindowsUpdate\\UX\\Settings";
inline constexpr char kDeliveryOptimizationConfigKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\DeliveryOptimization\\Config";
inline constexpr std::uint32_t kDefaultActiveHoursStart = 8;
inline constexpr std::uint32_t kDefaultActiveHoursEnd = 17;

// Minutes east of UTC: minus the bias plus the daylight or standard bias in effect.
std::int32_t utc_offset_minutes(std::int32_t bias, std::int32_t standard_bias, std::int32_t daylight_bias,
                                bool daylight);
// An input locale handle's low 32 bits as eight upper-case hexadecimal digits.
std::string keyboard_layout_text(std::uint64_t handle_bits);
// A stored hour when present and below 24, else the default.
std::uint32_t active_hour_or(std::optional<std::uint32_t> stored, std::uint32_t fallback);
// Touch-keyboard options are on unless a DWORD of 0 says otherwise.
bool typing_option_on(std::optional<std::uint32_t> stored);
// Delivery Optimization download modes 1, 2 and 3 exchange content with peers.
bool delivery_optimisation_peers(std::optional<std::uint32_t> download_mode);
// An empty stored pause end means no pause.
std::optional<std::string> pause_expiry(std::optional<std::string> stored);

#ifdef _WIN32
Result<TimeLanguageSettings> read_time_language();
// Both values are written on every call, into a key created when missing.
Status write_typing_options(bool autocorrect, bool spellcheck);
#endif

}  // namespace win_api
