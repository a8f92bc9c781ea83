#pragma once
// Every look of the window: container, rule and text styles, the eight button looks and the styles
// that take a `Tone`. Each is a pure function of the theme's dark flag (and of its status, tone or
// flag): it takes that scheme's colour roles from `theme.h` and keeps nothing.
//
// Styles with an argument of their own are used through a lambda that captures it, e.g.
//   ui::container(x).style([](const ui::Theme& t) { return card_style(t, true); })
// or through the `*_fn` makers below.
#include <cstdint>

#include "ui/style.h"
#include "ui/theme.h"
#include "zel_app/theme.h"

namespace zel_app {

// ---- Containers, rules and texts -------------------------------------------------------------
ui::ContainerAppearance card_style(const ui::Theme& theme, bool emphasized);
ui::ContainerAppearance section_card_style(const ui::Theme& theme);
ui::ContainerAppearance sidebar_style(const ui::Theme& theme);
ui::ContainerAppearance panel_style(const ui::Theme& theme);
ui::ContainerAppearance search_panel_style(const ui::Theme& theme);
ui::ContainerAppearance tab_tray_style(const ui::Theme& theme);
ui::ContainerAppearance tooltip_style(const ui::Theme& theme);
// A colour swatch: the colour (bytes) as fill whatever the scheme, with the hairline border.
ui::ContainerAppearance outline_style(const ui::Theme& theme, std::uint8_t red, std::uint8_t green,
                                      std::uint8_t blue);
ui::RuleAppearance divider_style(const ui::Theme& theme);

ui::TextAppearance caption_text_style(const ui::Theme& theme);
ui::TextAppearance secondary_text_style(const ui::Theme& theme);
ui::TextAppearance accent_text_style(const ui::Theme& theme);
// The palette's warning and danger colours: the toolkit's own text styles, which give the same
// colours as the warning and danger roles.
using ui::danger_text_style;
using ui::warning_text_style;

// ---- Buttons ----------------------------------------------------------------------------------
ui::ButtonAppearance standard_button_style(const ui::Theme& theme, ui::ButtonStatus status);
ui::ButtonAppearance primary_button_style(const ui::Theme& theme, ui::ButtonStatus status);
ui::ButtonAppearance danger_button_style(const ui::Theme& theme, ui::ButtonStatus status);
// The ghost button in its three inks: the text, warning and danger colours.
ui::ButtonAppearance ghost_button_style(const ui::Theme& theme, ui::ButtonStatus status);
ui::ButtonAppearance warning_ghost_button_style(const ui::Theme& theme, ui::ButtonStatus status);
ui::ButtonAppearance danger_ghost_button_style(const ui::Theme& theme, ui::ButtonStatus status);
ui::ButtonAppearance nav_button_style(const ui::Theme& theme, ui::ButtonStatus status, bool selected);
ui::ButtonAppearance tab_button_style(const ui::Theme& theme, ui::ButtonStatus status, bool selected);
ui::ButtonAppearance chip_button_style(const ui::Theme& theme, ui::ButtonStatus status, bool selected);
ui::ButtonAppearance choice_card_style(const ui::Theme& theme, ui::ButtonStatus status, bool selected);

// ---- Tones ------------------------------------------------------------------------------------
ui::ContainerAppearance badge_style(const ui::Theme& theme, Tone tone);
ui::ContainerAppearance callout_style(const ui::Theme& theme, Tone tone);
ui::ContainerAppearance tone_dot_style(const ui::Theme& theme, Tone tone);
ui::ContainerAppearance tone_block_style(const ui::Theme& theme, Tone tone);
ui::ContainerAppearance nav_indicator_style(const ui::Theme& theme, bool selected);
ui::TextAppearance tone_text_style(const ui::Theme& theme, Tone tone);
ui::ProgressBarAppearance progress_bar_style(const ui::Theme& theme, Tone tone);

// ---- The same with their argument captured, ready for a widget's `style` ----------------------
ui::ContainerStyleFn card_style_fn(bool emphasized);
ui::ContainerStyleFn outline_style_fn(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
ui::ButtonStyleFn nav_button_style_fn(bool selected);
ui::ButtonStyleFn tab_button_style_fn(bool selected);
ui::ButtonStyleFn chip_button_style_fn(bool selected);
ui::ButtonStyleFn choice_card_style_fn(bool selected);
ui::ContainerStyleFn badge_style_fn(Tone tone);
ui::ContainerStyleFn callout_style_fn(Tone tone);
ui::ContainerStyleFn tone_dot_style_fn(Tone tone);
ui::ContainerStyleFn tone_block_style_fn(Tone tone);
ui::ContainerStyleFn nav_indicator_style_fn(bool selected);
ui::TextStyleFn tone_text_style_fn(Tone tone);
ui::ProgressBarStyleFn progress_bar_style_fn(Tone tone);

}  // namespace zel_app
