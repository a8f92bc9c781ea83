#pragma once
// System facts for the Overview's Specs & Drives tab and the build number the display wrappers
// choose their HDR interface by.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>

#include "win_api/reg.h"
#endif
#include "win_api/result.h"

namespace win_api {

struct SystemInfo {
    std::string computer_name;
    std::string user_name;
    std::string processor_name;
    std::string edition_id;
    std::string product_name;
    std::string display_version;
    std::uint32_t build = 0;
    std::uint32_t ubr = 0;
    bool is_home_edition = false;
    bool build_at_least_26100 = false;
    std::uint8_t ucpd_state = 2;         // 0 not running or not installed, 1 running, 2 unknown
    std::uint8_t tamper_protection = 2;  // 0 off, 1 on, 2 unknown
    std::uint64_t total_memory_mb = 0;
    std::uint64_t used_memory_mb = 0;
    std::uint64_t uptime_seconds = 0;
    std::uint32_t logical_processors = 0;
    bool apps_light = true;
    bool system_light = true;
    bool transparency = true;
};

inline constexpr char kCurrentVersionKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
inline constexpr char kProcessorKey[] = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
inline constexpr char kDefenderFeaturesKey[] = "SOFTWARE\\Microsoft\\Windows Defender\\Features";
inline constexpr char kBuildNumberUnavailable[] = "CurrentBuildNumber is unavailable";

// An optional "+", then decimal digits only, within 32 bits.
std::optional<std::uint32_t> parse_build_number(std::string_view text);
// Home editions have ids beginning "Core" (case-sensitive).
bool is_home_edition_id(std::string_view edition_id);
// Bit 0 of "TamperProtection" is on/off; a missing or malformed value is unknown (2).
std::uint8_t tamper_protection_state(std::optional<std::uint32_t> value);
// Bytes in use in MiB; 0 when the available figure exceeds the total.
std::uint64_t used_memory_mib(std::uint64_t total_bytes, std::uint64_t available_bytes);

#ifdef _WIN32
Result<SystemInfo> read_system_info();
Result<std::uint32_t> read_build_number();
// Consumes and closes the Defender "Features" key.
std::optional<std::uint32_t> read_tamper_protection(RegKey key);
#endif

}  // namespace win_api
