// The two colour schemes, the toolkit theme built from them and the colours every style gives.
#include <gtest/gtest.h>

#include <functional>

#include "zel_app/app.h"
#include "zel_app/styles.h"
#include "zel_app/theme.h"

using namespace zel_app;
using ui::ButtonStatus;
using ui::to_hex;

namespace {

ui::Theme scheme(bool dark) {
    return custom_theme(dark ? kDarkThemeName : kLightThemeName, scheme_palette(dark), scheme_colors(dark));
}

const ui::Theme& light() {
    static const ui::Theme t = scheme(false);
    return t;
}
const ui::Theme& dark() {
    static const ui::Theme t = scheme(true);
    return t;
}

ui::Color bg(const ui::ButtonAppearance& a) { return a.background.value_or(ui::kTransparent); }
ui::Color bg(const ui::ContainerAppearance& a) { return a.background.value_or(ui::kTransparent); }

// Worked values are rounded to bytes; a channel exactly half-way between two bytes may round either
// way in single precision, so each channel may differ by one.
::testing::AssertionResult same_bytes(std::uint32_t got, std::uint32_t expected) {
    for (int shift : {16, 8, 0}) {
        int a = int(got >> shift & 0xFF), b = int(expected >> shift & 0xFF);
        if (a - b > 1 || b - a > 1)
            return ::testing::AssertionFailure() << std::hex << "got #" << got << ", expected #" << expected;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// Each colour the window draws with, as both schemes give it, byte by byte.
TEST(Styles, WorkedColoursOfBothSchemes) {
    using S = ButtonStatus;
    struct Case {
        const char* what;
        std::function<ui::Color(const ui::Theme&)> colour;
        std::uint32_t light, dark;
    };
    const Case cases[] = {
        {"window background", [](auto& t) { return t.palette().background; }, 0xF3F4F6, 0x16181D},
        {"emphasized card fill", [](auto& t) { return bg(card_style(t, true)); }, 0xF6F9FD, 0x242B36},
        {"emphasized card border", [](auto& t) { return card_style(t, true).border.color; }, 0x9FBDDA, 0x3F5772},
        {"plain card fill", [](auto& t) { return bg(card_style(t, false)); }, 0xFFFFFF, 0x1F2229},
        {"search panel border", [](auto& t) { return search_panel_style(t).border.color; }, 0x90B3D7, 0x436080},
        {"panel fill", [](auto& t) { return bg(panel_style(t)); }, 0xF5F6F8, 0x191C21},
        {"panel border", [](auto& t) { return panel_style(t).border.color; }, 0xE5E8ED, 0x292D35},
        {"sidebar", [](auto& t) { return bg(sidebar_style(t)); }, 0xEAECF0, 0x111317},
        {"tab tray", [](auto& t) { return bg(tab_tray_style(t)); }, 0xEAECF0, 0x111317},
        {"divider", [](auto& t) { return divider_style(t).color; }, 0xDDE1E7, 0x2D323B},
        {"caption text", [](auto& t) { return *caption_text_style(t).color; }, 0x868F9E, 0x737C8B},
        {"secondary text", [](auto& t) { return *secondary_text_style(t).color; }, 0x5A6372, 0xA1A9B7},
        {"accent text", [](auto& t) { return *accent_text_style(t).color; }, 0x005FB8, 0x6CB6FF},
        {"warning text", [](auto& t) { return *warning_text_style(t).color; }, 0x9A5B00, 0xF2C063},
        {"danger text", [](auto& t) { return *danger_text_style(t).color; }, 0xC42B1C, 0xFF8A80},
        {"standard button pressed", [](auto& t) { return bg(standard_button_style(t, S::Pressed)); }, 0xF5F6F8, 0x191C21},
        {"standard button hovered", [](auto& t) { return bg(standard_button_style(t, S::Hovered)); }, 0xF6F7F9, 0x262A32},
        {"primary button", [](auto& t) { return bg(primary_button_style(t, S::Active)); }, 0x005FB8, 0x6CB6FF},
        {"primary button label", [](auto& t) { return primary_button_style(t, S::Active).text_color; }, 0xFFFFFF, 0x0A1A2C},
        {"primary button hovered", [](auto& t) { return bg(primary_button_style(t, S::Hovered)); }, 0x0056A6, 0x7BBDFF},
        {"primary button pressed", [](auto& t) { return bg(primary_button_style(t, S::Pressed)); }, 0x004E97, 0x86C3FF},
        {"primary button disabled", [](auto& t) { return bg(primary_button_style(t, S::Disabled)); }, 0xC7DCEF, 0x304358},
        {"danger button label", [](auto& t) { return danger_button_style(t, S::Active).text_color; }, 0xFFFFFF, 0x2A0A07},
        {"danger button hovered", [](auto& t) { return bg(danger_button_style(t, S::Hovered)); }, 0xB02719, 0xFF968D},
        {"danger button pressed", [](auto& t) { return bg(danger_button_style(t, S::Pressed)); }, 0xA12317, 0xFF9F97},
        {"danger button disabled", [](auto& t) { return bg(danger_button_style(t, S::Disabled)); }, 0xF3D5D2, 0x4C373A},
        {"ghost fill", [](auto& t) { return bg(ghost_button_style(t, S::Active)); }, 0xF6F6F6, 0x272A31},
        {"ghost border", [](auto& t) { return ghost_button_style(t, S::Active).border.color; }, 0xA8AAAD, 0x6C6F76},
        {"warning ghost hovered fill", [](auto& t) { return bg(warning_ghost_button_style(t, S::Hovered)); }, 0xF4EDE3,
         0x36332F},
        {"warning ghost hovered border",
         [](auto& t) { return warning_ghost_button_style(t, S::Hovered).border.color; }, 0xC29D66, 0x9E814C},
        {"danger ghost pressed fill", [](auto& t) { return bg(danger_ghost_button_style(t, S::Pressed)); }, 0xF5DBD8,
         0x453438},
        {"danger ghost pressed border", [](auto& t) { return danger_ghost_button_style(t, S::Pressed).border.color; },
         0xD36257, 0xC56F69},
        {"unselected navigation label", [](auto& t) { return nav_button_style(t, S::Active, false).text_color; },
         0x313741, 0xD0D5DE},
        {"selected choice card", [](auto& t) { return bg(choice_card_style(t, S::Active, true)); }, 0xEBF2F9, 0x2A3747},
        {"accent callout", [](auto& t) { return bg(callout_style(t, Tone::Accent)); }, 0xEDF4FA, 0x283443},
        {"success callout", [](auto& t) { return bg(callout_style(t, Tone::Success)); }, 0xEEF6F2, 0x293736},
        {"warning callout", [](auto& t) { return bg(callout_style(t, Tone::Warning)); }, 0xF8F4ED, 0x383530},
        {"danger callout", [](auto& t) { return bg(callout_style(t, Tone::Danger)); }, 0xFBF0EF, 0x3A2E33},
        {"neutral callout", [](auto& t) { return bg(callout_style(t, Tone::Neutral)); }, 0xF3F4F5, 0x2F323A},
        {"neutral badge text", [](auto& t) { return *badge_style(t, Tone::Neutral).text_color; }, 0x5A6372, 0xA1A9B7},
        {"accent badge text", [](auto& t) { return *badge_style(t, Tone::Accent).text_color; }, 0x005FB8, 0x6CB6FF},
        {"success dot", [](auto& t) { return bg(tone_dot_style(t, Tone::Success)); }, 0x0F7B3F, 0x6FCF97},
        {"warning mark", [](auto& t) { return *tone_text_style(t, Tone::Warning).color; }, 0x9A5B00, 0xF2C063},
        {"danger block", [](auto& t) { return bg(tone_block_style(t, Tone::Danger)); }, 0xC42B1C, 0xFF8A80},
        {"selection bar", [](auto& t) { return bg(nav_indicator_style(t, true)); }, 0x005FB8, 0x6CB6FF},
        {"progress track", [](auto& t) { return progress_bar_style(t, Tone::Accent).background; }, 0xE3E7ED, 0x2C313A},
        {"progress bar", [](auto& t) { return progress_bar_style(t, Tone::Success).bar; }, 0x0F7B3F, 0x6FCF97},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(same_bytes(to_hex(c.colour(light())), c.light)) << c.what << " (light)";
        EXPECT_TRUE(same_bytes(to_hex(c.colour(dark())), c.dark)) << c.what << " (dark)";
    }
}

TEST(Theme, CustomThemeReplacesSixShadesAndKeepsTheDarkFlag) {
    for (bool is_dark : {false, true}) {
        const ui::Theme& t = is_dark ? dark() : light();
        SCOPED_TRACE(t.name());
        EXPECT_EQ(t.is_dark(), is_dark);
        EXPECT_EQ(t.name(), is_dark ? "Quorvane Dark" : "Quorvane Light");
        const auto& shades = t.extended();
        EXPECT_EQ(to_hex(shades.background.weak.color), is_dark ? 0x1F2229u : 0xFFFFFFu);
        EXPECT_EQ(to_hex(shades.background.neutral.color), is_dark ? 0x262A32u : 0xF6F7F9u);
        EXPECT_EQ(to_hex(shades.background.strong.color), is_dark ? 0x3B414Cu : 0xC4CAD3u);
        EXPECT_EQ(to_hex(shades.background.strongest.color), is_dark ? 0x535B68u : 0xA9B0BBu);
        EXPECT_EQ(to_hex(shades.secondary.base.color), is_dark ? 0x737C8Bu : 0x868F9Eu);
        ui::Color weak_primary = shades.primary.weak.color;
        EXPECT_EQ(weak_primary.a, 0.35f);
        EXPECT_EQ(to_hex(weak_primary), is_dark ? 0x6CB6FFu : 0x005FB8u);
        // The shades not replaced are the toolkit's own, generated from the palette.
        auto generated = ui::ExtendedPalette::generate(scheme_palette(is_dark));
        EXPECT_EQ(shades.background.base, generated.background.base);
        EXPECT_EQ(shades.danger.strong, generated.danger.strong);
    }
}

TEST(Theme, FollowWindowsIsDarkUntilTheOverviewReportsALightAppTheme) {
    App app;
    app.theme = ThemeChoice::FollowWindows;
    EXPECT_TRUE(app_theme(app).is_dark());
    auto overview = std::make_shared<PageSnapshot>();
    overview->system_info = win_api::SystemInfo{};
    overview->system_info->apps_light = true;
    app.page_data[section_key(Section::Overview)] = overview;
    EXPECT_EQ(app_theme(app).name(), "Quorvane Light");
    app.theme = ThemeChoice::Dark;
    EXPECT_EQ(app_theme(app).name(), "Quorvane Dark");
    app.theme = ThemeChoice::Light;
    EXPECT_FALSE(app_theme(app).is_dark());
}

// The rules by status and selection that the colour table does not show.
TEST(Styles, StatusAndSelectionRules) {
    using S = ButtonStatus;
    for (const ui::Theme* t : {&light(), &dark()}) {
        SCOPED_TRACE(t->name());
        // A selected navigation button looks the same idle, hovered or disabled; pressing changes it.
        EXPECT_EQ(nav_button_style(*t, S::Active, true), nav_button_style(*t, S::Hovered, true));
        EXPECT_EQ(nav_button_style(*t, S::Active, true), nav_button_style(*t, S::Disabled, true));
        EXPECT_NE(nav_button_style(*t, S::Active, true), nav_button_style(*t, S::Pressed, true));
        // Unselected navigation and tab buttons paint nothing idle or disabled.
        for (S s : {S::Active, S::Disabled}) {
            EXPECT_FALSE(nav_button_style(*t, s, false).background);
            EXPECT_FALSE(tab_button_style(*t, s, false).background);
        }
        EXPECT_TRUE(tab_button_style(*t, S::Hovered, false).background);
        // Selected chips and tabs ignore the status, disabled included.
        for (S s : {S::Hovered, S::Pressed, S::Disabled}) {
            EXPECT_EQ(chip_button_style(*t, s, true), chip_button_style(*t, S::Active, true));
            EXPECT_EQ(tab_button_style(*t, s, true), tab_button_style(*t, S::Active, true));
        }
        EXPECT_EQ(chip_button_style(*t, S::Disabled, true).text_color, color_roles(*t).primary);
        // The primary button keeps a transparent border when disabled; the danger button has none.
        EXPECT_EQ(primary_button_style(*t, S::Disabled).border.width, 1);
        EXPECT_EQ(primary_button_style(*t, S::Disabled).border.color.a, 0);
        EXPECT_EQ(primary_button_style(*t, S::Active).border.color, ui::kBlack.with_alpha(0.08f));
        for (S s : {S::Active, S::Hovered, S::Pressed, S::Disabled}) EXPECT_EQ(danger_button_style(*t, s).border.width, 0);
        // Disabled labels: the text at alpha 0.45 on the filled buttons, the muted role elsewhere.
        EXPECT_EQ(primary_button_style(*t, S::Disabled).text_color, color_roles(*t).text.with_alpha(0.45f));
        EXPECT_EQ(danger_button_style(*t, S::Disabled).text_color, color_roles(*t).text.with_alpha(0.45f));
        for (auto style : {standard_button_style, ghost_button_style})
            EXPECT_EQ(style(*t, S::Disabled).text_color, color_roles(*t).muted);
        EXPECT_EQ(chip_button_style(*t, S::Disabled, false).text_color, color_roles(*t).muted);
        EXPECT_EQ(choice_card_style(*t, S::Disabled, false).text_color, color_roles(*t).muted);
        // The standard button drops its shadow when disabled.
        EXPECT_GT(standard_button_style(*t, S::Active).shadow.color.a, 0);
        EXPECT_EQ(standard_button_style(*t, S::Disabled).shadow, ui::Shadow{});
        // Plain cards and section cards look alike; tray and swatch leave the text colour alone.
        EXPECT_EQ(card_style(*t, false), section_card_style(*t));
        EXPECT_FALSE(tab_tray_style(*t).text_color);
        EXPECT_FALSE(outline_style(*t, 255, 255, 255).text_color);
        EXPECT_EQ(to_hex(bg(outline_style(*t, 255, 255, 255))), 0xFFFFFFu);
        EXPECT_TRUE(panel_style(*t).text_color);
        // Nothing painted for an unselected section's bar; its radius still 2.
        EXPECT_FALSE(nav_indicator_style(*t, false).background);
        // Badge borders are at alpha 0.30 in both schemes; progress bars are pills.
        EXPECT_EQ(badge_style(*t, Tone::Danger).border.color.a, 0.30f);
        EXPECT_EQ(progress_bar_style(*t, Tone::Accent).border.radius, 20);
    }
    EXPECT_EQ(badge_style(light(), Tone::Accent).background->a, 0.10f);
    EXPECT_EQ(badge_style(dark(), Tone::Accent).background->a, 0.16f);
    // Hover moves the filled buttons toward black in the light scheme, toward white in the dark one.
    EXPECT_LT(bg(primary_button_style(light(), S::Hovered)).g, bg(primary_button_style(light(), S::Active)).g);
    EXPECT_GT(bg(primary_button_style(dark(), S::Hovered)).r, bg(primary_button_style(dark(), S::Active)).r);
    // The dark scheme's soft shadow is black.
    EXPECT_EQ(to_hex(card_style(dark(), false).shadow.color), 0x000000u);
    EXPECT_EQ(to_hex(card_style(light(), false).shadow.color), 0x0F172Au);
}

// A control's state must read at 3:1 against what surrounds it: an off switch on a card, on a panel
// and on the window, and the current choice of a choice list (selected, so not pressable) keeps
// the selected look instead of greying out.
TEST(Theme, OffSwitchesAndTheCurrentChoiceStandOutFromTheirBackground) {
    for (bool is_dark : {false, true}) {
        const ui::Theme& t = is_dark ? dark() : light();
        SCOPED_TRACE(t.name());
        const ColorRoles& r = color_roles(t);
        for (auto status : {ui::ToggleStatus::Active, ui::ToggleStatus::Hovered}) {
            ui::TogglerAppearance off = ui::default_toggler_style(t, status, false);
            ASSERT_GE(off.border_width, 1.f);
            for (ui::Color behind : {r.surface, r.panel_fill, t.palette().background}) {
                EXPECT_GE(ui::contrast_ratio(off.background_border, behind), 3.f) << to_hex(behind);
                EXPECT_GE(ui::contrast_ratio(off.foreground, behind), 3.f) << to_hex(behind);
            }
            // The track's own fill (hovered: the alternate surface) does not swallow the knob.
            if (off.background.a > 0) {
                EXPECT_GE(ui::contrast_ratio(off.foreground, off.background), 3.f);
            }
            ui::TogglerAppearance on = ui::default_toggler_style(t, status, true);
            EXPECT_GE(ui::contrast_ratio(on.background, r.surface), 3.f);
        }
        // The palette stays as it is: the outline is the toolkit's strong secondary shade.
        EXPECT_EQ(ui::default_toggler_style(t, ui::ToggleStatus::Active, false).foreground,
                  t.extended().secondary.strong.color);

        ui::ButtonAppearance current = choice_card_style(t, ButtonStatus::Disabled, true);
        EXPECT_EQ(current, choice_card_style(t, ButtonStatus::Active, true));
        EXPECT_GE(ui::contrast_ratio(current.text_color, bg(current)), 4.5f);
    }
}
