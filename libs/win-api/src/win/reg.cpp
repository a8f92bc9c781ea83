// Registry access and the shared string helpers.
#include "win_api/reg.h"

#include "core_model/text.h"
#include "win_api/error_text.h"

namespace win_api {
namespace {

std::string path_error(std::string_view path, LSTATUS status) {
    // Formats as "path: system message", reading the LSTATUS as a Win32 error code.
    return std::string(path) + ": " + win32_error_text(static_cast<DWORD>(status));
}

std::string missing(std::string_view path) { return std::string(path) + " is missing"; }

}  // namespace

std::string wide_to_string(const wchar_t* units, std::size_t count) {
    // A null pointer gives an empty string whatever count says; otherwise exactly count units are
    // converted, with no stop at a null.
    if (!units) return {};
    // wchar_t is 16 bits on Windows, so the same units are reread as char16_t.
    return wide_to_string(std::u16string_view(reinterpret_cast<const char16_t*>(units), count));
}

std::wstring path_to_wide(std::string_view wtf8_path) {
    // WTF-8 keeps unpaired surrogates, so a file name that is not valid UTF-16 survives the trip
    // to wide and back through path_from_wide.
    std::u16string units = core_model::wtf8_to_utf16(wtf8_path);
    return std::wstring(units.begin(), units.end());
}

std::string path_from_wide(const wchar_t* units, std::size_t count) {
    if (!units) return {};
    return core_model::utf16_to_wtf8(std::u16string_view(reinterpret_cast<const char16_t*>(units), count));
}

std::wstring to_wide(std::string_view utf8) {
    // Uses the lossy UTF-8 decoder, unlike path_to_wide's WTF-8 one; every registry name and text
    // below goes through here.
    std::u16string u = core_model::utf8_to_utf16_lossy(utf8);
    return std::wstring(u.begin(), u.end());
}

RegKey& RegKey::operator=(RegKey&& other) noexcept {
    // Takes ownership of other's key and closes the one held before; self-assignment does nothing.
    if (this != &other) reset(other.release());
    return *this;
}

void RegKey::reset(HKEY key) {
    HKEY old = key_;
    key_ = key;
    // The new handle is stored before the old one is closed, and a failed close is ignored.
    if (old) (void)RegCloseKey(old);
}

Result<std::optional<RegKey>> reg_open_key(HKEY parent, std::string_view path, REGSAM access) {
    std::wstring wpath = to_wide(path);
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(parent, wpath.c_str(), 0, access, &key);
    // Three results: an open key, an empty optional when the key does not exist, or an error
    // naming the path for anything else.
    if (status == ERROR_SUCCESS) return std::optional<RegKey>(RegKey(key));
    if (status == ERROR_FILE_NOT_FOUND) return std::optional<RegKey>();
    return fail(path_error(path, status));
}

Result<RegKey> reg_open_existing(HKEY root, std::string_view path, REGSAM access) {
    auto opened = reg_open_key(root, path, access);
    if (!opened) return Error{opened.error()};
    // Turns reg_open_key's missing-key result into an error, for callers that need the key to
    // exist.
    if (!opened.value()) return fail(missing(path));
    return std::move(*opened.value());
}

Result<RegKey> reg_open_subkey(HKEY parent, std::string_view name) {
    return reg_open_existing(parent, name, KEY_READ);
}

Result<RegKey> reg_create_key(HKEY root, std::string_view path) {
    std::wstring wpath = to_wide(path);
    HKEY key = nullptr;
    // Opens the key if it exists and creates it otherwise; it is persistent and opened for
    // reading, adding subkeys and setting values.
    LSTATUS status = RegCreateKeyExW(root, wpath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) return fail(path_error(path, status));
    return RegKey(key);
}

RegValueRead reg_query_value(HKEY key, std::string_view name, DWORD type_filter) {
    std::wstring wname = to_wide(name);
    RegValueRead out;
    DWORD size = 0;
    // The first call only asks for the size in bytes; a missing value or wrong type ends here,
    // with the status kept in out.
    out.status = RegGetValueW(key, nullptr, wname.c_str(), type_filter, nullptr, nullptr, &size);
    if (out.status != ERROR_SUCCESS) return out;
    while (true) {
        // Zero-filled to the reported size; at size 0 no buffer is passed at all.
        out.data.assign(size, 0);
        DWORD got = size;
        out.status = RegGetValueW(key, nullptr, wname.c_str(), type_filter, nullptr,
                                  out.data.empty() ? nullptr : out.data.data(), &got);
        if (out.status == ERROR_MORE_DATA) {
            // The value grew between the calls: try again with the size now reported.
            size = got;
            continue;
        }
        if (out.status != ERROR_SUCCESS) {
            out.data.clear();
            return out;
        }
        // The second call may write fewer bytes than first reported, so the data is trimmed to
        // what was written.
        if (got < out.data.size()) out.data.resize(got);
        return out;
    }
}

std::optional<std::uint32_t> reg_get_dword(HKEY key, std::string_view name) {
    auto read = reg_query_value(key, name, RRF_RT_REG_DWORD);
    if (!read.ok()) return std::nullopt;
    // Only REG_DWORD values pass the filter; any read failure gives no value.
    return dword_from_bytes(read.data);
}

std::optional<std::uint32_t> reg_read_dword(HKEY root, std::string_view path, std::string_view name) {
    auto opened = reg_open_key(root, path, KEY_READ);
    // A missing key and an unopenable one both give no value, just like a missing value.
    if (!opened || !opened.value()) return std::nullopt;
    return reg_get_dword(*opened.value(), name);
}

std::optional<std::string> reg_get_string(HKEY key, std::string_view name) {
    // RRF_NOEXPAND returns REG_EXPAND_SZ text as stored; expand_env_strings can expand it later.
    auto read = reg_query_value(key, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND);
    if (!read.ok()) return std::nullopt;
    return reg_string_from_bytes(read.data);
}

Result<std::vector<std::string>> reg_value_names(HKEY key) {
    // 16384 wide characters per name; length is reset each round because RegEnumValueW overwrites
    // it with the name's length.
    constexpr DWORD kCapacity = 16384;
    std::vector<wchar_t> buffer(kCapacity);
    std::vector<std::string> names;
    for (DWORD index = 0;; ++index) {
        DWORD length = kCapacity;
        LSTATUS status = RegEnumValueW(key, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
        // Indexes run from 0 until Windows reports no more items; any other error discards the
        // names gathered so far.
        if (status == ERROR_NO_MORE_ITEMS) return names;
        if (status != ERROR_SUCCESS) return fail(win32_error_text(static_cast<DWORD>(status)));
        names.push_back(wide_to_string(buffer.data(), std::min<DWORD>(length, kCapacity)));
    }
}

Result<std::vector<std::string>> reg_subkey_names(HKEY key, std::uint32_t max_count) {
    constexpr DWORD kCapacity = 256;
    std::vector<wchar_t> buffer(kCapacity);
    std::vector<std::string> names;
    // Stops after max_count names even if more subkeys exist; max_count 0 gives an empty list
    // without calling Windows.
    for (DWORD index = 0; names.size() < max_count; ++index) {
        DWORD length = kCapacity;
        LSTATUS status = RegEnumKeyExW(key, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS) return fail(win32_error_text(static_cast<DWORD>(status)));
        names.push_back(wide_to_string(buffer.data(), std::min<DWORD>(length, kCapacity)));
    }
    return names;
}

Status reg_set_value(HKEY key, std::string_view name, DWORD type, std::span<const std::uint8_t> data) {
    std::wstring wname = to_wide(name);
    // An empty span is written as a zero-length value with a null data pointer.
    LSTATUS status = RegSetValueExW(key, wname.c_str(), 0, type, data.empty() ? nullptr : data.data(),
                                    static_cast<DWORD>(data.size()));
    if (status != ERROR_SUCCESS) return fail(path_error(name, status));
    return Ok{};
}

Status reg_set_dword(HKEY key, std::string_view name, std::uint32_t value) {
    // Least significant byte first: 0x12345678 is stored as 78 56 34 12.
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    return reg_set_value(key, name, REG_DWORD, bytes);
}

Status reg_set_string(HKEY key, std::string_view name, std::string_view text, DWORD type) {
    // An embedded null character is refused before anything is written.
    if (text.find('\0') != std::string_view::npos) return fail(std::string(name) + " contains a null character");
    std::vector<std::uint8_t> data = reg_string_bytes(text);
    return reg_set_value(key, name, type, data);
}

Status reg_delete_value(HKEY key, std::string_view name) {
    std::wstring wname = to_wide(name);
    LSTATUS status = RegDeleteValueW(key, wname.c_str());
    // Unlike reg_delete_value_if_present, a value that does not exist is an error here.
    if (status != ERROR_SUCCESS) return fail(win32_error_text(static_cast<DWORD>(status)));
    return Ok{};
}

Status reg_delete_value_if_present(HKEY key, std::string_view name) {
    std::wstring wname = to_wide(name);
    return reg_status_ignore_missing(RegDeleteValueW(key, wname.c_str()));
}

Status reg_status_ignore_missing(LSTATUS status) {
    // ERROR_FILE_NOT_FOUND counts as success, so removing something already gone is not an error.
    if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) return Ok{};
    return fail(win32_error_text(static_cast<DWORD>(status)));
}

std::string expand_env_strings(std::string_view text) {
    std::wstring wtext = to_wide(text);
    // The first call returns the needed size in characters, counting the terminating null; 0 means
    // failure, and the text comes back unchanged.
    DWORD size = ExpandEnvironmentStringsW(wtext.c_str(), nullptr, 0);
    if (size == 0) return std::string(text);
    std::vector<wchar_t> buffer(size, L'\0');
    DWORD written = ExpandEnvironmentStringsW(wtext.c_str(), buffer.data(), size);
    // A result larger than the buffer means the expansion grew between the calls; the input is
    // then returned as it was.
    if (written < 1 || written > size) return std::string(text);
    return wide_to_string(buffer.data(), buffer.size());
}

}  // namespace win_api
