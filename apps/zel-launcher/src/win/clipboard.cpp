/*
 * Copies text to the clipboard, returning nothing on success or a readable error message on
 * failure.
 */
#include "calculator.h"
#include "win_api/shell.h"

namespace zel_launcher {

std::optional<std::string> copy_result_to_clipboard(std::string_view text) {
  auto copied = win_api::copy_text_to_clipboard(text);
  if (copied) return std::nullopt;
  return "Couldn't copy the result: " + copied.error();
}

}  // namespace zel_launcher
