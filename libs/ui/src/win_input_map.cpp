/*
 * Turns platform window input into toolkit terms: physical pixels become logical units via the DPI
 * scale, virtual-key codes become named or character keys, typed characters are filtered and wheel
 * deltas become line counts. The functions share no state.
 */
#include "ui/win/input_map.h"

#include <cmath>

#include "ui/text.h"

namespace ui::win {

// Zero DPI counts as scale 1, so the divisions below never divide by zero.
float scale_for_dpi(unsigned dpi) { return dpi == 0 ? 1.f : float(dpi) / float(kDefaultDpi); }

float to_logical(int physical, unsigned dpi) { return float(physical) / scale_for_dpi(dpi); }

int to_physical(float logical, unsigned dpi) {
  // Rounds to the nearest pixel: at scale 1.5, logical 10.3 gives 15.45, so 15.
  return int(std::lround(double(logical) * double(scale_for_dpi(dpi))));
}

Size to_logical(int width, int height, unsigned dpi) {
  return {to_logical(width, dpi), to_logical(height, dpi)};
}

Point point_to_logical(int x, int y, unsigned dpi) {
  return {to_logical(x, dpi), to_logical(y, dpi)};
}

std::optional<NamedKey> named_key(unsigned k) {
  switch (k) {
    case vk::Return: return NamedKey::Enter;
    case vk::Escape: return NamedKey::Escape;
    case vk::Tab: return NamedKey::Tab;
    case vk::Back: return NamedKey::Backspace;
    case vk::Delete: return NamedKey::Delete;
    case vk::Insert: return NamedKey::Insert;
    case vk::Space: return NamedKey::Space;
    case vk::Left: return NamedKey::ArrowLeft;
    case vk::Right: return NamedKey::ArrowRight;
    case vk::Up: return NamedKey::ArrowUp;
    case vk::Down: return NamedKey::ArrowDown;
    case vk::Home: return NamedKey::Home;
    case vk::End: return NamedKey::End;
    case vk::Prior: return NamedKey::PageUp;
    case vk::Next: return NamedKey::PageDown;
    case vk::Shift: case vk::LShift: case vk::RShift: return NamedKey::Shift;
    case vk::Control: case vk::LControl: case vk::RControl: return NamedKey::Control;
    case vk::Menu: case vk::LMenu: case vk::RMenu: return NamedKey::Alt;
    case vk::LWin: case vk::RWin: return NamedKey::Super;
    default: break;
  }
  // F1 through F12 map by offset, so F5 gives F1 plus four.
  if (k >= vk::F1 && k <= vk::F12) return NamedKey(int(NamedKey::F1) + int(k - vk::F1));
  return std::nullopt;
}

std::optional<Key> character_key(unsigned k, char32_t base, bool shift) {
  // Letters and digits have their own codes whatever the layout maps them to.
  if (k >= 'A' && k <= 'Z') return Key(std::string(1, char(shift ? k : k - 'A' + 'a')));
  if (k >= '0' && k <= '9') return Key(std::string(1, char(k)));
  // Control characters, DEL, surrogate halves and values past the Unicode range yield no key.
  if (base < 0x20 || base == 0x7F || (base >= 0xD800 && base <= 0xDFFF) || base > 0x10FFFF)
    return std::nullopt;
  std::string s;
  append_utf8(s, base);
  return Key(std::move(s));
}

std::string typed_text(const std::string& chars, const Modifiers& modifiers) {
  // Ctrl+Alt is how Windows reports AltGr, which does type characters.
  if (modifiers.ctrl && !modifiers.alt) return {};
  std::string out;
  for (unsigned char c : chars)
    if (c >= 0x20 && c != 0x7F) out.push_back(char(c));
  return out;
}

std::optional<float> wheel_lines(int delta, unsigned lines_per_notch) {
  // Page scrolling has no line count, so it yields nullopt.
  if (lines_per_notch == kWheelPageScroll) return std::nullopt;
  // A notch is 120 units: delta 240 at 3 lines a notch gives 6 lines.
  return float(delta) / 120.f * float(lines_per_notch);
}

Size at_least(Size size, Size minimum) {
  return {std::max(size.width, minimum.width), std::max(size.height, minimum.height)};
}

}  // namespace ui::win
