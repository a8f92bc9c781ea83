#pragma once
// Libraries outside Windows' known DLLs are loaded from System32 only, at the moment they are
// needed, so that no copy planted beside the program or on the search path is ever picked up.
#include <windows.h>

#include <string>
#include <utility>

#include "win_api/result.h"

namespace win_api {

class SystemLibrary {
public:
    // LoadLibraryExW with LOAD_LIBRARY_SEARCH_SYSTEM32; a failure gives the Windows error text.
    static Result<SystemLibrary> load(const wchar_t* file_name);

    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;
    SystemLibrary(SystemLibrary&& other) noexcept : module_(std::exchange(other.module_, nullptr)) {}
    SystemLibrary& operator=(SystemLibrary&& other) noexcept;
    ~SystemLibrary();

    // The export cast to the function type the caller declares; null when it is missing.
    template <class Fn>
    Fn* function(const char* name) const {
        return reinterpret_cast<Fn*>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }
    // Looks an export up into a function pointer of the slot's own type; false when it is missing.
    template <class Fn>
    bool bind(Fn*& slot, const char* name) const {
        slot = function<Fn>(name);
        return slot != nullptr;
    }

    // The export with this ordinal, for the few functions a library exports without a name.
    template <class Fn>
    Fn* ordinal(WORD number) const {
        return reinterpret_cast<Fn*>(reinterpret_cast<void*>(GetProcAddress(module_, MAKEINTRESOURCEA(number))));
    }

private:
    explicit SystemLibrary(HMODULE module) : module_(module) {}
    HMODULE module_ = nullptr;
};

// "{name} is not available on this system": an export that the library lacks.
std::string missing_function_text(const char* name);

// The System32 folder with a trailing backslash, or "Could not locate System32".
Result<std::wstring> system32_folder();

// The system's message for a code (HRESULT or Win32), trimmed, without the code; empty when
// Windows has none.
std::string system_message_only(DWORD code);

// A Win32 code or an HRESULT as the Windows error text.
std::string status_error_text(DWORD code);

}  // namespace win_api
