#pragma once
// The window's two colour schemes, "Quorvane Dark" and "Quorvane Light": the palette and the
// colours handed to the toolkit, the fixed colour roles every style of the window reads, the tone
// of badges and banners, and the theme the toolkit draws with.
//
// Styles never read colours out of the toolkit theme: they ask it only whether it is dark and take
// the roles of that scheme from here, so both schemes are fixed tables.
#include <cstdint>
#include <string>

#include "ui/color.h"
#include "ui/theme.h"

namespace zel_app {

struct App;

inline constexpr const char* kDarkThemeName = "Quorvane Dark";
inline constexpr const char* kLightThemeName = "Quorvane Light";

// The colour role of badges, banners, bars, marks and dots.
enum class Tone : std::uint8_t { Accent, Success, Warning, Danger, Neutral };

// What `custom_theme` adjusts the toolkit's generated shades with, besides the palette.
struct ThemeColors {
    ui::Color surface;
    ui::Color alternate_surface;
    ui::Color text;
    ui::Color muted;
    ui::Color primary;
    std::uint8_t is_light = 0;
};

// Every colour the window's own styles use, for one scheme.
struct ColorRoles {
    ui::Color background;  // the window
    ui::Color text;
    ui::Color secondary_text;
    ui::Color muted;
    ui::Color surface;
    ui::Color alternate_surface;
    ui::Color panel_fill;
    ui::Color panel_border;
    ui::Color hairline;
    ui::Color chrome;
    ui::Color track;
    ui::Color primary;
    ui::Color success;
    ui::Color warning;
    ui::Color danger;
    ui::Color on_primary_text;
    ui::Color on_danger_text;
    ui::Color soft_shadow;
    ui::Color deep_shadow;
    ui::Color border;         // used only by `custom_theme`
    ui::Color strong_border;  // used only by `custom_theme`
};

const ColorRoles& color_roles(bool dark);
// The roles of the scheme the theme belongs to, by its dark flag alone.
const ColorRoles& color_roles(const ui::Theme& theme);
// Black in the light scheme, white in the dark one: what hover and press move fills toward.
ui::Color shade_color(const ui::Theme& theme);

ui::Palette scheme_palette(bool dark);
ThemeColors scheme_colors(bool dark);

// The toolkit theme: the shades generated from the palette, six of them replaced by the scheme's
// surfaces, borders, weak primary and muted colour. Builds a new record on every call.
ui::Theme custom_theme(std::string name, const ui::Palette& palette, const ThemeColors& colors);

// The theme of the window for the state: the scheme `effective_dark_theme` chooses.
ui::Theme app_theme(const App& app);

// The colour of a tone in the theme's scheme.
ui::Color tone_color(const ui::Theme& theme, Tone tone);

}  // namespace zel_app
