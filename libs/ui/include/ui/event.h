#pragma once
// Window events as the toolkit receives them from the platform layer.
#include <string>
#include <variant>

#include "ui/geometry.h"

namespace ui {

enum class MouseButton { Left, Right, Middle };

struct Modifiers {
  bool ctrl = false, shift = false, alt = false, logo = false;
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

enum class NamedKey {
  Enter, Escape, Tab, Backspace, Delete, Insert, Space,
  ArrowLeft, ArrowRight, ArrowUp, ArrowDown, Home, End, PageUp, PageDown,
  Shift, Control, Alt, Super,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

// A key is either a named key or a character key with its text ("k", "K", "1").
using Key = std::variant<NamedKey, std::string>;

namespace mouse {
struct Moved { Point position; };
struct Left {};  // the pointer left the window
struct Pressed { MouseButton button; };
struct Released { MouseButton button; };
// Wheel delta in lines (positive y scrolls up / toward the start) or in pixels.
struct Wheel { Vector delta; bool in_pixels = false; };
}  // namespace mouse

namespace keyboard {
struct Pressed {
  Key key;
  Modifiers modifiers;
  std::string text;  // text the key produces, empty for most named keys or with Ctrl held
  bool repeat = false;
};
struct Released { Key key; Modifiers modifiers; };
struct ModifiersChanged { Modifiers modifiers; };
}  // namespace keyboard

namespace window {
struct Resized { Size size; };  // logical pixels
struct CloseRequested {};
struct Focused {};
struct Unfocused {};
}  // namespace window

using Event = std::variant<mouse::Moved, mouse::Left, mouse::Pressed, mouse::Released, mouse::Wheel,
                           keyboard::Pressed, keyboard::Released, keyboard::ModifiersChanged,
                           window::Resized, window::CloseRequested, window::Focused,
                           window::Unfocused>;

// Whether a widget used the event. Subscriptions see it, so shortcuts can decide for themselves.
enum class EventStatus { Ignored, Captured };

enum class CursorShape { Arrow, Pointer, Text, Grab, Grabbing, Crosshair, ResizeHorizontal,
                         ResizeVertical, NotAllowed };

// The system clipboard, provided by the platform layer.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual std::string read() = 0;
  virtual void write(std::string text) = 0;
};

}  // namespace ui
