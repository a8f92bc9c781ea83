#pragma once
// Ranks settings-catalogue entries against what the user typed.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core_model/settings_catalog.h"

namespace core_model {

struct SearchHit {
    SettingEntry entry;  // a copy of the matched entry
    std::int32_t score;  // at least 10
};

// Best first: score descending, then title by bytes, then catalogue order. Every word of the query
// must match an entry somehow (case-, punctuation- and spacing-tolerant, down to letters in order)
// or the entry is not a result. A blank query gives no results.
std::vector<SearchHit> search_settings(std::span<const SettingEntry> entries, std::string_view query);

// The same ranking without copying the entries: each result names its entry by position.
struct RankedEntry {
    std::int32_t score;
    std::size_t index;
};
std::vector<RankedEntry> rank_settings(std::span<const SettingEntry> entries, std::string_view query);

// Only the ASCII letters and digits, letters in lower case ("Wi-Fi" -> "wifi").
std::string normalize_search_text(std::string_view text);
// Whether the characters of `needle` occur in `haystack` in order (whole Unicode characters).
bool is_subsequence(std::string_view needle, std::string_view haystack);

}  // namespace core_model
