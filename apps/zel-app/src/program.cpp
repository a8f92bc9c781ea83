/*
 * Provides three start-up helpers: reading an optional starting route from the command-line
 * arguments, drawing the application icon as raw RGBA pixels, and obtaining the shared task
 * executor. The icon is computed per pixel from signed-distance shapes, with no image file
 * involved. The executor lookup turns any exception into a failed result instead of letting it
 * escape.
 */
#include "zel_app/program.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace zel_app {

// Only a leading "--open-setting" followed by a value counts. The flag in any other position, or
// with nothing after it, gives no route. For {"--open-setting", "wifi"} the result is "wifi".
std::optional<std::string> start_route_from_arguments(const std::vector<std::string>& arguments) {
    if (arguments.size() >= 2 && arguments[0] == "--open-setting") return arguments[1];
    return std::nullopt;
}

namespace {

// Signed distance from a rounded square centred in the icon (negative inside).
float rounded_square_distance(float x, float y, float half, float radius) {
    // qx and qy measure how far the point lies past the inner square whose corners are the centres
    // of the rounding arcs. Both are negative deep inside.
    const float qx = std::abs(x) - (half - radius);
    const float qy = std::abs(y) - (half - radius);
    // Outside the inner square this is the straight distance to its nearest edge or corner.
    // Inside, min(max(qx,qy),0) supplies the negative depth. Subtracting radius grows the shape
    // out to the rounded outline. With half 31 and radius 13, the point (31,0) gives qx 13, qy
    // -18, outside 13, min term 0, result 0: exactly on the edge.
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// Turns a signed distance into an anti-aliasing weight: 1 at half a pixel inside, 0 at half a
// pixel outside, and linear between. Distance 0 gives 0.5.
float coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

}  // namespace

std::vector<std::uint8_t> app_icon_rgba() {
    // An accent tile, blue at the top to violet at the bottom, with a white ring and its tail: the
    // "Q" of the brand.
    std::vector<std::uint8_t> pixels(kIconSize * kIconSize * 4);
    const float centre = kIconSize / 2.0f;
    for (std::uint32_t row = 0; row < kIconSize; ++row) {
        for (std::uint32_t column = 0; column < kIconSize; ++column) {
            // Adding 0.5 samples each pixel at its centre, so coordinates are symmetric about the
            // icon centre.
            const float x = column + 0.5f - centre;
            const float y = row + 0.5f - centre;
            // The tile has half-width 31 and corner radius 13, measured from the centre. Its
            // coverage becomes the alpha, so the area beyond the rounded corners is transparent.
            const float tile = coverage(rounded_square_distance(x, y, 31.0f, 13.0f));
            // t is 0 on the top row and 1 on the bottom row. It shifts red up and green and blue
            // down across the height.
            const float t = static_cast<float>(row) / (kIconSize - 1);
            float red = 0.23f + 0.30f * t, green = 0.47f - 0.22f * t, blue = 0.96f - 0.06f * t;
            // The ring is a band of half-width 4 around a circle of radius 14. Its centre sits 2
            // pixels above the icon centre, because y grows downward.
            const float ring = coverage(std::abs(std::hypot(x, y + 2.0f) - 14.0f) - 4.0f);
            // The tail: a short stroke from the ring's lower right outwards.
            const float along = std::clamp(((x - 6.0f) + (y - 6.0f)) / 2.0f, 0.0f, 9.0f);
            const float tail_x = 6.0f + along, tail_y = 6.0f + along;
            const float tail = coverage(std::hypot(x - tail_x, y - tail_y) - 3.6f);
            // Taking the larger weight merges ring and tail without brightening their overlap
            // twice. Each channel then moves toward 1 by that weight, so full coverage gives white
            // and partial coverage blends.
            const float white = std::max(ring, tail);
            red += (1.0f - red) * white;
            green += (1.0f - green) * white;
            blue += (1.0f - blue) * white;
            // Pixels are row-major, four bytes each in R, G, B, A order.
            std::uint8_t* p = &pixels[(row * kIconSize + column) * 4];
            p[0] = static_cast<std::uint8_t>(std::lround(red * 255));
            p[1] = static_cast<std::uint8_t>(std::lround(green * 255));
            p[2] = static_cast<std::uint8_t>(std::lround(blue * 255));
            // Alpha comes only from the tile coverage, not from the white strokes.
            p[3] = static_cast<std::uint8_t>(std::lround(tile * 255));
        }
    }
    return pixels;
}

// Exceptions from acquiring the global executor become a failed Result. A standard exception's
// message is appended; the catch-all covers anything else.
win_api::Result<ui::Executor*> BackendExecutor::create() {
    try {
        return &ui::Executor::global();
    } catch (const std::exception& error) {
        return win_api::fail(std::string("Could not start the task runtime: ") + error.what());
    } catch (...) {
        return win_api::fail("Could not start the task runtime.");
    }
}

}  // namespace zel_app
