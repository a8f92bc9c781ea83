#pragma once
// The Windows Links page's pieces: one card per link category.
#include <span>
#include <string>

#include "core_model/windows_links.h"
#include "ui/widgets.h"

namespace zel_app {

struct App;

// The card of one category: its name with the number of links, then per link a divider, its title
// over its reason and an "Open ↗" button (disabled while requests are refused).
ui::Element windows_link_row(const App& app, std::string category, std::span<const core_model::WindowsLink> links);

// Columns of link cards for a window width: 2 from 971 on, else 1.
unsigned windows_link_columns(float window_width);

}  // namespace zel_app
