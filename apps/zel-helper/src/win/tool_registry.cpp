// The process runner and HKEY_LOCAL_MACHINE behind the tool and registry seams.
#include <windows.h>

#include <vector>

#include "win/system_seams.h"
#include "win_api/error_text.h"
#include "win_api/process_runner.h"
#include "win_api/reg.h"

namespace zel_helper {

using win_api::fail;
using win_api::Result;

namespace {

constexpr UINT kSystemDirectoryUnits = 32768;

class WindowsMachineKey final : public MachineKey {
public:
    explicit WindowsMachineKey(HKEY key) : key_(key) {}

    win_api::Status set_value(std::string_view name, std::uint32_t type, std::span<const std::uint8_t> data) override {
        const LSTATUS status = RegSetValueExW(key_.get(), win_api::to_wide(name).c_str(), 0, type, data.data(),
                                              static_cast<DWORD>(data.size()));
        if (status != ERROR_SUCCESS) return fail(win_api::win32_error_text(static_cast<DWORD>(status)));
        return win_api::Ok{};
    }
    std::uint32_t delete_value(std::string_view name) override {
        return static_cast<std::uint32_t>(RegDeleteValueW(key_.get(), win_api::to_wide(name).c_str()));
    }
    std::uint32_t check_text_value(std::string_view name) override {
        DWORD size = 0;
        return static_cast<std::uint32_t>(RegGetValueW(key_.get(), nullptr, win_api::to_wide(name).c_str(),
                                                       RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr,
                                                       nullptr, &size));
    }
    Result<std::string> read_string(std::string_view name, std::size_t buffer_bytes) override {
        std::vector<wchar_t> buffer(buffer_bytes / sizeof(wchar_t), L'\0');
        DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        const LSTATUS status = RegGetValueW(key_.get(), nullptr, win_api::to_wide(name).c_str(), RRF_RT_REG_SZ, nullptr,
                                            buffer.data(), &size);
        if (status != ERROR_SUCCESS) return fail(win_api::win32_error_text(static_cast<DWORD>(status)));
        return win_api::wide_to_string(buffer.data(), buffer.size());
    }
    std::optional<std::uint32_t> read_dword(std::string_view name) override { return win_api::reg_get_dword(key_, name); }

private:
    win_api::RegKey key_;
};

}  // namespace

Result<std::string> WindowsToolRunner::system_directory() {
    std::vector<wchar_t> folder(kSystemDirectoryUnits);
    const UINT n = GetSystemDirectoryW(folder.data(), kSystemDirectoryUnits);
    if (n == 0 || n >= kSystemDirectoryUnits) return fail(kNoSystemDirectory);
    return win_api::wide_to_string(folder.data(), n);
}

Result<win_api::ProcessOutput> WindowsToolRunner::run(const std::string& program_path,
                                                      const std::vector<std::string>& arguments,
                                                      std::chrono::milliseconds deadline,
                                                      const std::string& working_directory) {
    return win_api::run_program(program_path, arguments, deadline, working_directory);
}

Result<std::unique_ptr<MachineKey>> WindowsMachineRegistry::open_machine_key(std::string_view path, std::uint32_t access) {
    HKEY key = nullptr;
    const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, win_api::to_wide(path).c_str(), 0, access, &key);
    if (status != ERROR_SUCCESS) return fail(win_api::win32_error_text(static_cast<DWORD>(status)));
    return std::unique_ptr<MachineKey>(new WindowsMachineKey(key));
}

Result<std::unique_ptr<MachineKey>> WindowsMachineRegistry::create_machine_key(std::string_view path) {
    HKEY key = nullptr;
    const LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, win_api::to_wide(path).c_str(), 0, nullptr,
                                           REG_OPTION_NON_VOLATILE, KEY_WOW64_64KEY | KEY_SET_VALUE, nullptr, &key,
                                           nullptr);
    if (status != ERROR_SUCCESS) return fail(win_api::win32_error_text(static_cast<DWORD>(status)));
    return std::unique_ptr<MachineKey>(new WindowsMachineKey(key));
}

std::string WindowsMachineRegistry::error_text(std::uint32_t win32_code) { return win_api::win32_error_text(win32_code); }

}  // namespace zel_helper
