/*
 * Turns a result row into what the painter needs and decides what an empty list shows. The row's
 * kind comes only from the label at the head of its subtitle: row_look reads that label, and the
 * RowKind it returns selects the badge text, glyph, glyph colour and detail shortening.
 * empty_list_for picks between hint, "No results" and blank from the query and the list's state.
 * result_menu_entries chooses context-menu commands from the result's ResultKind, and
 * row_item_texts builds the list box strings.
 */
#include "palette_rows.h"

#include "core_model/text.h"
#include "engine.h"

namespace zel_launcher {

namespace {

// One subtitle label and the kind it stands for; several labels may share a kind, as "Window" and
// "Running window" do.
struct KindLabel {
  std::string_view label;
  RowKind kind;
};

// row_look compares with these exactly after trimming, so case matters: "app" matches nothing and
// gives RowKind::None.
constexpr KindLabel kLabels[] = {
    {"App", RowKind::App},       {"Setting", RowKind::Setting}, {"Window", RowKind::Window},
    {"Running window", RowKind::Window}, {"File", RowKind::File}, {"Folder", RowKind::Folder},
    {"Calculator", RowKind::Calculator},
};

}  // namespace

RowLook row_look(std::string_view subtitle) {
  constexpr std::string_view kSeparator = " \u00B7 ";
  // Example: "Running window · Switch to window" splits into label "Running window" and rest
  // "Switch to window", giving Window with that detail; "Folder" without a separator is the whole
  // label, so the detail is empty.
  const std::size_t at = subtitle.find(kSeparator);
  std::string_view label = core_model::trim(subtitle);
  std::string_view rest;
  if (at != std::string_view::npos) {
    label = core_model::trim(subtitle.substr(0, at));
    rest = core_model::trim(subtitle.substr(at + kSeparator.size()));
  }
  for (const KindLabel& known : kLabels)
    if (known.label == label) return RowLook{known.kind, std::string(rest)};
  // An unknown label keeps the whole untrimmed subtitle, separator included, as the detail.
  return RowLook{RowKind::None, std::string(subtitle)};
}

std::string_view row_badge_text(RowKind kind) {
  switch (kind) {
    case RowKind::App: return "App";
    case RowKind::Setting: return "Setting";
    case RowKind::Window: return "Window";
    case RowKind::File: return "File";
    case RowKind::Folder: return "Folder";
    case RowKind::Calculator: return "Calculator";
    case RowKind::None: break;
  }
  return {};
}

char16_t row_glyph(RowKind kind) {
  switch (kind) {
    case RowKind::App: return 0xE71D;
    case RowKind::Setting: return 0xE713;
    case RowKind::Window: return 0xE7C4;
    case RowKind::File: return 0xE8A5;
    case RowKind::Folder: return 0xE8B7;
    case RowKind::Calculator: return 0xE8EF;
    case RowKind::None: break;
  }
  return kSearchGlyph;
}

Rgb row_glyph_color(RowKind kind, const PaletteColors& colors) {
  switch (kind) {
    case RowKind::App:
    case RowKind::Calculator: return colors.accent;
    case RowKind::Window: return colors.green;
    case RowKind::Folder: return colors.amber;
    case RowKind::Setting:
    case RowKind::File:
    case RowKind::None: break;
  }
  return colors.text_secondary;
}

bool row_detail_is_path(RowKind kind) { return kind == RowKind::File || kind == RowKind::Folder; }

// A scope with nothing after it, such as "apps:", counts as empty and shows the hint. "No results"
// needs all three flags, so a list answering an older query, or a batch that is not yet final,
// shows blank instead.
EmptyList empty_list_for(std::string_view query, bool shown_final, bool list_current, bool results_empty) {
  const std::string_view q = core_model::trim(query);
  const std::string_view rest = core_model::trim(split_scope(q).second);
  if (rest.empty()) return EmptyList{EmptyListMode::Hint, {}};
  if (shown_final && list_current && results_empty) return EmptyList{EmptyListMode::NoResults, std::string(q)};
  return EmptyList{EmptyListMode::Blank, {}};
}

// Result kinds are tested in this order. Only an App whose target is a Path gets a location entry
// and "Copy path". Any other kind gets "Open" alone.
std::vector<MenuEntry> result_menu_entries(const LauncherResult& row) {
  if (std::holds_alternative<ResultKind::Window>(row.kind.value)) return {{kMenuOpen, "Switch to window"}};
  if (std::holds_alternative<ResultKind::Copy>(row.kind.value)) return {{kMenuOpen, "Copy result"}};
  if (std::holds_alternative<ResultKind::File>(row.kind.value))
    return {{kMenuOpen, "Open"}, {kMenuShowLocation, "Show in File Explorer"}, {0, {}}, {kMenuCopyFile, "Copy"},
            {kMenuCopyPath, "Copy path"}};
  if (const auto* app = std::get_if<ResultKind::App>(&row.kind.value); app && app->target.kind == AppTarget::Kind::Path)
    return {{kMenuOpen, "Open"}, {kMenuShowLocation, "Open file location"}, {0, {}}, {kMenuCopyPath, "Copy path"}};
  return {{kMenuOpen, "Open"}};
}

std::vector<std::u16string> row_item_texts(const std::vector<LauncherResult>& results) {
  std::vector<std::u16string> texts;
  texts.reserve(results.size());
  for (const LauncherResult& row : results)
    texts.push_back(core_model::utf8_to_utf16_lossy(row.title + ", " + row.subtitle));
  return texts;
}

}  // namespace zel_launcher
