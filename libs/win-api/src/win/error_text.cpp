// Windows error texts: the message Windows (or the failing COM call) gives, then the HRESULT.
#include "win_api/error_text.h"

#include <oleauto.h>

#include "core_model/error_text.h"
#include "core_model/text.h"
#include "win_api/com.h"
#include "win_api/handles.h"
#include "win_api/reg.h"

namespace win_api {
namespace {

// IRestrictedErrorInfo (Windows Runtime), declared from its documented shape.
const IID kIID_IRestrictedErrorInfo = {0x82BA7092, 0x4C88, 0x427D, {0xA7, 0xBC, 0x16, 0xDD, 0x93, 0xFE, 0xB6, 0x7E}};
// Only the vtable layout matters: the two methods must stay in this order after IUnknown's three,
// or calls land in the wrong slot.
struct IRestrictedErrorInfoShape : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetErrorDetails(BSTR* description, HRESULT* error, BSTR* restricted_description,
                                                      BSTR* capability_sid) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetReference(BSTR* reference) = 0;
};
using GetRestrictedErrorInfoFn = HRESULT(WINAPI*)(IRestrictedErrorInfoShape**);

// Set on an NT status by the caller, as random_bytes does, to mark it; format_system_message
// clears it before the lookup.
constexpr std::uint32_t kNtStatusBit = 0x10000000;

// Gives an empty string when Windows has no text, which callers take as no message. For example,
// 0x80070005 is looked up in the system table as 5.
std::string format_system_message(std::uint32_t hr) {
    DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS;
    LPCVOID source = nullptr;
    DWORD id = hr;
    if (hr & kNtStatusBit) {
        // ntdll is always loaded in a process, so GetModuleHandleW suffices; its message table
        // holds the NT status texts.
        HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        if (!ntdll) return {};
        flags |= FORMAT_MESSAGE_FROM_HMODULE;
        source = ntdll;
        id = hr & ~kNtStatusBit;
    } else {
        flags |= FORMAT_MESSAGE_FROM_SYSTEM;
        // The system table is keyed by the bare Win32 code for FACILITY_WIN32 HRESULTs.
        if ((hr & 0xFFFF0000u) == 0x80070000u) id = hr & 0xFFFFu;
    }
    LocalMemory<wchar_t> buffer;
    // FormatMessageW allocates the buffer, which LocalMemory owns; n excludes the terminating
    // null.
    DWORD n = FormatMessageW(flags, source, id, 0, reinterpret_cast<LPWSTR>(buffer.put()), 0, nullptr);
    if (n == 0 || !buffer) return {};
    return wide_to_string(buffer.get(), n);
}

// The description the thread's error object holds, taking it off the thread.
std::string thread_error_description() {
    // combase.dll is used only if it is already loaded, and GetRestrictedErrorInfo is resolved at
    // run time. Only S_OK is accepted, because S_FALSE means there is no error object. The
    // restricted description is preferred, and the plain one is used when it is blank.
    if (HMODULE combase = GetModuleHandleW(L"combase.dll")) {
        auto get_restricted =
            reinterpret_cast<GetRestrictedErrorInfoFn>(
                reinterpret_cast<void*>(GetProcAddress(combase, "GetRestrictedErrorInfo")));
        ComPtr<IRestrictedErrorInfoShape> restricted;
        if (get_restricted && get_restricted(restricted.put()) == S_OK && restricted) {
            Bstr description, restricted_description, capability;
            HRESULT code = S_OK;
            if (SUCCEEDED(restricted->GetErrorDetails(description.put(), &code, restricted_description.put(),
                                                      capability.put()))) {
                std::string text = restricted_description.to_utf8();
                if (core_model::trim(text).empty()) text = description.to_utf8();
                if (!core_model::trim(text).empty()) return text;
            }
        }
    }
    // Otherwise the classic COM error object of this thread is used.
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) == S_OK && info) {
        Bstr description;
        if (SUCCEEDED(info->GetDescription(description.put()))) return description.to_utf8();
    }
    return {};
}

}  // namespace

std::string windows_error_text(HRESULT hr) {
    auto code = static_cast<std::uint32_t>(hr);
    return core_model::windows_error_text_from(code, format_system_message(code));
}

std::string win32_error_text(DWORD code) {
    return windows_error_text(static_cast<HRESULT>(core_model::hresult_from_win32_code(code)));
}

std::string last_error_text() { return win32_error_text(GetLastError()); }

// This must run straight after the failing COM call, before another call replaces the thread's
// error object. Without a description, the system text for the code is used.
std::string com_error_text(HRESULT hr) {
    std::string message = thread_error_description();
    auto code = static_cast<std::uint32_t>(hr);
    if (core_model::trim(message).empty()) message = format_system_message(code);
    return core_model::windows_error_text_from(code, message);
}

// FormatMessage text ends in a line break, which trim_end removes before the code is appended.
std::string os_error_text_of(DWORD code) {
    std::string message = format_system_message(core_model::hresult_from_win32_code(code));
    return core_model::os_error_text(core_model::trim_end(message), static_cast<int>(code));
}

}  // namespace win_api
