#pragma once
// Images from RGBA pixels behind a stable handle; the pixels are stored premultiplied, as the
// painter draws them.
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/geometry.h"

namespace ui {

// How a picture fills a box of other proportions: Contain shows all of it, scaled to fit inside and
// centred (bands left empty); Cover fills the whole box, scaled to cover it with the overflow
// cropped evenly on both sides. Both keep the picture's proportions.
enum class ImageFit { Contain, Cover };

struct ImagePlacement {
  Rect source;       // the part of the picture shown, in its pixels
  Rect destination;  // where that part is drawn
};

// Where a picture of `image` pixels goes in `box` under `fit`. An empty picture or box places
// nothing (both rectangles empty).
ImagePlacement place_image(Size image, Rect box, ImageFit fit);

class ImageHandle {
 public:
  ImageHandle() = default;
  // Straight (not premultiplied) RGBA, width * height * 4 bytes; a short buffer is padded with
  // transparent pixels, a long one is cut.
  static ImageHandle from_rgba(std::uint32_t width, std::uint32_t height,
                               const std::vector<std::uint8_t>& rgba);

  // Same id for every copy of one handle; distinct per created image. 0 for an empty handle.
  std::uint64_t id() const { return data_ ? data_->id : 0; }
  std::uint32_t width() const { return data_ ? data_->width : 0; }
  std::uint32_t height() const { return data_ ? data_->height : 0; }
  const std::vector<std::uint8_t>& premultiplied() const;
  explicit operator bool() const { return data_ != nullptr; }
  friend bool operator==(const ImageHandle& a, const ImageHandle& b) { return a.id() == b.id(); }

 private:
  struct Data {
    std::uint64_t id;
    std::uint32_t width, height;
    std::vector<std::uint8_t> pixels;
  };
  std::shared_ptr<const Data> data_;
};

}  // namespace ui
