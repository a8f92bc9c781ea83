#pragma once
// The helper's registry road under HKEY_LOCAL_MACHINE, as a seam: the Windows build opens real
// keys, the tests an in-memory registry. Access masks and value types are Windows' own numbers.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "win_api/result.h"

namespace zel_helper {

inline constexpr std::uint32_t kKeyQueryValue = 0x0001;
inline constexpr std::uint32_t kKeySetValue = 0x0002;
inline constexpr std::uint32_t kKeyRead = 0x20019;
inline constexpr std::uint32_t kKeyWow64_64 = 0x0100;
inline constexpr std::uint32_t kKeyWow64_32 = 0x0200;

inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;

inline constexpr std::uint32_t kErrorFileNotFound = 2;

// One open key; closed when released. Failures are Windows error texts or bare Win32 codes.
class MachineKey {
public:
    virtual ~MachineKey() = default;
    virtual win_api::Status set_value(std::string_view name, std::uint32_t type, std::span<const std::uint8_t> data) = 0;
    // RegDeleteValueW's result.
    virtual std::uint32_t delete_value(std::string_view name) = 0;
    // 0 when the value exists as REG_SZ or REG_EXPAND_SZ (nothing is read), else the Win32 code.
    virtual std::uint32_t check_text_value(std::string_view name) = 0;
    // A REG_SZ value read into a zeroed buffer of `buffer_bytes`, up to its first NUL, decoded
    // leniently; a value that does not fit fails with ERROR_MORE_DATA's text.
    virtual win_api::Result<std::string> read_string(std::string_view name, std::size_t buffer_bytes) = 0;
    // A REG_DWORD value; none when missing or of another kind.
    virtual std::optional<std::uint32_t> read_dword(std::string_view name) = 0;
};

class MachineRegistry {
public:
    virtual ~MachineRegistry() = default;
    // The key must exist.
    virtual win_api::Result<std::unique_ptr<MachineKey>> open_machine_key(std::string_view path, std::uint32_t access) = 0;
    // Created when missing, in the 64-bit view, for setting values.
    virtual win_api::Result<std::unique_ptr<MachineKey>> create_machine_key(std::string_view path) = 0;
    virtual std::string error_text(std::uint32_t win32_code) = 0;
};

win_api::Status write_reg_value(MachineKey& key, std::string_view name, std::uint32_t type,
                                std::span<const std::uint8_t> data);
win_api::Status write_reg_dword(MachineKey& key, std::string_view name, std::uint32_t value);
// REG_SZ or REG_EXPAND_SZ: UTF-16LE with one terminating NUL.
win_api::Status write_reg_string(MachineKey& key, std::string_view name, std::uint32_t type, std::string_view text);
// A missing value counts as removed.
win_api::Status remove_reg_value(MachineRegistry& registry, MachineKey& key, std::string_view name);

}  // namespace zel_helper
