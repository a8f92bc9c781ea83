/*
 * Checks the pure translation layer behind the personalization settings. It covers readers that
 * turn optional registry DWORDs and strings into switches, enums and colours, with fallbacks for
 * missing or unexpected values, and the mapping of wallpaper fits between interface positions and
 * registry texts. It also covers built-in wallpaper labelling and selection, and the writer that
 * plans a registry or API write for each option kind. Every test feeds literal inputs and compares
 * the result with an expected value, so no registry or system call is involved. Table rows stream
 * a label so a failing row can be identified.
 */
#include "win_api/personalization.h"

#include <gtest/gtest.h>

namespace {

using win_api::PersonalizationOption;
using win_api::Rgb;
using win_api::WallpaperFit;
using std::nullopt;
using OptU32 = std::optional<std::uint32_t>;

// nullopt stands for a value absent from the registry, and the readers disagree on defaults. The
// taskbar reads as centred when unset and only 1 counts as centred, so 2 reads as left. File
// extensions read a hide flag inverted, so 0 means shown. Hidden files show only on 1, so both 2
// and absence hide them.
TEST(PersonalizationValues, StoredSwitchesReadWithWindowsDefaults) {
    struct Case {
        const char* what;
        bool (*read)(OptU32);
        OptU32 stored;
        bool expected;
    };
    const Case cases[] = {
        {"taskbar never aligned", win_api::taskbar_centered_from, nullopt, true},
        {"taskbar left", win_api::taskbar_centered_from, 0u, false},
        {"taskbar centred", win_api::taskbar_centered_from, 1u, true},
        {"taskbar odd value", win_api::taskbar_centered_from, 2u, false},
        {"extensions never set", win_api::file_extensions_shown_from, nullopt, false},
        {"extensions shown", win_api::file_extensions_shown_from, 0u, true},
        {"extensions hidden", win_api::file_extensions_shown_from, 1u, false},
        {"hidden never set", win_api::hidden_files_shown_from, nullopt, false},
        {"hidden shown", win_api::hidden_files_shown_from, 1u, true},
        {"hidden hidden", win_api::hidden_files_shown_from, 2u, false},
        {"default-on missing", win_api::on_unless_zero, nullopt, true},
        {"default-on 0", win_api::on_unless_zero, 0u, false},
        {"default-on 7", win_api::on_unless_zero, 7u, true},
        {"default-off missing", win_api::on_when_nonzero, nullopt, false},
        {"default-off 3", win_api::on_when_nonzero, 3u, true},
    };
    // Each row calls its own reader through the function pointer, so one loop covers five
    // different readers.
    for (const auto& c : cases) EXPECT_EQ(c.read(c.stored), c.expected) << c.what;
}

TEST(PersonalizationValues, EnumeratedValuesFallBackToDefaults) {
    // Only 1 and 2 select a layout; absence or any other number, such as 5, falls back to Default.
    EXPECT_EQ(win_api::start_layout_from(nullopt), win_api::StartLayout::Default);
    EXPECT_EQ(win_api::start_layout_from(1u), win_api::StartLayout::MorePins);
    EXPECT_EQ(win_api::start_layout_from(2u), win_api::StartLayout::MoreRecommendations);
    EXPECT_EQ(win_api::start_layout_from(5u), win_api::StartLayout::Default);

    EXPECT_EQ(win_api::search_box_mode_from(0u), win_api::SearchBoxMode::Hidden);
    EXPECT_EQ(win_api::search_box_mode_from(2u), win_api::SearchBoxMode::SearchBox);
    // 0 and 2 select their modes, while both absence and an unknown 7 fall back to IconAndLabel.
    EXPECT_EQ(win_api::search_box_mode_from(nullopt), win_api::SearchBoxMode::IconAndLabel);
    EXPECT_EQ(win_api::search_box_mode_from(7u), win_api::SearchBoxMode::IconAndLabel);

    // Each of the three theme values reads as true when missing and false on 0, so the all-missing
    // case gives three trues.
    EXPECT_EQ(win_api::theme_settings_from(nullopt, nullopt, nullopt), (win_api::ThemeSettings{true, true, true}));
    EXPECT_EQ(win_api::theme_settings_from(0u, 1u, 0u), (win_api::ThemeSettings{false, true, false}));
}

TEST(PersonalizationValues, ClassicMenuNeedsAnEmptyDefaultValue) {
    // The first argument says whether the key exists and the second is its default value. Only an
    // existing key whose default value is an empty string counts as the classic menu, so a path or
    // an absent default value do not.
    EXPECT_FALSE(win_api::classic_menu_from(false, std::nullopt));
    EXPECT_TRUE(win_api::classic_menu_from(true, std::string()));
    EXPECT_FALSE(win_api::classic_menu_from(true, std::string("C:\\Windows\\System32\\shell32.dll")));
    EXPECT_FALSE(win_api::classic_menu_from(true, std::nullopt));  // key without a default value
}

TEST(PersonalizationValues, ColoursKeepTheLowThreeBytes) {
    // The low byte is red: 0xFF281E0A gives red 0x0A, green 0x1E and blue 0x28.
    EXPECT_EQ(win_api::rgb_from_colorref(0xFF281E0Au), (Rgb{0x0A, 0x1E, 0x28}));  // top byte dropped
    // Packing reverses this: 30 = 0x1E, 34 = 0x22 and 40 = 0x28 give 0x0028221E, with a zero top
    // byte.
    EXPECT_EQ(win_api::colorref_from_rgb(30, 34, 40), 0x0028221Eu);

    struct Case {
        std::optional<std::string> text;
        Rgb expected;
    };
    // Accepted text holds exactly three decimal numbers from 0 to 255, separated by any white
    // space, and a leading plus is allowed. Too few or too many numbers, a value over 255, a minus
    // sign, a non-digit, empty text or no value at all give black.
    const Case cases[] = {
        {"0 99 177", {0, 99, 177}},
        {"  +10\t20  30 ", {10, 20, 30}},
        {"0 99", {0, 0, 0}},
        {"0 99 177 5", {0, 0, 0}},
        {"0 99 300", {0, 0, 0}},
        {"0 -1 2", {0, 0, 0}},
        {"0 x 2", {0, 0, 0}},
        {"", {0, 0, 0}},
        {std::nullopt, {0, 0, 0}},
        {"1\xC2\xA0" "2 3", {1, 2, 3}},  // no-break space is white space too
    };
    // value_or gives rows with no text a readable label in the failure message.
    for (const auto& c : cases) EXPECT_EQ(win_api::parse_background_color(c.text), c.expected) << c.text.value_or("(none)");
}

TEST(WallpaperFitValues, InterfacePositionsAndRegistryTextsRoundTrip) {
    struct Case {
        WallpaperFit fit;
        std::uint32_t position;
        const char* style;
        const char* tile;
        const char* label;
    };
    // Each row ties one fit to its zero-based interface position, its style and tile texts, and
    // its label. Tile and Center share style "0" and differ only by the tile text "1".
    const Case cases[] = {
        {WallpaperFit::Fill, 4, "10", "0", "Fill"},   {WallpaperFit::Fit, 3, "6", "0", "Fit"},
        {WallpaperFit::Stretch, 2, "2", "0", "Stretch"}, {WallpaperFit::Tile, 1, "0", "1", "Tile"},
        {WallpaperFit::Center, 0, "0", "0", "Center"}, {WallpaperFit::Span, 5, "22", "0", "Span"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win_api::wallpaper_position(c.fit), c.position) << c.label;
        EXPECT_EQ(win_api::wallpaper_fit_from_position(c.position), c.fit) << c.label;
        auto texts = win_api::wallpaper_style_texts(c.fit);
        EXPECT_EQ(texts, (win_api::WallpaperStyleTexts{c.style, c.tile})) << c.label;
        // Feeding the generated texts back through the registry reader, with the key present, must
        // give the same fit, so writer and reader agree for each of the six fits.
        EXPECT_EQ(win_api::wallpaper_fit_from_registry(true, std::string(texts.tile_wallpaper),
                                                       std::string(texts.wallpaper_style)),
                  c.fit)
            << c.label;
        EXPECT_EQ(win_api::wallpaper_fit_label(c.fit), c.label);
    }
    // Positions run from 0 to 5, so 6 maps to no fit.
    EXPECT_EQ(win_api::wallpaper_fit_from_position(6), std::nullopt);
}

TEST(WallpaperFitValues, RegistryFallbackRules) {
    using S = std::optional<std::string>;
    // Without the key, the stored texts are ignored and the result is Center.
    EXPECT_EQ(win_api::wallpaper_fit_from_registry(false, S("1"), S("10")), WallpaperFit::Center);  // no key
    EXPECT_EQ(win_api::wallpaper_fit_from_registry(true, S("1"), S("10")), WallpaperFit::Tile);    // tile wins
    // The tile text must equal "1" exactly. " 1" is not trimmed, so the style "10" decides and
    // gives Fill.
    EXPECT_EQ(win_api::wallpaper_fit_from_registry(true, S(" 1"), S("10")), WallpaperFit::Fill);
    EXPECT_EQ(win_api::wallpaper_fit_from_registry(true, std::nullopt, S("6")), WallpaperFit::Fit);
    // An unknown style such as 7 falls back to Center, as do two missing texts.
    EXPECT_EQ(win_api::wallpaper_fit_from_registry(true, S("0"), S("7")), WallpaperFit::Center);
    EXPECT_EQ(win_api::wallpaper_fit_from_registry(true, std::nullopt, std::nullopt), WallpaperFit::Center);
}

// A suffix is removed only when everything after the first underscore is two unsigned decimal
// numbers joined by a lower-case x. Each number may carry a leading '+' and must fit in 32 bits:
// 4294967295 is the largest 32-bit value and 4294967296 is one beyond it. A space, a capital X or
// a missing number keeps the whole stem, and "_1x1" leaves an empty label that still counts as
// suffixed.
TEST(BuiltinWallpapers, LabelDropsOnlyAWellFormedResolutionSuffix) {
    struct Case {
        const char* stem;
        const char* label;
        bool suffixed;
    };
    const Case cases[] = {
        {"img0_3840x2160", "img0", true},
        {"img19", "img19", false},
        {"a_b_1920x1080", "a_b_1920x1080", false},  // the rest after the first "_" is not a size
        {"img_x1080", "img_x1080", false},
        {"img_1920x", "img_1920x", false},
        {"img_+1920x+1080", "img", true},
        {"img_1920X1080", "img_1920X1080", false},
        {"img_4294967295x1", "img", true},
        {"img_4294967296x1", "img_4294967296x1", false},  // overflows 32 bits
        {"img_19 20x10", "img_19 20x10", false},
        {"_1x1", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win_api::wallpaper_label(c.stem), (win_api::WallpaperLabel{c.label, c.suffixed})) << c.stem;
    }
}

TEST(BuiltinWallpapers, ExtensionsAreTheFourPictureKindsInAnyCase) {
    // jpg, jpeg, png and bmp match in any letter case. gif, txt, empty text, a trailing space and
    // the short form jpe are refused.
    for (const char* yes : {"jpg", "JPG", "jpeg", "Png", "bmp"}) EXPECT_TRUE(win_api::is_wallpaper_extension(yes)) << yes;
    for (const char* no : {"gif", "txt", "", "jpg ", "jpe"}) EXPECT_FALSE(win_api::is_wallpaper_extension(no)) << no;
}

TEST(BuiltinWallpapers, OnePathPerLabelPlainBeforeSuffixed) {
    // Builds a candidate as a scan would: the file name after the last backslash, its stem before
    // the last dot, then the label of that stem.
    auto candidate = [](const char* path) {
        std::string p(path);
        std::string name = p.substr(p.find_last_of('\\') + 1);
        auto label = win_api::wallpaper_label(name.substr(0, name.rfind('.')));
        return win_api::WallpaperCandidate{label.label, label.suffixed, p};
    };
    // Found in walk order (the 4K tree first); the plain picture wins over its sized variants.
    auto picked = win_api::pick_builtin_wallpapers({
        candidate("C:\\Windows\\Web\\4K\\Wallpaper\\Windows\\img0_3840x2160.jpg"),
        candidate("C:\\Windows\\Web\\4K\\Wallpaper\\Windows\\img0_1920x1200.jpg"),
        candidate("C:\\Windows\\Web\\Wallpaper\\Windows\\img0.jpg"),
        // Only sized variants: the one whose path sorts first by components.
        candidate("C:\\Windows\\Web\\4K\\Wallpaper\\Windows\\img5_800x600.jpg"),
        candidate("C:\\Windows\\Web\\4K\\Wallpaper\\Windows\\img5_1024x768.jpg"),
        candidate("C:\\Windows\\Web\\Wallpaper\\Theme\\img1.jpg"),
        candidate("C:\\Windows\\Web\\Wallpaper\\Flow\\img1.png"),
    });
    // For img0 the plain picture wins even though it was found third. For img5 both files are
    // sized, and "img5_1024x768" sorts before "img5_800x600" because '1' < '8'. For img1 both are
    // plain, and "Flow" sorts before "Theme". The expected list follows the labels img0, img1,
    // img5 rather than the order found.
    EXPECT_EQ(picked, (std::vector<std::string>{
                          "C:\\Windows\\Web\\Wallpaper\\Windows\\img0.jpg",
                          "C:\\Windows\\Web\\Wallpaper\\Flow\\img1.png",
                          "C:\\Windows\\Web\\4K\\Wallpaper\\Windows\\img5_1024x768.jpg",
                      }));
}

// A space (0x20) sorts before a backslash (0x5C), so a raw text comparison would keep "a b".
// Compared component by component, "a" is a prefix of "a b" and wins.
TEST(BuiltinWallpapers, PathsCompareByComponentsNotRawText) {
    // As raw text "a b" sorts before "a\\"; as components "a" sorts before "a b".
    auto picked = win_api::pick_builtin_wallpapers({
        {"x", false, "C:\\W\\a b\\x.jpg"},
        {"x", false, "C:\\W\\a\\x.jpg"},
    });
    EXPECT_EQ(picked, (std::vector<std::string>{"C:\\W\\a\\x.jpg"}));
}

TEST(MonitorWallpapers, LabelsCountFromOne) {
    // The index is zero-based and the label one-based.
    EXPECT_EQ(win_api::monitor_label(0), "Monitor 1");
    EXPECT_EQ(win_api::monitor_label(2), "Monitor 3");
}

// Kinds are given as raw numbers cast to the enum, so each row pins a kind's numeric value to its
// key path, value name, DWORD data and the area named when the change is announced. Kinds 11 and
// 12 show the two inverted encodings. Showing extensions writes HideFileExt 0 and hiding writes 1,
// while showing hidden files writes Hidden 1 and hiding writes 2.
TEST(PersonalizationWriter, EveryKindWritesItsValueAndAnnouncesItsArea) {
    constexpr const char* kPersonalize = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    constexpr const char* kAdvanced = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
    constexpr const char* kColour = "ImmersiveColorSet";
    constexpr const char* kShell = "ShellState";
    struct Case {
        std::uint8_t kind;
        std::uint8_t value;
        const char* key;
        const char* name;
        std::uint32_t data;
        const char* area;
    };
    const Case cases[] = {
        {0, 1, kPersonalize, "AppsUseLightTheme", 1, kColour},
        {1, 0, kPersonalize, "SystemUsesLightTheme", 0, kColour},
        {2, 1, kPersonalize, "EnableTransparency", 1, kColour},
        {3, 0, kAdvanced, "TaskbarAl", 0, kShell},
        {5, 1, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced\\TaskbarDeveloperSettings",
         "TaskbarEndTask", 1, kShell},
        {6, 1, kAdvanced, "ShowSecondsInSystemClock", 1, kShell},
        {7, 2, "Software\\Microsoft\\Windows\\CurrentVersion\\Search", "SearchboxTaskbarMode", 2, kShell},
        {8, 1, kAdvanced, "Start_Layout", 1, kShell},
        {9, 0, kAdvanced, "Start_IrisRecommendations", 0, kShell},
        {10, 0, "Software\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager",
         "SubscribedContent-338387Enabled", 0, kShell},
        {11, 1, kAdvanced, "HideFileExt", 0, kShell},
        {11, 0, kAdvanced, "HideFileExt", 1, kShell},
        {12, 1, kAdvanced, "Hidden", 1, kShell},
        {12, 0, kAdvanced, "Hidden", 2, kShell},
        {15, 1, "Software\\Microsoft\\Windows\\DWM", "ColorPrevalence", 1, kColour},
        {16, 1, kPersonalize, "ColorPrevalence", 1, kColour},
    };
    for (const auto& c : cases) {
        PersonalizationOption option{static_cast<PersonalizationOption::Kind>(c.kind), c.value};
        auto plan = win_api::plan_personalization_write(option);
        // ASSERT ends the row before value() is read on a failed plan.
        ASSERT_TRUE(plan) << plan.error();
        ASSERT_TRUE(std::holds_alternative<win_api::DwordWrite>(plan.value())) << int(c.kind);
        EXPECT_EQ(std::get<win_api::DwordWrite>(plan.value()), (win_api::DwordWrite{c.key, c.name, c.data, c.area}))
            << int(c.kind) << " " << int(c.value);
    }
}

TEST(PersonalizationWriter, NonRegistryKindsAndRefusals) {
    using W = win_api::PersonalizationWrite;
    auto plan = [](PersonalizationOption option) { return win_api::plan_personalization_write(option); };
    // Taskbar auto-hide, classic menu and animations are planned as their own write kinds, not as
    // DWORD writes, with the numeric value turned into a bool.
    EXPECT_EQ(plan({PersonalizationOption::TaskbarAutoHide, 1}).value(), W(win_api::TaskbarAutoHideWrite{true}));
    EXPECT_EQ(plan({PersonalizationOption::ClassicContextMenu, 0}).value(), W(win_api::ClassicMenuWrite{false}));
    EXPECT_EQ(plan({PersonalizationOption::ClassicContextMenu, 1}).value(), W(win_api::ClassicMenuWrite{true}));
    EXPECT_EQ(plan({PersonalizationOption::Animations, 0}).value(), W(win_api::AnimationsWrite{false}));
    // Red, green, blue become the COLORREF whose bytes from the lowest are 30, 34, 40, 0.
    EXPECT_EQ(plan({PersonalizationOption::SolidBackground, 30, 34, 40}).value(),
              W(win_api::SolidBackgroundWrite{0x0028221Eu}));

    // Inverted switches never underflow: any non-zero request means "show".
    EXPECT_EQ(std::get<win_api::DwordWrite>(plan({PersonalizationOption::ShowFileExtensions, 2}).value()).data, 0u);
    // Any non-zero request means "show": a value of 2 for extensions still writes HideFileExt 0,
    // and 9 for hidden files still writes Hidden 1.
    EXPECT_EQ(std::get<win_api::DwordWrite>(plan({PersonalizationOption::ShowHiddenFiles, 9}).value()).data, 1u);

    // 18 lies beyond the kinds the writer knows, so planning fails and the message carries the
    // number.
    auto unknown = plan({static_cast<PersonalizationOption::Kind>(18), 1});
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), "Unknown personalization option 18");
}

TEST(WallpaperSetter, MonitorTextChecks) {
    // No monitor is accepted. A given monitor path must be non-empty and free of NUL characters,
    // and both faults give the same message.
    EXPECT_TRUE(win_api::check_wallpaper_monitor(std::nullopt));
    EXPECT_TRUE(win_api::check_wallpaper_monitor(std::string("\\\\?\\DISPLAY#1")));
    // The three-argument constructor keeps the embedded NUL that a plain literal would cut off.
    for (std::string bad : {std::string(), std::string("a\0b", 3)}) {
        auto checked = win_api::check_wallpaper_monitor(bad);
        ASSERT_FALSE(checked);
        EXPECT_EQ(checked.error(), "Invalid wallpaper monitor path");
    }
    // The path is appended unchanged after a fixed prefix.
    EXPECT_EQ(win_api::wallpaper_missing_text("C:\\x.jpg"), "Wallpaper file does not exist: C:\\x.jpg");
}

}  // namespace
