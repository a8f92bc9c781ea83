/*
 * Turns Windows error codes into readable text. system_message asks the system for the code's
 * message, converts it from UTF-16 to UTF-8 and trims it, and the two public functions pass that
 * message with the code to the core_model formatters.
 */
#include <windows.h>

#include "core_model/error_text.h"
#include "core_model/text.h"
#include "win/launcher_win.h"

namespace zel_launcher {

std::string system_message(std::uint32_t code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // An unknown code yields an empty string rather than a failure.
  if (length == 0 || buffer == nullptr) return {};
  const std::string text = core_model::utf16_to_utf8_lossy(std::u16string(buffer, buffer + length));
  LocalFree(buffer);
  return std::string(core_model::trim(text));
}

std::string windows_error_text(std::uint32_t code) {
  return core_model::windows_error_text_from(core_model::hresult_from_win32_code(code), system_message(code));
}

std::string file_error_text(std::uint32_t code) {
  return core_model::os_error_text(system_message(code), static_cast<int>(code));
}

}  // namespace zel_launcher
