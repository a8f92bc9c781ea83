// The widget kit laid out and drawn by the toolkit without a window: grid and column maths,
// tooltips, tabs, pick lists, the list toolbar and the pager.
#include <gtest/gtest.h>

#include <cmath>

#include "screen.h"
#include "zel_app/app.h"
#include "zel_app/kit/buttons.h"
#include "zel_app/kit/cards.h"
#include "zel_app/kit/layout.h"
#include "zel_app/kit/lists.h"
#include "zel_app/kit/panels.h"
#include "zel_app/kit/pick_lists.h"
#include "zel_app/kit/rows.h"
#include "zel_app/kit/tooltips.h"
#include "zel_app/styles.h"

using namespace zel_app;
using namespace std::chrono_literals;
using zel_test::all_of;
using zel_test::Screen;

namespace {

// A block of a given height, to be found again by its label.
ui::Element block(std::string label, float height = 20) {
    return ui::container(ui::text(std::move(label)).width(ui::Length::fill()).height(ui::Length::fill()))
        .height(ui::Length::fixed(height))
        .width(ui::Length::fill());
}

std::vector<ui::Element> blocks(int n) {
    std::vector<ui::Element> items;
    for (int i = 0; i < n; ++i) items.push_back(block("item " + std::to_string(i)));
    return items;
}

ui::Rect bounds_of(Screen& s, const std::string& label) { return *s.text_bounds(label); }

}  // namespace

TEST(Layout, ContentWidthAndColumnBreakpoint) {
    struct Case {
        float window;
        float content;
        bool two;
    };
    const Case cases[] = {
        {1160, 863, true}, {997, 700, true},      {996.9f, 699.9f, false}, {996, 699, false},
        {840, 543, false}, {617, 320, false},     {400, 320, false},       {NAN, 320, false},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(content_width(c.window), c.content, 0.01f) << c.window;
        EXPECT_EQ(two_columns(c.window), c.two) << c.window;
    }
}

TEST(Layout, GridFillsRowsOfEqualCellsAndCompletesTheLast) {
    struct Case {
        unsigned columns;
        int items;
        int rows;
    };
    for (Case c : {Case{3, 7, 3}, Case{2, 4, 2}, Case{0, 3, 3}, Case{1, 3, 3}, Case{2, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.columns) + " columns, " + std::to_string(c.items) + " items");
        Screen s({900, 600});
        s.show(grid(c.columns, blocks(c.items), 14));
        std::set<float> tops, widths;
        for (int i = 0; i < c.items; ++i) {
            ui::Rect r = bounds_of(s, "item " + std::to_string(i));
            tops.insert(r.y);
            widths.insert(std::round(r.width));
        }
        EXPECT_EQ(int(tops.size()), c.rows);
        EXPECT_LE(widths.size(), 1u);  // every cell as wide as the others
        if (c.columns == 3) {
            // Three cells of (900 − 2 × 14) / 3, the last row's item in the first cell.
            EXPECT_FLOAT_EQ(*widths.begin(), std::round(872.0f / 3));
            EXPECT_FLOAT_EQ(bounds_of(s, "item 6").x, 0);
            EXPECT_FLOAT_EQ(bounds_of(s, "item 6").y, 2 * (20 + 14));
        }
    }
}

TEST(Layout, ResponsivePageGivesEqualCardsSideBySideOrStacks) {
    auto page = [](float width) {
        App app;
        app.window_width = width;
        return responsive_page(app, block("left", 300), block("right", 100), true, false);
    };
    // 1160 wide: the page is 863 wide; two cards of equal height, the right one longer than its content.
    Screen wide({863, 800});
    wide.show(page(1160));
    ui::DisplayList list = wide.draw();
    std::vector<const ui::draw::Quad*> cards;
    for (const auto* q : list.all<ui::draw::Quad>())
        if (q->shadow.color.a > 0) cards.push_back(q);
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_FLOAT_EQ(cards[0]->bounds.height, 300 + 2 * 18);  // the emphasized card's padding
    EXPECT_FLOAT_EQ(cards[1]->bounds.height, cards[0]->bounds.height);
    EXPECT_FLOAT_EQ(cards[1]->bounds.x - cards[0]->bounds.right(), 14);
    EXPECT_FLOAT_EQ(bounds_of(wide, "left").y, 18);
    EXPECT_FLOAT_EQ(bounds_of(wide, "right").y, 16);  // padded as a plain card
    EXPECT_EQ(cards[0]->border.radius, 10);
    EXPECT_EQ(cards[1]->border.radius, 8);

    // 996 wide: stacked, left above right, 14 apart, each as tall as its content.
    Screen narrow({699, 800});
    narrow.show(page(996));
    ui::Rect left = bounds_of(narrow, "left"), right = bounds_of(narrow, "right");
    EXPECT_FLOAT_EQ(right.y - left.bottom(), 18 + 14 + 16);
    EXPECT_FLOAT_EQ(right.width, left.width + 4);  // 20 beside the emphasized, 18 beside the plain
}

TEST(Kit, TooltipBubbleIsPaddedCappedAndKeptInsideTheWindow) {
    Screen s({800, 600});
    std::string long_tip(120, 'w');
    for (std::size_t i = 9; i < long_tip.size(); i += 10) long_tip[i] = ' ';
    s.show(ui::column(with_tooltip(action_button("Top", Message(Message::Refresh{})), "Short tip.", TooltipPosition::Top),
                      ui::space(ui::Length::fixed(0), ui::Length::fixed(200)),
                      ui::row(ui::horizontal_space(),
                              with_tooltip(action_button("Edge", std::nullopt), long_tip, TooltipPosition::Top)))
               .width(ui::Length::fill()));
    auto bubble = [&](std::string_view tip) -> std::optional<ui::Rect> {
        const ui::draw::Text* text = s.find_text(tip);
        if (!text) return std::nullopt;
        return ui::Rect{text->bounds.x - 9, text->bounds.y - 9, text->bounds.width + 18, text->bounds.height + 18};
    };

    ui::Rect top = s.button("Top")->bounds();
    s.hover(top.center());
    s.wait(399ms);
    EXPECT_FALSE(bubble("Short tip."));
    s.wait(1ms);
    auto shown = bubble("Short tip.");
    ASSERT_TRUE(shown);
    EXPECT_EQ(s.find_text("Short tip.")->size, 13);
    EXPECT_FLOAT_EQ(shown->width, 10 * 6.5f + 18);  // one line, as wide as it needs
    EXPECT_FLOAT_EQ(shown->y, 0);                   // clamped to the window's top, over the button

    // A disabled control keeps its tip; a long tip wraps within 300 and stays inside the window.
    ui::Rect edge = s.button("Edge")->bounds();
    s.hover({5, 500});
    s.hover(edge.center());
    s.wait(400ms);
    const ui::draw::Text* text = s.find_text(long_tip);
    ASSERT_TRUE(text);
    EXPECT_LE(text->bounds.width, 300);
    EXPECT_GT(text->layout->lines.size(), 1u);
    EXPECT_FLOAT_EQ(text->bounds.right() + 9, 800);      // shifted left to end at the window's edge
    EXPECT_FLOAT_EQ(text->bounds.bottom() + 9 + 6, edge.y);  // 6 above the control
}

TEST(Kit, TabBarDrawsEachTabInItsStateAndSendsItsMessage) {
    std::vector<TabEntry> tabs = {
        {Message(Message::NetworkTabSelected{NetworkTab::WiFi}), "Wi-Fi", false, "Nearby networks."},
        {Message(Message::NetworkTabSelected{NetworkTab::Vpn}), "VPN (2)", true, "Saved VPN connections."},
        {Message(Message::NetworkTabSelected{NetworkTab::Proxy}), "Proxy", true, "The system proxy."},
    };
    Screen s({120, 400});  // too narrow for one line
    s.show(tab_bar(tabs));
    EXPECT_EQ(s.find_text("Wi-Fi")->font.weight, ui::FontWeight::Normal);
    EXPECT_EQ(s.find_text("VPN (2)")->font.weight, ui::FontWeight::Semibold);
    EXPECT_EQ(s.find_text("Proxy")->font.weight, ui::FontWeight::Semibold);  // each selected entry as given
    EXPECT_GT(s.text_bounds("Proxy")->y, s.text_bounds("Wi-Fi")->y);         // wrapped onto a second line
    for (int i = 0; i < 2; ++i)  // the selected tab sends its message again
        EXPECT_EQ(s.press("VPN (2)"), std::vector<Message>{Message(Message::NetworkTabSelected{NetworkTab::Vpn})});

    Screen empty;
    empty.show(tab_bar({}));
    auto trays = all_of<ui::Container>(empty.ui().root());
    ASSERT_EQ(trays.size(), 1u);
    EXPECT_EQ(trays[0]->bounds().size(), (ui::Size{6, 6}));  // the tray's padding alone
}

// Each tab is as wide as its label in semibold, so whichever tab is selected, no tab moves or
// changes its width; the unselected label stands centred in that room.
TEST(Kit, TabsKeepTheirPlaceWhicheverIsSelected) {
    const char* labels[] = {"Wi-Fi", "Adapters & DNS", "VPN (12)", "Proxy", "Data usage"};
    std::optional<std::vector<ui::Rect>> first;
    for (std::size_t selected = 0; selected < std::size(labels); ++selected) {
        std::vector<TabEntry> tabs;
        for (std::size_t i = 0; i < std::size(labels); ++i)
            tabs.push_back({Message(Message::NetworkTabSelected{NetworkTab::WiFi}), labels[i], i == selected, "Tab."});
        Screen s;
        s.show(tab_bar(std::move(tabs)));
        std::vector<ui::Rect> buttons;
        for (const char* label : labels) buttons.push_back(s.button(label)->bounds());
        if (!first) first = buttons;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i], (*first)[i]) << labels[i] << " with " << labels[selected] << " selected";
            // The button fits the semibold label and its padding exactly.
            ui::Rect text = *s.text_bounds(labels[i]);
            EXPECT_FLOAT_EQ(buttons[i].width, text.width + 28);
        }
        const ui::draw::Text* unselected = s.find_text(labels[selected == 0 ? 1 : 0]);
        EXPECT_EQ(unselected->align_x, ui::Alignment::Center);
    }
}

TEST(Kit, ButtonsBadgesAndCallouts) {
    Screen s({600, 400});
    s.show(ui::column(ui::row(action_button("Off", std::nullopt), action_button("On", Message(Message::Refresh{}))),
                      ui::row(ui::horizontal_space(), status_badge("", Tone::Neutral), status_badge("Admin", Tone::Accent)),
                      callout(Tone::Warning, body_text("Short notice.")))
               .width(ui::Length::fill()));
    EXPECT_TRUE(s.button("Off")->disabled());
    EXPECT_TRUE(s.press("Off").empty());
    EXPECT_EQ(s.press("On").size(), 1u);
    auto containers = all_of<ui::Container>(s.ui().root());
    ASSERT_EQ(containers.size(), 3u);
    EXPECT_FLOAT_EQ(containers[0]->bounds().width, 20);                // an empty badge is its padding
    EXPECT_FLOAT_EQ(containers[1]->bounds().width, 5 * 6 + 20);        // beside a filling space: text + 20
    EXPECT_FLOAT_EQ(containers[2]->bounds().width, 600);               // a callout spans its parent
    // Body text keeps its secondary colour inside a callout that sets a text colour of its own.
    EXPECT_EQ(s.find_text("Short notice.")->color, color_roles(s.theme()).secondary_text);
}

TEST(Kit, StatusToneByHowTheTextBegins) {
    struct Case {
        const char* status;
        Tone tone;
    };
    const Case cases[] = {
        {"Running", Tone::Success},  {"OK", Tone::Success},       {"online", Tone::Success},
        {"Connected", Tone::Success}, {"Stopped", Tone::Danger},  {"offline", Tone::Danger},
        {"Error 5", Tone::Danger},   {"Disabled", Tone::Warning}, {"Paused", Tone::Warning},
        {"Stopping", Tone::Warning}, {"Resuming", Tone::Neutral}, {"Unknown", Tone::Neutral},
        {"", Tone::Neutral},
    };
    for (const Case& c : cases) EXPECT_EQ(status_tone(c.status), c.tone) << c.status;
}

TEST(Kit, RowsLabelsCaptionsAndHeaders) {
    Screen s({500, 400});
    std::string path = "C:\\Users\\someone\\AppData\\Local\\Packages\\an.identifier.without.spaces.that.is.longer.than.the.row";
    s.show(ui::column(setting_row("Alone", std::nullopt, action_button("Act", std::nullopt)),
                      setting_row("Label", std::string("What it does."), std::nullopt), labeled_value("Path", path),
                      section_caption("stra\xC3\x9F" "e"), section_header("Title", ""), empty_state(""))
               .width(ui::Length::fill()));
    // Without a description the label is centred against the control; without a control it fills.
    ui::Rect alone = *s.text_bounds("Alone"), act = s.button("Act")->bounds();
    EXPECT_FLOAT_EQ(alone.center().y, act.center().y);
    EXPECT_FLOAT_EQ(s.text_bounds("What it does.")->y - s.text_bounds("Label")->bottom(), 2);
    EXPECT_EQ(s.find_text("What it does.")->line_height, 12 * 1.3f);
    // A value of one long word breaks instead of overflowing.
    const ui::draw::Text* value = s.find_text(path);
    EXPECT_LE(value->bounds.width, 500);
    EXPECT_GT(value->layout->lines.size(), 1u);
    EXPECT_TRUE(s.shows("STRASSE"));
    EXPECT_EQ(s.find_text("STRASSE")->font.weight, ui::FontWeight::Semibold);
    EXPECT_EQ(s.find_text("Title")->size, 15);
    // An empty message still draws its panel: 18 above and below an empty line of size 12.
    auto panels = all_of<ui::Container>(s.ui().root());
    EXPECT_FLOAT_EQ(panels.back()->bounds().height, 36 + 12 * 1.3f);
    EXPECT_FLOAT_EQ(panels.back()->bounds().width, 500);
}

TEST(Kit, PickListFieldInteractiveOrReadOnly) {
    std::vector<PickOption> options = {{"Never", 0}, {"One week", 7}, {"Also seven", 7}};
    auto on_select = [](const PickOption& o) { return Message(Message::PageSelected{o.value}); };
    struct Case {
        std::vector<PickOption> options;
        std::optional<std::uint32_t> selected;
        bool enabled;
        const char* shown;
    };
    const Case cases[] = {
        {options, 7, true, "One week"},          // the first of two equal values
        {options, std::nullopt, true, kPickPlaceholder},
        {options, 3, true, kPickPlaceholder},    // a value no option has
        {options, 7, false, "One week"},
        {options, std::nullopt, false, kNoChoice},
        {options, 3, false, kNoChoice},
        {{}, std::nullopt, false, kNoChoice},
        {{}, 1, true, kPickPlaceholder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + (c.enabled ? " enabled" : " read-only"));
        Screen s({300, 300});
        s.show(labeled_pick_list("Pause Updates", c.options, c.selected, c.enabled, "How long to pause.", on_select));
        EXPECT_TRUE(s.shows(c.shown));
        EXPECT_EQ(all_of<ui::PickList>(s.ui().root()).size(), c.enabled ? 1u : 0u);
        // Both forms fill the width, so switching between them does not move the layout sideways.
        auto tips = all_of<ui::Tooltip>(s.ui().root());
        ASSERT_EQ(tips.size(), 1u);
        EXPECT_FLOAT_EQ(tips[0]->bounds().width, 300);
        s.hover(tips[0]->bounds().center());
        s.wait(400ms);
        EXPECT_TRUE(s.shows("How long to pause."));
    }
    // Choosing an option sends what the handler makes of it.
    Screen s({300, 300});
    s.show(pick_list_field(options, 0, true, on_select, "tip"));
    ui::PickList* list = all_of<ui::PickList>(s.ui().root()).front();
    std::vector<ui::AnyMessage> sent;
    s.ui().handle_event(ui::mouse::Moved{list->bounds().center()}, ui::TimePoint{} + 1h, sent);
    s.ui().handle_event(ui::mouse::Pressed{ui::MouseButton::Left}, ui::TimePoint{} + 1h, sent);
    s.ui().handle_event(ui::mouse::Released{ui::MouseButton::Left}, ui::TimePoint{} + 1h, sent);
    s.draw();
    ui::Rect menu = list->menu_bounds();
    ASSERT_GT(menu.height, 0);
    s.ui().handle_event(ui::mouse::Moved{{menu.center().x, menu.y + menu.height * 5 / 6}}, ui::TimePoint{} + 1h, sent);
    s.ui().handle_event(ui::mouse::Pressed{ui::MouseButton::Left}, ui::TimePoint{} + 1h, sent);
    s.ui().handle_event(ui::mouse::Released{ui::MouseButton::Left}, ui::TimePoint{} + 1h, sent);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(*sent[0].get<Message>(), Message(Message::PageSelected{7}));
}

TEST(Lists, PagerCountsAndMovesBetweenPages) {
    struct Case {
        std::uint64_t total, page, pages;
        const char* text;
        std::optional<std::uint64_t> previous, next;
    };
    const Case cases[] = {
        {0, 0, 1, "0 results · Page 1 of 1", std::nullopt, std::nullopt},
        {1, 0, 1, "1 result · Page 1 of 1", std::nullopt, std::nullopt},
        {150, 0, 3, "150 results · Page 1 of 3", std::nullopt, 1},
        {150, 1, 3, "150 results · Page 2 of 3", 0, 2},
        {150, 2, 3, "150 results · Page 3 of 3", 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Screen s({700, 100});
        s.show(pager_row(c.total, c.page, c.pages));
        EXPECT_TRUE(s.shows(c.text));
        auto sent = [](std::optional<std::uint64_t> page) {
            return page ? std::vector<Message>{Message(Message::PageSelected{*page})} : std::vector<Message>{};
        };
        EXPECT_EQ(s.press("‹ Previous"), sent(c.previous));
        EXPECT_EQ(s.press("Next ›"), sent(c.next));
        EXPECT_FLOAT_EQ(s.button("Next ›")->bounds().right(), 700);  // the buttons stand at the right edge
    }
    // 60 entries a page, at least one page; the shown page never passes the last one.
    struct Window {
        std::uint64_t total, index, page, pages, begin, end;
    };
    for (Window w : {Window{0, 0, 0, 1, 0, 0}, Window{60, 0, 0, 1, 0, 60}, Window{61, 1, 1, 2, 60, 61},
                     Window{120, 5, 1, 2, 60, 120}, Window{121, 2, 2, 3, 120, 121}}) {
        PageWindow got = page_window(w.total, w.index);
        EXPECT_EQ(got.pages, w.pages) << w.total;
        EXPECT_EQ(got.page, w.page) << w.total;
        EXPECT_EQ(got.begin, w.begin) << w.total;
        EXPECT_EQ(got.end, w.end) << w.total;
    }
}

TEST(Lists, ToolbarChipsSelectionTooltipsAndLayout) {
    App app;
    app.list_filter = "Running";
    app.list_query = "spool";
    Screen s({700, 300});
    app.window_width = 997;  // content width 700: the chips beside the box
    s.show(list_toolbar(app, "Search services", {"All", "Running", "running", "Stopped"}));
    EXPECT_EQ(s.button("Running")->bounds().y, s.button("All")->bounds().y);
    auto box = all_of<ui::TextInput>(s.ui().root());
    ASSERT_EQ(box.size(), 1u);
    EXPECT_LT(box[0]->bounds().right(), s.button("All")->bounds().x);
    EXPECT_EQ(s.press("Stopped"), std::vector<Message>{Message(Message::ListFilterSelected{"Stopped"})});
    // Only the chip equal to the filter (same bytes) is drawn selected: in the primary colour.
    ui::Color primary = color_roles(s.theme()).primary;
    EXPECT_EQ(s.find_text("Running")->color, primary);
    EXPECT_NE(s.find_text("running")->color, primary);
    EXPECT_NE(s.find_text("All")->color, primary);
    EXPECT_EQ(chip_tooltip("running"), "Filter the list by this status.");
    EXPECT_EQ(chip_tooltip("Problems"), "Show devices with a Windows device problem code.");

    app.window_width = 996;  // 699: the chips wrap below it
    s.show(list_toolbar(app, "Search services", {"All", "Running"}));
    box = all_of<ui::TextInput>(s.ui().root());
    EXPECT_GE(s.button("All")->bounds().y, box[0]->bounds().bottom() + 8);

    // Without chips: the box alone, with the fixed tooltip.
    s.show(list_toolbar(app, "Search", std::initializer_list<std::string_view>{}));
    EXPECT_TRUE(all_of<ui::Button>(s.ui().root()).empty());
    s.hover(all_of<ui::TextInput>(s.ui().root())[0]->bounds().center());
    s.wait(400ms);
    EXPECT_TRUE(s.shows("Search this list. Typing resets the results to the first page."));
}

TEST(Kit, PendingChangesBarSaysWhetherTheFormDiffersAndKeepsTheActionAtTheRight) {
    for (bool unsaved : {false, true}) {
        SCOPED_TRACE(unsaved ? "unsaved" : "saved");
        Screen s({600, 200});
        s.show(pending_changes_bar(unsaved, action_button("Apply", std::nullopt)));
        EXPECT_TRUE(s.shows(unsaved ? "You have unsaved changes." : "No pending changes."));
        EXPECT_FALSE(s.shows(unsaved ? "No pending changes." : "You have unsaved changes."));
        const auto* message = s.find_text(unsaved ? "You have unsaved changes." : "No pending changes.");
        EXPECT_EQ(message->color, unsaved ? color_roles(s.theme()).secondary_text : color_roles(s.theme()).muted);
        // The bar spans the width and the action sits at its right end, inside the padding of 14 or 12.
        auto boxes = all_of<ui::Container>(s.ui().root());
        ASSERT_FALSE(boxes.empty());
        EXPECT_FLOAT_EQ(boxes.front()->bounds().width, 600);
        ui::Rect apply = *s.text_bounds("Apply");
        EXPECT_NEAR(apply.x + apply.width, 600 - (unsaved ? 14 : 12) - 12, 0.5);
        EXPECT_TRUE(s.button("Apply")->disabled());
    }
}

TEST(Kit, FoldedHourAndPrefixLabels) {
    std::vector<PickOption> hours;
    fold_hour_labels(0, 23, hours);
    ASSERT_EQ(hours.size(), 24u);
    EXPECT_EQ(hours.front(), (PickOption{"00:00", 0}));
    EXPECT_EQ(hours[7], (PickOption{"07:00", 7}));
    EXPECT_EQ(hours.back(), (PickOption{"23:00", 23}));
    std::vector<PickOption> prefixes;
    fold_prefix_labels(1, 32, prefixes);
    ASSERT_EQ(prefixes.size(), 32u);
    EXPECT_EQ(prefixes.front(), (PickOption{"/1", 1}));
    EXPECT_EQ(prefixes[23], (PickOption{"/24", 24}));
    EXPECT_EQ(prefixes.back(), (PickOption{"/32", 32}));
    // Appended after what the list holds; a single value gives one option, a reversed range none,
    // and the largest value ends the range without wrapping around.
    fold_prefix_labels(8, 8, prefixes);
    EXPECT_EQ(prefixes.back(), (PickOption{"/8", 8}));
    EXPECT_EQ(prefixes.size(), 33u);
    fold_hour_labels(5, 4, prefixes);
    EXPECT_EQ(prefixes.size(), 33u);
    std::vector<PickOption> top;
    fold_hour_labels(UINT32_MAX - 1, UINT32_MAX, top);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top.back(), (PickOption{"4294967295:00", UINT32_MAX}));
}
