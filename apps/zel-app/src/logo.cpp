// The application logo: a blue rounded square holding a white ring with a tail, drawn once into
// 64 x 64 RGBA pixels with 4 x 4 samples per pixel for smooth edges. The window icon is the same
// image.
#include <algorithm>
#include <cmath>

#include "zel_app/kit/layout.h"

namespace zel_app {

namespace {

constexpr int kSize = 64;
constexpr int kSamples = 4;

bool in_rounded_square(float x, float y) {
    constexpr float inset = 2, radius = 14;
    float left = inset + radius, right = kSize - inset - radius;
    float cx = std::clamp(x, left, right), cy = std::clamp(y, left, right);
    float dx = x - cx, dy = y - cy;
    return x >= inset && x <= kSize - inset && y >= inset && y <= kSize - inset && dx * dx + dy * dy <= radius * radius;
}

bool in_mark(float x, float y) {
    constexpr float cx = 31, cy = 30, outer = 17, inner = 10.5f;
    float dx = x - cx, dy = y - cy;
    float r = std::sqrt(dx * dx + dy * dy);
    if (r <= outer && r >= inner) return true;
    // The tail: a bar 6 wide from inside the ring toward the lower right corner.
    float ax = 37, ay = 36, bx = 49, by = 48;
    float vx = bx - ax, vy = by - ay;
    float t = std::clamp(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    float px = ax + t * vx - x, py = ay + t * vy - y;
    return px * px + py * py <= 3.0f * 3.0f;
}

std::vector<std::uint8_t> draw_logo() {
    std::vector<std::uint8_t> rgba(kSize * kSize * 4, 0);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            int body = 0, mark = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    float px = x + (sx + 0.5f) / kSamples, py = y + (sy + 0.5f) / kSamples;
                    if (!in_rounded_square(px, py)) continue;
                    ++body;
                    if (in_mark(px, py)) ++mark;
                }
            if (body == 0) continue;
            // A diagonal gradient from a light to a deep blue, the mark white over it.
            float g = (x + y) / float(2 * (kSize - 1));
            float blue[3] = {43 + (0 - 43) * g, 140 + (84 - 140) * g, 240 + (170 - 240) * g};
            float white = mark / float(body);
            std::uint8_t* p = &rgba[(y * kSize + x) * 4];
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::lround(blue[c] + (255 - blue[c]) * white));
            p[3] = static_cast<std::uint8_t>(std::lround(255.0f * body / (kSamples * kSamples)));
        }
    return rgba;
}

}  // namespace

const std::vector<std::uint8_t>& app_logo_rgba() {
    static const std::vector<std::uint8_t> pixels = draw_logo();
    return pixels;
}

ui::ImageHandle app_logo() {
    static const ui::ImageHandle handle = ui::ImageHandle::from_rgba(kSize, kSize, app_logo_rgba());
    return handle;
}

}  // namespace zel_app
