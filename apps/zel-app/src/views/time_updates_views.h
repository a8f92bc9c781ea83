#pragma once
// Pieces of the Time & Updates page shared between its parts and its tests.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/widgets.h"
#include "zel_app/app.h"
#include "zel_app/kit/pick_lists.h"

namespace zel_app {

// No installation is started or running and no check runs.
bool windows_update_idle(const App& app);
// "{:.1} / {:.1} MB" in decimal megabytes.
std::string megabytes_line(std::uint64_t done, std::uint64_t total);
// "{display} · UTC+hh:mm · DST active|inactive".
std::string timezone_line(const win_api::TimeLanguageSettings& settings);
// The time zone pick list's options, in the record's order.
std::vector<win_api::TimeZoneOption> collect_timezone_names(const std::vector<win_api::TimeZoneOption>& zones);
// Hours "00:00" to "23:00" for the active-hours pick lists.
std::vector<PickOption> collect_hour_labels(std::uint32_t first, std::uint32_t last);
// The four pause choices, from "Resume (0 days)" to "5 weeks (35 days)".
std::vector<PickOption> collect_pause_options();
// The policy command a draft asks for (none for an empty draft): both active hours once either
// was edited, the other taken from what Windows reports.
std::optional<core_model::AdminCommand> update_policy_command(const UpdatePolicyDraft& draft,
                                                              const win_api::TimeLanguageSettings& settings);
// One row of the pending list (`pending`, with its install button) or of the history.
ui::Element pending_update_row(const App& app, const win_api::PendingUpdate& update, bool pending);
// The Language & Typing and the Update Policy panels.
std::pair<ui::Element, ui::Element> language_policy_panels(const App& app, const win_api::TimeLanguageSettings& settings);

}  // namespace zel_app
