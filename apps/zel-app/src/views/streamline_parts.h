#pragma once
// The pieces of the Streamline page shared between its tab files.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/widgets.h"
#include "win_api/process_inventory.h"
#include "win_api/streamline.h"
#include "zel_app/app.h"
#include "zel_app/kit/tooltips.h"
#include "zel_app/theme.h"

namespace zel_app {

// The three tabs in the order Tune-up, What's running, Changes; Changes carries the tracked count
// of the last inspection loaded ("Changes ({})"), when there is one above 0.
std::vector<TabEntry> streamline_tab_buttons(const App& app);

ui::Element streamline_tuneup_view(const App& app, const win_api::StreamlineInspection& inspection);
ui::Element streamline_changes_view(const App& app, const win_api::StreamlineInspection& inspection);
ui::Element streamline_running_view(const App& app, const win_api::ProcessInventory& inventory);

// One element per preset index, in the given order.
std::vector<ui::Element> collect_preset_cards(const std::vector<std::uint8_t>& presets,
                                              const win_api::StreamlineInspection& inspection, const App& app);
ui::Element preset_summary_card(std::uint8_t preset, const win_api::StreamlineInspection& inspection, const App& app);
// The status line of a preset card: "Already applied", "{} changes · {}" or "{} changes available".
std::string preset_status_line(std::uint8_t preset, const win_api::StreamlineInspection& inspection);

ui::Element pre_apply_preview_panel(const App& app, const PresetPreview& preview,
                                    const win_api::StreamlineInspection& inspection);
ui::Element consumer_apps_card(const App& app, const win_api::StreamlineInspection& inspection);

// The badge of a tweak's status; "Unavailable" for an unreadable tweak or one without a state.
ui::Element tweak_status_badge(const win_api::StreamlineTweakState* state);

// The inline "Confirm" / "Cancel" panel of the page's pending confirmation: the text, then the
// buttons; "Confirm" only while no change runs, the inspection is not being read and no display
// trial is pending.
ui::Element inline_confirmation(const App& app, const PendingConfirmation& pending);

// "{}" of a number with that many decimals.
std::string fixed_decimals(double value, int places);

inline constexpr const char* kStreamlineUnavailable = "Streamline is unavailable. Select Refresh to try again.";

}  // namespace zel_app
