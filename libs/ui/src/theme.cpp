/*
 * Builds themes from a six-color palette by expanding it into graded background steps and role
 * swatches (primary, secondary, success, warning and danger). Each fill is paired with a text
 * color through readable_pair, which keeps the requested text when the contrast ratio is at least
 * 4.5 and otherwise switches to whichever of black or white contrasts more with the fill. A Theme
 * keeps its name, palette and extended palette in one immutable block behind a shared pointer.
 * light() and dark() build their theme once as function statics and return it from then on.
 */
#include "ui/theme.h"

namespace ui {

Pair readable_pair(Color fill, Color text) {
  if (contrast_ratio(fill, text) >= 4.5f) return {fill, text};
  Color best = contrast_ratio(fill, kBlack) >= contrast_ratio(fill, kWhite) ? kBlack : kWhite;
  return {fill, best};
}

ExtendedPalette ExtendedPalette::generate(const Palette& p) {
  ExtendedPalette e;
  // The theme counts as dark when its background is darker than its text; swatch uses this to
  // choose which way the strong variant leans.
  e.is_dark = relative_luminance(p.background) < relative_luminance(p.text);
  // shade(t) mixes background and text by t, with t rising from 0.03 to 0.50 across the steps; the
  // first step is the plain background.
  auto shade = [&](float t) { return readable_pair(mix(p.background, p.text, t), p.text); };
  e.background = {readable_pair(p.background, p.text), shade(0.03f), shade(0.06f), shade(0.10f),
                  shade(0.15f), shade(0.25f), shade(0.35f), shade(0.50f)};
  auto swatch = [&](Color c) {
    // Weak leans toward the background, strong away from it.
    Color away = e.is_dark ? kWhite : kBlack;
    // Three pairs per swatch: the base color under background-colored text, a weak variant mixed
    // 0.4 with the background under the text color, and a strong variant mixed 0.1 toward white or
    // black under background-colored text.
    return Swatch{readable_pair(c, p.background), readable_pair(mix(c, p.background, 0.4f), p.text),
                  readable_pair(mix(c, away, 0.1f), p.background)};
  };
  e.primary = swatch(p.primary);
  // Secondary has no palette entry and is derived as a 0.45 mix of background and text.
  e.secondary = swatch(mix(p.background, p.text, 0.45f));
  e.success = swatch(p.success);
  e.warning = swatch(p.warning);
  e.danger = swatch(p.danger);
  return e;
}

Theme::Theme() : Theme(light()) {}

Theme::Theme(std::string name, Palette palette) : Theme(std::move(name), palette, nullptr) {}

Theme::Theme(std::string name, Palette palette,
             const std::function<void(ExtendedPalette&)>& adjust) {
  auto extended = ExtendedPalette::generate(palette);
  // adjust runs after generation, so it can overwrite any derived pair before the data is frozen
  // into the shared block.
  if (adjust) adjust(extended);
  data_ = std::make_shared<const Data>(Data{std::move(name), palette, extended});
}

Theme Theme::light() {
  static const Theme theme("Light", Palette{Color::hex(0xFFFFFF), Color::hex(0x1B1F27),
                                            Color::hex(0x005FB8), Color::hex(0x0F7B3F),
                                            Color::hex(0x9A5B00), Color::hex(0xC42B1C)},
                           nullptr);
  return theme;
}

Theme Theme::dark() {
  static const Theme theme("Dark", Palette{Color::hex(0x16181D), Color::hex(0xE9EDF3),
                                           Color::hex(0x6CB6FF), Color::hex(0x6FCF97),
                                           Color::hex(0xF2C063), Color::hex(0xFF8A80)},
                           nullptr);
  return theme;
}

}  // namespace ui
