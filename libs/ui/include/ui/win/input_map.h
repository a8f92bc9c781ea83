#pragma once
// The Windows layer's translation rules that need no Windows headers, so native tests reach them:
// physical/logical pixel scaling, virtual-key codes to keys, wheel notches to lines, and the
// keyboard message pairing (a key-down and the characters it produced).
#include <cstdint>
#include <optional>
#include <string>

#include "ui/event.h"
#include "ui/geometry.h"

namespace ui::win {

inline constexpr unsigned kDefaultDpi = 96;

// Logical pixels are 1/96 inch; a window at 144 dpi has 1.5 physical pixels per logical one.
float scale_for_dpi(unsigned dpi);
float to_logical(int physical, unsigned dpi);
// Rounded to the nearest physical pixel.
int to_physical(float logical, unsigned dpi);
Size to_logical(int width, int height, unsigned dpi);
Point point_to_logical(int x, int y, unsigned dpi);

// Virtual-key codes the layer distinguishes (values as Windows defines them).
namespace vk {
inline constexpr unsigned Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11,
                          Menu = 0x12, Escape = 0x1B, Space = 0x20, Prior = 0x21, Next = 0x22,
                          End = 0x23, Home = 0x24, Left = 0x25, Up = 0x26, Right = 0x27,
                          Down = 0x28, Insert = 0x2D, Delete = 0x2E, LWin = 0x5B, RWin = 0x5C,
                          F1 = 0x70, F12 = 0x7B, LShift = 0xA0, RShift = 0xA1, LControl = 0xA2,
                          RControl = 0xA3, LMenu = 0xA4, RMenu = 0xA5;
}  // namespace vk

// The named key for a virtual-key code, if it is one.
std::optional<NamedKey> named_key(unsigned virtual_key);

// The key of a character key: `base` is the character the key gives without modifiers (Windows'
// MapVirtualKey result, 0 when none), letters take upper case while Shift is held.
std::optional<Key> character_key(unsigned virtual_key, char32_t base, bool shift);

// Text a key press types: the characters of its WM_CHAR messages, without control characters
// (Ctrl+letter yields those) and empty when Ctrl is held without AltGr (Ctrl+Alt).
std::string typed_text(const std::string& chars, const Modifiers& modifiers);

// Wheel movement in lines: `delta` in WHEEL_DELTA units (120 a notch), `lines_per_notch` the
// system setting; `page` is the setting's "one page per notch" value, returned as nullopt so the
// caller can scroll by the visible height instead.
inline constexpr unsigned kWheelPageScroll = 0xFFFFFFFFu;
std::optional<float> wheel_lines(int delta, unsigned lines_per_notch);

// Clamps a logical size to a minimum (the window's smallest size).
Size at_least(Size size, Size minimum);

}  // namespace ui::win
