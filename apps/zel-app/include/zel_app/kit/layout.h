#pragma once
// Layout helpers that give every page the same rhythm: an equal-width grid, a divider, the caption
// above a group of controls, the header of a page region, the emphasised font and the logo.
#include <cstdint>
#include <string>
#include <vector>

#include "ui/image.h"
#include "ui/widgets.h"

namespace zel_app {

// "Segoe UI" semibold: titles, group headings, the selected sidebar entry, the first search
// result, the selected tab, banner titles.
ui::Font semibold_font();

// Fewer than two columns: the items in one column. Otherwise rows of exactly `columns` cells of
// equal width (the last row completed with empty cells), aligned at the top; `spacing` between
// cells and between rows.
ui::Element grid(unsigned columns, std::vector<ui::Element> items, float spacing);

// A horizontal hairline 1 thick across the available width.
ui::Element divider();

// The text upper-cased (full Unicode mapping), size 11, semibold, in the caption colour.
ui::Text section_caption(std::string text);

// A size-15 semibold title over a size-12 secondary description (left out when empty), 2 apart.
ui::Element section_header(std::string title, std::string description);

// The 64 x 64 logo (also the window icon), made once and shared by every use.
ui::ImageHandle app_logo();
// Its straight RGBA pixels, row by row from the top (16,384 bytes).
const std::vector<std::uint8_t>& app_logo_rgba();

}  // namespace zel_app
