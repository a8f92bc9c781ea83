/*
 * Builds the shared list controls: a search box bound to app.list_query, a toolbar of filter chips
 * and a pager row. A chip is selected when its label equals app.list_filter, and pressing one
 * sends ListFilterSelected with that label. page_count and page_window do the paging arithmetic
 * with kPageSize. pager_row turns a zero-based page into Previous and Next messages that stay
 * within 0 to pages - 1.
 */
#include "zel_app/kit/lists.h"

#include <algorithm>

#include "zel_app/app.h"
#include "zel_app/kit/buttons.h"
#include "zel_app/kit/constructors.h"
#include "zel_app/kit/panels.h"
#include "zel_app/kit/tooltips.h"
#include "zel_app/styles.h"

namespace zel_app {

using ui::Element;
using ui::Length;

namespace {

// Every keystroke sends ListSearchChanged, while the shown text comes from app.list_query, so the
// box reflects whatever the update step stores there.
Element search_box(const App& app, std::string placeholder, std::string tip) {
    return with_tooltip(ui::text_input(std::move(placeholder), app.list_query)
                            .padding({7, 12})
                            .on_input(text_message<Message::ListSearchChanged>()),
                        std::move(tip), TooltipPosition::Top);
}

// Only a count of exactly 1 drops the "s", so 0 reads "0 results".
std::string plural(std::uint64_t count) { return count == 1 ? "" : "s"; }

}  // namespace

// Rounds up and never returns less than 1, so an empty list still has one page. For example, a
// total of 2 * kPageSize + 1 gives 3 pages.
std::uint64_t page_count(std::uint64_t total) { return std::max<std::uint64_t>(1, (total + kPageSize - 1) / kPageSize); }

// Any page index past the end is clamped to the last page. [begin, end) is a half-open slice that
// never passes total. With total 0, this gives pages 1, page 0 and begin = end = 0.
PageWindow page_window(std::uint64_t total, std::uint64_t page_index) {
    PageWindow w;
    w.pages = page_count(total);
    w.page = std::min(page_index, w.pages - 1);
    w.begin = static_cast<std::size_t>(std::min<std::uint64_t>(total, w.page * kPageSize));
    w.end = static_cast<std::size_t>(std::min<std::uint64_t>(total, w.begin + kPageSize));
    return w;
}

Element list_search_box(const App& app, std::string placeholder, std::string tip) {
    return search_box(app, std::move(placeholder), std::move(tip));
}

// Exact, case-sensitive match over the table in order. Labels not listed get the generic filter
// text.
std::string_view chip_tooltip(std::string_view label) {
    struct Row {
        std::string_view label, tip;
    };
    static constexpr Row kTips[] = {
        {"All", "Show every matching entry."},
        {"Win32", "Show traditional desktop programs registered with a Windows uninstaller."},
        {"MSIX", "Show Windows packages, including Microsoft Store apps."},
        {"Running", "Show entries Windows reports as running."},
        {"Stopped", "Show services that are stopped."},
        {"Disabled", "Show entries that are disabled."},
        {"Ready", "Show tasks that are ready to run when triggered."},
        {"Inbound", "Show rules for traffic coming into this PC."},
        {"Outbound", "Show rules for traffic leaving this PC."},
        {"Problems", "Show devices with a Windows device problem code."},
        {"Allowed", "Show permissions that apps are currently allowed to use."},
        {"Denied", "Show permissions that are currently turned off."},
        {"Recently Used", "Show permissions that apps have used recently."},
    };
    for (const auto& row : kTips)
        if (row.label == label) return row.tip;
    return "Filter the list by this status.";
}

// With no labels, the toolbar is just the search box. Otherwise each label becomes a chip with its
// tooltip.
Element list_toolbar(const App& app, std::string placeholder, std::span<const std::string_view> labels) {
    Element box = search_box(app, std::move(placeholder), "Search this list. Typing resets the results to the first page.");
    if (labels.empty()) return box;
    std::vector<Element> chips;
    chips.reserve(labels.size());
    for (std::string_view label : labels) {
        bool selected = label == app.list_filter;
        chips.push_back(with_tooltip(ui::button(ui::text(std::string(label)).size(13))
                                         .padding({5, 12})
                                         .style(chip_button_style_fn(selected))
                                         .on_press(Message(Message::ListFilterSelected{std::string(label)})),
                                     std::string(chip_tooltip(label)), TooltipPosition::Top));
    }
    // In the wide layout the box fills the row and the chips sit to its right. Otherwise the chips
    // wrap onto lines below the box.
    if (two_columns(app.window_width))
        return ui::row(ui::container(std::move(box)).width(Length::fill()), ui::Row(std::move(chips)).spacing(6))
            .spacing(12)
            .align_y(ui::Alignment::Center);
    return ui::column(std::move(box), ui::WrappingRow(std::move(chips)).spacing(6).line_spacing(6)).spacing(8);
}

// Wraps the initializer list in a span. This is safe because the list outlives the call it is
// passed to.
Element list_toolbar(const App& app, std::string placeholder, std::initializer_list<std::string_view> labels) {
    return list_toolbar(app, std::move(placeholder), std::span<const std::string_view>(labels.begin(), labels.size()));
}

// page is zero-based and shown as page + 1. For example, total 120 on page 0 of 3 reads "120
// results · Page 1 of 3". Previous then gets no message, and Next sends PageSelected{1}.
Element pager_row(std::uint64_t total, std::uint64_t page, std::uint64_t pages) {
    std::string count = std::to_string(total) + " result" + plural(total) + " · Page " + std::to_string(page + 1) +
                        " of " + std::to_string(pages);
    std::optional<Message> previous, next;
    if (page > 0) previous = Message(Message::PageSelected{page - 1});
    if (page + 1 < pages) next = Message(Message::PageSelected{page + 1});
    return ui::row(body_text(std::move(count)), ui::horizontal_space(),
                   with_tooltip(action_button("‹ Previous", std::move(previous)), "Show the previous page of results.",
                                TooltipPosition::Top),
                   with_tooltip(action_button("Next ›", std::move(next)), "Show the next page of results.",
                                TooltipPosition::Top))
        .spacing(8)
        .align_y(ui::Alignment::Center);
}

// The id kPagedListStart lets other code find the head of a paged list by that name.
Element paged_list_head(std::uint64_t total, std::uint64_t page, std::uint64_t pages) {
    return ui::container(pager_row(total, page, pages)).width(Length::fill()).id(kPagedListStart);
}

}  // namespace zel_app
