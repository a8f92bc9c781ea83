#pragma once
// Per-app graphics preferences: one REG_SZ value per executable path under HKEY_CURRENT_USER
// "Software\Microsoft\DirectX\UserGpuPreferences", holding "name=value;" settings of which
// "GpuPreference=n;" is one. Other settings in the same value are kept on write.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif
#include "win_api/result.h"

namespace win_api {

enum class GpuPreference : std::uint8_t { Automatic = 0, PowerSaving = 1, HighPerformance = 2 };

struct GpuPreferenceEntry {
    std::string executable_path;  // the value name exactly as enumerated
    GpuPreference preference = GpuPreference::Automatic;
    bool operator==(const GpuPreferenceEntry&) const = default;
};

inline constexpr char kGpuPreferencesKey[] = "Software\\Microsoft\\DirectX\\UserGpuPreferences";

// Request byte: 0, 1, 2 are the preferences; anything else means "remove the entry".
std::optional<GpuPreference> gpu_preference_from_byte(std::uint8_t value);
// The first setting that is exactly "GpuPreference=0|1|2" (case-sensitive) decides.
std::optional<GpuPreference> parse_gpu_preference_text(std::string_view text);
// The chosen setting first, then every other non-empty setting of the old text in its order.
std::string compose_gpu_preference_text(std::string_view old_text, GpuPreference preference);
// Something other than white space and no NUL.
bool is_valid_executable_path(std::string_view path);

#ifdef _WIN32
Result<std::vector<GpuPreferenceEntry>> read_gpu_preferences();
std::optional<GpuPreferenceEntry> parse_gpu_preference_value(HKEY key, std::string_view name);
// An absent preference removes the executable's value.
Status set_gpu_preference(std::string_view executable_path, std::optional<GpuPreference> preference);
#endif

}  // namespace win_api
