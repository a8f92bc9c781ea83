#pragma once
// Everything the global settings search can find: pages and tabs, consent-store permissions,
// Streamline tweaks and the Windows pages the program links to.
#include <concepts>
#include <initializer_list>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

#include "core_model/section.h"

namespace core_model {

struct SettingEntry {
    std::string id;  // dotted settings route; not searched
    std::string title;
    std::string description;
    std::vector<std::string> keywords;
    std::optional<std::string> group_key;           // tab to open within the section
    std::optional<std::string> privacy_capability;  // set only on consent-store capability entries
    std::optional<std::string> external_target;     // set only on link entries
    bool requires_admin = false;
    Section section = Section::Overview;

    friend bool operator==(const SettingEntry&, const SettingEntry&) = default;
};

// One entry from constant texts, without capability or external target.
SettingEntry new_setting_entry(std::string_view id, std::string_view title, std::string_view description,
                               Section section, std::optional<std::string_view> group_key,
                               std::initializer_list<std::string_view> keywords, bool requires_admin);

// The same, with the keywords held in any list of texts (a vector of strings, say).
template <class Keywords>
    requires std::ranges::input_range<const Keywords&> &&
             std::convertible_to<std::ranges::range_reference_t<const Keywords&>, std::string_view>
SettingEntry new_setting_entry(std::string_view id, std::string_view title, std::string_view description,
                               Section section, std::optional<std::string_view> group_key, const Keywords& keywords,
                               bool requires_admin) {
    SettingEntry entry = new_setting_entry(id, title, description, section, group_key, {}, requires_admin);
    for (auto&& keyword : keywords) entry.keywords.emplace_back(std::string_view(keyword));
    return entry;
}

// The 107 entries, in order: 38 fixed, 8 privacy, 17 section, 18 Streamline tweak, 26 link entries.
// The order decides ties in the search results.
std::vector<SettingEntry> build_settings_catalog();

}  // namespace core_model
