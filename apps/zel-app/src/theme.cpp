/*
 * Holds two fixed color-role tables, one light and one dark, and derives everything else from
 * them: the base ui::Palette, the app's ThemeColors, and a custom ui::Theme whose extended shades
 * pair each fill with a readable text color. app_theme picks light or dark through
 * effective_dark_theme, then feeds scheme_palette and scheme_colors into custom_theme. tone_color
 * and shade_color later recover the matching role table from a theme only by asking whether it is
 * dark.
 */
#include "zel_app/theme.h"

#include "zel_app/app.h"

namespace zel_app {

namespace {

using ui::Color;

constexpr ColorRoles kLight{
    .background = Color::hex(0xF3F4F6),
    .text = Color::hex(0x1B1F27),
    .secondary_text = Color::hex(0x5A6372),
    .muted = Color::hex(0x868F9E),
    .surface = Color::hex(0xFFFFFF),
    .alternate_surface = Color::hex(0xF6F7F9),
    .panel_fill = Color::hex(0xF5F6F8),
    .panel_border = Color::hex(0xE5E8ED),
    .hairline = Color::hex(0xDDE1E7),
    .chrome = Color::hex(0xEAECF0),
    .track = Color::hex(0xE3E7ED),
    .primary = Color::hex(0x005FB8),
    .success = Color::hex(0x0F7B3F),
    .warning = Color::hex(0x9A5B00),
    .danger = Color::hex(0xC42B1C),
    .on_primary_text = Color::hex(0xFFFFFF),
    .on_danger_text = Color::hex(0xFFFFFF),
    .soft_shadow = Color::hex(0x0F172A),
    .deep_shadow = Color::hex(0x000000),
    .border = Color::hex(0xC4CAD3),
    .strong_border = Color::hex(0xA9B0BB),
};

constexpr ColorRoles kDark{
    .background = Color::hex(0x16181D),
    .text = Color::hex(0xE9EDF3),
    .secondary_text = Color::hex(0xA1A9B7),
    .muted = Color::hex(0x737C8B),
    .surface = Color::hex(0x1F2229),
    .alternate_surface = Color::hex(0x262A32),
    .panel_fill = Color::hex(0x191C21),
    .panel_border = Color::hex(0x292D35),
    .hairline = Color::hex(0x2D323B),
    .chrome = Color::hex(0x111317),
    .track = Color::hex(0x2C313A),
    .primary = Color::hex(0x6CB6FF),
    .success = Color::hex(0x6FCF97),
    .warning = Color::hex(0xF2C063),
    .danger = Color::hex(0xFF8A80),
    .on_primary_text = Color::hex(0x0A1A2C),
    .on_danger_text = Color::hex(0x2A0A07),
    .soft_shadow = Color::hex(0x000000),
    .deep_shadow = Color::hex(0x000000),
    .border = Color::hex(0x3B414C),
    .strong_border = Color::hex(0x535B68),
};

}  // namespace

// Every role lookup goes through this choice, so light and dark must define the same set of roles.
const ColorRoles& color_roles(bool dark) { return dark ? kDark : kLight; }

const ColorRoles& color_roles(const ui::Theme& theme) { return color_roles(theme.is_dark()); }

// Shading color is white over dark themes and black over light ones.
ui::Color shade_color(const ui::Theme& theme) { return theme.is_dark() ? ui::kWhite : ui::kBlack; }

ui::Palette scheme_palette(bool dark) {
    const ColorRoles& r = color_roles(dark);
    return ui::Palette{r.background, r.text, r.primary, r.success, r.warning, r.danger};
}

ThemeColors scheme_colors(bool dark) {
    const ColorRoles& r = color_roles(dark);
    // is_light is stored as 1 for light and 0 for dark; custom_theme reads it back to choose the
    // role table again.
    return ThemeColors{r.surface, r.alternate_surface, r.text, r.muted, r.primary, std::uint8_t(dark ? 0 : 1)};
}

ui::Theme custom_theme(std::string name, const ui::Palette& palette, const ThemeColors& colors) {
    // A zero is_light selects the dark role table, and any nonzero value selects the light one.
    const ColorRoles& roles = color_roles(colors.is_light == 0);
    // Each extended shade is built with readable_pair against the scheme's text color. Background
    // shades come from the two surfaces and the two border roles, the weak primary shade from
    // primary at 35% alpha, and the secondary base from the muted color.
    return ui::Theme(std::move(name), palette, [&](ui::ExtendedPalette& shades) {
        auto readable = [&](Color fill) { return ui::readable_pair(fill, colors.text); };
        shades.background.weak = readable(colors.surface);
        shades.background.neutral = readable(colors.alternate_surface);
        shades.background.strong = readable(roles.border);
        shades.background.strongest = readable(roles.strong_border);
        shades.primary.weak = readable(colors.primary.with_alpha(0.35f));
        shades.secondary.base = readable(colors.muted);
    });
}

ui::Theme app_theme(const App& app) {
    bool dark = effective_dark_theme(app) == ThemeChoice::Dark;
    return custom_theme(dark ? kDarkThemeName : kLightThemeName, scheme_palette(dark), scheme_colors(dark));
}

ui::Color tone_color(const ui::Theme& theme, Tone tone) {
    const ColorRoles& r = color_roles(theme);
    switch (tone) {
        case Tone::Accent: return r.primary;
        case Tone::Success: return r.success;
        case Tone::Warning: return r.warning;
        case Tone::Danger: return r.danger;
        case Tone::Neutral: return r.secondary_text;
    }
    // Reached only for a Tone value outside the listed enumerators; it falls back to secondary
    // text, the same as Neutral.
    return r.secondary_text;
}

}  // namespace zel_app
