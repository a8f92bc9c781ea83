#pragma once
// What a tooltip and a shortened text's own tip share: hover timing and the bubble.
#include <chrono>

#include "ui/widgets.h"

namespace ui::detail {

// Starts the hover clock when the pointer is over `target`, stops it when it is not.
void track_hover(EventContext& ctx, TooltipState* state, const Rect& target);

// Whether the bubble is due: hovered for `delay`; before that, asks for a redraw when it will be.
bool tip_due(DrawContext& ctx, const TooltipState* state, std::chrono::milliseconds delay);

// Lays out, places and draws `tip` in a bubble beside `target`, above everything else.
void draw_bubble(DrawContext& ctx, Widget& tip, TooltipPosition position, const Rect& target, float gap,
                 float padding, const ContainerStyleFn& style);

}  // namespace ui::detail
