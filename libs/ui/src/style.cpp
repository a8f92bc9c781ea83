/*
 * Default appearances for each widget kind, all taken from the theme's extended palette, with the
 * widget's status choosing the shade. Each function starts from a fresh appearance and sets only
 * the fields it names. Widgets fall back to these when no style function is given, as the scroll
 * bar's painting does.
 */
#include "ui/style.h"

namespace ui {

// Hover moves to the strong shade and press to the weak one. Disabled keeps the base colours at
// half alpha rather than switching palettes.
ButtonAppearance default_button_style(const Theme& theme, ButtonStatus status) {
  const auto& p = theme.extended().primary;
  ButtonAppearance a;
  a.border.radius = 4;
  switch (status) {
    case ButtonStatus::Active: a.background = p.base.color; a.text_color = p.base.text; break;
    case ButtonStatus::Hovered: a.background = p.strong.color; a.text_color = p.strong.text; break;
    case ButtonStatus::Pressed: a.background = p.weak.color; a.text_color = p.weak.text; break;
    case ButtonStatus::Disabled:
      a.background = p.base.color.with_alpha(0.5f);
      a.text_color = p.base.text.with_alpha(0.5f);
      break;
  }
  return a;
}

// Hover and focus change only the border colour. Disabled dims the background and shows the value
// in the placeholder colour.
TextInputAppearance default_text_input_style(const Theme& theme, InputStatus status) {
  const auto& e = theme.extended();
  TextInputAppearance a;
  a.background = e.background.base.color;
  a.border_color = e.background.strong.color;
  a.border_width = 1;
  a.radius = 4;
  a.placeholder = e.secondary.base.color;
  a.value = e.background.base.text;
  a.selection = e.primary.weak.color;
  switch (status) {
    case InputStatus::Active: break;
    case InputStatus::Hovered: a.border_color = e.background.stronger.color; break;
    case InputStatus::Focused: a.border_color = e.primary.base.color; break;
    case InputStatus::Disabled:
      a.background = e.background.weak.color;
      a.value = a.placeholder;
      break;
  }
  return a;
}

PickListAppearance default_pick_list_style(const Theme& theme, PickListStatus status) {
  const auto& e = theme.extended();
  PickListAppearance a;
  a.text_color = e.background.weak.text;
  a.placeholder_color = e.secondary.base.color;
  a.handle_color = e.background.weak.text;
  a.background = e.background.weak.color;
  a.border = {e.background.strong.color, 1, 4};
  // Any status other than Active, such as hovered or opened, outlines the list in the strong
  // primary shade.
  if (status != PickListStatus::Active) a.border.color = e.primary.strong.color;
  return a;
}

MenuAppearance default_menu_style(const Theme& theme) {
  const auto& e = theme.extended();
  MenuAppearance a;
  a.background = e.background.weak.color;
  a.text_color = e.background.weak.text;
  // The selected row uses the same strong primary pair a hovered button uses.
  a.selected_background = e.primary.strong.color;
  a.selected_text_color = e.primary.strong.text;
  a.border = {e.background.strong.color, 1, 4};
  a.shadow = {kBlack.with_alpha(0.2f), {0, 4}, 12};
  return a;
}

// Hover deepens a checked box to strong primary but lightens an unchecked one to the weak
// background. Disabled comes last and overrides both, and it is the only status that sets
// text_color.
CheckboxAppearance default_checkbox_style(const Theme& theme, ToggleStatus status, bool checked) {
  const auto& e = theme.extended();
  CheckboxAppearance a;
  const auto& fill = checked ? e.primary.base : e.background.base;
  a.background = status == ToggleStatus::Hovered && checked ? e.primary.strong.color : fill.color;
  a.icon_color = e.primary.base.text;
  a.border = {checked ? e.primary.base.color : e.background.strong.color, 1, 2};
  if (status == ToggleStatus::Hovered && !checked) a.background = e.background.weak.color;
  if (status == ToggleStatus::Disabled) {
    a.background = e.background.weak.color;
    a.icon_color = e.background.strong.color;
    a.border.color = e.background.strong.color;
    a.text_color = e.secondary.base.color;
  }
  return a;
}

TogglerAppearance default_toggler_style(const Theme& theme, ToggleStatus status, bool on) {
  const auto& e = theme.extended();
  TogglerAppearance a;
  if (on) {
    // When on, hover only deepens the fill; the knob keeps the base primary text colour.
    a.background = status == ToggleStatus::Hovered ? e.primary.strong.color : e.primary.base.color;
    a.foreground = e.primary.base.text;
  } else {
    // An off switch is an outline with a knob in the strong secondary shade: a grey fill would sit
    // too close to the card behind it to read as an enabled control (3:1 against its surroundings).
    a.background = status == ToggleStatus::Hovered ? e.background.neutral.color : kTransparent;
    a.background_border = e.secondary.strong.color;
    a.foreground = e.secondary.strong.color;
    a.border_width = 1;
  }
  // Disabled comes last, so it replaces the colours and borders of both the on and the off state.
  if (status == ToggleStatus::Disabled) {
    a.background_border = a.foreground_border = kTransparent;
    a.border_width = 0;
    a.background = e.background.weak.color;
    a.foreground = e.background.strong.color;
  }
  return a;
}

SliderAppearance default_slider_style(const Theme& theme, SliderStatus status) {
  const auto& e = theme.extended();
  SliderAppearance a;
  a.rail_filled = e.primary.base.color;
  a.rail_empty = e.secondary.base.color;
  // Every status other than Active (hover or drag) shows the handle in the strong shade.
  a.handle = status == SliderStatus::Active ? e.primary.base.color : e.primary.strong.color;
  a.handle_border = kTransparent;
  return a;
}

ContainerAppearance default_tooltip_style(const Theme& theme) {
  const auto& e = theme.extended();
  return {e.background.base.text, e.background.base.color, {e.background.strong.color, 1, 4},
          {kBlack.with_alpha(0.2f), {0, 4}, 12}};
}

ScrollbarAppearance default_scrollbar_style(const Theme& theme, ScrollStatus status) {
  const auto& e = theme.extended();
  ScrollbarAppearance a;
  a.rail_background = e.background.weak.color;
  a.rail_border = {kTransparent, 0, 2};
  // Hovered and Dragged both use the strongest shade; only Active is lighter.
  a.scroller = status == ScrollStatus::Active ? e.background.strong.color
                                              : e.background.strongest.color;
  a.scroller_border = {kTransparent, 0, 2};
  return a;
}

ProgressBarAppearance default_progress_bar_style(const Theme& theme) {
  const auto& e = theme.extended();
  return {e.background.strong.color, e.primary.base.color, {kTransparent, 0, 2}};
}

RuleAppearance default_rule_style(const Theme& theme) {
  return {theme.extended().background.strong.color, 0, true};
}

// Text styles set only a colour, taken directly from the base palette rather than the extended
// one.
TextAppearance primary_text_style(const Theme& t) { return {t.palette().primary}; }
TextAppearance success_text_style(const Theme& t) { return {t.palette().success}; }
TextAppearance warning_text_style(const Theme& t) { return {t.palette().warning}; }
TextAppearance danger_text_style(const Theme& t) { return {t.palette().danger}; }

}  // namespace ui
