#pragma once
// The painter's output: a flat list of drawing commands in window coordinates (logical pixels),
// drawn in order. The Windows layer renders it with Direct2D and DirectWrite; tests inspect it.
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/color.h"
#include "ui/geometry.h"
#include "ui/image.h"
#include "ui/style.h"
#include "ui/text.h"

namespace ui::draw {

// Rounded rectangle with optional fill, border and drop shadow.
struct Quad {
  Rect bounds;
  std::optional<Color> background;
  Border border;
  Shadow shadow;
};

struct Text {
  Rect bounds;  // the box the layout was made for; lines start at its top
  std::string content;
  Font font;  // family resolved (never empty)
  float size = 14;
  float line_height = 18.2f;
  Color color;
  Wrapping wrapping = Wrapping::Word;
  Alignment align_x = Alignment::Start;
  std::shared_ptr<const TextLayout> layout;  // how the measurer broke the lines
};

struct Image {
  Rect bounds;  // where the picture (or its source part) is drawn
  ImageHandle handle;
  std::optional<Rect> source;  // the part of the picture drawn, in its pixels; none: all of it
  float radius = 0;            // corner radius of the drawn rectangle
};

struct Line {
  Point from, to;
  Color color;
  float width = 1;
};

struct Circle {
  Point center;
  float radius = 0;
  std::optional<Color> fill;
  Color stroke = kTransparent;
  float stroke_width = 0;
};

struct PathSegment {
  enum class Kind { MoveTo, LineTo, QuadTo, Close } kind;
  Point to, control;
};
struct Path {
  std::vector<PathSegment> segments;
  std::optional<Color> fill;
  Color stroke = kTransparent;
  float stroke_width = 0;
};

struct PushClip { Rect bounds; };
struct PopClip {};
struct PushOpacity { float opacity = 1; };
struct PopOpacity {};

using Command =
    std::variant<Quad, Text, Image, Line, Circle, Path, PushClip, PopClip, PushOpacity, PopOpacity>;

}  // namespace ui::draw

namespace ui {

struct DisplayList {
  std::vector<draw::Command> commands;

  template <class C>
  std::vector<const C*> all() const {
    std::vector<const C*> out;
    for (const auto& c : commands)
      if (auto* p = std::get_if<C>(&c)) out.push_back(p);
    return out;
  }
};

}  // namespace ui
