/*
 * Wraps or unwraps bytes with the Windows data protection API under the current user's key,
 * returning either the bytes or the last error code in a ProtectResult.
 */
#include <windows.h>
#include <wincrypt.h>

#include "files.h"

namespace zel_launcher {

ProtectResult protect_bytes(std::string_view bytes, bool protect) {
  DATA_BLOB in{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
  DATA_BLOB out{0, nullptr};
  // The current user's key only (not the machine scope), never a prompt.
  constexpr DWORD kFlags = CRYPTPROTECT_UI_FORBIDDEN;
  const BOOL ok = protect ? CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, kFlags, &out)
                          : CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, kFlags, &out);
  ProtectResult result;
  if (!ok) {
    result.error = GetLastError();
    return result;
  }
  result.bytes.assign(reinterpret_cast<const char*>(out.pbData), out.cbData);
  // The API allocates the output buffer, so it is released with LocalFree only after its bytes are
  // copied into the result.
  LocalFree(out.pbData);
  result.ok = true;
  return result;
}

}  // namespace zel_launcher
