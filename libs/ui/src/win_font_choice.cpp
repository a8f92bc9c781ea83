/*
 * Picks a font family: the requested one if installed, else for monospace the first installed
 * fixed-width fallback, then the message font, then the first installed proportional fallback, and
 * finally the given installed family.
 */
#include "ui/win/font_choice.h"

#include <array>

namespace ui::win {

std::string choose_family(std::string_view requested, bool monospace,
                          std::string_view message_font,
                          const std::function<bool(std::string_view)>& installed,
                          std::string_view any_installed) {
  if (!requested.empty() && installed(requested)) return std::string(requested);
  static constexpr std::array<std::string_view, 5> kMono = {
      "Consolas", "Cascadia Mono", "DejaVu Sans Mono", "Liberation Mono", "Courier New"};
  static constexpr std::array<std::string_view, 6> kProportional = {
      "Segoe UI", "DejaVu Sans", "Liberation Sans", "Noto Sans", "Arial", "Tahoma"};
  if (monospace) {
    for (auto f : kMono)
      if (installed(f)) return std::string(f);
  }
  // A monospace request with no listed fixed-width font installed also falls through to here.
  if (!message_font.empty() && installed(message_font)) return std::string(message_font);
  for (auto f : kProportional)
    if (installed(f)) return std::string(f);
  return std::string(any_installed);
}

}  // namespace ui::win
