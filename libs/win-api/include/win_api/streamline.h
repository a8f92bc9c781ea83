#pragma once
// Streamline: where each tweak's setting lives and when it counts as done, the inspection behind the
// Streamline page, apply and revert with their baseline records, and the registry-editor undo export.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core_model/streamline_baseline.h"
#include "core_model/streamline_tweaks.h"
#include "win_api/result.h"

namespace win_api {

using core_model::StreamlineBaselineRecord;
using core_model::StreamlineOriginalValue;
using core_model::StreamlineTweakId;

// ---- Reading one tweak ------------------------------------------------------------------------

// The service or scheduled task of a tweak does not exist on this system. Registry tweaks never
// give this: a missing key or value is the value RegAbsent.
struct TweakNotPresent {
    bool operator==(const TweakNotPresent&) const = default;
};

// One read of a tweak's setting: its current value, not present, or a finished error sentence.
using TweakRead = std::variant<StreamlineOriginalValue, TweakNotPresent, Error>;

// ---- The Streamline page's data ----------------------------------------------------------------

enum class StreamlineTweakStatus : std::uint8_t {
    Unchanged = 0,          // not at target, no baseline record
    Streamlined = 1,        // at target, with or without a record
    ResetByWindows = 2,     // not at target although a record exists
    NotPresent = 3,         // the service or scheduled task does not exist
    ProEnterpriseOnly = 4,  // a Home edition and a Pro-only tweak; the value is not read
    Unreadable = 5,         // the read failed; the label holds its error text
};

// One tweak as the Streamline page shows it.
struct StreamlineTweakState {
    // The label of the current value, "Requires Windows 11 Pro or Enterprise", "Not present", or the
    // read's error text.
    std::string current_label;
    std::optional<StreamlineBaselineRecord> baseline;  // the tweak's record, when tracked
    StreamlineTweakStatus status = StreamlineTweakStatus::Unchanged;
    StreamlineTweakId tweak_id{};
    bool operator==(const StreamlineTweakState&) const = default;
};

// One removable consumer app and whether it is installed for the current user.
struct StreamlinePackageState {
    std::string package_family;
    std::string display_name;
    std::string description;
    std::string store_link;
    std::optional<std::string> installed_full_name;
    bool installed = false;
    // False when the user's packages could not be listed: `installed` then says nothing, and the
    // page must not offer the app as removable nor claim it is absent.
    bool installed_known = true;
    bool operator==(const StreamlinePackageState&) const = default;
};

struct StreamlineInspection {
    std::vector<StreamlineTweakState> tweaks;      // all 18, in catalogue order
    std::vector<StreamlinePackageState> packages;  // in the order of the removable apps
    std::uint32_t tracked_count = 0;               // records in the baseline store
    std::uint32_t reset_count = 0;                 // tweaks whose status is ResetByWindows
    bool is_home_edition = false;
    // Parts that could not be read although the rest could (the user's packages, a baseline store
    // that exists but cannot be read): the section loader adds each to the page's load errors as
    // "Streamline · {}".
    std::vector<std::string> load_errors;
    bool operator==(const StreamlineInspection&) const = default;
};

}  // namespace win_api
