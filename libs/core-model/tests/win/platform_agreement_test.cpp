// The cross build's text and error helpers agree with what Windows itself does.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_model/error_text.h"
#include "core_model/text.h"

using namespace core_model;

namespace {

// Reference conversion done by Windows: MB_ERR_INVALID_CHARS makes invalid input fail instead of
// being replaced, and the output is sized by a first call that passes no buffer.
std::optional<std::u16string> windows_utf8_to_utf16(const std::string& utf8) {
    // Empty input is answered directly, because MultiByteToWideChar returns 0 for it and that
    // would read as a failure.
    if (utf8.empty()) return std::u16string();
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), nullptr, 0);
    if (n <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), wide.data(), n);
    return to_u16(wide);
}

std::optional<std::string> windows_utf16_to_utf8(const std::u16string& utf16) {
    if (utf16.empty()) return std::string();
    // wchar_t is 16 bits on Windows, so the UTF-16 buffer can be passed as it is.
    const auto* w = reinterpret_cast<const wchar_t*>(utf16.data());
    const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, w, int(utf16.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::nullopt;
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, w, int(utf16.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// The system's message, as FormatMessageW gives it (trailing line break included), in UTF-8.
std::string system_message(DWORD code) {
    wchar_t buf[1024];
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                   buf, DWORD(std::size(buf)), nullptr);
    // FormatMessageW returns 0 when it has no message, which gives an empty string here.
    return utf16_to_utf8_lossy(std::u16string(buf, buf + n));
}

}  // namespace

TEST(WindowsAgreement, Utf8ConversionMatchesMultiByteToWideChar) {
    const std::vector<std::string> inputs = {
        "", "plain", "caf\u00E9 \u20AC \U0001F600 \u3000", "\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
        "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "abc\xE2\x82", "\x80", "\xFF",
    };
    for (const auto& in : inputs) {
        SCOPED_TRACE(in);
        // Both sides are optional values, so refusing the same invalid inputs is part of the
        // match.
        EXPECT_EQ(utf8_to_utf16(in), windows_utf8_to_utf16(in));
    }
}

TEST(WindowsAgreement, Utf16ConversionMatchesWideCharToMultiByte) {
    const std::vector<std::u16string> inputs = {u"", u"Wi-Fi \u00E9", u"\xD83D\xDE00", u"a\xD800", u"\xDC00z"};
    for (const auto& in : inputs) EXPECT_EQ(utf16_to_utf8(in), windows_utf16_to_utf8(in));
}

TEST(WindowsAgreement, ErrorTextFromRealSystemMessages) {
    const std::string raw = system_message(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(raw.empty()) << "FormatMessageW gave no text for ERROR_FILE_NOT_FOUND";
    const std::string text = windows_error_text_from(hresult_from_win32_code(ERROR_FILE_NOT_FOUND), raw);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    ASSERT_GT(text.size(), 13u);
    // 0x80070002 is the HRESULT for ERROR_FILE_NOT_FOUND; the 13 characters are the space, the two
    // parentheses and the ten characters of the code.
    EXPECT_EQ(text.substr(text.size() - 13), " (0x80070002)");
    // The message's own trailing white space must be gone before the code is added.
    EXPECT_NE(text[text.size() - 14], ' ');
    // The text before the code must be the start of the system message.
    EXPECT_EQ(raw.rfind(text.substr(0, text.size() - 13), 0), 0u);

    // An error Windows has no message for shows the code alone.
    EXPECT_EQ(windows_error_text_from(0x8007FFFF, system_message(0xFFFF)), "0x8007FFFF");

    // A real failing file call, reported in the file-system form.
    SetLastError(0);
    // SetLastError(0) runs first, so the code read below can only come from this call.
    HANDLE h = CreateFileW(L"Z:\\no\\such\\folder\\quorvane-missing.json", GENERIC_READ, 0, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_EQ(h, INVALID_HANDLE_VALUE);
    const DWORD err = GetLastError();
    const std::string os = os_error_text(system_message(err), int(err));
    EXPECT_EQ(os.find_first_of("\r\n"), std::string::npos) << os;
    EXPECT_NE(os.find(" (os error " + std::to_string(err) + ")"), std::string::npos) << os;
}
