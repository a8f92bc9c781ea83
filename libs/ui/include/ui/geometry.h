/*
 * Plain value types in logical pixels for positions, offsets, sizes, per-side spacing and
 * rectangles. Adding or subtracting a Vector moves a Point, and Rect derives its edges, centre,
 * shrunken inner area and overlap with another rectangle. Shrinking and intersecting clamp width
 * and height at zero, so their results never have a negative size.
 */
#pragma once
// Logical-pixel geometry shared by layout, events and the display list.
#include <algorithm>

namespace ui {

struct Point {
  float x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Vector {
  float x = 0, y = 0;
  friend bool operator==(const Vector&, const Vector&) = default;
};

inline Point operator+(Point p, Vector v) { return {p.x + v.x, p.y + v.y}; }
inline Point operator-(Point p, Vector v) { return {p.x - v.x, p.y - v.y}; }

struct Size {
  float width = 0, height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// Per-side spacing; Padding{a, b} is a at the top and bottom and b at the left and right.
struct Padding {
  float top = 0, right = 0, bottom = 0, left = 0;
  constexpr Padding() = default;
  constexpr Padding(float all) : top(all), right(all), bottom(all), left(all) {}
  constexpr Padding(float vertical, float horizontal)
      : top(vertical), right(horizontal), bottom(vertical), left(horizontal) {}
  // Sides in clockwise order from the top: top, right, bottom, left.
  constexpr Padding(float t, float r, float b, float l) : top(t), right(r), bottom(b), left(l) {}
  constexpr float horizontal() const { return left + right; }
  constexpr float vertical() const { return top + bottom; }
  friend bool operator==(const Padding&, const Padding&) = default;
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  constexpr float right() const { return x + width; }
  constexpr float bottom() const { return y + height; }
  constexpr Point position() const { return {x, y}; }
  constexpr Size size() const { return {width, height}; }
  constexpr Point center() const { return {x + width / 2, y + height / 2}; }
  // Half-open: the left and top edges are inside, the right and bottom edges are not, so Rect{0,
  // 0, 10, 10} contains (0, 0) but not (10, 5).
  constexpr bool contains(Point p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  // The corner moves in even when the size clamps: Rect{0, 0, 10, 20}.shrink(Padding{4, 6}) gives
  // {6, 4, 0, 12}.
  constexpr Rect shrink(const Padding& p) const {
    return {x + p.left, y + p.top, std::max(0.f, width - p.horizontal()),
            std::max(0.f, height - p.vertical())};
  }
  constexpr Rect translate(Vector v) const { return {x + v.x, y + v.y, width, height}; }
  // Each axis clamps on its own: {0, 0, 10, 10} with {20, 0, 5, 5} gives {20, 0, 0, 5}, empty in
  // width but not in height.
  constexpr Rect intersection(const Rect& o) const {
    float l = std::max(x, o.x), t = std::max(y, o.y);
    float r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    return {l, t, std::max(0.f, r - l), std::max(0.f, b - t)};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace ui
