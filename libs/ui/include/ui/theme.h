#pragma once
// Themes: a named six-colour palette, the extended shade set generated from it (single shades
// replaceable), and the dark flag every style reads.
#include <functional>
#include <memory>
#include <string>

#include "ui/color.h"

namespace ui {

struct Palette {
  Color background, text, primary, success, warning, danger;
  friend bool operator==(const Palette&, const Palette&) = default;
};

// A fill colour and a text colour readable on it.
struct Pair {
  Color color, text;
  friend bool operator==(const Pair&, const Pair&) = default;
};

// The pairing rule: keep `text` when it reads well on `fill` (contrast 4.5 or more), otherwise
// the better of black and white.
Pair readable_pair(Color fill, Color text);

struct BackgroundShades {
  Pair base, weakest, weaker, weak, neutral, strong, stronger, strongest;
};

struct Swatch {
  Pair base, weak, strong;
};

struct ExtendedPalette {
  BackgroundShades background;
  Swatch primary, secondary, success, warning, danger;
  bool is_dark = false;

  // Shades graded from the background toward the text, swatches around each role colour.
  static ExtendedPalette generate(const Palette& palette);
};

// A shared, immutable theme record; copying a Theme copies a pointer.
class Theme {
 public:
  Theme();  // the built-in light theme
  Theme(std::string name, Palette palette);
  // Generates the extended palette from `palette`, then lets `adjust` replace shades of it.
  Theme(std::string name, Palette palette, const std::function<void(ExtendedPalette&)>& adjust);

  static Theme light();
  static Theme dark();

  const std::string& name() const { return data_->name; }
  const Palette& palette() const { return data_->palette; }
  const ExtendedPalette& extended() const { return data_->extended; }
  bool is_dark() const { return data_->extended.is_dark; }

 private:
  struct Data {
    std::string name;
    Palette palette;
    ExtendedPalette extended;
  };
  std::shared_ptr<const Data> data_;
};

}  // namespace ui
