#pragma once
// What the single-line input and the multi-line editor share.
#include <string>
#include <string_view>

#include "ui/widgets.h"

namespace ui::detail {

// Paints the box of an input in the status its state gives and returns its appearance.
TextInputAppearance draw_input_box(DrawContext& ctx, const Rect& bounds, const TextInputStyleFn& style,
                                   bool editable, bool focused);

// The text without control characters (line breaks included).
std::string printable(std::string_view text);

}  // namespace ui::detail
