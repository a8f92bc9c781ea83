#pragma once
// Tooltips and the tab bar: every control carries a one-sentence tip, and every section with tabs
// shows them in the same tray.
#include <string>
#include <vector>

#include "ui/widgets.h"
#include "zel_app/message.h"

namespace zel_app {

// Where the bubble appears: Top for nearly every control, Bottom for tabs and the header's
// buttons, Left for the header's search box and the search results, Right for the sidebar,
// FollowCursor for the display arrangement view.
using TooltipPosition = ui::TooltipPosition;

// The control, drawn and behaving as without the tip; after 400 ms of hover a bubble (the tip at
// size 13, at most 300 wide, padding 9, 6 away from the control) is drawn above everything.
ui::Element with_tooltip(ui::Element content, std::string tip, TooltipPosition position);

// The toolkit's settings for the window: the default font and text size, and the tips the toolkit
// shows by itself (the whole text of a shortened one) in with_tooltip's look.
ui::Settings window_settings();

// One tab of a section's tab bar.
struct TabEntry {
    Message message;          // the section's tab-selection message with the tab's value
    std::string label;        // fixed, or built at run time (a count at its end)
    bool selected = false;    // the section's current tab is this one
    std::string description;  // one sentence, the tab's tooltip
};

// The button of one tab: the label at size 14 (semibold when selected), padding 6 / 14, the tab
// look; always enabled (pressing the selected tab sends its message again), tooltip below.
ui::Element tab_button(TabEntry entry);

// The tabs in order, 2 apart, wrapping onto further lines when the row is too narrow, inside a
// tray (padding 3) that is only as wide as its tabs.
ui::Element tab_bar(std::vector<TabEntry> entries);

}  // namespace zel_app
