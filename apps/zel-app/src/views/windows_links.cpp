// Windows Links: the Windows pages and tools this program only opens, one card per category.
#include <algorithm>
#include <string>
#include <vector>

#include "zel_app/kit/buttons.h"
#include "zel_app/kit/cards.h"
#include "zel_app/kit/gating.h"
#include "zel_app/kit/layout.h"
#include "zel_app/kit/panels.h"
#include "zel_app/kit/rows.h"
#include "zel_app/kit/tooltips.h"
#include "zel_app/pages.h"
#include "zel_app/pages/windows_links.h"

namespace zel_app {

// Builds one category card: a header row pairs the category name with a neutral badge counting its
// links, then each link adds a divider and a row with its title and reason on the left and an
// "Open ↗" button on the right. The button sends an OpenInWindows request carrying the link's
// target.
ui::Element windows_link_row(const App& app, std::string category, std::span<const core_model::WindowsLink> links) {
    ui::Column body = ui::column().spacing(8);
    body.push(row_pair(ui::text(std::move(category)).size(16).line_height(1.3f).font(semibold_font()),
                       status_badge(std::to_string(links.size()), Tone::Neutral)));
    for (const auto& link : links) {
        // The reason is used twice, once as the row's body text and once as the button's tooltip.
        std::string reason(link.reason);
        auto open = request_message(app, BackendRequest::OpenInWindows{std::string(link.target)});
        body.push(divider());
        body.push(ui::row(ui::column(ui::text(std::string(link.title)).line_height(1.3f).font(semibold_font()),
                                     body_text(reason))
                              .spacing(2)
                              .width(ui::Length::fill()),
                          with_tooltip(action_button("Open ↗", std::move(open)), reason, TooltipPosition::Top))
                      .spacing(10)
                      .align_y(ui::Alignment::Center));
    }
    return card(std::move(body));
}

unsigned windows_link_columns(float window_width) {
    // The +14 together with the grid gap of 14 (below) means n columns fit when n cards of 330
    // plus n−1 gaps of 14 fit. For example, a content width of 674 gives (674 + 14) / 344 = 2, 500
    // gives 1, and 200 gives 0, which the clamp raises to 1. No width gives more than 2 columns.
    auto columns = static_cast<unsigned>((content_width(window_width) + 14) / 344);
    return std::clamp(columns, 1u, 2u);
}

ui::Element protected_links_grid(const App& app) {
    std::vector<core_model::WindowsLink> links = core_model::windows_links();
    // Byte order of the category texts; a category's links keep their table order.
    std::stable_sort(links.begin(), links.end(),
                     [](const auto& a, const auto& b) { return a.category < b.category; });
    std::vector<ui::Element> cards;
    std::size_t start = 0;
    // The loop runs one step past the last index so the final group is emitted as well. With
    // categories A, A, B: i = 1 continues, i = 2 emits [0, 2), and i = 3 (the size) emits [2, 3).
    // An empty table skips the loop and gives a grid with no cards.
    for (std::size_t i = 1; i <= links.size(); ++i) {
        if (i < links.size() && links[i].category == links[start].category) continue;
        std::span<const core_model::WindowsLink> group(links.data() + start, i - start);
        cards.push_back(windows_link_row(app, std::string(links[start].category), group));
        start = i;
    }
    return grid(windows_link_columns(app.window_width), std::move(cards), 14);
}

}  // namespace zel_app
