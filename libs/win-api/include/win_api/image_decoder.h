#pragma once
// Small RGBA bitmaps of image files for the wallpaper thumbnails, decoded by the Windows imaging
// component; the size rule is a plain function.
#include <cstdint>
#include <string_view>
#include <vector>

#include "win_api/result.h"

namespace win_api {

// Straight (not premultiplied) RGBA, rows from the top packed at width * 4 bytes; at most
// 512 by 512, at least 1 by 1.
struct DecodedImage {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const DecodedImage&) const = default;
};

struct ImageSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const ImageSize&) const = default;
};

inline constexpr std::uint32_t kMinImageBound = 16;
inline constexpr std::uint32_t kMaxImageBound = 512;
inline constexpr char kEmptyImageDimensions[] = "Image has empty dimensions";

// A requested bound held to 16..512.
std::uint32_t clamp_image_bound(std::uint32_t bound);
// The source fitted into the (clamped) box with its aspect ratio kept, rounded down and at least
// 1; a source inside the box keeps its size (never enlarged).
ImageSize fit_image_size(ImageSize source, std::uint32_t max_width, std::uint32_t max_height);

#ifdef _WIN32
// Frame 0 of the image file, scaled with high-quality cubic interpolation into the box.
Result<DecodedImage> decode_image_rgba(std::string_view path, std::uint32_t max_width, std::uint32_t max_height);
#endif

}  // namespace win_api
