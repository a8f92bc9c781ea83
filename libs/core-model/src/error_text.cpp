#include "core_model/error_text.h"

#include <cstdio>

#include "core_model/text.h"

namespace core_model {

std::uint32_t hresult_from_win32_code(std::uint32_t code) {
    // As HRESULT_FROM_WIN32: zero and values that already carry the failure bit stay as they are.
    if (static_cast<std::int32_t>(code) <= 0) return code;
    return 0x80070000u | (code & 0xFFFFu);
}

std::string windows_error_text_from(std::uint32_t hresult, std::string_view system_message) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hresult));
    // System messages end in "\r\n"; some carry trailing blanks too.
    const std::string_view message = trim_end(system_message);
    if (message.empty()) return code;
    std::string text(message);
    text += " (";
    text += code;
    text += ')';
    return text;
}

std::string os_error_text(std::string_view message, int code) {
    std::string text(trim_end(message));
    text += " (os error ";
    text += std::to_string(code);
    text += ')';
    return text;
}

}  // namespace core_model
