#pragma once
// Small builders the Overview tabs share.
#include <string>

#include "ui/widgets.h"

namespace zel_app {

// The value with exactly `places` decimals, rounded.
std::string decimal(double value, int places);
// "Segoe UI" semibold at the size, line height 1.3.
ui::Text strong_text(std::string text, float size);
// The control with its tip above it.
ui::Element top_tip(ui::Element content, std::string tip);

}  // namespace zel_app
