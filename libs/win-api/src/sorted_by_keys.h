#pragma once
// Lists read from Windows are ordered by text keys built once per entry; equal keys keep the
// order in which Windows listed the entries. Texts compare by their UTF-8 bytes.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace win_api {

template <class T, class KeyOf>
void sort_by_keys(std::vector<T>& items, KeyOf key_of) {
    if (items.size() < 2) return;
    using Key = decltype(key_of(items.front()));
    std::vector<std::pair<Key, std::size_t>> keys;
    keys.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) keys.emplace_back(key_of(items[i]), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (auto& [key, index] : keys) sorted.push_back(std::move(items[index]));
    items = std::move(sorted);
}

}  // namespace win_api
