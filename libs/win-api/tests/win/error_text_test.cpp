/*
 * Checks the shape of Windows error messages: the system text first, then the code in parentheses
 * in HRESULT form, with no line breaks. NT statuses get their own lookup. com_error_text prefers a
 * COM error object set on the thread and uses it up.
 */
#include "win_api/error_text.h"

#include <gtest/gtest.h>
#include <oleauto.h>

#include "win_api/com.h"
#include "win_test_util.h"

namespace {

bool ends_with(const std::string& text, const std::string& tail) {
    // The size check keeps the start offset from wrapping below zero.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(WindowsErrorText, SystemMessageThenHresult) {
    std::string denied = win_api::win32_error_text(ERROR_ACCESS_DENIED);
    // ERROR_ACCESS_DENIED appears as its HRESULT, and a nonempty message must come before it.
    EXPECT_TRUE(ends_with(denied, " (0x80070005)")) << denied;
    EXPECT_GT(denied.size(), std::string(" (0x80070005)").size());
    EXPECT_EQ(denied.find('\n'), std::string::npos);
    // The Win32 and HRESULT entry points give the same text for the same error.
    EXPECT_EQ(denied, win_api::windows_error_text(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)));

    // last_error_text reads the thread's last error, so it is set just before the call.
    SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(ends_with(win_api::last_error_text(), " (0x80070002)"));

    // A code Windows has no message for is shown alone, without parentheses.
    EXPECT_EQ(win_api::windows_error_text(static_cast<HRESULT>(0xA0F1E2D3)), "0xA0F1E2D3");
}

TEST(WindowsErrorText, NtStatusLooksInNtdllMessages) {
    // STATUS_ACCESS_DENIED marked as an NT status inside an HRESULT.
    std::string text = win_api::windows_error_text(static_cast<HRESULT>(0xD0000022));
    EXPECT_TRUE(ends_with(text, "0xD0000022")) << text;
    // A found message ends in the parenthesized code; a bare code is accepted only when
    // running_under_wine is true.
    if (text != "0xD0000022") {
        EXPECT_TRUE(ends_with(text, " (0xD0000022)")) << text;
    } else {
        EXPECT_TRUE(win_test::running_under_wine()) << "ntdll has a message for STATUS_ACCESS_DENIED";
    }
}

TEST(WindowsErrorText, OsErrorForm) {
    std::string text = win_api::os_error_text_of(ERROR_FILE_NOT_FOUND);
    // This form shows the plain Win32 number, 2, instead of the HRESULT.
    EXPECT_TRUE(ends_with(text, " (os error 2)")) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(WindowsErrorText, ComErrorObjectTakesThePlaceOfTheSystemMessage) {
    // A COM apartment is entered for the test's lifetime.
    auto apartment = win_api::ComApartment::enter(win_api::ComThreading::MultiThreaded);
    ASSERT_TRUE(apartment);
    win_api::ComPtr<ICreateErrorInfo> create;
    ASSERT_EQ(CreateErrorInfo(create.put()), S_OK);
    create->SetDescription(const_cast<LPOLESTR>(L"The widget refused the change.\r\n"));
    win_api::ComPtr<IErrorInfo> info;
    ASSERT_EQ(create.query(IID_IErrorInfo, info), S_OK);
    ASSERT_EQ(SetErrorInfo(0, info.get()), S_OK);

    // The trailing CR LF is stripped, and the code is appended after the description.
    EXPECT_EQ(win_api::com_error_text(E_FAIL), "The widget refused the change. (0x80004005)");
    // The object was taken off the thread: the next failure gets the system's message.
    std::string next = win_api::com_error_text(E_FAIL);
    EXPECT_TRUE(ends_with(next, "(0x80004005)")) << next;
    EXPECT_EQ(next.find("widget"), std::string::npos);
}

}  // namespace
