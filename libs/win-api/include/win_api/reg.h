#pragma once
// The one way the library reads and writes the registry, plus the small text helpers every
// Windows wrapper shares. Names and text data cross these helpers as UTF-8; text read back is
// decoded leniently (an unpaired surrogate becomes U+FFFD) up to its first NUL.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "win_api/result.h"
#endif

namespace win_api {

// ---- Portable text helpers -------------------------------------------------------------------

// The units before the first NUL (all of them when there is none), decoded leniently.
std::string wide_to_string(std::u16string_view units);
// A list of NUL-terminated texts ended by an empty one (or by the end of the buffer).
std::vector<std::u16string> split_nul_list(std::u16string_view buffer);
// Registry string data: little-endian UTF-16 (an odd last byte dropped), cut at the first NUL.
std::string reg_string_from_bytes(std::span<const std::uint8_t> data);
// REG_SZ / REG_EXPAND_SZ data for a text: UTF-16LE with one terminating NUL unit.
std::vector<std::uint8_t> reg_string_bytes(std::string_view text);
// A REG_DWORD's value: only exactly 4 bytes, little-endian.
std::optional<std::uint32_t> dword_from_bytes(std::span<const std::uint8_t> data);

#ifdef _WIN32
// ---- Windows --------------------------------------------------------------------------------

std::string wide_to_string(const wchar_t* units, std::size_t count);
// UTF-8 to UTF-16 for a Windows call (invalid bytes become U+FFFD).
std::wstring to_wide(std::string_view utf8);
// File-system paths travel as WTF-8, so a name holding an unpaired surrogate still names its file.
std::wstring path_to_wide(std::string_view wtf8_path);
std::string path_from_wide(const wchar_t* units, std::size_t count);

// Owns an open registry key; closed with RegCloseKey (result ignored) when released. Converts
// to HKEY so that an owned key and a predefined root pass to the helpers alike.
class RegKey {
public:
    RegKey() = default;
    explicit RegKey(HKEY key) : key_(key) {}
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    RegKey(RegKey&& other) noexcept : key_(other.release()) {}
    RegKey& operator=(RegKey&& other) noexcept;
    ~RegKey() { reset(); }

    HKEY get() const { return key_; }
    operator HKEY() const { return key_; }
    HKEY release() {
        HKEY k = key_;
        key_ = nullptr;
        return k;
    }
    void reset(HKEY key = nullptr);

private:
    HKEY key_ = nullptr;
};

// A value's bytes, or the bare Win32 status so callers can tell a missing value apart.
struct RegValueRead {
    LSTATUS status = ERROR_SUCCESS;
    std::vector<std::uint8_t> data;
    bool ok() const { return status == ERROR_SUCCESS; }
};

// A missing key gives nullopt (not an error); other failures "{path}: {error}".
Result<std::optional<RegKey>> reg_open_key(HKEY parent, std::string_view path, REGSAM access);
// A missing key gives "{path} is missing".
Result<RegKey> reg_open_existing(HKEY root, std::string_view path, REGSAM access);
// KEY_READ; a missing key gives "{name} is missing".
Result<RegKey> reg_open_subkey(HKEY parent, std::string_view name);
// Creates the key and its missing parents; access KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE.
Result<RegKey> reg_create_key(HKEY root, std::string_view path);

RegValueRead reg_query_value(HKEY key, std::string_view name, DWORD type_filter);
std::optional<std::uint32_t> reg_get_dword(HKEY key, std::string_view name);
std::optional<std::uint32_t> reg_read_dword(HKEY root, std::string_view path, std::string_view name);
// REG_SZ or REG_EXPAND_SZ, never expanded.
std::optional<std::string> reg_get_string(HKEY key, std::string_view name);

Result<std::vector<std::string>> reg_value_names(HKEY key);
Result<std::vector<std::string>> reg_subkey_names(HKEY key, std::uint32_t max_count);

Status reg_set_value(HKEY key, std::string_view name, DWORD type, std::span<const std::uint8_t> data);
// A REG_DWORD, four bytes little-endian.
Status reg_set_dword(HKEY key, std::string_view name, std::uint32_t value);
// Refuses a text holding NUL with "{name} contains a null character".
Status reg_set_string(HKEY key, std::string_view name, std::string_view text, DWORD type);
// A missing value is a failure here.
Status reg_delete_value(HKEY key, std::string_view name);
// A missing value is success.
Status reg_delete_value_if_present(HKEY key, std::string_view name);
// ERROR_SUCCESS and ERROR_FILE_NOT_FOUND are success; anything else its Windows error text.
Status reg_status_ignore_missing(LSTATUS status);

// %NAME% references expanded; the input unchanged when expansion fails.
std::string expand_env_strings(std::string_view text);
#endif

}  // namespace win_api
