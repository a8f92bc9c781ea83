// Reading and writing per-app graphics preferences in the registry.
#include "win_api/gpu_preference.h"

#include "win_api/reg.h"

namespace win_api {

// Gives nullopt when the value does not read as a string or its text does not parse, so
// read_gpu_preferences skips such values instead of failing.
std::optional<GpuPreferenceEntry> parse_gpu_preference_value(HKEY key, std::string_view name) {
    auto text = reg_get_string(key, name);
    if (!text) return std::nullopt;
    auto preference = parse_gpu_preference_text(*text);
    if (!preference) return std::nullopt;
    return GpuPreferenceEntry{std::string(name), *preference};
}

// A missing key yields an empty list. Only a failure to open the key or to list its value names is
// an error.
Result<std::vector<GpuPreferenceEntry>> read_gpu_preferences() {
    auto opened = reg_open_key(HKEY_CURRENT_USER, kGpuPreferencesKey, KEY_READ);
    if (!opened) return Error{opened.error()};
    std::vector<GpuPreferenceEntry> entries;
    if (!opened.value()) return entries;
    const RegKey& key = *opened.value();
    auto names = reg_value_names(key);
    if (!names) return Error{names.error()};
    for (const auto& name : names.value()) {
        if (auto entry = parse_gpu_preference_value(key, name)) entries.push_back(std::move(*entry));
    }
    return entries;
}

Status set_gpu_preference(std::string_view executable_path, std::optional<GpuPreference> preference) {
    if (!is_valid_executable_path(executable_path)) return fail("Invalid executable path");
    // No preference means removing the executable's value. The key is opened for setting values
    // only, and a missing key already leaves nothing to remove.
    if (!preference) {
        auto opened = reg_open_key(HKEY_CURRENT_USER, kGpuPreferencesKey, KEY_SET_VALUE);
        if (!opened) return Error{opened.error()};
        if (!opened.value()) return Ok{};
        return reg_delete_value_if_present(*opened.value(), executable_path);
    }
    auto key = reg_create_key(HKEY_CURRENT_USER, kGpuPreferencesKey);
    if (!key) return Error{key.error()};
    // The current text goes into compose_gpu_preference_text so the new preference is built on top
    // of it. A missing or unreadable value starts from an empty string.
    std::string old_text = reg_get_string(*key, executable_path).value_or("");
    return reg_set_string(*key, executable_path, compose_gpu_preference_text(old_text, *preference), REG_SZ);
}

}  // namespace win_api
