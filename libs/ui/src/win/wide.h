#pragma once
// UTF-8 <-> UTF-16 at the Windows boundary (lossy: invalid input becomes U+FFFD).
#include <string>
#include <string_view>

namespace ui::win {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace ui::win
