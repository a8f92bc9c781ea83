/*
 * Converts sRGB channels in [0, 1] to linear light for relative luminance and contrast ratio, and
 * packs a colour into a 0xRRGGBB integer.
 */
#include "ui/color.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
float linear(float c) {
  // Piecewise sRGB decoding: a linear segment near black, then a 2.4 power curve.
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
std::uint32_t byte(float c) {
  // Clamps before scaling, so out-of-range channels saturate at 0 or 255.
  return std::uint32_t(std::lround(std::clamp(c, 0.f, 1.f) * 255.f));
}
}  // namespace

float relative_luminance(Color c) {
  return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float contrast_ratio(Color a, Color b) {
  float la = relative_luminance(a), lb = relative_luminance(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05f) / (lb + 0.05f);
}

std::uint32_t to_hex(Color c) { return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b); }

}  // namespace ui
