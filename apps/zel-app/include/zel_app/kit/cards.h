#pragma once
// Cards and the responsive two-card layout: the typical body of a page.
#include "ui/widgets.h"

namespace zel_app {

struct App;

// The content in the card look, filling the width: padding 16 / 18, or 18 / 20 with the tint
// toward the primary colour when emphasized.
ui::Container card(ui::Element content, bool emphasized = false);

// Two contents in cards: side by side with equal heights (the shorter card extends below its
// content) when the content width is 700 or more, else the left card above the right one; 14
// apart. Each card is emphasized by its own flag.
ui::Element responsive_page(const App& app, ui::Element left, ui::Element right, bool left_emphasized = false,
                            bool right_emphasized = false);

}  // namespace zel_app
