#pragma once
// What the Power and Services pages turn their data into before drawing: timeout texts, the
// options of the timeout and plan pick lists, and the services that pass the list filter. Plain
// functions over the page data, each returning a fresh list.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/widgets.h"
#include "win_api/power.h"
#include "win_api/services.h"

namespace zel_app {

struct App;

// "Unknown" for none, "Never" for 0, "{} min" for whole minutes (no hour unit), else "{} sec".
std::string timeout_label(std::optional<std::uint32_t> seconds);

// One option of a timeout pick list.
struct TimeoutChoice {
    std::string label;
    std::uint32_t seconds = 0;
    bool operator==(const TimeoutChoice&) const = default;
};

// One option of a power-plan pick list: the GUID it reports and the name it shows.
struct PlanChoice {
    std::string guid;
    std::string name;
    bool operator==(const PlanChoice&) const = default;
};

// Windows' four standard schemes, the first choices of the base-template list.
struct PlanTemplate {
    std::string_view guid;
    std::string_view name;
};
inline constexpr std::array<PlanTemplate, 4> kPlanTemplates{{
    {"381b4222-f694-41f0-9685-ff5bb260df2e", "Balanced"},
    {"a1841308-3541-4fab-bc81-f71556f20b4a", "Power Saver"},
    {"8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c", "High Performance"},
    {"e9a42b02-d5df-448d-aa00-03f14749eb61", "Ultimate Performance"},
}};

// The minute lists of the editor's timeout pick lists.
inline constexpr std::array<std::uint32_t, 8> kDisplayTimeoutMinutes{0, 1, 2, 5, 10, 15, 30, 60};
inline constexpr std::array<std::uint32_t, 7> kSleepTimeoutMinutes{0, 5, 10, 15, 30, 60, 120};

// For each minute count m, in order: `timeout_label` of m × 60 and m × 60 seconds.
std::vector<TimeoutChoice> power_timeout_collect(std::span<const std::uint32_t> minutes);
// The template rows (all four or a range of them), in order.
std::vector<PlanChoice> collect_plan_choices(std::span<const PlanTemplate> templates);
// Every loaded plan's GUID and name, in list order, built-in and custom alike.
std::vector<PlanChoice> collect_plan_names(const std::vector<win_api::PowerPlan>& plans);
// The services passing the Services list's chip and the lower-cased query, in list order.
std::vector<const win_api::ServiceInfo*> collect_matching_services(const std::vector<win_api::ServiceInfo>& services,
                                                                   const App& app, const std::string& lowered_query);

// ---- Pieces of the Power page ----
// One choice button per plan; the active one selected and without action.
ui::Element power_plan_card(const std::vector<win_api::PowerPlan>& plans, const App& app);
// The label and the plugged-in and on-battery controls in widths 4 : 3 : 3.
ui::Element power_value_pair(std::string label, ui::Element plugged_in, ui::Element on_battery);
// Why the plan editor cannot save its edits, or none when it can: the edits were made for a plan
// that is no longer the one shown.
std::optional<std::string> plan_draft_mismatch(const App& app, const win_api::PowerPlan& edited);

inline constexpr char kPlanDraftForOtherPlan[] =
    "These edits were made for another plan, which is no longer the one shown. Choose a plan above to start "
    "again.";

}  // namespace zel_app
