/*
 * Loads DLLs from the System32 folder only and owns the one module handle it gets, freeing it when
 * the owner is destroyed or replaced; a move hands the handle over and leaves the source empty, so
 * each handle is freed exactly once. It also turns Windows codes into text: either the system's
 * own message, or the error_text wording chosen by whether the code fits in 16 bits.
 */
#include "system_library.h"

#include <vector>

#include "core_model/text.h"
#include "win_api/error_text.h"
#include "win_api/reg.h"

namespace win_api {

Result<SystemLibrary> SystemLibrary::load(const wchar_t* file_name) {
    HMODULE module = LoadLibraryExW(file_name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module) return fail(last_error_text());
    return SystemLibrary(module);
}

SystemLibrary& SystemLibrary::operator=(SystemLibrary&& other) noexcept {
    if (this != &other) {
        if (module_) FreeLibrary(module_);
        module_ = std::exchange(other.module_, nullptr);
    }
    return *this;
}

SystemLibrary::~SystemLibrary() {
    if (module_) FreeLibrary(module_);
}

std::string missing_function_text(const char* name) {
    return std::string(name) + " is not available on this system";
}

Result<std::wstring> system32_folder() {
    // The buffer holds 32768 wide characters. GetSystemDirectoryW returns the needed size when the
    // buffer is too small, so n >= size is treated as a failure, not as a length.
    std::vector<wchar_t> buffer(32768, L'\0');
    UINT n = GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
    if (n == 0 || n >= buffer.size()) return fail("Could not locate System32");
    std::wstring folder(buffer.data(), n);
    // n > 0 here, so folder is not empty. One backslash is added only when it is missing, so file
    // names can be appended directly.
    if (folder.back() != L'\\') folder += L'\\';
    return folder;
}

std::string system_message_only(DWORD code) {
    wchar_t* text = nullptr;
    // Language 0 lets the system choose. FormatMessageW allocates the buffer, and it is freed with
    // LocalFree even when n is 0.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string message;
    if (n != 0 && text) message = wide_to_string(text, n);
    if (text) LocalFree(text);
    // Trimming removes the line break at the end of system messages.
    return std::string(core_model::trim(message));
}

std::string status_error_text(DWORD code) {
    // Codes up to 0xFFFF are read as Win32 errors and larger ones as HRESULTs. For example, 5 goes
    // to win32_error_text and 0x80070005 goes to windows_error_text.
    return code <= 0xFFFF ? win32_error_text(code) : windows_error_text(static_cast<HRESULT>(code));
}

}  // namespace win_api
