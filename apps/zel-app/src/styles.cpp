/*
 * Defines the theme-dependent appearances for containers, rules, texts, buttons and tone-coloured
 * elements. Each style reads its colours from color_roles or tone_color for the given theme.
 * by_scheme picks separate numbers for light and dark schemes, usually a stronger alpha or mix in
 * dark. Private helpers build the shared shapes: boxed fills a container, while filled_button and
 * ghost map a button status to colours. The closing *_fn functions capture a flag or tone in a
 * lambda, so the caller supplies only the theme, plus the status for buttons.
 */
#include "zel_app/styles.h"

namespace zel_app {

namespace {

using ui::ButtonAppearance;
using ui::ButtonStatus;
using ui::Color;
using ui::ContainerAppearance;
using ui::mix;
using ui::Theme;

// One value per scheme.
float by_scheme(const Theme& t, float light, float dark) { return t.is_dark() ? dark : light; }

// Uses the palette's soft_shadow colour at alpha 0.07 in light schemes and 0.32 in dark ones,
// where a faint shadow would hardly show.
ui::Shadow soft_shadow(const Theme& t, ui::Vector offset, float blur) {
    return {color_roles(t).soft_shadow.with_alpha(by_scheme(t, 0.07f, 0.32f)), offset, blur};
}

// Borders are written as colour, width and radius, matching the brace initialisers used
// throughout. Without a shadow argument, the appearance keeps a default-built shadow.
ContainerAppearance boxed(Color text, Color background, ui::Border border, ui::Shadow shadow = {}) {
    ContainerAppearance a;
    a.text_color = text;
    a.background = background;
    a.border = border;
    a.shadow = shadow;
    return a;
}

// The faint fill of a hovered (pressed) unselected navigation or tab button.
Color veil(const Theme& t, float light_alpha, float dark_alpha) {
    // shade_color at low alpha tints whatever surface lies beneath instead of replacing it.
    return shade_color(t).with_alpha(by_scheme(t, light_alpha, dark_alpha));
}

// Hovered and pressed darken the fill by mixing in 10% and 18% of shade_color. Disabled mixes only
// disabled_mix of the fill into the surface and fades the label to 45% of the text colour. With
// primary's 0.22, a disabled button is mostly surface.
ButtonAppearance filled_button(const Theme& t, ButtonStatus status, Color fill, Color label, float disabled_mix) {
    const ColorRoles& r = color_roles(t);
    ButtonAppearance a;
    switch (status) {
        case ButtonStatus::Active: a.background = fill; a.text_color = label; break;
        case ButtonStatus::Hovered: a.background = mix(fill, shade_color(t), 0.10f); a.text_color = label; break;
        case ButtonStatus::Pressed: a.background = mix(fill, shade_color(t), 0.18f); a.text_color = label; break;
        case ButtonStatus::Disabled:
            a.background = mix(r.surface, fill, disabled_mix);
            a.text_color = r.text.with_alpha(0.45f);
            break;
    }
    // The radius is set after the switch so that every status shares it.
    a.border.radius = 6;
    return a;
}

ButtonAppearance ghost(const Theme& t, ButtonStatus status, Color ink) {
    const ColorRoles& r = color_roles(t);
    // fill and edge are fractions of ink mixed into the surface. At rest they give a 4% background
    // and a 38% border; both rise on hover and press and fall when disabled.
    float fill = 0.04f, edge = 0.38f;
    switch (status) {
        case ButtonStatus::Active: break;
        case ButtonStatus::Hovered: fill = 0.11f; edge = 0.60f; break;
        case ButtonStatus::Pressed: fill = 0.17f; edge = 0.74f; break;
        case ButtonStatus::Disabled: fill = 0.02f; edge = 0.20f; break;
    }
    ButtonAppearance a;
    a.background = mix(r.surface, ink, fill);
    // Disabled ghosts swap the ink for muted text, so even warning and danger ghosts lose their
    // colour.
    a.text_color = status == ButtonStatus::Disabled ? r.muted : ink;
    a.border = {mix(r.surface, ink, edge), 1, 6};
    return a;
}

}  // namespace

// ---- Containers, rules and texts -------------------------------------------------------------

ContainerAppearance card_style(const Theme& t, bool emphasized) {
    const ColorRoles& r = color_roles(t);
    // Plain cards get radius 8 and a light shadow. Emphasized cards tint the surface 3.5% (light)
    // or 6% (dark) toward primary and pull the border 28% toward primary. They also round to 10
    // and use a deeper shadow.
    if (!emphasized) return boxed(r.text, r.surface, {r.hairline, 1, 8}, soft_shadow(t, {0, 1}, 3));
    return boxed(r.text, mix(r.surface, r.primary, by_scheme(t, 0.035f, 0.06f)), {mix(r.hairline, r.primary, 0.28f), 1, 10},
                 soft_shadow(t, {0, 2}, 6));
}

// Section cards are plain, unemphasized cards.
ContainerAppearance section_card_style(const Theme& t) { return card_style(t, false); }

// Only the text colour and chrome background are set; border and shadow stay default.
ContainerAppearance sidebar_style(const Theme& t) {
    ContainerAppearance a;
    a.text_color = color_roles(t).text;
    a.background = color_roles(t).chrome;
    return a;
}

ContainerAppearance panel_style(const Theme& t) {
    const ColorRoles& r = color_roles(t);
    return boxed(r.text, r.panel_fill, {r.panel_border, 1, 6});
}

ContainerAppearance search_panel_style(const Theme& t) {
    const ColorRoles& r = color_roles(t);
    // The search panel floats over the page. It gets a border tinted 35% toward primary and the
    // strongest shadow in this file: offset 8 down, blur 24.
    return boxed(r.text, r.surface, {mix(r.hairline, r.primary, 0.35f), 1, 10},
                 {r.deep_shadow.with_alpha(by_scheme(t, 0.18f, 0.50f)), {0, 8}, 24});
}

ContainerAppearance tab_tray_style(const Theme& t) {
    const ColorRoles& r = color_roles(t);
    ContainerAppearance a;
    a.background = r.chrome;
    a.border = {r.panel_border, 1, 8};
    return a;
}

ContainerAppearance tooltip_style(const Theme& t) {
    const ColorRoles& r = color_roles(t);
    return boxed(r.text, r.surface, {r.hairline, 1, 6}, {r.deep_shadow.with_alpha(by_scheme(t, 0.14f, 0.45f)), {0, 4}, 12});
}

// The background uses the given bytes regardless of theme; only the border follows the theme.
ContainerAppearance outline_style(const Theme& t, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    ContainerAppearance a;
    a.background = Color::rgb8(red, green, blue);
    a.border = {color_roles(t).hairline, 1, 6};
    return a;
}

ui::RuleAppearance divider_style(const Theme& t) { return {color_roles(t).hairline, 0, true}; }

ui::TextAppearance caption_text_style(const Theme& t) { return {color_roles(t).muted}; }
ui::TextAppearance secondary_text_style(const Theme& t) { return {color_roles(t).secondary_text}; }
ui::TextAppearance accent_text_style(const Theme& t) { return {color_roles(t).primary}; }

// ---- Buttons ----------------------------------------------------------------------------------

ButtonAppearance standard_button_style(const Theme& t, ButtonStatus status) {
    // Hover, press and disabled only change which surface role fills the background. Disabled also
    // mutes the text and clears the shadow.
    const ColorRoles& r = color_roles(t);
    ButtonAppearance a;
    a.text_color = r.text;
    a.border = {r.hairline, 1, 6};
    a.shadow = soft_shadow(t, {0, 0.5f}, 1.5f);
    switch (status) {
        case ButtonStatus::Active: a.background = r.surface; break;
        case ButtonStatus::Hovered: a.background = r.alternate_surface; break;
        case ButtonStatus::Pressed: a.background = r.panel_fill; break;
        case ButtonStatus::Disabled:
            a.background = r.surface;
            a.text_color = r.muted;
            a.shadow = {};
            break;
    }
    return a;
}

ButtonAppearance primary_button_style(const Theme& t, ButtonStatus status) {
    const ColorRoles& r = color_roles(t);
    ButtonAppearance a = filled_button(t, status, r.primary, r.on_primary_text, 0.22f);
    a.border.width = 1;
    // The enabled primary button gets an 8% black edge. A disabled one keeps width 1 but with a
    // transparent colour.
    a.border.color = status == ButtonStatus::Disabled ? ui::kTransparent : ui::kBlack.with_alpha(0.08f);
    return a;
}

ButtonAppearance danger_button_style(const Theme& t, ButtonStatus status) {
    const ColorRoles& r = color_roles(t);
    // Danger buttons blend a little less of their fill into the disabled state than primary
    // buttons do (0.20 against 0.22).
    return filled_button(t, status, r.danger, r.on_danger_text, 0.20f);
}

ButtonAppearance ghost_button_style(const Theme& t, ButtonStatus status) { return ghost(t, status, color_roles(t).text); }

ButtonAppearance warning_ghost_button_style(const Theme& t, ButtonStatus status) {
    return ghost(t, status, color_roles(t).warning);
}

ButtonAppearance danger_ghost_button_style(const Theme& t, ButtonStatus status) {
    return ghost(t, status, color_roles(t).danger);
}

// Selected items keep a veil in every status, slightly stronger when pressed. Unselected items
// have text 35% toward secondary and get a veil only on hover or press. Disabled is treated like
// the resting state.
ButtonAppearance nav_button_style(const Theme& t, ButtonStatus status, bool selected) {
    const ColorRoles& r = color_roles(t);
    ButtonAppearance a;
    a.border.radius = 6;
    if (selected) {
        a.text_color = r.text;
        a.background = status == ButtonStatus::Pressed ? veil(t, 0.08f, 0.085f) : veil(t, 0.06f, 0.075f);
        return a;
    }
    a.text_color = mix(r.text, r.secondary_text, 0.35f);
    if (status == ButtonStatus::Hovered) a.background = veil(t, 0.045f, 0.05f);
    if (status == ButtonStatus::Pressed) a.background = veil(t, 0.08f, 0.085f);
    return a;
}

ButtonAppearance tab_button_style(const Theme& t, ButtonStatus status, bool selected) {
    const ColorRoles& r = color_roles(t);
    ButtonAppearance a;
    a.border.radius = 6;
    // The selected tab looks raised in every status: surface fill, hairline border and a small
    // shadow.
    if (selected) {
        a.background = r.surface;
        a.text_color = r.text;
        a.border = {r.hairline, 1, 6};
        a.shadow = soft_shadow(t, {0, 1}, 2);
        return a;
    }
    a.text_color = r.secondary_text;
    if (status == ButtonStatus::Hovered) a.background = veil(t, 0.045f, 0.05f);
    if (status == ButtonStatus::Pressed) a.background = veil(t, 0.08f, 0.085f);
    return a;
}

ButtonAppearance chip_button_style(const Theme& t, ButtonStatus status, bool selected) {
    const ColorRoles& r = color_roles(t);
    ButtonAppearance a;
    // Selected chips are tinted with primary at 11% (light) or 20% (dark) alpha, with primary text
    // and a 55% primary border. Unselected chips switch to alternate_surface on hover or press.
    if (selected) {
        a.background = r.primary.with_alpha(by_scheme(t, 0.11f, 0.20f));
        a.text_color = r.primary;
        a.border = {r.primary.with_alpha(0.55f), 1, 20};
        return a;
    }
    a.border = {r.hairline, 1, 20};
    a.text_color = status == ButtonStatus::Disabled ? r.muted : r.text;
    bool lifted = status == ButtonStatus::Hovered || status == ButtonStatus::Pressed;
    a.background = lifted ? r.alternate_surface : r.surface;
    return a;
}

ButtonAppearance choice_card_style(const Theme& t, ButtonStatus status, bool selected) {
    const ColorRoles& r = color_roles(t);
    ButtonAppearance a;
    // A selected card that cannot be pressed (the current choice) keeps the selected look.
    a.text_color = status == ButtonStatus::Disabled && !selected ? r.muted : r.text;
    if (selected) {
        a.background = mix(r.surface, r.primary, by_scheme(t, 0.08f, 0.14f));
        // Selected cards get a border of width 2 in primary, against width 1 in hairline for the
        // others.
        a.border = {r.primary, 2, 8};
        return a;
    }
    bool lifted = status == ButtonStatus::Hovered || status == ButtonStatus::Pressed;
    a.background = lifted ? r.alternate_surface : r.surface;
    a.border = {r.hairline, 1, 8};
    return a;
}

// ---- Tones ------------------------------------------------------------------------------------

ContainerAppearance badge_style(const Theme& t, Tone tone) {
    // Text, background and border all come from the tone colour: at full strength, at 10% or 16%
    // alpha, and at 30% alpha.
    Color c = tone_color(t, tone);
    return boxed(c, c.with_alpha(by_scheme(t, 0.10f, 0.16f)), {c.with_alpha(0.30f), 1, 20});
}

ContainerAppearance callout_style(const Theme& t, Tone tone) {
    const ColorRoles& r = color_roles(t);
    Color c = tone_color(t, tone);
    // Unlike badges, callouts keep the normal text colour and mix the tone into the surface rather
    // than layering it by alpha.
    return boxed(r.text, mix(r.surface, c, by_scheme(t, 0.07f, 0.12f)), {c.with_alpha(0.45f), 1, 8});
}

ContainerAppearance tone_dot_style(const Theme& t, Tone tone) {
    ContainerAppearance a;
    a.background = tone_color(t, tone);
    a.border.radius = 4;
    return a;
}

ContainerAppearance tone_block_style(const Theme& t, Tone tone) {
    ContainerAppearance a;
    a.background = tone_color(t, tone);
    return a;
}

ContainerAppearance nav_indicator_style(const Theme& t, bool selected) {
    ContainerAppearance a;
    // Unselected indicators get no background, only the radius.
    if (selected) a.background = color_roles(t).primary;
    a.border.radius = 2;
    return a;
}

ui::TextAppearance tone_text_style(const Theme& t, Tone tone) { return {tone_color(t, tone)}; }

ui::ProgressBarAppearance progress_bar_style(const Theme& t, Tone tone) {
    // The track role comes first and the tone colour second, with a transparent, zero-width border
    // of radius 20.
    return {color_roles(t).track, tone_color(t, tone), {ui::kTransparent, 0, 20}};
}

// ---- Captured forms ---------------------------------------------------------------------------

ui::ContainerStyleFn card_style_fn(bool emphasized) {
    // Each returned lambda holds its own copy of the flag or tone, so it stays usable after this
    // call returns.
    return [emphasized](const Theme& t) { return card_style(t, emphasized); };
}
ui::ContainerStyleFn outline_style_fn(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // [=] copies the three colour bytes into the lambda.
    return [=](const Theme& t) { return outline_style(t, red, green, blue); };
}
ui::ButtonStyleFn nav_button_style_fn(bool selected) {
    return [selected](const Theme& t, ButtonStatus s) { return nav_button_style(t, s, selected); };
}
ui::ButtonStyleFn tab_button_style_fn(bool selected) {
    return [selected](const Theme& t, ButtonStatus s) { return tab_button_style(t, s, selected); };
}
ui::ButtonStyleFn chip_button_style_fn(bool selected) {
    return [selected](const Theme& t, ButtonStatus s) { return chip_button_style(t, s, selected); };
}
ui::ButtonStyleFn choice_card_style_fn(bool selected) {
    return [selected](const Theme& t, ButtonStatus s) { return choice_card_style(t, s, selected); };
}
ui::ContainerStyleFn badge_style_fn(Tone tone) {
    return [tone](const Theme& t) { return badge_style(t, tone); };
}
ui::ContainerStyleFn callout_style_fn(Tone tone) {
    return [tone](const Theme& t) { return callout_style(t, tone); };
}
ui::ContainerStyleFn tone_dot_style_fn(Tone tone) {
    return [tone](const Theme& t) { return tone_dot_style(t, tone); };
}
ui::ContainerStyleFn tone_block_style_fn(Tone tone) {
    return [tone](const Theme& t) { return tone_block_style(t, tone); };
}
ui::ContainerStyleFn nav_indicator_style_fn(bool selected) {
    return [selected](const Theme& t) { return nav_indicator_style(t, selected); };
}
ui::TextStyleFn tone_text_style_fn(Tone tone) {
    return [tone](const Theme& t) { return tone_text_style(t, tone); };
}
ui::ProgressBarStyleFn progress_bar_style_fn(Tone tone) {
    return [tone](const Theme& t) { return progress_bar_style(t, tone); };
}

}  // namespace zel_app
