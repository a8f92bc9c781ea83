#pragma once
// What runs on the blocking pool: page loading, applying a change, undo, and the small helpers
// they share. None of it sees `App`; everything comes in as owned values and the backend handle.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core_model/undo_journal.h"
#include "zel_app/backend.h"
#include "zel_app/backend_request.h"
#include "zel_app/load_key.h"
#include "zel_app/page_snapshot.h"

namespace zel_app {

// Reads one key's page data; every failed read becomes one "{label} · {error}" entry of `errors`.
PageSnapshot load_section(LoadKind kind, std::uint8_t tab, Backend& backend);

// Runs one change; journals the reversible ones after Windows accepted them.
ChangeAnswer apply_action(BackendRequest request, Backend& backend);

// The active plan, or why it cannot be told.
Result<win_api::PowerPlan> active_power_plan(Backend& backend);
// Whether one consent-store capability is allowed now.
Result<bool> privacy_capability_state(Backend& backend, std::string_view key);
// "Mouse speed {} · Precision {} · ..." for the journal.
std::string describe_input_settings(const win_api::InputSettings& settings);
// A rule whose name equals `name` with only A-Z folded.
bool firewall_rule_name_taken(const std::vector<win_api::FirewallRule>& rules, std::string_view name);
// Whether a freshly listed app is the one the user reviewed for uninstall, with the same target.
bool same_uninstall_target(const win_api::InstalledApp& shown, const win_api::InstalledApp& fresh);

// ---- Undo journal ----
enum class UndoActionKind : std::uint8_t { Personalization, Privacy, PowerPlan, Startup };

struct UndoAction {
    struct Personalization {
        PersonalizeToggle toggle{};
        bool previous = false;
        bool next = false;
        bool operator==(const Personalization&) const = default;
    };
    struct Privacy {
        std::string capability_key;
        bool previous = false;
        bool next = false;
        bool operator==(const Privacy&) const = default;
    };
    struct PowerPlan {
        std::string previous_guid;
        std::string next_guid;
        bool operator==(const PowerPlan&) const = default;
    };
    struct Startup {
        std::string entry_id;
        bool previous = false;
        bool next = false;
        bool operator==(const Startup&) const = default;
    };
    std::variant<Personalization, Privacy, PowerPlan, Startup> value;
    bool operator==(const UndoAction&) const = default;
};

// What an entry's undo would restore; none for entries that cannot be undone.
std::optional<UndoAction> parse_undo_entry(const core_model::UndoEntry& entry);
// Appends the entry and answers the status text (with the journal failure added when the append failed).
ChangeOutcome record_history(Backend& backend, std::string setting_id, std::string description,
                             std::string previous_value, std::string new_value, std::string status_text);
// Restores the journal's newest entry when it is still the one the user saw.
ChangeAnswer undo_change(Backend& backend, const core_model::UndoEntry& shown);
// Removes the journal's newest entry when it is still the one the user saw; Windows is untouched.
ChangeAnswer dismiss_latest_undo(Backend& backend, const core_model::UndoEntry& shown);

inline constexpr const char* kHistoryChanged = "History changed. Review the latest entry and try again.";

}  // namespace zel_app
