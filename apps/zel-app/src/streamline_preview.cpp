#include "zel_app/streamline_preview.h"

#include <algorithm>

namespace zel_app {

namespace {

using Id = core_model::StreamlineTweakId;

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

const StreamlinePreset* streamline_preset(std::uint8_t index) {
    return index < presets().size() ? &presets()[index] : nullptr;
}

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
        auto state = std::find_if(inspection.tweaks.begin(), inspection.tweaks.end(),
                                  [&](const auto& s) { return s.tweak_id == id; });
        if (state == inspection.tweaks.end()) {
            ++plan.missing;
            continue;
        }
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

}  // namespace zel_app
