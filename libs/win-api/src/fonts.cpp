// Ordering of the installed fonts list.
#include "win_api/fonts.h"

#include <algorithm>
#include <utility>

#include "core_model/text.h"

namespace win_api {

void sort_font_entries(std::vector<FontEntry>& entries) {
    // Lower-case each key once rather than inside every comparison.
    std::vector<std::pair<std::pair<std::string, std::string>, std::size_t>> keys;
    keys.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        keys.push_back({{core_model::to_lower(entries[i].name), core_model::to_lower(entries[i].file)}, i});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<FontEntry> sorted;
    sorted.reserve(entries.size());
    for (const auto& key : keys) sorted.push_back(std::move(entries[key.second]));
    entries = std::move(sorted);
}

}  // namespace win_api
