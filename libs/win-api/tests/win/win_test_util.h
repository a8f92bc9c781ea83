#pragma once
// Shared helpers of the Windows tests: a scratch registry key and the peer program's path.
#include <windows.h>

#include <string>

#include "win_api/reg.h"

namespace win_test {

// HKEY_CURRENT_USER "Software\QuorvaneTests\{name}", removed with everything below it.
class ScratchKey {
public:
    explicit ScratchKey(const std::string& name) : path_("Software\\QuorvaneTests\\" + name) {
        remove();
        auto key = win_api::reg_create_key(HKEY_CURRENT_USER, path_);
        if (key) key_ = std::move(*key);
    }
    ~ScratchKey() {
        key_.reset();
        remove();
    }
    HKEY key() const { return key_.get(); }
    const std::string& path() const { return path_; }

    void set_raw(const wchar_t* name, DWORD type, const void* data, DWORD size) {
        RegSetValueExW(key_.get(), name, 0, type, static_cast<const BYTE*>(data), size);
    }

private:
    void remove() { RegDeleteTreeW(HKEY_CURRENT_USER, win_api::to_wide(path_).c_str()); }
    std::string path_;
    win_api::RegKey key_;
};

// The peer program sits beside the test program.
inline std::string peer_path() {
    wchar_t buffer[MAX_PATH] = {};
    DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    std::string path = win_api::wide_to_string(buffer, n);
    return path.substr(0, path.find_last_of('\\') + 1) + "win_api_test_peer.exe";
}

// Some Windows functions are only partly implemented by Wine; tests say where they differ.
inline bool running_under_wine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace win_test
