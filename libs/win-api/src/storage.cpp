// Portable halves of the drive listing.
#include "win_api/storage.h"

namespace win_api {

double bytes_to_gib(std::uint64_t bytes) { return static_cast<double>(bytes) / 1073741824.0; }

std::vector<std::u16string> split_drive_strings(std::u16string_view buffer) {
    std::vector<std::u16string> roots;
    std::size_t start = 0;
    while (start < buffer.size()) {
        std::size_t nul = buffer.find(u'\0', start);
        if (nul == std::u16string_view::npos) nul = buffer.size();
        if (nul == start) break;  // the empty string ends the list
        roots.emplace_back(buffer.substr(start, nul - start));
        start = nul + 1;
    }
    return roots;
}

}  // namespace win_api
