#pragma once
// Rows, labels and placeholders: how a section sets out one setting, one read-out and an empty
// list.
#include <optional>
#include <string>

#include "ui/widgets.h"

namespace zel_app {

// The left element takes the free width, the right one keeps its own at the right end; 8 apart,
// centred vertically.
ui::Element row_pair(ui::Element left, ui::Element right);

// A setting: its label (with a size-12 description below it when given) filling the width, and
// its control at the right edge, 12 apart, centred vertically.
ui::Element setting_row(std::string label, std::optional<std::string> description,
                        std::optional<ui::Element> control);

// A read-out: a size-12 caption over the value, which breaks even inside long words (paths,
// address lists); as wide as the wider of the two.
ui::Element labeled_value(std::string label, std::string value);

// A one-line message in a quiet panel filling the width, padding 18: "Reading Windows settings…",
// an empty list, a page's own notice.
ui::Element empty_state(std::string message);

inline constexpr const char* kReadingSettings = "Reading Windows settings…";
inline constexpr const char* kSettingsUnavailable = "Settings unavailable. Select Refresh to try again.";

}  // namespace zel_app
