#pragma once
// What the search benchmarks time their figures against, round by round: a clock around one run,
// the median of the rounds, and a floor for searching a list of entries.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "core_model/settings_catalog.h"

namespace zel_bench {

template <class Run>
double seconds(Run&& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The floor: how many of the searched texts (titles, descriptions, keywords) hold the byte, with
// one look at each.
template <class Entries>
std::size_t floor_pass(const Entries& entries, char first) {
    const auto holds = [first](const std::string& text) {
        return std::size_t{std::memchr(text.data(), first, text.size()) != nullptr};
    };
    std::size_t found = 0;
    for (const core_model::SettingEntry& e : entries) {
        found += holds(e.title) + holds(e.description);
        for (const std::string& k : e.keywords) found += holds(k);
    }
    return found;
}

}  // namespace zel_bench
