#pragma once
// Panels, section cards, body text and the two-up grid: the common structure of every page.
#include <string>

#include "ui/widgets.h"

namespace zel_app {

struct App;

// A quiet full-width box (padding 10 / 12) for a group of values or a list.
ui::Element panel(ui::Element content);

// A full-width card with a soft shadow (padding 10 / 14) for a titled block of a page.
ui::Element section_card(ui::Element content);

// Size-12 secondary text for descriptions and hints; a text value, so it can still be wrapped in
// a tooltip or set in a row.
ui::Text body_text(std::string text);

// Why the shared rules refuse what the user typed: size-12 text in the danger colour, set under the
// form whose button it keeps disabled, so that the button never stays disabled without a reason.
ui::Text refusal_text(std::string sentence);

// The bar below a form that is applied as a whole: "You have unsaved changes." in an accent callout
// while the form differs from what Windows has, else "No pending changes." in a quiet panel; the
// caller's action (its Apply button, enabled or not) at the right end, 10 apart.
ui::Element pending_changes_bar(bool has_unsaved, ui::Element action);

// Two blocks side by side (content width 700 or more) or stacked, 14 apart.
ui::Element two_up_grid(float window_width, ui::Element first, ui::Element second);
ui::Element two_up_grid(const App& app, ui::Element first, ui::Element second);

// The width left for a page beside the sidebar: the window width less 297, never below 320 (also
// for a width that is not a number).
float content_width(float window_width);
// Pages switch to two columns from this content width on.
inline constexpr float kTwoColumnWidth = 700;
bool two_columns(float window_width);

}  // namespace zel_app
