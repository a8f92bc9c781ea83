/*
 * Applies machine-wide Windows settings by writing registry values through MachineRegistry, and
 * through SystemSettingsCalls for the steps that are not registry writes. Each handler returns
 * Error at the first failed step and Success when every step went through. Remote Desktop instead
 * returns SuccessText when its registry change held but its firewall rules could not follow. Steps
 * run in order, and earlier writes are not undone when a later one fails. The domain, edition and
 * active hours checks run before anything is written. For the update pause, file times become UTC
 * text through a day-count calendar conversion.
 */
#include "system_settings.h"

#include <cstdio>

#include "core_model/admin_validation.h"
#include "win_api/diagnostics.h"
#include "win_api/environment.h"
#include "win_api/time_language.h"

namespace zel_helper {

using win_api::Error;

namespace {

// File times count 100-nanosecond units, so one second is ten million of them.
constexpr std::uint64_t kFileTimeUnitsPerSecond = 10000000;
// One 24-hour day: 86400 seconds times kFileTimeUnitsPerSecond.
constexpr std::uint64_t kFileTimeUnitsPerDay = 864000000000;
constexpr std::uint32_t kErrorInvalidParameter = 87;
constexpr char kGraphicsDriversKey[] = "SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers";
constexpr char kCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr char kTerminalServerKey[] = "SYSTEM\\CurrentControlSet\\Control\\Terminal Server";

// Days since 1970-01-01 as a proleptic Gregorian date.
void civil_from_days(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
    days += 719468;
    // Floor division into eras of 146097 days: the days - 146096 branch rounds negative counts
    // down instead of toward zero, so days -1 gives era -1, not 0.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    // Always 0 to 146096, so the unsigned arithmetic below cannot go negative.
    const auto day_of_era = static_cast<unsigned>(days - era * 146097);
    const unsigned year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const unsigned day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    // Months are counted from March (shifted_month 0 becomes month 3), which puts the leap day at
    // the end of the counted year.
    const unsigned shifted_month = (5 * day_of_year + 2) / 153;
    day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
    // January and February come after December in the shifted count, which is why they add one to
    // the year below.
    month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
    // Trace for days 0: days becomes 719468, era 4, day_of_era 135080, year_of_era 369,
    // day_of_year 306 and shifted_month 10. That gives day 1, month 1 and year 369 + 1600 + 1 =
    // 1970.
    year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
}

// The active hours the request leaves Windows with, where one of them stays as stored.
std::optional<std::string> active_hours_refusal_for(MachineRegistry& registry,
                                                    const core_model::AdminCommand::SetUpdatePolicy& policy) {
    // No active hours in the request: there is nothing to check.
    if (!policy.active_hours_start && !policy.active_hours_end) return std::nullopt;
    std::uint32_t start = policy.active_hours_start.value_or(win_api::kDefaultActiveHoursStart);
    std::uint32_t end = policy.active_hours_end.value_or(win_api::kDefaultActiveHoursEnd);
    // With only one bound given, the other is the stored value. It falls back to the default when
    // the key cannot be opened or active_hour_or does not take the stored read. With both bounds
    // given, the registry is not read at all.
    if (!policy.active_hours_start || !policy.active_hours_end) {
        if (auto key = registry.open_machine_key(win_api::kUpdateUxSettingsKey, kKeyWow64_64 | kKeyQueryValue)) {
            if (!policy.active_hours_start)
                start = win_api::active_hour_or((*key)->read_dword("ActiveHoursStart"), start);
            if (!policy.active_hours_end) end = win_api::active_hour_or((*key)->read_dword("ActiveHoursEnd"), end);
        }
    }
    // Judges the effective pair, so a lone new start is checked against the end Windows already
    // has.
    return core_model::active_hours_refusal(start, end);
}

// Creates the key and writes one DWORD.
win_api::Status write_machine_dword(MachineRegistry& registry, std::string_view path, std::string_view name,
                                    std::uint32_t value) {
    // Creating rather than opening, so the value can be written even when its key does not exist
    // yet.
    auto key = registry.create_machine_key(path);
    if (!key) return win_api::fail(key.error());
    return write_reg_dword(**key, name, value);
}

}  // namespace

std::uint32_t env_value_type(std::string_view value) {
    return win_api::env_value_has_reference(value) ? kRegExpandSz : kRegSz;
}

std::optional<std::string> utc_time_text(std::uint64_t file_time) {
    // Beyond this Windows refuses the conversion.
    if (file_time >= 0x8000000000000000ull) return std::nullopt;
    // Integer division drops the sub-second units; the remainder below gives the time of day.
    const std::uint64_t seconds = file_time / kFileTimeUnitsPerSecond;
    const auto days_since_1601 = static_cast<std::int64_t>(seconds / 86400);
    const std::uint64_t second_of_day = seconds % 86400;
    std::int64_t year = 0;
    unsigned month = 0, day = 0;
    // Moves the day count from the 1601 base of file times to the 1970 base civil_from_days
    // expects.
    civil_from_days(days_since_1601 - 134774, year, month, day);
    char text[40];
    // For example, second_of_day 3725 prints as 01:02:05; the year is zero-padded to four digits.
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02u:%02u:%02uZ", static_cast<long long>(year), month, day,
                  static_cast<unsigned>(second_of_day / 3600), static_cast<unsigned>(second_of_day / 60 % 60),
                  static_cast<unsigned>(second_of_day % 60));
    return std::string(text);
}

std::uint64_t pause_expiry_file_time(std::uint64_t now, std::uint32_t days) {
    // The day count is widened before multiplying, so the product is computed in 64 bits. For
    // example, 7 days adds 6048000000000 units.
    return now + static_cast<std::uint64_t>(days) * kFileTimeUnitsPerDay;
}

HandlerResult rename_computer(SystemSettingsCalls& system, std::string_view new_name) {
    // A domain member keeps its account in the domain under the old name: renaming it locally
    // would cut it off from the domain while looking like a success.
    auto member = system.is_domain_member();
    // An error from the domain check stops the command before any rename is attempted.
    if (!member) return Error{member.error()};
    if (*member) return Error{kRenameOnDomainRefusal};
    if (auto renamed = system.set_computer_name(new_name); !renamed) return Error{renamed.error()};
    return Success{};
}

HandlerResult set_system_env_var(MachineRegistry& registry, SystemSettingsCalls& system, std::string_view name,
                                 const std::optional<std::string>& value) {
    // Opened, not created: when the environment key cannot be opened, that error is returned and
    // nothing is written.
    auto key = registry.open_machine_key(win_api::kSystemEnvironmentKey, kKeySetValue);
    if (!key) return Error{key.error()};
    // No value deletes the variable. A value with a %name% reference is stored as REG_EXPAND_SZ so
    // Windows expands it; any other value is stored as REG_SZ.
    auto changed = value ? write_reg_string(**key, name, env_value_type(*value), *value)
                         : remove_reg_value(registry, **key, name);
    if (!changed) return Error{changed.error()};
    // Runs only after a successful write or removal, so programs hear of the change only when one
    // happened.
    system.broadcast_environment_change();
    return Success{};
}

HandlerResult set_hags_enabled(MachineRegistry& registry, bool enabled) {
    // Enabled writes 2 and disabled writes 1 to HwSchMode, creating the key if needed.
    if (auto written = write_machine_dword(registry, kGraphicsDriversKey, "HwSchMode", enabled ? 2 : 1); !written)
        return Error{written.error()};
    return Success{};
}

HandlerResult set_developer_options(MachineRegistry& registry,
                                    const core_model::AdminCommand::SetDeveloperOptions& options) {
    // One row per option: present tells whether the request set it, and value is what gets
    // written.
    struct Write {
        bool present;
        const char* path;
        const char* name;
        std::uint32_t value;
    };
    // Developer mode and long paths become 1 or 0; sudo mode is written as its number unchanged.
    const Write writes[] = {
        {options.developer_mode.has_value(), "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\AppModelUnlock",
         "AllowDevelopmentWithoutDevLicense", options.developer_mode.value_or(false) ? 1u : 0u},
        {options.long_paths.has_value(), "SYSTEM\\CurrentControlSet\\Control\\FileSystem", "LongPathsEnabled",
         options.long_paths.value_or(false) ? 1u : 0u},
        {options.sudo_mode.has_value(), "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Sudo", "Enabled",
         options.sudo_mode.value_or(0)},
    };
    // Absent options keep their stored values. Rows run in table order, and a failure stops the
    // rest without undoing earlier rows.
    for (const Write& write : writes) {
        if (!write.present) continue;
        if (auto written = write_machine_dword(registry, write.path, write.name, write.value); !written)
            return Error{written.error()};
    }
    return Success{};
}

HandlerResult set_remote_desktop_enabled(MachineRegistry& registry, SystemSettingsCalls& system, bool enabled) {
    auto current = registry.open_machine_key(kCurrentVersionKey, kKeyRead);
    if (!current) return Error{current.error()};
    // The edition is read before any write, so a Home edition is refused with nothing changed.
    auto edition = (*current)->read_string("EditionID", 256);
    if (!edition) return Error{edition.error()};
    if (!win_api::edition_supports_remote_desktop(*edition)) return Error{kRemoteDesktopOnHome};
    auto terminal_server = registry.open_machine_key(kTerminalServerKey, kKeySetValue);
    if (!terminal_server) return Error{terminal_server.error()};
    // The value denies connections, so enabling writes 0 and disabling writes 1.
    if (auto written = write_reg_dword(**terminal_server, "fDenyTSConnections", enabled ? 0 : 1); !written)
        return Error{written.error()};
    // Without its firewall rules an enabled Remote Desktop cannot be reached: say so when they stay.
    if (auto rules = system.set_remote_desktop_rules(enabled); !rules)
        return SuccessText{std::string(enabled ? "Remote Desktop enabled" : "Remote Desktop disabled") +
                           ". Its firewall rules were left unchanged: " + rules.error()};
    return Success{};
}

HandlerResult set_update_policy(MachineRegistry& registry, SystemSettingsCalls& system,
                                const core_model::AdminCommand::SetUpdatePolicy& policy) {
    // Active hours are judged before any write, so a refused pair leaves every setting as it was.
    if (auto refusal = active_hours_refusal_for(registry, policy)) return Error{*refusal};
    // The update UX key is created only when one of its three values is requested; a request with
    // only delivery_opt_p2p leaves that key alone.
    if (policy.active_hours_start || policy.active_hours_end || policy.pause_days) {
        auto key = registry.create_machine_key(win_api::kUpdateUxSettingsKey);
        if (!key) return Error{key.error()};
        if (policy.active_hours_start) {
            if (auto w = write_reg_dword(**key, "ActiveHoursStart", *policy.active_hours_start); !w) return Error{w.error()};
        }
        if (policy.active_hours_end) {
            if (auto w = write_reg_dword(**key, "ActiveHoursEnd", *policy.active_hours_end); !w) return Error{w.error()};
        }
        // A pause of 0 days removes the stored expiry. Any other count stores now plus that many
        // days as UTC text.
        if (policy.pause_days && *policy.pause_days == 0) {
            if (auto r = remove_reg_value(registry, **key, "PauseUpdatesExpiryTime"); !r) return Error{r.error()};
        } else if (policy.pause_days) {
            auto expiry = utc_time_text(pause_expiry_file_time(system.now_file_time(), *policy.pause_days));
            // An expiry too far ahead to convert is answered with the text for the
            // invalid-parameter error code.
            if (!expiry) return Error{registry.error_text(kErrorInvalidParameter)};
            if (auto w = write_reg_string(**key, "PauseUpdatesExpiryTime", kRegSz, *expiry); !w) return Error{w.error()};
        }
    }
    // Written to its own key after the UX values, so a failure here leaves those earlier writes in
    // place.
    if (policy.delivery_opt_p2p) {
        if (auto w = write_machine_dword(registry, win_api::kDeliveryOptimizationConfigKey, "DODownloadMode",
                                         *policy.delivery_opt_p2p ? 1 : 0);
            !w)
            return Error{w.error()};
    }
    return Success{};
}

}  // namespace zel_helper
