#pragma once
// The Streamline presets and the plan of what applying one would change on this machine.
#include <cstdint>
#include <span>
#include <string>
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

// "{} already streamlined · {} Pro/Enterprise only · {} missing or unavailable", each part only for
// a count above 0; empty when nothing was skipped.
std::string skipped_summary(const PresetPlan& plan);

// "{setting}\nBefore: {current label}\nAfter: {value}" for one tweak, the setting and value split
// from the catalogue's action text at its first " = " (else " -> "); an action with neither is the
// setting whole, with the description as the value.
std::string preview_change_line(const win_api::StreamlineTweakState& state);
// One line per planned tweak that has a state in the inspection, in plan order.
std::vector<std::string> preview_change_lines(std::span<const core_model::StreamlineTweakId> tweaks,
                                              const win_api::StreamlineInspection& inspection);
// The tweaks the baseline store tracks, in catalogue order: what "Restore all" restores.
std::vector<core_model::StreamlineTweakId> tracked_tweak_ids(const win_api::StreamlineInspection& inspection);
// The tweak's state in the inspection, or null.
const win_api::StreamlineTweakState* find_tweak_state(const win_api::StreamlineInspection& inspection,
                                                      core_model::StreamlineTweakId id);

}  // namespace zel_app
