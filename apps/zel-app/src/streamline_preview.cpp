/*
 * Builds previews for streamline presets: a fixed table of named tweak lists, a plan that sorts a
 * requested list against an inspection of the system, and text lines describing each change.
 * compute_preset_preview and preview_change_lines both read tweak states through find_tweak_state,
 * so they agree on which tweaks the inspection knows. skipped_summary turns the plan's counters
 * into one line of text.
 */
#include "zel_app/streamline_preview.h"

#include <algorithm>
#include <string>

namespace zel_app {

namespace {

using Id = core_model::StreamlineTweakId;

// A function-local static builds the table once, on the first call. The privacy list starts as a
// copy of the recommended list before appending, so it contains every recommended tweak.
const std::vector<StreamlinePreset>& presets() {
    static const std::vector<StreamlinePreset> table = [] {
        std::vector<Id> recommended = {Id::AdvertisingId,           Id::TailoredExperiences,   Id::StartRecommendations,
                                       Id::FeedbackFrequencyNever,  Id::LockScreenFunFacts,    Id::SettingsSuggestedContent,
                                       Id::WelcomeExperienceTips,   Id::WebsiteLanguageOptOut};
        std::vector<Id> privacy = recommended;
        privacy.insert(privacy.end(), {Id::DiagnosticDataRequired, Id::SearchHighlights, Id::WidgetsPolicy,
                                       Id::CeipConsolidatorTask, Id::CeipUsbTask});
        std::vector<Id> legacy = {Id::DisableWmpNetworkSharing, Id::ManualOfflineMaps, Id::DisableRetailDemo,
                                  Id::DisableFaxService};
        return std::vector<StreamlinePreset>{{"Recommended", std::move(recommended)},
                                             {"Privacy-focused", std::move(privacy)},
                                             {"Unused legacy services", std::move(legacy)}};
    }();
    return table;
}

}  // namespace

// Indices 0 to 2 select Recommended, Privacy-focused and Unused legacy services; any larger index
// returns nullptr.
const StreamlinePreset* streamline_preset(std::uint8_t index) {
    return index < presets().size() ? &presets()[index] : nullptr;
}

// Each distinct id is considered once, in order of first appearance; repeats are skipped through
// seen. A Pro-only tweak on a Home edition counts as pro_only before its state is consulted. A
// tweak with no recorded state counts as missing.
PresetPlan compute_preset_preview(const win_api::StreamlineInspection& inspection,
                                  std::span<const core_model::StreamlineTweakId> tweaks) {
    PresetPlan plan;
    std::vector<Id> seen;
    for (Id id : tweaks) {
        if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
        seen.push_back(id);
        auto info = core_model::tweak_info(id);
        if (inspection.is_home_edition && info.requires_pro) {
            ++plan.pro_only;
            continue;
        }
        const win_api::StreamlineTweakState* state = find_tweak_state(inspection, id);
        if (!state) {
            ++plan.missing;
            continue;
        }
        // Unchanged and ResetByWindows tweaks become planned changes, and needs_admin turns true
        // once any of them requires admin. The other statuses only raise a counter.
        switch (state->status) {
            case win_api::StreamlineTweakStatus::Unchanged:
            case win_api::StreamlineTweakStatus::ResetByWindows:
                plan.tweaks.push_back(id);
                plan.needs_admin = plan.needs_admin || info.requires_admin;
                break;
            case win_api::StreamlineTweakStatus::Streamlined: ++plan.already_streamlined; break;
            case win_api::StreamlineTweakStatus::ProEnterpriseOnly: ++plan.pro_only; break;
            case win_api::StreamlineTweakStatus::NotPresent:
            case win_api::StreamlineTweakStatus::Unreadable: ++plan.missing; break;
        }
    }
    return plan;
}

// Returns the ids of states whose baseline is set, in inspection order.
std::vector<core_model::StreamlineTweakId> tracked_tweak_ids(const win_api::StreamlineInspection& inspection) {
    std::vector<core_model::StreamlineTweakId> ids;
    for (const auto& state : inspection.tweaks)
        if (state.baseline) ids.push_back(state.tweak_id);
    return ids;
}

// Returns the first state with this id as a pointer into inspection.tweaks. The pointer is only
// valid while that inspection and its vector stay unchanged.
const win_api::StreamlineTweakState* find_tweak_state(const win_api::StreamlineInspection& inspection,
                                                      core_model::StreamlineTweakId id) {
    for (const auto& state : inspection.tweaks)
        if (state.tweak_id == id) return &state;
    return nullptr;
}

// Joins the non-zero counters with " · " in a fixed order. Example: already_streamlined 2,
// pro_only 0, missing 1 gives "2 already streamlined · 1 missing or unavailable". All zeros give
// an empty string.
std::string skipped_summary(const PresetPlan& plan) {
    std::string out;
    auto part = [&](std::uint32_t count, std::string_view what) {
        if (count == 0) return;
        if (!out.empty()) out += " · ";
        out += std::to_string(count);
        out += what;
    };
    part(plan.already_streamlined, " already streamlined");
    part(plan.pro_only, " Pro/Enterprise only");
    part(plan.missing, " missing or unavailable");
    return out;
}

std::string preview_change_line(const win_api::StreamlineTweakState& state) {
    auto info = core_model::tweak_info(state.tweak_id);
    std::string_view action = info.action;
    std::string_view setting = action;
    std::string_view value = info.description;
    // The action is split at " = " if present, otherwise at " -> ". "X = Y" gives setting X and
    // value Y. With neither separator, the whole action is the setting and the description serves
    // as the After value.
    for (std::string_view separator : {std::string_view(" = "), std::string_view(" -> ")}) {
        auto at = action.find(separator);
        if (at == std::string_view::npos) continue;
        setting = action.substr(0, at);
        value = action.substr(at + separator.size());
        break;
    }
    // Yields three lines: the setting, Before with the inspected current label, and After with the
    // target value.
    std::string line(setting);
    line += "\nBefore: ";
    line += state.current_label;
    line += "\nAfter: ";
    line += value;
    return line;
}

// Ids with no state in the inspection are dropped, so the result can be shorter than tweaks.
std::vector<std::string> preview_change_lines(std::span<const core_model::StreamlineTweakId> tweaks,
                                              const win_api::StreamlineInspection& inspection) {
    std::vector<std::string> lines;
    for (auto id : tweaks)
        if (const auto* state = find_tweak_state(inspection, id)) lines.push_back(preview_change_line(*state));
    return lines;
}

}  // namespace zel_app
