/*
 * Builds immutable, premultiplied image data with a process-wide id, and computes where an image
 * goes in a box under a fit mode.
 */
#include "ui/image.h"

#include <algorithm>
#include <atomic>

namespace ui {

ImageHandle ImageHandle::from_rgba(std::uint32_t width, std::uint32_t height,
                                   const std::vector<std::uint8_t>& rgba) {
  static std::atomic<std::uint64_t> next_id{1};
  std::vector<std::uint8_t> px(std::size_t(width) * height * 4, 0);
  // Only whole input pixels are copied, and never more than fit; pixels without input stay zero.
  std::size_t n = std::min(px.size(), rgba.size() / 4 * 4);
  for (std::size_t i = 0; i < n; i += 4) {
    unsigned a = rgba[i + 3];
    // Rounds to nearest: channel 200 at alpha 128 gives (25600 + 127) / 255 = 100.
    for (int c = 0; c < 3; ++c) px[i + c] = std::uint8_t((rgba[i + c] * a + 127) / 255);
    px[i + 3] = std::uint8_t(a);
  }
  ImageHandle h;
  h.data_ = std::make_shared<const Data>(Data{next_id++, width, height, std::move(px)});
  return h;
}

const std::vector<std::uint8_t>& ImageHandle::premultiplied() const {
  static const std::vector<std::uint8_t> empty;
  return data_ ? data_->pixels : empty;
}

ImagePlacement place_image(Size image, Rect box, ImageFit fit) {
  // An empty image or box yields an empty source and a zero-sized destination at the box corner.
  if (image.width <= 0 || image.height <= 0 || box.width <= 0 || box.height <= 0)
    return {{0, 0, 0, 0}, {box.x, box.y, 0, 0}};
  // Example: 200x100 image in a 100x100 box gives sx 0.5, sy 1; Cover takes scale 1 and source
  // {50, 0, 100, 100}.
  float sx = box.width / image.width, sy = box.height / image.height;
  if (fit == ImageFit::Cover) {
    // The larger scale covers the box; the source is the box seen back at that scale, centred.
    float scale = std::max(sx, sy);
    float w = std::min(image.width, box.width / scale), h = std::min(image.height, box.height / scale);
    return {{(image.width - w) / 2, (image.height - h) / 2, w, h}, box};
  }
  // Contain for the same example takes scale 0.5: a 100x50 destination centred 25 down the box.
  float scale = std::min(sx, sy);
  float w = image.width * scale, h = image.height * scale;
  return {{0, 0, image.width, image.height},
          {box.x + (box.width - w) / 2, box.y + (box.height - h) / 2, w, h}};
}

}  // namespace ui
