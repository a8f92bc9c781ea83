// The Fonts values of the machine's and the user's hive.
#include "win_api/fonts.h"

#include "win_api/reg.h"

namespace win_api {

// Reads the machine hive first and then the user's. A hive without the Fonts key is skipped, but
// failing to open it or to list its value names fails the whole list.
Result<std::vector<FontEntry>> list_fonts() {
    std::vector<FontEntry> entries;
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        auto opened = reg_open_key(root, kFontsKey, KEY_READ);
        if (!opened) return Error{opened.error()};
        if (!opened.value()) continue;
        const RegKey& key = *opened.value();
        auto names = reg_value_names(key);
        if (!names) return Error{names.error()};
        for (auto& name : names.value()) {
            auto file = reg_get_string(key, name);
            // A value that reg_get_string does not return as a string is left out rather than
            // failing the list.
            if (!file) continue;
            // The name is moved out of the enumerated list, which nothing reads after this loop.
            entries.push_back(FontEntry{std::move(name), std::move(*file)});
        }
    }
    sort_font_entries(entries);
    return entries;
}

}  // namespace win_api
