#include <windows.h>

#include <cstring>

#include "calculator.h"
#include "core_model/text.h"
#include "win/launcher_win.h"
#include "win_api/error_text.h"

namespace zel_launcher {

std::optional<std::string> copy_result_to_clipboard(std::string_view text) {
  const auto fail = [](DWORD code) { return "Couldn't copy the result: " + win_api::win32_error_text(code); };
  // A hidden message-only window owns the clipboard data.
  HWND owner = CreateWindowExW(0, L"STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  if (!owner) return fail(GetLastError());
  std::u16string units = core_model::utf8_to_utf16_lossy(text);
  units.push_back(u'\0');
  std::optional<std::string> error;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, units.size() * 2);
  if (!memory) {
    error = fail(GetLastError());
  } else if (void* locked = GlobalLock(memory); !locked) {
    error = fail(GetLastError());
    GlobalFree(memory);
  } else {
    std::memcpy(locked, units.data(), units.size() * 2);
    GlobalUnlock(memory);
    if (!OpenClipboard(owner)) {
      error = fail(GetLastError());
      GlobalFree(memory);
    } else {
      if (!EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, memory)) {
        error = fail(GetLastError());
        GlobalFree(memory);  // the clipboard did not take it
      }
      CloseClipboard();
    }
  }
  DestroyWindow(owner);
  return error;
}

}  // namespace zel_launcher
