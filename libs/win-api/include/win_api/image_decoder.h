#pragma once
// Small RGBA bitmaps of image files for the wallpaper thumbnails.
#include <cstdint>
#include <vector>

namespace win_api {

// Straight (not premultiplied) RGBA, rows from the top packed at width * 4 bytes; at most
// 512 by 512, at least 1 by 1.
struct DecodedImage {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const DecodedImage&) const = default;
};

}  // namespace win_api
