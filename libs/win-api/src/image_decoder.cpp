// The thumbnail size rule.
#include "win_api/image_decoder.h"

#include <algorithm>

namespace win_api {

std::uint32_t clamp_image_bound(std::uint32_t bound) { return std::clamp(bound, kMinImageBound, kMaxImageBound); }

ImageSize fit_image_size(ImageSize source, std::uint32_t max_width, std::uint32_t max_height) {
    // Bounds are clamped first, and all values are widened to 64 bits so the cross products cannot
    // overflow.
    const std::uint64_t bw = clamp_image_bound(max_width);
    const std::uint64_t bh = clamp_image_bound(max_height);
    const std::uint64_t w = source.width;
    const std::uint64_t h = source.height;
    if (w <= bw && h <= bh) return source;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    // Compares aspect ratios by cross-multiplying. Fitting 4000x3000 into bounds of 800x800
    // compares 2.4M against 3.2M, so width takes 800 and height becomes 3000*800/4000 = 600.
    // Neither side goes below 1.
    if (bw * h > w * bh) {
        height = bh;
        width = w * bh / h;
    } else {
        width = bw;
        height = h * bw / w;
    }
    return ImageSize{static_cast<std::uint32_t>(std::max<std::uint64_t>(width, 1)),
                     static_cast<std::uint32_t>(std::max<std::uint64_t>(height, 1))};
}

}  // namespace win_api
