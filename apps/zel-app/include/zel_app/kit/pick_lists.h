#pragma once
// Pick lists: a choice among a few labelled values, interactive while the page can act and a
// read-only box with the current choice otherwise, in the same place and at the same width.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/widgets.h"
#include "zel_app/message.h"

namespace zel_app {

struct PickOption {
    std::string label;
    std::uint32_t value = 0;
    bool operator==(const PickOption&) const = default;
};

using PickHandler = std::function<Message(const PickOption&)>;

// Options for a number picked from an inclusive range, appended in ascending order: hours as
// "07:00", prefix lengths as "/24". An empty range (start above end) appends nothing.
void fold_hour_labels(std::uint32_t start, std::uint32_t end, std::vector<PickOption>& out);
void fold_prefix_labels(std::uint32_t start, std::uint32_t end, std::vector<PickOption>& out);

// The first option whose value equals `selected`; none for no value or a value no option has.
std::optional<PickOption> current_option(const std::vector<PickOption>& options, std::optional<std::uint32_t> selected);

// Enabled: a pick list filling the width (placeholder "Select an option", padding 6 / 10, size 14)
// sending the message `on_select` gives for the chosen option. Otherwise the current option's label
// (or "—") at size 12 in a quiet box filling the width, padding 7 / 10. Either way with the tip
// above it.
ui::Element pick_list_field(std::vector<PickOption> options, std::optional<std::uint32_t> selected, bool enabled,
                            PickHandler on_select, std::string tip);

// The same field under a size-12 caption, 4 apart, filling the width.
ui::Element labeled_pick_list(std::string caption, std::vector<PickOption> options,
                              std::optional<std::uint32_t> selected, bool enabled, std::string tip,
                              PickHandler on_select);

inline constexpr const char* kPickPlaceholder = "Select an option";
inline constexpr const char* kNoChoice = "—";

}  // namespace zel_app
