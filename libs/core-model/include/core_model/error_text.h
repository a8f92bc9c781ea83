#pragma once
// The pure half of the Windows error text: the system's message (trimmed) followed by the code in
// hexadecimal, or the code alone when Windows has no message.
#include <cstdint>
#include <string>
#include <string_view>

namespace core_model {

// Win32 error codes (below 0x10000) are shown as HRESULTs: 0x8007xxxx.
std::uint32_t hresult_from_win32_code(std::uint32_t code);
// "message (0x%08X)" with the message trimmed; "0x%08X" alone when the message is empty.
std::string windows_error_text_from(std::uint32_t hresult, std::string_view system_message);
// "message (os error N)", used for process and file errors.
std::string os_error_text(std::string_view message, int code);

}  // namespace core_model
