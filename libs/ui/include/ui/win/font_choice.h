#pragma once
// Which installed family draws a requested font (portable, so native tests reach it). A family
// that is installed is used as named, so font previews show any installed family. Otherwise the
// default family falls back to the system's message font, then to families common where the
// usual Windows ones are missing, then to whatever is installed, so text always draws.
#include <functional>
#include <string>
#include <string_view>

namespace ui::win {

std::string choose_family(std::string_view requested, bool monospace,
                          std::string_view message_font,
                          const std::function<bool(std::string_view)>& installed,
                          std::string_view any_installed);

}  // namespace ui::win
