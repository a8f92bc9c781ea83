#pragma once
// The vertical scroll bar that the scrollable, the multi-line editor and a long menu share: where
// its scroller stands for an offset, the offset a drag asks for, and its painting.
#include <algorithm>
#include <optional>
#include <variant>

#include "ui/widgets.h"

namespace ui::detail {

struct ScrollBar {
  Rect rail;                // the column the bar runs in
  float bar_width = 10;     // of the painted rail, centred in `rail`
  float scroller_width = 10;
  float content = 0;        // height of what scrolls
  float view = 0;           // height of the window onto it
  float offset = 0;

  static constexpr float kMinScroller = 16;

  float max_offset() const { return std::max(0.f, content - view); }
  Rect scroller() const {
    if (content <= 0) return {};
    float h = std::clamp(rail.height * view / content, std::min(kMinScroller, rail.height), rail.height);
    float max = max_offset();
    float y = rail.y + (max > 0 ? (rail.height - h) * std::clamp(offset, 0.f, max) / max : 0);
    return {rail.x + (rail.width - scroller_width) / 2, y, scroller_width, h};
  }
  // The offset that puts the scroller's top at `pointer_y - grab`.
  float offset_for(float pointer_y, float grab) const {
    Rect sc = scroller();
    float room = rail.height - sc.height;
    return room > 0 ? std::clamp((pointer_y - grab - rail.y) / room, 0.f, 1.f) * max_offset() : offset;
  }
  // A press on the rail: the grab for the drag that follows, after moving a scroller that was not
  // under the pointer so that its middle is there.
  float press(float pointer_y, float& new_offset) const {
    Rect sc = scroller();
    if (pointer_y >= sc.y && pointer_y <= sc.bottom()) {
      new_offset = offset;
      return pointer_y - sc.y;
    }
    new_offset = offset_for(pointer_y, sc.height / 2);
    return sc.height / 2;
  }
  // While a drag holds the thumb (`grab` set), the pointer's moves scroll and letting go of the left
  // button ends it, wherever the pointer is: true when the event belonged to the drag.
  bool follow_drag(std::optional<float>& grab, float& new_offset, const Event& event) const {
    if (!grab) return false;
    if (auto* m = std::get_if<mouse::Moved>(&event)) {
      new_offset = offset_for(m->position.y, *grab);
      return true;
    }
    if (auto* r = std::get_if<mouse::Released>(&event); r && r->button == MouseButton::Left) {
      grab.reset();
      return true;
    }
    return false;
  }
  // Paints nothing when everything fits.
  void draw(DrawContext& ctx, const ScrollbarStyleFn& style, ScrollStatus status) const {
    if (max_offset() <= 0) return;
    ScrollbarAppearance a = style ? style(ctx.theme, status) : default_scrollbar_style(ctx.theme, status);
    Rect bar{rail.x + (rail.width - bar_width) / 2, rail.y, bar_width, rail.height};
    if (a.rail_background || a.rail_border.width > 0)
      ctx.out.emplace_back(std::in_place_type<draw::Quad>, draw::Quad{bar, a.rail_background, a.rail_border, {}});
    ctx.out.emplace_back(std::in_place_type<draw::Quad>, draw::Quad{scroller(), a.scroller, a.scroller_border, {}});
  }
};

// Pixels one wheel line scrolls.
inline constexpr float kWheelLinePixels = 60;

}  // namespace ui::detail
