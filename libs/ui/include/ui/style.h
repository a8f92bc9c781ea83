/*
 * Each widget's look is a plain record of colours, borders and shadows, paired with a status enum.
 * A style function takes the theme, plus the status where the widget has one and a checked or on
 * flag for checkboxes and togglers, and returns that record. The default functions have the same
 * signatures as the matching style function types, so they fit wherever a style function is
 * expected. Text, container, menu, progress bar and rule styles take only the theme.
 */
#pragma once
// Appearances of every widget and the default looks, each a pure function of the active theme and
// the widget's status. A widget takes a style function; without one it uses the default here.
#include <functional>
#include <optional>

#include "ui/color.h"
#include "ui/geometry.h"
#include "ui/theme.h"

namespace ui {

// The defaults give an invisible border: transparent, zero width, square corners.
struct Border {
  Color color = kTransparent;
  float width = 0;
  float radius = 0;
  friend bool operator==(const Border&, const Border&) = default;
};

// The defaults give an invisible shadow: transparent, no offset, no blur.
struct Shadow {
  Color color = kTransparent;
  Vector offset;
  float blur = 0;
  friend bool operator==(const Shadow&, const Shadow&) = default;
};

// ---- Appearances ----------------------------------------------------------------------------
struct TextAppearance {
  std::optional<Color> color;  // none: inherited (container text colour or the theme's text)
};

struct ContainerAppearance {
  std::optional<Color> text_color;
  std::optional<Color> background;
  Border border;
  Shadow shadow;
  // The defaulted comparison also compares whether each optional is set, so an unset colour never
  // equals a set one.
  friend bool operator==(const ContainerAppearance&, const ContainerAppearance&) = default;
};

enum class ButtonStatus { Active, Hovered, Pressed, Disabled };
struct ButtonAppearance {
  std::optional<Color> background;
  // Unlike the container's optional text colour, a button always has one, black unless set.
  Color text_color = kBlack;
  Border border;
  Shadow shadow;
  friend bool operator==(const ButtonAppearance&, const ButtonAppearance&) = default;
};

enum class InputStatus { Active, Hovered, Focused, Disabled };
struct TextInputAppearance {
  Color background, border_color;
  // A text input gets a 1-pixel border and a corner radius of 4 unless its style sets others.
  float border_width = 1, radius = 4;
  Color placeholder, value, selection;
};

enum class PickListStatus { Active, Hovered, Opened };
struct PickListAppearance {
  Color text_color, placeholder_color, handle_color, background;
  Border border;
};
struct MenuAppearance {
  Color background, text_color, selected_text_color, selected_background;
  Border border;
  Shadow shadow;
};

enum class ToggleStatus { Active, Hovered, Disabled };
struct CheckboxAppearance {
  Color background, icon_color;
  Border border;
  std::optional<Color> text_color;
};
struct TogglerAppearance {
  Color background, foreground;
  // Both borders start transparent, with a width of 0.
  Color background_border = kTransparent, foreground_border = kTransparent;
  float border_width = 0;
};

enum class SliderStatus { Active, Hovered, Dragged };
struct SliderAppearance {
  Color rail_filled, rail_empty;
  float rail_width = 4, rail_radius = 2;
  // A handle radius of 7 gives a handle 14 across, wider than the 4-wide rail.
  float handle_radius = 7;
  Color handle, handle_border;
  float handle_border_width = 0;
};

enum class ScrollStatus { Active, Hovered, Dragged };
struct ScrollbarAppearance {
  // Unlike the scroller's colour, the rail's background may be left unset.
  std::optional<Color> rail_background;
  Border rail_border;
  Color scroller;
  Border scroller_border;
};

struct ProgressBarAppearance {
  Color background, bar;
  Border border;
};

struct RuleAppearance {
  Color color;
  float radius = 0;
  // True unless the style turns it off.
  bool full_length = true;
};

// ---- Style function types --------------------------------------------------------------------
using TextStyleFn = std::function<TextAppearance(const Theme&)>;
using ContainerStyleFn = std::function<ContainerAppearance(const Theme&)>;
using ButtonStyleFn = std::function<ButtonAppearance(const Theme&, ButtonStatus)>;
using TextInputStyleFn = std::function<TextInputAppearance(const Theme&, InputStatus)>;
using PickListStyleFn = std::function<PickListAppearance(const Theme&, PickListStatus)>;
using MenuStyleFn = std::function<MenuAppearance(const Theme&)>;
using CheckboxStyleFn = std::function<CheckboxAppearance(const Theme&, ToggleStatus, bool checked)>;
using TogglerStyleFn = std::function<TogglerAppearance(const Theme&, ToggleStatus, bool on)>;
using SliderStyleFn = std::function<SliderAppearance(const Theme&, SliderStatus)>;
using ScrollbarStyleFn = std::function<ScrollbarAppearance(const Theme&, ScrollStatus)>;
using ProgressBarStyleFn = std::function<ProgressBarAppearance(const Theme&)>;
using RuleStyleFn = std::function<RuleAppearance(const Theme&)>;

// ---- Default looks ---------------------------------------------------------------------------
ButtonAppearance default_button_style(const Theme&, ButtonStatus);
TextInputAppearance default_text_input_style(const Theme&, InputStatus);
PickListAppearance default_pick_list_style(const Theme&, PickListStatus);
MenuAppearance default_menu_style(const Theme&);
// Tooltips have no appearance type of their own; their default look is a container appearance,
// matching ContainerStyleFn.
ContainerAppearance default_tooltip_style(const Theme&);
CheckboxAppearance default_checkbox_style(const Theme&, ToggleStatus, bool checked);
TogglerAppearance default_toggler_style(const Theme&, ToggleStatus, bool on);
SliderAppearance default_slider_style(const Theme&, SliderStatus);
ScrollbarAppearance default_scrollbar_style(const Theme&, ScrollStatus);
ProgressBarAppearance default_progress_bar_style(const Theme&);
RuleAppearance default_rule_style(const Theme&);

// Built-in text styles reading the palette's role colours.
TextAppearance primary_text_style(const Theme&);
// Like primary_text_style, these match TextStyleFn, so they can be passed as a text widget's
// style.
TextAppearance success_text_style(const Theme&);
TextAppearance warning_text_style(const Theme&);
TextAppearance danger_text_style(const Theme&);

}  // namespace ui
