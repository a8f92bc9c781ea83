#pragma once
// The Streamline presets and the plan of what applying one would change on this machine.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core_model/streamline_tweaks.h"
#include "zel_app/win_records.h"

namespace zel_app {

struct StreamlinePreset {
    std::string_view name;
    std::vector<core_model::StreamlineTweakId> tweaks;
};

inline constexpr std::size_t kStreamlinePresetCount = 3;
// "Recommended", "Privacy-focused", "Unused legacy services"; none for another index.
const StreamlinePreset* streamline_preset(std::uint8_t index);

struct PresetPlan {
    std::vector<core_model::StreamlineTweakId> tweaks;  // to change, in the preset's order
    std::uint32_t already_streamlined = 0;
    std::uint32_t pro_only = 0;
    std::uint32_t missing = 0;
    bool needs_admin = false;
    bool operator==(const PresetPlan&) const = default;
};

PresetPlan compute_preset_preview(const win_api::StreamlineInspection& inspection,
                                  std::span<const core_model::StreamlineTweakId> tweaks);

}  // namespace zel_app
