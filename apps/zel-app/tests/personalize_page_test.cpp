// The Personalize page on the element tree: the frame and its placeholders, the Appearance &
// Wallpaper tab (wallpaper inputs, preview, tiles, accent, solid colour), the Taskbar & Effects
// tab (switches, pick lists, launcher button) and the Fonts tab (search, pages, cards).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fake_backend.h"
#include "fixture_world.h"
#include "harness.h"
#include "ui/font_database.h"
#include "screen.h"
#include "zel_app/app.h"
#include "zel_app/kit/panels.h"
#include "zel_app/kit/rows.h"
#include "zel_app/pages.h"
#include "zel_app/personalize_view.h"

using namespace zel_app;
using namespace std::chrono_literals;
using zel_test::all_of;
using zel_test::Screen;
using R = BackendRequest;

namespace {

// An App paired with the snapshot its view is drawn from. `page()` stores a copy of `data` in the
// app's page cache, so later edits to `p.data` change only what the tests pass to `show`, not the
// stored copy.
struct Page {
    App app;
    PageSnapshot data;
};

// Settings whose values the tests below read back. The desktop wallpaper is the first built-in one
// with fit Fill, and each of the two monitors has its own picture. Accent {0, 120, 215} prints as
// "#0078D7". Background {30, 34, 40} is what "Apply solid color" sends when there is no draft.
// IconAndLabel is shown as "Search icon and label".
win_api::PersonalizationSettings sample_settings() {
    win_api::PersonalizationSettings s;
    s.wallpaper = "C:\\Windows\\Web\\Wallpaper\\Windows\\img0.jpg";
    s.wallpaper_fit = win_api::WallpaperFit::Fill;
    s.builtin_wallpapers = {"C:\\Windows\\Web\\Wallpaper\\Windows\\img0.jpg", "C:\\Windows\\Web\\Wallpaper\\Windows\\img19.jpg"};
    s.monitors = {{"\\\\?\\DISPLAY#1", "Monitor 1", "C:\\Pictures\\a.jpg"},
                  {"\\\\?\\DISPLAY#2", "Monitor 2", "C:\\Pictures\\b.jpg"}};
    s.accent_color = {0, 120, 215};
    s.background_color = {30, 34, 40};
    s.search_box_mode = win_api::SearchBoxMode::IconAndLabel;
    s.start_layout = win_api::StartLayout::Default;
    return s;
}

// An App on the Personalize section with its data stored, on the given tab.
Page page(PersonalizeTab tab = PersonalizeTab::AppearanceWallpaper) {
    // The tab defaults to Appearance & Wallpaper, so `page()` alone draws the wallpaper and colour
    // cards.
    Page p;
    p.app.section = Section::Personalize;
    p.app.personalize_tab = tab;
    p.data.personalization = sample_settings();
    auto stored = std::make_shared<PageSnapshot>(p.data);
    // Stored under the section's own load key, so code that looks up the Personalize data through
    // the app finds this snapshot.
    p.app.page_data[section_load_key(p.app, Section::Personalize)] = stored;
    return p;
}

// The screen is as wide as the content area for `app.window_width`, so the layout breakpoints
// follow the app's window width. The default height of 2400 fits the settings tabs. The font tests
// pass 20000 so every card of a page is laid out.
std::unique_ptr<Screen> show(const App& app, const PageSnapshot& data, float height = 2400) {
    auto screen = std::make_unique<Screen>(ui::Size{content_width(app.window_width), height});
    screen->show(personalization_view(app, data));
    return screen;
}

// Moves, presses and releases at one fixed time, an hour past the epoch. It keeps only application
// messages and drops any other kind the widgets sent.
std::vector<Message> click(Screen& s, ui::Point at) {
    std::vector<ui::AnyMessage> sent;
    auto now = ui::TimePoint{} + 1h;
    s.ui().handle_event(ui::mouse::Moved{at}, now, sent);
    s.ui().handle_event(ui::mouse::Pressed{ui::MouseButton::Left}, now, sent);
    s.ui().handle_event(ui::mouse::Released{ui::MouseButton::Left}, now, sent);
    std::vector<Message> out;
    for (auto& m : sent)
        if (const Message* message = m.get<Message>()) out.push_back(*message);
    return out;
}

// The switch that carries this label (its own or the row's): what clicking it sends.
std::vector<Message> flip(Screen& s, std::string_view label) {
    // A switch's own label is painted by the switch, so it is found in the drawing.
    std::optional<ui::Rect> text = s.text_bounds(label);
    // A row's label is a layout text, but a switch's own label is only painted, so the drawn text
    // is searched when the layout has none.
    if (!text)
        if (const ui::draw::Text* drawn = s.find_text(label)) text = drawn->bounds;
    if (!text) return {};
    // Takes the first switch that either contains the label's centre or sits on the same line
    // (centres less than 4 pixels apart vertically) and starts right of the label's left edge. A
    // row label thus reaches the switch at its row's end. No such switch means an empty result.
    for (ui::Toggler* t : all_of<ui::Toggler>(s.ui().root())) {
        ui::Rect b = t->bounds();
        if (b.contains(text->center()) || (std::abs(b.center().y - text->center().y) < 4 && b.x > text->x))
            return click(s, b.center());
    }
    return {};
}

// Opens the pick list and chooses option `index` of `count`.
std::vector<Message> choose(Screen& s, ui::PickList* list, std::size_t index, std::size_t count) {
    // The first click opens the menu. Drawing again lays the menu out so `menu_bounds` has a size;
    // a menu still without height chooses nothing.
    click(s, list->bounds().center());
    s.draw();
    ui::Rect menu = list->menu_bounds();
    if (menu.height <= 0) return {};
    // The options share the menu's height equally, so option i is centred at (2i+1)/(2·count) of
    // it. For example, index 3 of 4 is clicked at 7/8 of the height, and index 0 of 3 at 1/6.
    return click(s, {menu.center().x, menu.y + menu.height * float(2 * index + 1) / float(2 * count)});
}

// Quads drawn with the selected choice card's 2-pixel border.
long selected_cards(Screen& s) {
    // Counts every quad drawn with a 2-pixel border. The count equals the number of selected cards
    // only while nothing else on the screen uses that border width.
    long n = 0;
    for (const auto& command : s.draw().commands)
        if (const auto* quad = std::get_if<ui::draw::Quad>(&command)) n += quad->border.width == 2;
    return n;
}

}  // namespace

TEST(PersonalizePage, FrameShowsTabsAndPlaceholders) {
    // Nothing stored, the load running: the tab bar above "Reading Windows settings…".
    App loading;
    loading.section = Section::Personalize;
    // A load counted in flight with nothing stored makes the page show the reading notice under
    // the tab bar instead of the unavailable notice.
    loading.loads_in_flight[section_load_key(loading, Section::Personalize)] = 1;
    auto s = show(loading, PageSnapshot{});
    for (auto text : {"Appearance & Wallpaper", "Taskbar & Effects", "Fonts", kReadingSettings}) EXPECT_TRUE(s->shows(text)) << text;
    // No load, no settings: the frame's notice, on both settings tabs; the Fonts tab shows its empty list.
    for (auto tab : {PersonalizeTab::AppearanceWallpaper, PersonalizeTab::TaskbarEffects}) {
        App idle;
        idle.section = Section::Personalize;
        idle.personalize_tab = tab;
        EXPECT_TRUE(show(idle, PageSnapshot{})->shows("Personalization settings unavailable"));
    }
    App fonts;
    fonts.section = Section::Personalize;
    fonts.personalize_tab = PersonalizeTab::Fonts;
    auto f = show(fonts, PageSnapshot{});
    EXPECT_FALSE(f->shows("Personalization settings unavailable"));
    // The Fonts tab builds its list even without data. Its pager text is painted twice, so an
    // empty list still counts 2.
    EXPECT_EQ(std::ranges::count(f->texts(), std::string("0 results · Page 1 of 1")), 2);
    // Each tab sends its own selection.
    auto p = page();
    auto t = show(p.app, p.data);
    // Pressing a tab only sends the selection; the shown tab changes when `update` handles that
    // message, which is not run here.
    EXPECT_EQ(t->press("Fonts"), std::vector{Message(Message::PersonalizeTabSelected{PersonalizeTab::Fonts})});
    EXPECT_EQ(t->press("Taskbar & Effects"), std::vector{Message(Message::PersonalizeTabSelected{PersonalizeTab::TaskbarEffects})});
}

TEST(PersonalizePage, ShownPathFollowsInputThenMonitorThenDesktop) {
    // The shown file follows a typed path first (trimmed), then the chosen monitor's picture, then
    // the desktop wallpaper. Apply sends that path, with the monitor id when a monitor is chosen.
    // A blank input sends nothing, and so does a monitor the settings don't list, although the
    // desktop file is still shown.
    struct Case {
        const char* name;
        std::optional<std::string> input;
        std::optional<std::string> monitor;
        const char* file_line;
        std::optional<R::SetWallpaper> apply;
    };
    const Case cases[] = {
        {"desktop", std::nullopt, std::nullopt, "img0.jpg",
         R::SetWallpaper{std::nullopt, "C:\\Windows\\Web\\Wallpaper\\Windows\\img0.jpg", win_api::WallpaperFit::Fill}},
        {"monitor", std::nullopt, "\\\\?\\DISPLAY#2", "b.jpg",
         R::SetWallpaper{"\\\\?\\DISPLAY#2", "C:\\Pictures\\b.jpg", win_api::WallpaperFit::Fill}},
        {"typed, trimmed", "  D:\\Art\\sky.png ", std::nullopt, "sky.png",
         R::SetWallpaper{std::nullopt, "D:\\Art\\sky.png", win_api::WallpaperFit::Fill}},
        {"blank", "   ", std::nullopt, "No wallpaper selected", std::nullopt},
        {"gone monitor", std::nullopt, "\\\\?\\DISPLAY#9", "img0.jpg", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = page();
        p.app.wallpaper_path = c.input;
        p.app.wallpaper_monitor = c.monitor;
        auto s = show(p.app, p.data);
        EXPECT_TRUE(s->shows(c.file_line));
        auto sent = s->press("Apply wallpaper");
        if (c.apply) {
            EXPECT_EQ(sent, std::vector{Message(Message::Request{BackendRequest(*c.apply)})});
        } else {
            EXPECT_TRUE(sent.empty());
        }
    }
    // A gone monitor leaves no choice selected: the placeholder shows.
    auto p = page();
    p.app.wallpaper_monitor = "\\\\?\\DISPLAY#9";
    // The unknown monitor id matches no choice in the monitor list, so its placeholder is drawn in
    // place of a selected label.
    EXPECT_TRUE(show(p.app, p.data)->shows(kPickPlaceholder));
    // A fit chosen in the page is what Apply sends.
    p = page();
    // A fit chosen in the page overrides the settings' Fill, both in the shown pick list and in
    // what Apply sends.
    p.app.wallpaper_fit_choice = win_api::WallpaperFit::Span;
    auto s = show(p.app, p.data);
    EXPECT_TRUE(s->shows("Span"));
    EXPECT_EQ(s->press("Apply wallpaper"),
              std::vector{Message(Message::Request{BackendRequest(
                  R::SetWallpaper{std::nullopt, "C:\\Windows\\Web\\Wallpaper\\Windows\\img0.jpg", win_api::WallpaperFit::Span})})});
}

TEST(PersonalizePage, DialogOpenOrChangeRunningDisablesWallpaperActions) {
    // File picker open: tiles, Browse and Apply disabled, the input read-only; the pick lists still open.
    auto p = page();
    // The file picker being open gates only the wallpaper actions, not the colour card below them.
    p.app.wallpaper_dialog_open = true;
    auto s = show(p.app, p.data);
    EXPECT_TRUE(s->press("Browse image…").empty());
    EXPECT_TRUE(s->press("Apply wallpaper").empty());
    EXPECT_TRUE(s->press("img19").empty());
    // The selected tile keeps its mark while disabled, and pressing the mark sends nothing either.
    EXPECT_TRUE(s->shows("✓"));  // the selected tile keeps its mark
    EXPECT_TRUE(s->press("✓").empty());
    EXPECT_EQ(all_of<ui::PickList>(s->ui().root()).size(), 2u);
    EXPECT_FALSE(s->press("Apply solid color").empty());  // not a wallpaper action
    // Enabled: the tile sends its path and Browse opens the picker.
    p.app.wallpaper_dialog_open = false;
    s = show(p.app, p.data);
    EXPECT_EQ(s->press("img19"), std::vector{Message(Message::WallpaperPathChanged{"C:\\Windows\\Web\\Wallpaper\\Windows\\img19.jpg"})});
    EXPECT_EQ(s->press("Browse image…"), std::vector{Message(Message::BrowseWallpaper{})});
    // A change running: every switch and action is disabled, the sliders still move.
    p.app.busy = true;
    s = show(p.app, p.data);
    for (auto label : {"Apply wallpaper", "Apply solid color", "Open Windows Colors ↗", "Browse image…"})
        EXPECT_TRUE(s->press(label).empty()) << label;
    for (ui::Toggler* t : all_of<ui::Toggler>(s->ui().root())) EXPECT_TRUE(click(*s, t->bounds().center()).empty());
    for (ui::Button* b : all_of<ui::Button>(s->ui().root()))
        if (zel_test::first_text(b).empty()) {
            EXPECT_TRUE(click(*s, b->bounds().center()).empty());  // the colour swatches
        }
    auto sliders = all_of<ui::Slider>(s->ui().root());
    ASSERT_EQ(sliders.size(), 3u);
    // Sliders stay enabled while busy: clicking the first one still sends exactly one message.
    EXPECT_EQ(click(*s, sliders[0]->bounds().center()).size(), 1u);
}

TEST(PersonalizePage, WallpaperPreviewTexts) {
    auto p = page();
    const std::string path = "C:\\Windows\\Web\\Wallpaper\\Windows\\img0.jpg";
    struct Case {
        const char* name;
        std::string path;
        // Three states for the cache. `nullopt` means no entry at all. An entry holding no handle
        // means a decode that failed. An entry with a handle means a decoded image.
        std::optional<std::optional<ui::ImageHandle>> cached;
        bool in_flight;
        const char* text;  // null: the image is drawn
    };
    const Case cases[] = {
        {"empty", "", std::nullopt, false, "No wallpaper selected"},
        {"empty with an entry", "", std::optional<ui::ImageHandle>(), false, "No wallpaper selected"},
        {"in flight", path, std::nullopt, true, "Loading preview…"},
        {"not decoded", path, std::nullopt, false, "Preview available after apply"},
        {"failed", path, std::optional<ui::ImageHandle>(), false, kPreviewUnavailable},
        {"decoded", path, ui::ImageHandle::from_rgba(2, 2, std::vector<std::uint8_t>(16, 255)), false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.app.thumbnails.clear();
        // The cache is cleared each round, so only this case's entry exists; the empty path shows
        // "No wallpaper selected" even with an entry.
        if (c.cached) p.app.thumbnails[c.path] = *c.cached;
        p.app.thumbnails_in_flight = c.in_flight;
        Screen s({400, 300});
        s.show(wallpaper_preview(p.app, c.path, 330, 186));
        if (c.text) {
            EXPECT_TRUE(s.shows(c.text));
        } else {
            EXPECT_EQ(all_of<ui::Image>(s.ui().root()).size(), 1u);
            // The square thumbnail covers the whole box, cropped top and bottom, its corners rounded.
            ui::DisplayList list = s.draw();
            ASSERT_EQ(list.all<ui::draw::Image>().size(), 1u);
            const ui::draw::Image& drawn = *list.all<ui::draw::Image>()[0];
            // The image fills the whole 330×186 box.
            EXPECT_EQ(drawn.bounds, (ui::Rect{0, 0, 330, 186}));
            ASSERT_TRUE(drawn.source.has_value());
            // A 2×2 thumbnail is cropped to the box's shape by keeping the full width. The source
            // height is 2·186/330 ≈ 1.127, and the crop is centred with y = (2 − 1.127)/2 ≈ 0.436,
            // so equal parts are cut from top and bottom.
            EXPECT_FLOAT_EQ(drawn.source->width, 2);
            EXPECT_FLOAT_EQ(drawn.source->height, 2 * 186.f / 330);
            EXPECT_FLOAT_EQ(drawn.source->y, (2 - 2 * 186.f / 330) / 2);
            EXPECT_EQ(drawn.radius, 4);
        }
        // Whatever the state, the preview takes exactly the requested size, so the card's layout
        // doesn't shift between loading, failure and image.
        EXPECT_FLOAT_EQ(s.ui().root()->bounds().width, 330);
        EXPECT_FLOAT_EQ(s.ui().root()->bounds().height, 186);
    }
}

TEST(PersonalizePage, BuiltinTilesSelectByExactTrimmedPath) {
    App app;
    std::vector<std::string> paths = {"C:\\W\\img0.jpg", "C:\\W\\img1.jpg"};
    struct Case {
        const char* current;
        int marks;
    };
    // The current path is trimmed and then compared exactly: surrounding spaces still select img1,
    // a different letter case selects nothing, and an empty path marks no tile.
    const Case cases[] = {{" C:\\W\\img1.jpg ", 1}, {"c:\\w\\img1.jpg", 0}, {"", 0}, {"C:\\W\\img0.jpg", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        Screen s({800, 400});
        s.show(builtin_wallpaper_list(paths, c.current, app, false));
        EXPECT_EQ(std::ranges::count(s.texts(), std::string("✓")), c.marks);
        // Built with `false` as the last argument, no tile sends anything, whichever one is
        // marked.
        EXPECT_TRUE(s.press("img0").empty());
    }
    // The stem drops only the last extension. A path ending in a separator has an empty file name,
    // and forward slashes separate like backslashes.
    EXPECT_EQ(path_file_stem("C:\\W\\archive.tar.gz"), "archive.tar");
    EXPECT_EQ(path_file_name("C:\\W\\"), "");
    EXPECT_EQ(path_file_name("D:/pictures/sky.png"), "sky.png");
}

TEST(PersonalizePage, AccentAndSolidColour) {
    // Each channel prints as two upper-case hex digits, zero-padded: 10 becomes "0A".
    EXPECT_EQ(hex_color({0, 120, 215}), "#0078D7");
    EXPECT_EQ(hex_color({10, 11, 12}), "#0A0B0C");
    auto p = page();
    // With title-bar accent on, its switch sends 0. The taskbar one is left at its default and
    // sends 1: each switch writes the opposite of its current state.
    p.data.personalization->accent_on_title_bars = true;
    auto s = show(p.app, p.data);
    EXPECT_TRUE(s->shows("#0078D7"));
    EXPECT_EQ(s->press("Open Windows Colors ↗"),
              std::vector{Message(Message::Request{BackendRequest(R::OpenInWindows{"ms-settings:colors"})})});
    // The accent switches write their option at once.
    using O = win_api::PersonalizationOption;
    EXPECT_EQ(flip(*s, "Show accent on title bars & borders"),
              std::vector{Message(Message::Request{BackendRequest(R::ApplySolidColor{O{O::AccentOnTitleBars, 0}})})});
    EXPECT_EQ(flip(*s, "Show accent on Start & taskbar"),
              std::vector{Message(Message::Request{BackendRequest(R::ApplySolidColor{O{O::AccentOnTaskbar, 1}})})});
    // The theme rows are journalled toggles.
    EXPECT_EQ(flip(*s, "Light mode for apps"),
              std::vector{Message(Message::Request{BackendRequest(R::SetPersonalizationOption{PersonalizeToggle::AppTheme, false})})});
    // Apply sends the colour shown in the big swatch: the draft when there is one.
    EXPECT_EQ(s->press("Apply solid color"),
              std::vector{Message(Message::Request{BackendRequest(R::ApplySolidColor{O{O::SolidBackground, 30, 34, 40}})})});
    // A draft colour replaces the settings' background in what Apply sends.
    p.app.solid_color = Rgb{1, 2, 3};
    s = show(p.app, p.data);
    EXPECT_EQ(s->press("Apply solid color"),
              std::vector{Message(Message::Request{BackendRequest(R::ApplySolidColor{O{O::SolidBackground, 1, 2, 3}})})});
}

TEST(PersonalizePage, PresetSwatchesAndChannelSliders) {
    // Exactly eight preset buttons are expected. The selection border is drawn only for an exact
    // match, so {31, 92, 155}, one off a preset in blue, selects none. A disabled row still draws
    // its selected card but sends nothing.
    struct Case {
        Rgb current;
        bool enabled;
        int selected;  // index of the preset drawn selected, -1 for none
    };
    const Case cases[] = {{{31, 92, 154}, true, 2}, {{31, 92, 155}, true, -1}, {{243, 238, 226}, false, 7}};
    for (const Case& c : cases) {
        Screen s({600, 200});
        s.show(color_preset_swatches(kColorPresets, c.current, c.enabled));
        auto buttons = all_of<ui::Button>(s.ui().root());
        ASSERT_EQ(buttons.size(), 8u);
        EXPECT_EQ(selected_cards(s), c.selected >= 0 ? 1 : 0);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            auto sent = click(s, buttons[i]->bounds().center());
            Rgb color = kColorPresets[i].color;
            if (c.enabled) {
                // An enabled swatch sends its preset's three channels as a colour change.
                EXPECT_EQ(sent, std::vector{Message(Message::SolidColorChanged{color[0], color[1], color[2]})});
            } else {
                EXPECT_TRUE(sent.empty());
            }
        }
    }
    // Moving a channel replaces only that channel; the values read without leading zeros.
    static constexpr std::string_view kChannels[] = {"Red", "Green", "Blue"};
    Screen s({600, 200});
    // Values are printed as plain numbers: 0, 34 and 255 each appear as their own text.
    s.show(color_channel_sliders(kChannels, Rgb{0, 34, 255}));
    for (auto text : {"Red", "Green", "Blue", "0", "34", "255"}) EXPECT_TRUE(s.shows(text)) << text;
    auto sliders = all_of<ui::Slider>(s.ui().root());
    ASSERT_EQ(sliders.size(), 3u);
    ui::Rect green = sliders[1]->bounds();
    // Steps across the green slider in quarter pixels until its value at x reaches 200, then
    // clicks there. Red 0 and blue 255 are kept from the current colour.
    float x = green.x;
    while (x < green.x + green.width && sliders[1]->value_at(x) < 200) x += 0.25f;
    EXPECT_EQ(click(s, {x, green.center().y}), std::vector{Message(Message::SolidColorChanged{0, 200, 255})});
}

TEST(PersonalizePage, PickListChoices) {
    auto labels = [](const std::vector<LabeledChoice>& choices) {
        std::vector<std::pair<std::string, std::uint32_t>> out;
        for (const auto& c : choices) out.emplace_back(c.label, c.value);
        return out;
    };
    using V = std::vector<std::pair<std::string, std::uint32_t>>;
    // Labels come in display order with the value each writes, which need not be numeric order.
    // "Search box" (2) follows "Search icon and label" (3), and "More pins" (1) comes before
    // "Default" (0).
    EXPECT_EQ(labels(collect_fit_labels(kFitOrder)),
              (V{{"Fill", 0}, {"Fit", 1}, {"Stretch", 2}, {"Tile", 3}, {"Center", 4}, {"Span", 5}}));
    EXPECT_EQ(labels(collect_search_box_labels(kSearchBoxOrder)),
              (V{{"Hidden", 0}, {"Search icon only", 1}, {"Search icon and label", 3}, {"Search box", 2}}));
    EXPECT_EQ(labels(collect_start_layout_labels(kStartLayoutOrder)),
              (V{{"More pins", 1}, {"Default", 0}, {"More recommendations", 2}}));
    std::vector<std::string> texts = {"A", "B", "C"};
    // Option labels are numbered from the given base, so base 1 gives 1, 2, 3 and base 0 gives 0,
    // 1, 2.
    EXPECT_EQ(labels(collect_option_labels(texts, 1)), (V{{"A", 1}, {"B", 2}, {"C", 3}}));
    EXPECT_EQ(labels(collect_option_labels(texts, 0)), (V{{"A", 0}, {"B", 1}, {"C", 2}}));
    EXPECT_TRUE(collect_fit_labels({}).empty());
}

TEST(PersonalizePage, LayoutBreakpoints) {
    // 996 stacks (content width 699), 997 sets the cards side by side.
    for (auto [width, side_by_side] : {std::pair{996.f, false}, std::pair{997.f, true}}) {
        for (auto tab : {PersonalizeTab::AppearanceWallpaper, PersonalizeTab::TaskbarEffects}) {
            auto p = page(tab);
            p.app.window_width = width;
            auto s = show(p.app, p.data);
            const char* first = tab == PersonalizeTab::AppearanceWallpaper ? "Wallpaper" : "Taskbar & Start menu";
            const char* second = tab == PersonalizeTab::AppearanceWallpaper ? "Theme & accent" : "File Explorer, lock screen & effects";
            auto a = s->text_bounds(first), b = s->text_bounds(second);
            ASSERT_TRUE(a && b);
            EXPECT_EQ(b->x > a->x, side_by_side) << width;
            EXPECT_EQ(b->y > a->y + 40, !side_by_side) << width;
        }
    }
    struct Case {
        float width;
        unsigned columns;
    };
    // Font grid columns switch from one to two at width 991 and stay at two however wide the area
    // gets.
    for (Case c : {Case{990, 1}, Case{991, 2}, Case{2400, 2}, Case{400, 1}}) EXPECT_EQ(font_grid_columns(c.width), c.columns) << c.width;
}

TEST(PersonalizePage, TaskbarSwitchesAndPickLists) {
    using O = win_api::PersonalizationOption;
    auto p = page(PersonalizeTab::TaskbarEffects);
    auto& settings = *p.data.personalization;
    settings.taskbar_auto_hide = true;
    // Only auto-hide is on, so the auto-hide switch must send 0 and every other switch 1.
    settings.taskbar_end_task = settings.show_seconds = settings.start_recommendations = false;
    settings.lock_screen_tips = settings.animations = false;
    auto s = show(p.app, p.data);
    struct Case {
        const char* label;
        O::Kind kind;
    };
    const Case cases[] = {{"Auto-hide taskbar", O::TaskbarAutoHide},         {"End Task on taskbar right-click", O::TaskbarEndTask},
                          {"Show seconds in system clock", O::ShowSecondsInClock}, {"Start Recommendations", O::StartRecommendations},
                          {"Lock Screen Fun Facts", O::LockScreenTips},      {"Client-area animations", O::Animations}};
    for (const Case& c : cases) {
        bool now = c.kind == O::TaskbarAutoHide;  // the only one on in these settings
        // Every switch here writes through ApplySolidColor with its own option kind and the
        // opposite of its current state.
        EXPECT_EQ(flip(*s, c.label), std::vector{Message(Message::Request{BackendRequest(R::ApplySolidColor{O{c.kind, std::uint8_t(!now)}})})})
            << c.label;
    }
    // Toggle rows are journalled requests.
    for (auto text : {"Centered taskbar", "Show file extensions", "Show hidden files", "Classic right-click context menu",
                      "Transparency effects"})
        EXPECT_TRUE(s->shows(text)) << text;
    // These texts are the pick lists' current labels: search box mode IconAndLabel and start
    // layout Default.
    EXPECT_TRUE(s->shows("Search icon and label"));  // search_box_mode 3
    EXPECT_TRUE(s->shows("Default"));                // start_layout 0
    // The search box choices in display order, each writing its value.
    auto lists = all_of<ui::PickList>(s->ui().root());
    ASSERT_EQ(lists.size(), 2u);
    // The fourth of four search box choices is "Search box", whose value is 2, not 3.
    EXPECT_EQ(choose(*s, lists[0], 3, 4), std::vector{Message(Message::Request{BackendRequest(R::ApplySolidColor{O{O::SearchBoxMode, 2}})})});
    // A fresh screen, so the second choice starts with no menu left open from the first.
    s = show(p.app, p.data);
    lists = all_of<ui::PickList>(s->ui().root());
    // The first of three layout choices is "More pins", which writes 1.
    EXPECT_EQ(choose(*s, lists[1], 0, 3), std::vector{Message(Message::Request{BackendRequest(R::ApplySolidColor{O{O::StartLayout, 1}})})});
}

TEST(PersonalizePage, LauncherButtonFollowsInstalledStateAndChangeGate) {
    struct Case {
        const char* name;
        bool installed;
        bool busy;
        bool trial;
        bool rollback;
        bool history_loading;
        bool enabled;
        bool switches;  // the option switches enabled
    };
    // Busy or a display trial disables both the launcher button and the switches. A pending
    // rollback disables only the button. An undo history load disables only the switches.
    const Case cases[] = {
        {"installed, idle", true, false, false, false, false, true, true},
        {"absent, idle", false, false, false, false, false, true, true},
        {"change running", false, true, false, false, false, false, false},
        {"display trial", false, false, true, false, false, false, false},
        {"rollback pending", true, false, false, true, false, false, true},
        {"undo history loading", false, false, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = page(PersonalizeTab::TaskbarEffects);
        p.data.launcher_installed = c.installed;
        p.app.busy = c.busy;
        if (c.trial) p.app.display_trial.emplace();
        if (c.rollback) p.app.display_rollback = "\\\\.\\DISPLAY1";
        // The History section's load key is built by hand; any count in flight marks that section
        // as loading.
        if (c.history_loading) p.app.loads_in_flight[LoadKey{LoadKind::Section, static_cast<std::uint8_t>(Section::History)}] = 3;
        auto s = show(p.app, p.data);
        // The label and what the button sends follow the installed state: an installed launcher
        // offers its removal and sends false.
        const char* label = c.installed ? "Restore Microsoft Search" : "Enable Quorvane Search";
        EXPECT_TRUE(s->shows(label));
        auto sent = s->press(label);
        if (c.enabled) {
            EXPECT_EQ(sent, std::vector{Message(Message::SetSearchLauncherEnabled{!c.installed})});
        } else {
            EXPECT_TRUE(sent.empty());
        }
        // The search box mode row is shown only while the launcher is not installed.
        EXPECT_EQ(s->shows("Taskbar search box mode"), !c.installed);
        EXPECT_EQ(flip(*s, "Auto-hide taskbar").size(), c.switches ? 1u : 0u);
        // The search box list stays open whatever the gate; the layout list follows it.
        std::size_t lists = (c.installed ? 0 : 1) + (c.switches ? 1 : 0);
        EXPECT_EQ(all_of<ui::PickList>(s->ui().root()).size(), lists);
    }
}

TEST(PersonalizePage, FontSearchPagingAndCards) {
    std::vector<win_api::FontEntry> fonts;
    std::vector<std::optional<FontDescriptor>> families;
    // 130 generated faces plus three entries give 133 fonts. `families` has one extra entry with
    // no font, which matching ignores.
    for (int i = 0; i < 130; ++i) {
        fonts.push_back({"Face " + std::to_string(i) + " (TrueType)", "face" + std::to_string(i) + ".ttf"});
        families.push_back(FontDescriptor{"Face " + std::to_string(i), 700, 5, 0});
    }
    fonts.push_back({"Arial Black (TrueType)", "ariblk.ttf"});
    fonts.push_back({"Helvetica Bold", "ARIALBD.TTF"});
    fonts.push_back({"Modern", "modern"});
    families.push_back(std::nullopt);
    families.push_back(FontDescriptor{"Arial", 700, 5, 0});
    families.push_back(std::nullopt);
    families.push_back(FontDescriptor{"Extra"});  // no entry: ignored

    struct Case {
        const char* query;
        std::size_t matches;
    };
    // Matching is by name or face: "arial" finds Arial Black by name and Helvetica Bold through
    // its Arial face, 2 in all. "face 12" finds Face 12 and Face 120–129, 11 in all.
    for (Case c : {Case{"arial", 2}, Case{"", 133}, Case{"nothing like it", 0}, Case{"face 12", 11}})
        EXPECT_EQ(collect_matching_fonts(fonts, families, c.query).size(), c.matches) << c.query;

    // The badge is the upper-cased extension of the file name. A name without one gets "FONT", and
    // a dot in a directory doesn't count.
    EXPECT_EQ(font_file_badge("seguisym.ttf"), "TTF");
    EXPECT_EQ(font_file_badge("modern"), "FONT");
    EXPECT_EQ(font_file_badge("C:\\Users\\x\\Fonts\\Fira.otf"), "OTF");
    EXPECT_EQ(font_file_badge("C:\\dir.v2\\noext"), "FONT");

    auto p = page(PersonalizeTab::Fonts);
    p.data.fonts = fonts;
    p.data.font_families = families;
    // 133 matches: pages of 60, 60 and 13; a stored page past the end shows the last one.
    struct PageCase {
        std::uint64_t stored;
        std::string pager;
        std::size_t cards;
    };
    // 133 matches in pages of 60 give 60, 60 and 13. A stored page 5 is past the end, so the last
    // page is shown.
    for (const PageCase& c : {PageCase{0, "133 results · Page 1 of 3", 60}, PageCase{1, "133 results · Page 2 of 3", 60},
                              PageCase{5, "133 results · Page 3 of 3", 13}}) {
        p.app.list_page = c.stored;
        auto s = show(p.app, p.data, 20000);
        EXPECT_EQ(std::ranges::count(s->texts(), c.pager), 2) << c.pager;
        // Each card shows either the sample text or the unavailable notice, so their sum is the
        // number of cards on the page.
        EXPECT_EQ(std::ranges::count(s->texts(), std::string(kFontSample)) +
                      std::ranges::count(s->texts(), std::string(kPreviewUnavailable)),
                  std::ptrdiff_t(c.cards));
        // Clamping happens only in drawing; the stored page keeps its value.
        EXPECT_EQ(p.app.list_page, c.stored);
    }
    // A query in capitals with spaces around matches by the file alone; the card without a face says so.
    p.app.list_page = 0;
    // The query is trimmed and compared without case, so "  MODERN " finds the one entry whose
    // face is unknown, by its name and file.
    p.app.list_query = "  MODERN ";
    auto s = show(p.app, p.data);
    EXPECT_TRUE(s->shows("1 result · Page 1 of 1"));
    EXPECT_TRUE(s->shows(kPreviewUnavailable));
    EXPECT_TRUE(s->shows("FONT"));
    p.app.list_query = "helvetica";
    s = show(p.app, p.data);
    const ui::draw::Text* sample = s->find_text(kFontSample);
    ASSERT_NE(sample, nullptr);
    // "helvetica" finds the entry by name, and its sample is drawn in its resolved Arial face at
    // size 19.
    EXPECT_EQ(sample->font.family, "Arial");
    EXPECT_EQ(sample->size, 19);
    // With only one page, Next sends nothing.
    EXPECT_EQ(s->press("Next ›"), std::vector<Message>{});
}

TEST(PersonalizePage, FontCardsDrawEachFaceInItsWeightStretchAndStyle) {
    struct Case {
        FontDescriptor descriptor;
        ui::FontWeight weight;
        ui::FontStretch stretch;
        ui::FontStyle style;
    };
    // Weights and stretches map to the nearest named step; 560 becomes Semibold. Stretch 0 and
    // style 7 fall outside the known values and become Normal.
    const Case cases[] = {
        {{"DejaVu Sans", 400, 5, 0}, ui::FontWeight::Normal, ui::FontStretch::Normal, ui::FontStyle::Normal},
        {{"DejaVu Sans", 700, 5, 0}, ui::FontWeight::Bold, ui::FontStretch::Normal, ui::FontStyle::Normal},
        {{"DejaVu Sans", 700, 3, 2}, ui::FontWeight::Bold, ui::FontStretch::Condensed, ui::FontStyle::Oblique},
        {{"Segoe UI", 300, 5, 1}, ui::FontWeight::Light, ui::FontStretch::Normal, ui::FontStyle::Italic},
        {{"Segoe UI", 900, 9, 0}, ui::FontWeight::Black, ui::FontStretch::UltraExpanded, ui::FontStyle::Normal},
        {{"Bahnschrift", 100, 1, 0}, ui::FontWeight::Thin, ui::FontStretch::UltraCondensed, ui::FontStyle::Normal},
        {{"Odd", 560, 0, 7}, ui::FontWeight::Semibold, ui::FontStretch::Normal, ui::FontStyle::Normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descriptor.family + " " + std::to_string(c.descriptor.weight));
        win_api::FontEntry entry{"Sample (TrueType)", "sample.ttf"};
        std::optional<FontDescriptor> family = c.descriptor;
        // The match holds pointers to `entry` and `family`, which live through this iteration
        // while the card is built and drawn.
        FontMatch match{&entry, &family};
        Screen s({400, 300});
        auto cards = font_preview_card(std::span<const FontMatch>(&match, 1), 60);
        ASSERT_EQ(cards.size(), 1u);
        s.show(std::move(cards[0]));
        const ui::draw::Text* sample = s.find_text(kFontSample);
        ASSERT_NE(sample, nullptr);
        // The sample's font carries the descriptor's family, weight, stretch and style; the false
        // field is left as the test sets it.
        EXPECT_EQ(sample->font, (ui::Font{c.descriptor.family, c.weight, false, c.stretch, c.style}));
        // The name above keeps the page's own face.
        EXPECT_EQ(s.find_text("Sample (TrueType)")->font.style, ui::FontStyle::Normal);
    }
}

TEST(PersonalizePage, FixtureFontsResolveThroughTheFontDatabase) {
    // Routing the fixture to "personalize.fonts" opens the Fonts tab with the fixture's fonts
    // loaded through the app.
    zel_test::Harness h(std::make_shared<zel_fixture::FixtureBackend>(), std::string("personalize.fonts"));
    ASSERT_EQ(h.app->personalize_tab, PersonalizeTab::Fonts);
    const PageSnapshot* data = section_page_data(*h.app, Section::Personalize);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->fonts.size(), 200u);
    ASSERT_EQ(data->font_families.size(), 200u);
    // `fonts` and `font_families` run in step by index, so index i of one describes index i of the
    // other.
    std::size_t unresolved = 0;
    for (std::size_t i = 0; i < data->fonts.size(); ++i) {
        const auto& family = data->font_families[i];
        if (!family) {
            ++unresolved;
            EXPECT_EQ(data->fonts[i].name, "Modern");
            continue;
        }
        if (data->fonts[i].name == "Arial Bold Italic (TrueType)") {
            EXPECT_EQ(family->family, "Arial");
            EXPECT_EQ(family->weight, 700);
            EXPECT_EQ(family->style, static_cast<std::uint8_t>(ui::FontStyle::Italic));
        }
        if (data->fonts[i].name == "Arial Narrow (TrueType)") {
            EXPECT_EQ(family->family, "Arial");
            EXPECT_EQ(family->stretch, static_cast<std::uint8_t>(ui::FontStretch::Condensed));
        }
    }
    // Exactly one fixture font, "Modern", resolves to no face.
    EXPECT_EQ(unresolved, 1u);
    auto s = show(*h.app, *data, 20000);
    // 200 results in pages of 60 make 4 pages, and the pager is painted twice.
    EXPECT_EQ(std::ranges::count(s->texts(), std::string("200 results · Page 1 of 4")), 2);
}
