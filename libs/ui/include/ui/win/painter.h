#pragma once
// Draws a display list into a window with Direct2D, anti-aliased, in logical pixels (the render
// target carries the window's dpi). A lost device is dropped and recreated on the next paint.
#include <memory>

#include "ui/color.h"
#include "ui/display_list.h"
#include "ui/geometry.h"

namespace ui::win {

class DirectWriteText;

class Painter {
 public:
  Painter(void* hwnd, DirectWriteText& text);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // Returns false when the frame was lost (the device went away); the caller paints again.
  bool paint(const DisplayList& list, Color clear, unsigned dpi);
  void resize(int physical_width, int physical_height);
  // Drops the device-bound resources, as a lost device does (tests use it).
  void discard_device();
  bool ok() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ui::win
