#pragma once
// Windows error texts: "message (0xHHHHHHHH)", or the HRESULT alone when Windows has no message.
// The message is the description a failing COM call left on the thread when there is one, else
// the system's message for the code.
#ifdef _WIN32
#include <windows.h>

#include <string>

namespace win_api {

// The system's message for an HRESULT (an NT status, marked by 0x10000000, is looked up in
// ntdll's table); never consults the thread's error object.
std::string windows_error_text(HRESULT hr);
// A Win32 code shown as its HRESULT (0 stays 0x00000000).
std::string win32_error_text(DWORD code);
// The calling thread's last Win32 error.
std::string last_error_text();
// For a failed COM or Windows Runtime call: the error object the call left on the thread (its
// restricted description first), else the system's message. Takes the object off the thread.
std::string com_error_text(HRESULT hr);
// Process-start and file failures: "message (os error N)" with the Win32 code in decimal.
std::string os_error_text_of(DWORD code);

}  // namespace win_api
#endif
