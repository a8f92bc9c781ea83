#pragma once
// Canvas: an application program that draws shapes and text from its own data and the canvas
// bounds, and answers pointer events with an optional message and a captured flag.
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/display_list.h"
#include "ui/event.h"
#include "ui/message.h"

namespace ui {

// Collects drawing in canvas-local coordinates and writes it translated to the window.
class Frame {
 public:
  explicit Frame(Size size) : size_(size) {}
  Size size() const { return size_; }
  void fill_rect(Rect r, Color c, float radius = 0);
  void stroke_rect(Rect r, Color c, float width, float radius = 0);
  void line(Point a, Point b, Color c, float width = 1);
  void circle(Point center, float radius, std::optional<Color> fill, Color stroke = kTransparent,
              float stroke_width = 0);
  void path(draw::Path p);
  // Single-line or wrapped text with its top-left at `at`.
  void text(Point at, std::string content, Color color, float size = 14,
            Wrapping wrapping = Wrapping::None, float max_width = kUnbounded);
  std::vector<draw::Command>& commands() { return commands_; }

  struct PendingText {
    std::size_t index;  // in commands_
    float max_width;
  };
  std::vector<PendingText>& pending_texts() { return texts_; }

 private:
  Size size_;
  std::vector<draw::Command> commands_;
  std::vector<PendingText> texts_;
};

namespace canvas_event {
struct CursorMoved { Point position; };  // canvas-local
struct CursorLeft {};
struct Pressed { MouseButton button; Point position; };
struct Released { MouseButton button; Point position; };
}  // namespace canvas_event
using CanvasEvent =
    std::variant<canvas_event::CursorMoved, canvas_event::CursorLeft, canvas_event::Pressed,
                 canvas_event::Released>;

struct CanvasResponse {
  std::optional<AnyMessage> message;
  bool captured = false;
};

class CanvasProgram {
 public:
  virtual ~CanvasProgram() = default;
  // `cursor` is canvas-local, absent when the pointer is elsewhere.
  virtual void draw(Frame& frame, std::optional<Point> cursor) const = 0;
  virtual CanvasResponse update(const CanvasEvent&, Size) const { return {}; }
  virtual CursorShape cursor_shape(std::optional<Point>, Size) const { return CursorShape::Arrow; }
};

}  // namespace ui
