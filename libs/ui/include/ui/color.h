#pragma once
// sRGB colours with straight alpha, components 0..1.
#include <cstdint>

namespace ui {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  static constexpr Color rgb8(std::uint8_t r, std::uint8_t g, std::uint8_t b, float a = 1) {
    return {r / 255.f, g / 255.f, b / 255.f, a};
  }
  // 0xRRGGBB
  static constexpr Color hex(std::uint32_t rgb, float a = 1) {
    return rgb8(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), a);
  }
  constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
  friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color kBlack{0, 0, 0, 1};
inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kTransparent{0, 0, 0, 0};

// Each of red, green and blue moves t of the way from a to b; the result is opaque.
constexpr Color mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// WCAG relative luminance and contrast ratio.
float relative_luminance(Color c);
float contrast_ratio(Color a, Color b);
// Colour rounded to bytes, 0xRRGGBB, for comparisons in tests and logs.
std::uint32_t to_hex(Color c);

}  // namespace ui
