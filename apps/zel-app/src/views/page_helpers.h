#pragma once
// Small pieces the section pages share: a control with its tip above it, and a list of texts as
// one read-out.
#include <string>
#include <vector>

#include "ui/widgets.h"
#include "zel_app/kit/tooltips.h"

namespace zel_app {

inline ui::Element tip_above(ui::Element content, std::string tip) {
    return with_tooltip(std::move(content), std::move(tip), TooltipPosition::Top);
}

// The texts joined by ", ", or "—" for none.
inline std::string joined_or_dash(const std::vector<std::string>& items) {
    if (items.empty()) return "—";
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += ", ";
        out += item;
    }
    return out;
}

}  // namespace zel_app
