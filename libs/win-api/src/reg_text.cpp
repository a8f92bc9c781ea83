// Portable halves of the registry helpers: how registry bytes become text and back.
#include "core_model/text.h"
#include "win_api/reg.h"

namespace win_api {

// The text stops at the first NUL, so a zero-padded buffer converts only its leading text. Invalid
// UTF-16 is converted lossily.
std::string wide_to_string(std::u16string_view units) {
    auto nul = units.find(u'\0');
    if (nul != std::u16string_view::npos) units = units.substr(0, nul);
    return core_model::utf16_to_utf8_lossy(units);
}

// Splits a run of NUL-terminated texts: "a\0bc\0\0" gives "a" and "bc". A last text without a NUL
// is kept, and an empty buffer gives an empty list.
std::vector<std::u16string> split_nul_list(std::u16string_view buffer) {
    std::vector<std::u16string> items;
    std::size_t start = 0;
    while (start < buffer.size()) {
        std::size_t nul = buffer.find(u'\0', start);
        if (nul == std::u16string_view::npos) nul = buffer.size();
        if (nul == start) break;  // the empty text ends the list
        items.emplace_back(buffer.substr(start, nul - start));
        start = nul + 1;
    }
    return items;
}

std::string reg_string_from_bytes(std::span<const std::uint8_t> data) {
    std::u16string units;
    units.reserve(data.size() / 2);
    // Bytes pair up little-endian into UTF-16 units, and an odd trailing byte is dropped: 41 00 42
    // gives the single unit 0x0041.
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    return wide_to_string(units);
}

std::vector<std::uint8_t> reg_string_bytes(std::string_view text) {
    std::u16string units = core_model::utf8_to_utf16_lossy(text);
    std::vector<std::uint8_t> out;
    out.reserve((units.size() + 1) * 2);
    for (char16_t u : units) {
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    // Two zero bytes end the data with a NUL unit, which the reserve above already counted.
    out.push_back(0);
    out.push_back(0);
    return out;
}

std::optional<std::uint32_t> dword_from_bytes(std::span<const std::uint8_t> data) {
    // Only exactly four bytes form a value, read little-endian: 01 02 00 00 gives 0x0201, which is
    // 513.
    if (data.size() != 4) return std::nullopt;
    return static_cast<std::uint32_t>(data[0]) | (static_cast<std::uint32_t>(data[1]) << 8) |
           (static_cast<std::uint32_t>(data[2]) << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
}

}  // namespace win_api
