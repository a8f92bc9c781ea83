#pragma once
// Ranks settings-catalogue entries against what the user typed.
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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

// A list of entries that is searched on every keystroke: it owns them, never changes them, and
// keeps the texts the ranking compares folded once (lower case, normalised, the letters and digits
// each entry holds, the title order), so a search only compares. Built from, or assigned, a plain list.
class SettingsSearchIndex {
public:
    SettingsSearchIndex();
    explicit SettingsSearchIndex(std::vector<SettingEntry> entries);
    SettingsSearchIndex& operator=(std::vector<SettingEntry> entries) { return *this = SettingsSearchIndex(std::move(entries)); }

    const std::vector<SettingEntry>& entries() const { return entries_; }
    operator const std::vector<SettingEntry>&() const { return entries_; }  // NOLINT
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const SettingEntry& operator[](std::size_t i) const { return entries_[i]; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    struct Folded;

private:
    friend std::vector<RankedEntry> rank_settings(const SettingsSearchIndex& index, std::string_view query,
                                                  std::size_t limit);
    std::vector<SettingEntry> entries_;
    std::shared_ptr<const Folded> folded_;  // shared by copies: neither side changes it
};

// The ranking of `rank_settings` over an index: the same results in the same order; with a limit,
// only the first `limit` of them.
std::vector<RankedEntry> rank_settings(const SettingsSearchIndex& index, std::string_view query,
                                       std::size_t limit = std::numeric_limits<std::size_t>::max());

// Only the ASCII letters and digits, letters in lower case ("Wi-Fi" -> "wifi").
std::string normalize_search_text(std::string_view text);
// Whether the characters of `needle` occur in `haystack` in order (whole Unicode characters).
bool is_subsequence(std::string_view needle, std::string_view haystack);

}  // namespace core_model
