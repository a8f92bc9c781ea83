// Reading and composing the per-app graphics preference text.
#include "win_api/gpu_preference.h"

#include "core_model/text.h"

namespace win_api {
namespace {

constexpr std::string_view kSettingPrefix = "GpuPreference=";

template <class F>
void for_each_setting(std::string_view text, F&& f) {
    std::size_t start = 0;
    while (true) {
        std::size_t semi = text.find(';', start);
        if (semi == std::string_view::npos) {
            if (!f(text.substr(start))) return;
            return;
        }
        if (!f(text.substr(start, semi - start))) return;
        start = semi + 1;
    }
}

}  // namespace

std::optional<GpuPreference> gpu_preference_from_byte(std::uint8_t value) {
    switch (value) {
        case 0: return GpuPreference::Automatic;
        case 1: return GpuPreference::PowerSaving;
        case 2: return GpuPreference::HighPerformance;
        default: return std::nullopt;
    }
}

std::optional<GpuPreference> parse_gpu_preference_text(std::string_view text) {
    std::optional<GpuPreference> found;
    for_each_setting(text, [&](std::string_view setting) {
        // Only the prefix plus exactly one digit from 0 to 2 counts, and the first such setting
        // wins. In "GpuPreference=7;GpuPreference=1" the first is skipped and the second gives
        // PowerSaving.
        if (setting.size() == kSettingPrefix.size() + 1 && setting.starts_with(kSettingPrefix)) {
            char digit = setting.back();
            if (digit >= '0' && digit <= '2') {
                found = gpu_preference_from_byte(static_cast<std::uint8_t>(digit - '0'));
                return false;
            }
        }
        return true;
    });
    return found;
}

std::string compose_gpu_preference_text(std::string_view old_text, GpuPreference preference) {
    std::string out(kSettingPrefix);
    out += static_cast<char>('0' + static_cast<int>(preference));
    out += ';';
    // Old settings keep their order after the new one, while empty pieces and every earlier
    // GpuPreference entry are dropped. So "A=1;GpuPreference=1;" with a preference of value 2
    // becomes "GpuPreference=2;A=1;".
    for_each_setting(old_text, [&](std::string_view setting) {
        if (!setting.empty() && !setting.starts_with(kSettingPrefix)) {
            out += setting;
            out += ';';
        }
        return true;
    });
    return out;
}

bool is_valid_executable_path(std::string_view path) {
    // An embedded NUL fails outright; otherwise the path must be more than whitespace.
    if (path.find('\0') != std::string_view::npos) return false;
    return !core_model::trim(path).empty();
}

}  // namespace win_api
