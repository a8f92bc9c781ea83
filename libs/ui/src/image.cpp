#include "ui/image.h"

#include <atomic>

namespace ui {

ImageHandle ImageHandle::from_rgba(std::uint32_t width, std::uint32_t height,
                                   const std::vector<std::uint8_t>& rgba) {
  static std::atomic<std::uint64_t> next_id{1};
  std::vector<std::uint8_t> px(std::size_t(width) * height * 4, 0);
  std::size_t n = std::min(px.size(), rgba.size() / 4 * 4);
  for (std::size_t i = 0; i < n; i += 4) {
    unsigned a = rgba[i + 3];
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

}  // namespace ui
