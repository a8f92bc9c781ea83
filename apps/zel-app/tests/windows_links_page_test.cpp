// Windows Links: one card per category in byte order, every link once, and what "Open ↗" sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "screen.h"
#include "zel_app/app.h"
#include "zel_app/pages.h"
#include "zel_app/pages/windows_links.h"

using namespace zel_app;
using zel_test::Screen;

namespace {

// Returns texts.size() when the text is absent. The callers first assert that the text occurs
// exactly once, so the at + 1 lookups that follow stay in range.
std::size_t index_of(const std::vector<std::string>& texts, std::string_view text) {
    return std::find(texts.begin(), texts.end(), text) - texts.begin();
}

}  // namespace

TEST(WindowsLinksPage, EveryLinkOnceUnderItsCategoryWithCardsInByteOrder) {
    App app;
    app.window_width = 900;  // one column, so the cards are drawn one after the other
    Screen s({603, 4000});
    s.show(protected_links_grid(app));
    std::vector<std::string> texts = s.texts();

    auto links = core_model::windows_links();
    std::map<std::string, std::size_t> per_category;
    for (const auto& link : links) ++per_category[std::string(link.category)];
    // std::map orders by bytes, as the page does: each heading once, in that order, with its count.
    std::size_t previous = 0;
    // previous starts at 0 and moves to each heading in turn, so every heading must come at or
    // after the one before it.
    for (const auto& [category, count] : per_category) {
        ASSERT_EQ(std::count(texts.begin(), texts.end(), category), 1) << category;
        std::size_t at = index_of(texts, category);
        EXPECT_GE(at, previous) << category;
        // The text straight after a heading is the card's link count, for example "3" for a
        // category holding three links.
        EXPECT_EQ(texts[at + 1], std::to_string(count)) << category;
        previous = at;
    }
    // Each title once, after its own heading and before the next card's heading.
    for (const auto& link : links) {
        std::string title(link.title);
        ASSERT_EQ(std::count(texts.begin(), texts.end(), title), 1) << title;
        std::size_t at = index_of(texts, title);
        auto own = per_category.find(std::string(link.category));
        EXPECT_GT(at, index_of(texts, own->first)) << title;
        // The next category's heading ends this card. The last category in byte order has no
        // heading after it, so only the lower bound is checked.
        if (auto next = std::next(own); next != per_category.end()) EXPECT_LT(at, index_of(texts, next->first)) << title;
        EXPECT_EQ(texts[at + 1], link.reason);
    }
    // One "Open ↗" button per link. The cast matches std::count's signed result.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Open ↗"), static_cast<long>(links.size()));
}

TEST(WindowsLinksPage, OpenSendsTheTargetUnchangedAndIsDisabledWhileAChangeRuns) {
    auto links = core_model::windows_links();
    // The Defender link is used because its target is known and checked exactly below.
    auto defender = std::find_if(links.begin(), links.end(), [](const auto& l) { return l.id == "link.defender"; });
    ASSERT_NE(defender, links.end());

    App app;
    Screen s({863, 1000});
    s.show(windows_link_row(app, "Security", std::span(&*defender, 1)));
    // The row's count badge reads "1" because the span holds a single link.
    EXPECT_TRUE(s.shows("1"));
    auto sent = s.press("Open ↗");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Message(Message::Request{BackendRequest::OpenInWindows{"windowsdefender://threat/"}}));

    // With busy set, every button on the grid is disabled. The count check shows the grid holds no
    // buttons other than the links' "Open ↗".
    app.busy = true;
    s.show(protected_links_grid(app));
    auto buttons = zel_test::all_of<ui::Button>(s.ui().root());
    ASSERT_EQ(buttons.size(), links.size());
    for (auto* b : buttons) EXPECT_TRUE(b->disabled());
}

TEST(WindowsLinksPage, TheButtonsTooltipRepeatsTheReason) {
    auto links = core_model::windows_links();
    App app;
    Screen s({863, 1000});
    s.show(windows_link_row(app, std::string(links[0].category), std::span(links.data(), 1)));
    std::string reason(links[0].reason);
    auto count = [&] {
        auto t = s.texts();
        return std::count(t.begin(), t.end(), reason);
    };
    EXPECT_EQ(count(), 1);
    s.hover(s.button("Open ↗")->bounds().center());
    // The 400 ms wait lets the hover delay pass. The tooltip then repeats the reason, so its text
    // appears twice instead of once.
    s.wait(std::chrono::milliseconds(400));
    EXPECT_EQ(count(), 2);
}

TEST(WindowsLinksPage, TwoColumnsFromAWindowWidthOf971) {
    struct Case {
        float width;
        unsigned columns;
    };
    // 971 gives two columns and 970 gives one, which pins the switch exactly at that width. 4000
    // still gives two, so no third column is ever added.
    for (Case c : {Case{1160, 2}, Case{971, 2}, Case{970, 1}, Case{600, 1}, Case{4000, 2}})
        EXPECT_EQ(windows_link_columns(c.width), c.columns) << c.width;
}
