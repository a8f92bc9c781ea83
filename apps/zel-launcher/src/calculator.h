#pragma once
// Inline arithmetic of the palette: decimal numbers, + - * / % ^, parentheses. A text that is not a
// calculation simply gives nothing.
#include <optional>
#include <string>
#include <string_view>

namespace zel_launcher {

std::optional<std::string> calculate(std::string_view query);
// 14 significant digits (whole numbers up to 1e15), else 13 digits in scientific form; trailing
// zeros dropped. Identical on every platform (std::to_chars, no locale, no libm formatting).
std::string format_number(double value);

#ifdef _WIN32
// Puts the text on the clipboard as Unicode text; nothing on success, else
// "Couldn't copy the result: {}" with the Windows error text (src/win).
std::optional<std::string> copy_result_to_clipboard(std::string_view text);
#endif

}  // namespace zel_launcher
