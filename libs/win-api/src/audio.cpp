// The audio module's decisions: volume conversion, session names and endpoint id checks.
#include "win_api/audio.h"

#include <algorithm>
#include <cmath>

namespace win_api {

std::uint32_t volume_percent_from_scalar(float level) {
    // NaN compares false both ways; treat it as silence rather than let it through the clamp.
    if (!(level >= 0.0f)) level = 0.0f;
    const float rounded = std::round(std::min(level, 1.0f) * 100.0f);
    return rounded <= 0.0f ? 0u : static_cast<std::uint32_t>(rounded);
}

float volume_scalar_from_percent(std::uint32_t percent) {
    return static_cast<float>(std::min<std::uint32_t>(percent, 100)) / 100.0f;
}

std::optional<std::string> executable_file_name(std::string_view path) {
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    while (!path.empty() && separator(path.back())) path.remove_suffix(1);
    std::size_t start = path.size();
    while (start > 0 && !separator(path[start - 1])) --start;
    std::string_view name = path.substr(start);
    // A bare drive ("C:") or a relative step names no file.
    if (start == 0 && name.size() == 2 && name[1] == ':') return std::nullopt;
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return std::string(name);
}

std::string session_display_name(const std::optional<std::string>& display_name, bool is_system_sounds,
                                  const std::optional<std::string>& image_path, std::uint32_t process_id) {
    if (display_name && !display_name->empty() && display_name->front() != '@') return *display_name;
    if (is_system_sounds) return kSystemSoundsName;
    if (image_path) {
        if (auto name = executable_file_name(*image_path)) return *name;
    }
    return "Process " + std::to_string(process_id);
}

Status check_endpoint_id(std::string_view id) {
    if (id.find('\0') != std::string_view::npos) return fail("Invalid audio endpoint ID");
    return Ok{};
}

}  // namespace win_api
