#pragma once
// What the palette draws for a result row and for an empty list, and what a row's context menu
// offers: plain decisions read from the rows, shared by the painting code in src/win.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher_engine.h"
#include "palette_theme.h"

namespace zel_launcher {

// The kind a row shows, read from its subtitle's label (not from its ResultKind).
enum class RowKind : std::uint8_t { App, Setting, Window, File, Folder, Calculator, None };

struct RowLook {
  RowKind kind = RowKind::None;
  std::string detail;  // the line under the title; empty for none
};

// The label is the subtitle's part before the first " · " (or the whole subtitle), trimmed; a
// known label gives its kind and the rest as detail, anything else no kind and the whole subtitle.
RowLook row_look(std::string_view subtitle);
// The badge text; empty for RowKind::None.
std::string_view row_badge_text(RowKind kind);
// The glyph in the icon face (U+E721, the search glyph, for RowKind::None).
char16_t row_glyph(RowKind kind);
Rgb row_glyph_color(RowKind kind, const PaletteColors& colors);
// File and folder details are shortened in their middle, others at their end.
bool row_detail_is_path(RowKind kind);

inline constexpr char16_t kSearchGlyph = 0xE721;

// What the empty result list shows.
enum class EmptyListMode : std::uint8_t { Hint, NoResults, Blank };
struct EmptyList {
  EmptyListMode mode = EmptyListMode::Hint;
  std::string query;  // the trimmed query, for EmptyListMode::NoResults
};

// The hint while there is nothing to search for (a scope alone counts as nothing), the no-results
// text once the final batch of the current query arrived empty, else blank.
EmptyList empty_list_for(std::string_view query, bool shown_final, bool list_current, bool results_empty);

inline constexpr const char* kScopeChips[] = {"apps:", "files:", "settings:", "windows:"};

// One context-menu entry; id 0 is a separator.
struct MenuEntry {
  std::uint32_t id = 0;
  std::string_view text;
  bool operator==(const MenuEntry&) const = default;
};

enum MenuCommand : std::uint32_t { kMenuOpen = 1, kMenuShowLocation = 2, kMenuCopyFile = 3, kMenuCopyPath = 4 };

std::vector<MenuEntry> result_menu_entries(const LauncherResult& row);

// The list box's item strings: "{title}, {subtitle}" in UTF-16, one per row.
std::vector<std::u16string> row_item_texts(const std::vector<LauncherResult>& results);

}  // namespace zel_launcher
