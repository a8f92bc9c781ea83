#pragma once
// The long lists' search box, filter chips and pager. The list state (query, filter label, page
// index) lives in `App`, shared by whichever list is shown and reset when the section or tab
// changes; the list views filter their entries (`filters.h`) and cut out the page themselves:
//
//   auto query = lowered_list_query(app);
//   std::vector<const Service*> rows = ...entries passing service_filter(app, query)...;
//   PageWindow w = page_window(rows.size(), app.list_page);
//   ...draw rows[w.begin, w.end)...; then pager_row(rows.size(), w.page, w.pages)
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "ui/widgets.h"

namespace zel_app {

struct App;

inline constexpr std::size_t kPageSize = 60;

// Matching entries / 60, rounded up, at least 1.
std::uint64_t page_count(std::uint64_t total);

// The page to show of `total` entries for the state's page index (limited to the last page) and
// the range of entries on it.
struct PageWindow {
    std::uint64_t page = 0;
    std::uint64_t pages = 1;
    std::size_t begin = 0;
    std::size_t end = 0;
};
PageWindow page_window(std::uint64_t total, std::uint64_t page_index);

// The search box of a list without chips: the state's list query, padding 7 / 12, each edit sends
// `Message::ListSearchChanged`; with the caller's tooltip above it.
ui::Element list_search_box(const App& app, std::string placeholder, std::string tip);

// The search box with one chip per label (`Message::ListFilterSelected`, the chip of the current
// filter drawn selected): beside the box from a content width of 700, else wrapping below it.
ui::Element list_toolbar(const App& app, std::string placeholder, std::span<const std::string_view> labels);
ui::Element list_toolbar(const App& app, std::string placeholder, std::initializer_list<std::string_view> labels);

// The tooltip of a filter chip by its exact label.
std::string_view chip_tooltip(std::string_view label);

// "{} result{} · Page {} of {}", then "‹ Previous" and "Next ›", each enabled only when that page
// exists.
ui::Element pager_row(std::uint64_t total, std::uint64_t page, std::uint64_t pages);

// The pager above a paged list, marked `kPagedListStart`: a page change scrolls back to it, since
// a list need not stand at the top of its page.
inline constexpr const char* kPagedListStart = "paged-list-start";
ui::Element paged_list_head(std::uint64_t total, std::uint64_t page, std::uint64_t pages);

}  // namespace zel_app
