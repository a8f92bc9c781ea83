#pragma once
// Windows pages and specialist tools the control panel links to instead of changing them itself.
#include <span>
#include <string_view>
#include <vector>

namespace core_model {

struct WindowsLink {
    std::string_view id;        // "link.<name>", also the id of the row's settings-search entry
    std::string_view title;
    std::string_view category;  // why Windows keeps the setting; the grid's grouping key
    std::string_view reason;    // one sentence explaining the category for this row
    std::string_view target;    // handed to the shell unchanged
    std::span<const std::string_view> keywords;  // lower-case search words and phrases
};

// The 26 rows, in display order (rows of one category are adjacent).
std::vector<WindowsLink> windows_links();

}  // namespace core_model
